/*
 * Runs the receiveValue dialog with keys set for given moments and module answers triggered by the
 * number of bytes written. Typing a code and Enter starts the requests, and a later key ends them.
 * The tests then compare the bytes sent, the screen cells and the code handed back.
 */
#include "link/value_reception.h"

#include <gtest/gtest.h>

#include "link/packets.h"
#include "link_ui_fixture.h"
#include "module_script.h"
#include "platform/cp852.h"
#include "platform/key_codes.h"

namespace {

class ValueReceptionTest : public LinkUiTest {
 protected:
  ValueReceptionTest() {
    czechInput = false;  // the digits as typed
    serial.timeLimitNs = 120'000'000'000;
  }
  static Bytes reply(std::uint8_t header, std::uint16_t word1, std::uint16_t word2) {
    Bytes packet{header, std::uint8_t(word1 & 0xFF), std::uint8_t(word1 >> 8), std::uint8_t(word2 & 0xFF),
                 std::uint8_t(word2 >> 8)};
    packet.push_back(frameChecksum(packet));
    return packet;
  }
  // All keys share one moment and are read in the order they were queued, Enter last.
  void typeCode(const char* digits, std::int64_t atNs = 0) {
    for (const char* digit = digits; *digit; ++digit) console.keyAt(atNs, static_cast<std::uint8_t>(*digit));
    console.keyAt(atNs, key::kEnter);
  }
  void run() {
    EXPECT_TRUE(link.openLine());
    receiveValue(ui, link, state, valueCode, clock);
  }
  // Body (5, 4) of the window over columns 26-54, rows 6-10.
  std::string shown(int count) { return cells(9, 30, count); }

  ModuleState state;
  std::uint16_t valueCode = 0;
};

TEST_F(ValueReceptionTest, EachReplyShowsItsValue) {
  typeCode("7");
  // The request is answered with 1, the reply of code 1 follows.
  playScript(serial, {{6, {{1}, 2}}, {6, {reply(8, 7, 1234), 30, 1}}});
  // By now the answer, 2 ticks after the sixth byte, and the reply, from tick 30 on, have long
  // arrived.
  console.keyAt(2000 * kTick, key::kEsc);
  run();
  const Bytes sent = serial.writtenBytes();
  ASSERT_GE(sent.size(), 7u);
  // The request is 1, then 232 and the code 7 low byte first, then 241 as checksum; the seventh
  // byte acknowledges the reply. Further bytes are left open, since the dialog runs on until Esc.
  EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 7), (Bytes{1, 232, 0, 7, 0, 241, wire::kAcknowledge}));
  EXPECT_EQ(shown(17), "hodnota: 1234    ");
  EXPECT_EQ(valueCode, 7);
  // The field stands over the label's last blank.
  EXPECT_EQ(cells(7, 26, 21), " kód do 0.proměnné: 7"_cp852);
}

TEST_F(ValueReceptionTest, WithoutAnswersNoSignalIsShownEveryTenSeconds) {
  struct Case {
    int escAtMs;
    std::string text;
  };
  czechInput = true;
  // The two Esc moments lie on either side of ten seconds. Each case has its own clock, line, keys
  // and link, so its time starts from zero.
  for (const Case& test : {Case{9'500, "              "}, Case{10'500, "není signál   "}}) {
    SCOPED_TRACE(test.escAtMs);
    FakeClock clockHere;
    FakeSerial line(&clockHere);
    TimedConsole keys(line);
    ModuleLink here(line, line, [&keys] { return keys.keyPressed(); });
    UiContext view{keys, czechInput, status};
    keys.keyAt(0, key::kEnter);
    keys.keyAt(test.escAtMs * std::int64_t{1'000'000}, key::kEsc);
    EXPECT_TRUE(here.openLine());
    receiveValue(view, here, state, valueCode, clockHere);
    // The expected text is converted to the screen's code page, where an accented letter takes one
    // cell as on the screen.
    EXPECT_EQ(keys.screen().text(9, 30, 14), std::string(cp852::fromUtf8(test.text)));
  }
}

TEST_F(ValueReceptionTest, AKeyAfterSixteenWrongAnswersEndsTheReception) {
  typeCode("3");
  // Every packet is answered wrongly; a key other than Esc ends the wait,
  // and the last exchange's sixteen wrong answers end the reception.
  ModuleScript script;
  // Each sixth byte ends a packet and brings a 17, which sendCommand refuses. A thousand entries
  // are more than the test uses up.
  for (std::size_t k = 1; k <= 1000; ++k) script.insert({6 * k, {{17}, 1}});
  playScript(serial, script);
  console.keyAt(100 * kTick, 'x');
  run();
  // An exchange of 16 packets is 96 bytes. A whole multiple shows that the key did not cut the
  // last exchange short.
  EXPECT_EQ(serial.written.size() % (16 * 6), 0u);
  EXPECT_LT(now(), 200 * kTick);
  EXPECT_FALSE(console.keysLeft());
}

TEST_F(ValueReceptionTest, EscInTheFieldSendsNothing) {
  console.keyAt(0, '5');
  console.keyAt(0, key::kEsc);
  run();
  // The line was already open, yet Esc discards the typed 5 before any request goes out, and the
  // code keeps its old value 0.
  EXPECT_TRUE(serial.written.empty());
  EXPECT_EQ(valueCode, 0);
}

}  // namespace
