/*
 * Drives the module from stop to stop as a loop of four states: await a value block, poll for one
 * between keys, show the stop, handle a key. The last word of a block is looked up among the
 * stepping points, and the byte sent back tells whether it was found. `waiting` is true while the
 * module stands at a known stop; it decides whether the key state sleeps for a key and whether it
 * returns to itself or to polling.
 */
#include "link/stepping.h"

#include "link/key_read.h"
#include "platform/cp852.h"
#include "platform/key_codes.h"
#include "ui/windows.h"

namespace {

constexpr std::string_view kStepHints = "MEZERA:další krok  šipky:formát  ESC:konec"_cp852;
constexpr std::uint8_t kStopAddressEntry = 16;
// A block is the 16 variables and the stop address.
constexpr std::uint8_t kBlockWords = 17;
// receiveValues gives up within this many ticks when bytes of another block
// were still coming: worth a second try.
constexpr std::uint8_t kBrokenBlockTicks = 50;
constexpr std::uint8_t kDrainTicks = 4;
constexpr std::uint8_t kStepAnswerTicks = 16;

// The tick count decides on a second try. A block that breaks off at tick 30 gets one; plain
// silence uses 8 quiet ticks and 200 more for the first byte, far past 50, so it fails at once.
bool awaitStop(ModuleLink& link, ModuleValues& values) {
  link.startTicks();
  if (receiveValues(link, kBlockWords, values)) return true;
  return link.readTicks() < kBrokenBlockTicks && receiveValues(link, kBlockWords, values);
}

// True at a stop, false when a key came first.
bool pollForStop(ModuleLink& link, ModuleValues& values) {
  for (;;) {
    // receiveValues does not look at the keyboard, so on a silent line a key is noticed only after
    // the attempt ends, some 208 ticks.
    if (link.keyWaiting()) return false;
    if (receiveValues(link, kBlockWords, values)) return true;
  }
}

// If two points share an address, the first in the vector is found.
const SteppingPoint* pointAt(const std::vector<SteppingPoint>& points, std::uint16_t address) {
  for (const SteppingPoint& point : points) {
    if (point.address == address) return &point;
  }
  return nullptr;
}

// The step command until the module answers it; false when Esc came first.
bool step(ModuleLink& link, Console& console) {
  // Whatever byte arrives within 16 ticks counts as the answer. A key other than Esc is read here
  // and lost.
  for (;;) {
    if (console.keyPressed() && readWholeKey(console).code == key::kEsc) return false;
    link.sendByte(wire::kStepCommand);
    if (link.receiveByte(kStepAnswerTicks)) return true;
  }
}

}  // namespace

void runStepping(UiContext& ui, ModuleLink& link, ModuleValues& values, const std::vector<SteppingPoint>& points,
                 WatchWindow& watch, SteppingView& view) {
  Console& console = ui.console;
  const auto redrawStepScreen = [&] {
    view.drawText();
    watch.drawNames();
    watch.drawValues(values);
    watch.placeCursor();
  };
  // After a download entry 0 holds the module's checksum, which must not appear as a variable's
  // value.
  values.fill(0);
  view.drawText();
  fullScreenWindow(ui);
  showStatusLine(ui, kStepHints);
  watch.drawNames();

  enum class State { kAwaitStop, kPoll, kStop, kKey };
  State state = State::kAwaitStop;
  bool waiting = false;
  for (;;) {
    switch (state) {
      case State::kAwaitStop:
        waiting = false;
        if (awaitStop(link, values)) {
          state = State::kStop;
        } else {
          redrawStepScreen();
          state = State::kPoll;
        }
        break;
      case State::kPoll:
        state = pollForStop(link, values) ? State::kStop : State::kKey;
        break;
      case State::kStop: {
        const SteppingPoint* point = pointAt(points, values[kStopAddressEntry]);
        // Whatever follows the block is no block; a line that never falls
        // quiet must still let a key through.
        while (link.receiveByte(kDrainTicks) && !link.keyWaiting()) {
        }
        // The line is drained before either answer because sendByte takes the next byte received
        // for its echo; a leftover byte would be taken instead.
        if (!point) {
          link.sendByte(wire::kStopUnknown);
          state = State::kAwaitStop;
          break;
        }
        link.sendByte(wire::kStopKnown);
        view.showLine(point->line);
        watch.drawNames();
        watch.drawValues(values);
        watch.placeCursor();
        waiting = true;
        state = State::kKey;
        break;
      }
      case State::kKey: {
        while (waiting && !console.keyPressed()) console.waitForInput(-1);
        const WholeKey key = readWholeKey(console);
        if (key.code == key::kEsc || (key.code == 0 && key.scanCode == scan::kAltF4)) {
          // One further key already waiting is read away too, so that it does not reach the
          // caller.
          if (console.keyPressed()) readWholeKey(console);
          return;
        }
        if (key.code == ' ' || key.code == key::kEnter) {
          if (!step(link, console)) {
            if (console.keyPressed()) readWholeKey(console);
            return;
          }
          state = State::kAwaitStop;
          break;
        }
        if (key.code == 0) {
          switch (key.scanCode) {
            case scan::kUp:
              watch.selectPrevious();
              break;
            case scan::kDown:
              watch.selectNext();
              break;
            case scan::kRight:
              watch.nextFormat(values);
              break;
            case scan::kLeft:
              watch.previousFormat(values);
              break;
            default:
              break;
          }
        }
        watch.placeCursor();
        state = waiting ? State::kKey : State::kPoll;
        break;
      }
    }
  }
}
