/*
 * Edits four settings of a Config in place: the stored values are first forced into range and
 * drawn, then one loop edits the current field and lets the key that ended the edit choose between
 * leaving and moving on. A field's number, 1 to 4, picks its setting and its screen row.
 */
#include "link/layout_dialog.h"

#include "platform/cp852.h"
#include "platform/text.h"
#include "ui/input_fields.h"
#include "ui/text_output.h"
#include "ui/windows.h"

namespace {

constexpr int kValueColumn = 23;
constexpr int kRequestWidth = 5;
constexpr int kFieldCount = 4;
constexpr std::uint16_t kMostItemBytes = 4;
constexpr std::uint16_t kMostItemsPerRow = 127;

// Each label is preceded by an empty line, so field 1 is on row 2 and field 4 on row 8.
int fieldRow(int field) { return 2 * field; }

void writeRequest(UiContext& ui, const ShortStr& request) {
  ui.screen().gotoXY(kValueColumn, fieldRow(4));
  ShortStr shown = request;
  // The padding wipes what was typed: "12x" is stored as "12", and the three blanks after it cover
  // the x.
  shown.resize(kRequestWidth, ' ');
  writeText(ui, shown);
}

}  // namespace

ShortStr requestFieldFrom(std::string_view typed) {
  if (!typed.empty() && (typed[0] == 'n' || typed[0] == 'N')) return "N";
  return wordToText(textToWord(typed, 1));
}

bool editDataLayout(UiContext& ui, Config& config) {
  openTitledWindow(ui, 24, 13, 54, 23, "Uspořádání načtených dat"_cp852);
  Screen& screen = ui.screen();
  for (std::string_view label : {"  položka(1až4 Byty):"_cp852, "   položek v 1.řádku:"_cp852,
                                 " položek v ostatních:"_cp852, "    žádost do #8 / N:"_cp852}) {
    screen.newLine();
    writeTextLine(ui, label);
  }

  // The limits are those the field editors get below. The clamped values go into the configuration
  // itself, so they stay even after Esc.
  clampToRange(config.itemBytes, 1, kMostItemBytes);
  clampToRange(config.itemsFirstRow, 0, kMostItemsPerRow);
  clampToRange(config.itemsOtherRows, 0, kMostItemsPerRow);
  if (config.requestField != "N" && textToWord(config.requestField.view(), 1) == 0) config.requestField = "0";
  int field = 1;
  for (std::uint16_t value : {config.itemBytes, config.itemsFirstRow, config.itemsOtherRows}) {
    screen.gotoXY(kValueColumn, fieldRow(field++));
    writeText(ui, wordToText(value));
  }
  screen.gotoXY(kValueColumn, fieldRow(4));
  writeText(ui, config.requestField);

  for (field = 1;;) {
    std::uint8_t key = 0;
    switch (field) {
      case 1:
        key = editNumberField(ui, kValueColumn, fieldRow(1), 2, config.itemBytes, 1, kMostItemBytes);
        break;
      case 2:
        key = editNumberField(ui, kValueColumn, fieldRow(2), 3, config.itemsFirstRow, 0, kMostItemsPerRow);
        break;
      case 3:
        key = editNumberField(ui, kValueColumn, fieldRow(3), 3, config.itemsOtherRows, 0, kMostItemsPerRow);
        break;
      default: {
        // The editor works on a copy, so Esc leaves the stored request alone; with another key the
        // converted text is stored and redrawn.
        ShortStr typed = config.requestField;
        key = editLineField(ui, kValueColumn, fieldRow(4), kRequestWidth, typed);
        if (key != field_key::kEsc) {
          config.requestField = requestFieldFrom(typed.view());
          writeRequest(ui, config.requestField);
        }
      }
    }
    switch (key) {
      case field_key::kEsc:
        return false;
      case field_key::kEnter:
        return true;
      case field_key::kUp:
      case field_key::kShiftTab:
        field = field == 1 ? kFieldCount : field - 1;
        break;
      default:  // Tab, Down
        field = field == kFieldCount ? 1 : field + 1;
    }
  }
}
