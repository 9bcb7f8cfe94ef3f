/*
 * Checks how raw key presses become characters: the Czech layout with its dead keys, pasted text,
 * extended keys and the Alt+left Shift gesture that switches layouts. The fixture starts in Czech
 * mode, and the fake console plays key presses and modifier changes in the order they were queued.
 * That order matters for the gesture, which the reader reports as a key of its own without taking
 * one from the queue. The last tests cover the wait for Alt to be released, which must end even if
 * no release is ever reported.
 */
#include "ui/keyboard.h"

#include <string>
#include <vector>

#include "platform/testing/fake_clock.h"
#include "ui_fixture.h"

namespace {

using KeyboardTest = UiTest;

constexpr std::uint8_t kShift = shift::kRightShift;
constexpr std::uint8_t kCaps = shift::kCapsLock;

// The code is what the US layout would deliver, before translation. The keypad flag matters
// because those digits and signs bypass the Czech table: 2 from the main row is ě, from the keypad
// it stays 2.
struct Press {
  std::uint8_t code;
  std::uint8_t shift = 0;
  bool keypad = false;
};

struct Case {
  const char* what;
  bool czech;
  // Two presses stand for a dead key and the letter after it, which a single call joins into one
  // character.
  std::vector<Press> presses;  // read by one call
  std::uint8_t result;
};

TEST_F(KeyboardTest, CzechLayoutTable) {
  // The accent is applied after the letter has been translated: háček and physical Y make z first
  // and then ž. If the pair has no accented form, the accent is dropped and the second key counts
  // alone, as with čárka and x. Caps Lock turns the accented digits of the top row into capitals,
  // while Shift gives the plain digits.
  const Case cases[] = {
      {"physical Y gives z", true, {{'y'}}, 'z'},
      {"physical Z gives y", true, {{'z'}}, 'y'},
      {"capital Y gives Z", true, {{'Y', kShift}}, 'Z'},
      {"capital Z gives Y", true, {{'Z', kShift}}, 'Y'},
      {"2 gives ě", true, {{'2'}}, 0xD8},
      {"3 gives š", true, {{'3'}}, 0xE7},
      {"4 gives č", true, {{'4'}}, 0x9F},
      {"5 gives ř", true, {{'5'}}, 0xFD},
      {"1 gives +", true, {{'1'}}, '+'},
      {"0 gives é", true, {{'0'}}, 0x82},
      {"Caps Lock 2 gives Ě", true, {{'2', kCaps}}, 0xB7},
      {"Caps Lock 3 gives Š", true, {{'3', kCaps}}, 0xE6},
      {"Caps Lock 4 gives Č", true, {{'4', kCaps}}, 0xAC},
      {"Caps Lock 5 gives Ř", true, {{'5', kCaps}}, 0xFC},
      {"Shift+2 gives 2", true, {{'@', kShift}}, '2'},
      {"Shift+- gives %", true, {{'_', kShift}}, '%'},
      {"- gives =", true, {{'-'}}, '='},
      {"[ gives ú", true, {{'['}}, 0xA3},
      {"; gives ů", true, {{';'}}, 0x85},
      {"backslash gives apostrophe", true, {{'\\'}}, '\''},
      {"/ gives -", true, {{'/'}}, '-'},
      {"Shift+; gives quote", true, {{':', kShift}}, '"'},
      {"Shift+\\ gives ;", true, {{'|', kShift}}, ';'},
      {"backquote gives ;", true, {{'`'}}, ';'},
      {"háček c", true, {{'+', kShift}, {'c'}}, 0x9F},
      {"háček C", true, {{'+', kShift}, {'C', kShift}}, 0xAC},
      {"háček physical Y gives ž", true, {{'+', kShift}, {'y'}}, 0xA7},
      {"háček u under Caps Lock", true, {{'+', kShift}, {'u', kCaps}}, 0xDE},
      {"čárka a", true, {{'='}, {'a'}}, 0xA0},
      {"čárka physical Z gives ý", true, {{'='}, {'z'}}, 0xEC},
      {"čárka x gives x", true, {{'='}, {'x'}}, 'x'},
      {"čárka then 2 loses the accent", true, {{'='}, {'2'}}, 0xD8},
      {"keypad 2 stays 2", true, {{'2', 0, true}}, '2'},
      {"keypad / stays /", true, {{'/', 0, true}}, '/'},
      {"keypad digit with Caps Lock", true, {{'5', kCaps, true}}, '5'},
      {"other letters pass", true, {{'q'}}, 'q'},
      {"off: 2 passes", false, {{'2'}}, '2'},
      {"off: z passes", false, {{'z'}}, 'z'},
      {"off: = is no dead key", false, {{'='}}, '='},
      {"off: backquote passes", false, {{'`'}}, '`'},
  };
  for (const Case& c : cases) {
    FakeConsole keys;
    bool czech = c.czech;
    UiContext context{keys, czech, status};
    for (const Press& press : c.presses) keys.key(press.code, press.shift, press.keypad);
    EXPECT_EQ(readKeyTranslated(context), c.result) << c.what;
    // Guards the dead-key cases: the call has to take both presses, and a plain key only its own.
    EXPECT_TRUE(keys.scriptEmpty()) << c.what;
  }
}

TEST_F(KeyboardTest, PastedTextArrivesAsItWas) {
  // Typed in Czech mode, these characters would change: = is a dead key, 2 is ě, and y and Z trade
  // places. Pasted, they have to come through untouched.
  console.paste("x=12yZ");
  std::string typed;
  while (!console.scriptEmpty()) typed.push_back(static_cast<char>(readKeyTranslated(ui)));
  EXPECT_EQ(typed, "x=12yZ");
}

TEST_F(KeyboardTest, ExtendedKeyLeavesItsScanCodeForTheCaller) {
  console.extended(75);
  EXPECT_EQ(readKeyTranslated(ui), 0);
  // An extended key takes two reads. The caller must fetch the scan code before asking for another
  // key, or that code would be taken for a character.
  EXPECT_EQ(console.readKey(), 75);
}

TEST_F(KeyboardTest, AltWithLeftShiftAloneAsksForTheLayoutSwitch) {
  console.modifiers(shift::kAlt | shift::kLeftShift);
  console.modifiers(0);
  // Queued behind the gesture, this key shows that reporting the switch consumes nothing.
  console.key('a');
  EXPECT_EQ(readKeyTranslated(ui), kLayoutToggleKey);
  waitAltReleased(ui);
  EXPECT_EQ(readKeyTranslated(ui), 'a');  // the switch read no key

  // With Ctrl as well it is no gesture: the key is read as usual.
  FakeConsole keys;
  UiContext context{keys, czechInput, status};
  keys.modifiers(shift::kAlt | shift::kLeftShift | shift::kCtrl);
  keys.key('q');
  EXPECT_EQ(readKeyTranslated(context), 'q');

  // Nor do the flags of an Alt+left Shift key already read.
  console.extended(33, shift::kAlt | shift::kLeftShift);
  console.modifiers(0);
  console.key('q');
  // The 0 and the scan code are read apart, and the Shift and Alt flags belong to that finished
  // key. They must not be taken for a new gesture on the following read.
  ASSERT_EQ(readKeyTranslated(ui), 0);
  ASSERT_EQ(console.readKey(), 33);
  EXPECT_EQ(readKeyTranslated(ui), 'q');

  // A key typed with Alt and left Shift is that key, read once.
  FakeConsole typed;
  UiContext typing{typed, czechInput, status};
  typed.key('x', shift::kAlt | shift::kLeftShift);
  EXPECT_EQ(readKeyTranslated(typing), 'x');
  EXPECT_TRUE(typed.scriptEmpty());
}

TEST_F(KeyboardTest, ToggleFlipsTheModeOnceAndWaitsForAltToGo) {
  console.modifiers(shift::kAlt | shift::kLeftShift);
  // Shift goes first and Alt stays down for one more step, so a wait that ended with the Shift key
  // would still see Alt in the check below.
  console.modifiers(shift::kAlt);
  console.modifiers(0);
  console.key('z');
  ASSERT_EQ(readKeyTranslated(ui), kLayoutToggleKey);
  toggleCzech(ui);
  EXPECT_FALSE(czechInput);
  EXPECT_EQ(shiftState(ui) & shift::kAlt, 0);
  // In Czech mode this press would give y, so z proves that the mode flipped exactly once.
  EXPECT_EQ(readKeyTranslated(ui), 'z');  // the US layout now
}

TEST_F(KeyboardTest, WaitAltReleasedSleepsWhileAltIsHeld) {
  // Modifier changes reach the program while it waits; the first wait here
  // stands for the one in which the program saw Alt go down.
  console.modifiers(shift::kAlt);
  console.modifiers(shift::kAlt | shift::kLeftShift);
  console.waitForInput(-1);
  // The script has no release of Alt, so the wait runs until nothing is left to play and the
  // console throws.
  EXPECT_THROW(waitAltReleased(ui), FakeConsole::ScriptExhausted);

  FakeConsole keys;
  UiContext context{keys, czechInput, status};
  keys.modifiers(shift::kAlt);
  keys.modifiers(0);
  keys.key('x');
  keys.waitForInput(-1);
  waitAltReleased(context);
  EXPECT_TRUE(keys.keyPressed());  // the key after the release is left for the caller
  // One wait is the test's own call above, the other is the one in which Alt goes up. A loop that
  // polled without sleeping would not add to this count.
  EXPECT_EQ(keys.waits(), 2);
}

TEST_F(KeyboardTest, AltOfTheKeyJustReadIsNoReasonToWait) {
  // Alt+C on a terminal that reports no modifier releases: nothing more comes.
  FakeClock clock;
  FakeConsole keys(&clock);
  UiContext context{keys, czechInput, status};
  keys.extended(46, shift::kAlt);
  // Two reads take the whole extended key, first the 0 and then its scan code, and leave the queue
  // empty.
  keys.readKey();
  keys.readKey();
  waitAltReleased(context);
  // The fake clock is still at 0, so no time was spent waiting for a release that will not come.
  EXPECT_EQ(clock.monotonicMs(), 0);

  // Typed ahead with Alt as well: the waiting key ends the wait.
  console.extended(46, shift::kAlt);
  console.extended(46, shift::kAlt);
  console.readKey();
  console.readKey();
  waitAltReleased(ui);
  EXPECT_TRUE(console.keyPressed());
}

}  // namespace
