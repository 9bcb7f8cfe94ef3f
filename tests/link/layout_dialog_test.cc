/*
 * Feeds keys to the dialog that edits the data layout and compares the screen and the
 * configuration afterwards. Keys are queued before the dialog is called, so a test ends them with
 * Enter, which returns true, or Esc, which returns false. Leaving a field stores its value at
 * once, and values out of range are corrected even when the dialog is left with Esc.
 */
#include "link/layout_dialog.h"

#include <gtest/gtest.h>

#include "platform/cp852.h"
#include "tests/ui/ui_fixture.h"

namespace {

TEST(RequestField, AsTyped) {
  // A leading n in either case makes the field N. Otherwise the leading digits count, without
  // their leading zeros, and no digits give 0.
  EXPECT_EQ(requestFieldFrom("ne"), "N");
  EXPECT_EQ(requestFieldFrom("N"), "N");
  EXPECT_EQ(requestFieldFrom("12x"), "12");
  EXPECT_EQ(requestFieldFrom("abc"), "0");
  EXPECT_EQ(requestFieldFrom("00042"), "42");
}

class LayoutDialogTest : public UiTest {
 protected:
  LayoutDialogTest() { czechInput = false; }
  Config config;
};

TEST_F(LayoutDialogTest, TheFourFieldsStandUnderTheirLabels) {
  config.itemBytes = 9;
  config.itemsOtherRows = 300;
  config.requestField = "abc";
  czechInput = true;
  console.key(27);
  // The 9, 300 and abc set above become 4, 127 and 0.
  EXPECT_FALSE(editDataLayout(ui, config));
  EXPECT_EQ(screen().text(13, 24, 25), " Uspořádání načtených dat"_cp852);
  EXPECT_EQ(screen().text(15, 24, 23), "  položka(1až4 Byty): 4"_cp852);
  EXPECT_EQ(screen().text(17, 24, 23), "   položek v 1.řádku: 4"_cp852);
  EXPECT_EQ(screen().text(19, 24, 25), " položek v ostatních: 127"_cp852);
  EXPECT_EQ(screen().text(21, 24, 23), "    žádost do #8 / N: 0"_cp852);
  // The values brought into range stay so.
  EXPECT_EQ(config.itemBytes, 4);
  EXPECT_EQ(config.itemsOtherRows, 127);
  EXPECT_EQ(config.requestField, "0");
}

TEST_F(LayoutDialogTest, TabAndUpGoRoundTheFieldsAndEnterStarts) {
  // Field 1: 2, Tab; field 2: Up back to field 1, Up round to field 4: "ne".
  console.text("2");
  console.key(9);
  console.extended(72);
  console.extended(72);
  console.text("ne");
  console.key(13);
  EXPECT_TRUE(editDataLayout(ui, config));
  EXPECT_EQ(config.itemBytes, 2);
  EXPECT_EQ(config.requestField, "N");
  EXPECT_EQ(screen().text(21, 46, 5), "N    ");
}

TEST_F(LayoutDialogTest, EscKeepsWhatTheFieldsBeforeAccepted) {
  console.text("3");
  console.extended(80);  // Down: the next field
  console.text("9");
  console.key(27);
  EXPECT_FALSE(editDataLayout(ui, config));
  EXPECT_EQ(config.itemBytes, 3);
  // The 9 typed into the second field is dropped, because Esc came before the field was left.
  EXPECT_EQ(config.itemsFirstRow, 4);
}

TEST_F(LayoutDialogTest, ARequestNumberIsTakenAsANumber) {
  // Three Tabs lead from the first field to the fourth.
  for (int field = 1; field < 4; ++field) console.key(9);
  console.text("12x");
  console.key(13);
  EXPECT_TRUE(editDataLayout(ui, config));
  EXPECT_EQ(config.requestField, "12");
}

}  // namespace
