/*
 * Asks for a number, then requests a value with it again and again, showing the second word of
 * each reply. Each outer round has its own ten-second deadline; within it the request is repeated
 * until answered, and sent anew if no reply packet follows.
 */
#include "link/value_reception.h"

#include "link/key_read.h"
#include "link/seconds_deadline.h"
#include "platform/cp852.h"
#include "platform/key_codes.h"
#include "platform/text.h"
#include "ui/input_fields.h"
#include "ui/text_output.h"
#include "ui/windows.h"

namespace {

constexpr int kCycleSeconds = 10;

}  // namespace

void receiveValue(UiContext& ui, ModuleLink& link, ModuleState& state, std::uint16_t& valueCode, Clock& clock) {
  openTitledWindow(ui, 26, 5, 54, 10, "Příjem hodnoty"_cp852);
  Screen& screen = ui.screen();
  screen.newLine();
  screen.write(" kód do 0.proměnné:  "_cp852);
  screen.newLine();
  for (;;) {
    const std::uint8_t key = editNumberField(ui, 21, 2, 5, valueCode, 0, 65535);
    if (key == field_key::kEsc) return;
    if (key == field_key::kEnter) break;
  }

  for (;;) {
    SecondsDeadline deadline(clock, kCycleSeconds);
    for (;;) {
      screen.gotoXY(5, 4);
      std::uint8_t command = 0;
      CommandStatus status = CommandStatus::kNoAnswer;
      bool late = false;
      do {
        // sendCommand replaces `command` with the module's answer, which receiveReply then needs
        // as its code, so it is set afresh for each try.
        command = wire::kRequestCommand;
        status = sendCommand(link, command, wire::kRequestWord, valueCode);
        late = deadline.reached();
      } while (status != CommandStatus::kAnswered && !link.keyWaiting() && !late);
      if (ui.console.keyPressed() && readWholeKey(ui.console).code == key::kEsc) return;
      if (late) {
        writeText(ui, "není signál   "_cp852);
        break;
      }
      if (status == CommandStatus::kNoValidAnswer) return;
      std::uint16_t word1 = 0, word2 = 0;
      if (receiveReply(link, word1, word2, command, state.replyMode)) {
        // The four blanks cover a longer number shown before, as when 7 follows 65535.
        screen.write(ShortStr("hodnota: ") + wordToText(word2).view() + "    ");
        break;
      }
    }
  }
}
