/*
 * Paints the bare screen: text area first, then status line and menu bar over it.
 */
#include "ui/frame.h"

#include <string>

#include "platform/cp852.h"
#include "ui/text_output.h"
#include "ui/windows.h"

void drawFrame(UiContext& ui) {
  Screen& screen = ui.screen();
  fullScreenWindow(ui);
  screen.setForeground(kWhite);
  screen.setBackground(kLightGrey);
  screen.clearWindow();
  screen.gotoXY(1, 25);
  screen.setBackground(kCyan);
  screen.clearToEndOfLine();
  screen.gotoXY(1, 1);
  // Cyan is still set here, so the spaces colour the bar beyond the titles.
  screen.write(std::string(Screen::kColumns, ' '));
  screen.gotoXY(1, 1);
  writeText(ui, " Soubor    nÁstroje    Nápověda"_cp852);
  screen.gotoXY(1, 2);
}
