#include "app/menus.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/application.h"
#include "platform/cp852.h"
#include "platform/key_codes.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/fake_console.h"
#include "platform/testing/memory_files.h"
#include "tests/editor/editor_fixture.h"

namespace {

// The Czech layout off, so that typed letters are the letters.
constexpr std::string_view kPlainSettings = "1,,1,4,1,N\r\nTXT8 ,TVX12,\r\n\r\n";

class MenusTest : public ::testing::Test {
 protected:
  // The application after its title, editing entry 1 of the recent list
  // that `ini` holds.
  void start(std::string_view ini, const std::optional<std::string>& file = std::nullopt) {
    files.files["tovak.ini"] = std::string(ini);
    app = std::make_unique<Application>(console, files, clock);
    app->startUp(file);
  }
  // Plays the queued keys: the exit status, or nothing when the program was
  // waiting for a key at the end of the script.
  std::optional<ExitStatus> play() {
    try {
      return app->run();
    } catch (const FakeConsole::ScriptExhausted&) {
      return std::nullopt;
    }
  }
  std::string row(int r, int column = 1, int count = 80) { return console.screen().text(r, column, count); }
  std::string status() { return row(25, 2, 77); }
  // Which menu stands open, told by the description of its first item
  // (with or without accents).
  std::string openMenu() {
    if (status().starts_with("Vybere")) return "File";
    if (status().starts_with("Hled")) return "Tools";
    if (status().find("insrukci") != std::string::npos) return "Help";
    return "none: " + status();
  }
  // The rows of a menu box, `width` columns from `column`.
  std::vector<std::string> box(int column, int firstRow, int rows, int width) {
    std::vector<std::string> shown;
    for (int r = firstRow; r < firstRow + rows; ++r) shown.push_back(row(r, column, width));
    return shown;
  }
  void expectHighlight(int column, int rowOnScreen, int width) {
    for (int c = column; c < column + width; ++c) {
      EXPECT_EQ(console.screen().cell(c, rowOnScreen).bg, c < column + width - 1 ? kBrown : kCyan) << c;
    }
  }

  FakeClock clock;
  FakeConsole console{&clock};
  MemoryFiles files;
  std::unique_ptr<Application> app;
};

std::vector<std::string> cp852Rows(std::initializer_list<std::string_view> rows) { return {rows.begin(), rows.end()}; }

TEST_F(MenusTest, FileMenuListsTheRecentFilesAndOpensTheOneChosen) {
  start(
      "1,cz,1,4,1,N\r\nTXT8 ,TVX12,\r\n\r\nA.TVX       0,0,0\r\nB.TVX       0,0,0\r\nC.TXT       0,0,0\r\n"
      "D.TVX       0,0,0\r\nsteptyps=aaaaaaaaaaaaaaaa\r\n");
  files.files["A.TVX"] = "X=1\r\n";
  console.extended(scan::kF10);
  EXPECT_EQ(play(), std::nullopt);
  // Column 2, row 2: a blank, the labels padded to the longest (a recent
  // file's "1." and its name of 12), a blank.
  EXPECT_EQ(box(2, 2, 9, 16),
            cp852Rows({
                " Otevři         "_cp852, " Ulož           "_cp852, " ulož jAko F2   "_cp852, " Výpis kódů     "_cp852,
                " Konec  Alt+F4  "_cp852, " 1.B.TVX        ", " 2.C.TXT        ", " 3.D.TVX        ",
                std::string(16, ' '),  // the text area under the box
            }));
  expectHighlight(2, 2, 16);
  EXPECT_EQ(status(), std::string("Vybere jiný soubor"_cp852) + std::string(59, ' '));
  EXPECT_EQ(console.screen().cursorRow(), 2);
  EXPECT_EQ(console.screen().cursorColumn(), 3);

  int opened = 0;
  app->menus().hooks.openRecent = [&opened](int entry) {
    opened = entry;
    return AfterItem::kRedrawPoint;
  };
  console.extended(scan::kF10);
  console.extended(scan::kEnd);
  console.extended(scan::kUp);
  EXPECT_EQ(play(), std::nullopt);
  EXPECT_EQ(status(), std::string("Otevře soubor C.TXT"_cp852) + std::string(58, ' '));
  console.extended(scan::kF10);
  console.key('2');
  EXPECT_EQ(play(), std::nullopt);
  EXPECT_EQ(opened, 3);
  EXPECT_EQ(row(2, 1, 4), "X=1 ");  // back in the editor, the box gone
}

TEST_F(MenusTest, ToolsAndHelpMenusCellForCell) {
  start("1,cz,1,4,1,N\r\nTXT8 ,TVX12,\r\n\r\nA.TXT       0,0,0\r\nsteptyps=aaaaaaaaaaaaaaaa\r\n");
  console.extended(scan::kAltA);
  EXPECT_EQ(play(), std::nullopt);
  // Labels are cut to 16 characters.
  EXPECT_EQ(box(12, 2, 8, 18), cp852Rows({
                                   " nAjdi  F7/F8=dál "_cp852,
                                   " Kompilace F9     ",
                                   " Používat COM1    "_cp852,
                                   " načíst Data      "_cp852,
                                   " načíst Hodnotu   "_cp852,
                                   " Čeština Alt+l.Sh "_cp852,
                                   " Tabel. *.TXT:8   ",
                                   std::string(18, ' '),
                               }));
  expectHighlight(12, 2, 18);
  EXPECT_EQ(status(), std::string("Hledá text(F7:kurzoru/F8:další)"_cp852) + std::string(46, ' '));
  EXPECT_EQ(console.screen().cell(12, 9).bg, kLightGrey);

  console.extended(scan::kAltN);
  console.extended(scan::kDown);
  EXPECT_EQ(play(), std::nullopt);
  EXPECT_EQ(box(24, 2, 5, 18), cp852Rows({
                                   " seznam Instrukcí "_cp852,
                                   " Kompilátor+modul "_cp852,
                                   " Editor           ",
                                   " O programu       ",
                                   std::string(18, ' '),
                               }));
  expectHighlight(24, 3, 18);
  EXPECT_EQ(status(), std::string(77, ' '));  // the topics after the first have no description
}

TEST_F(MenusTest, EveryItemShowsItsDescription) {
  start("1,cz,1,4,1,N\r\nTXT8 ,TVX12,\r\n\r\nA.TVX       0,0,0\r\nB.TVX       0,0,0\r\nsteptyps=aaaaaaaaaaaaaaaa\r\n");
  struct Case {
    std::uint8_t opener;
    std::vector<std::string_view> descriptions;  // item by item from the top
  } cases[] = {
      {scan::kF10,
       {"Vybere jiný soubor"_cp852, "Uloží soubor"_cp852, "Přejmenuje soubor"_cp852, "K hledání \"chyb za běhu\""_cp852,
        "Návrat do systému"_cp852, "Otevře soubor B.TVX"_cp852}},
      {scan::kAltA,
       {"Hledá text(F7:kurzoru/F8:další)"_cp852, "Zpracuje program", "Přepne výstup"_cp852, "Příjem z modulu"_cp852,
        "Příjem z modulu"_cp852, "Vypne/zapne diakritiku", ""}},
      {scan::kAltN, {"nápověda k insrukci na kurzoru = F1"_cp852, "", "", ""}},
  };
  for (const Case& c : cases) {
    for (std::size_t item = 0; item < c.descriptions.size(); ++item) {
      console.extended(c.opener);
      for (std::size_t i = 0; i < item; ++i) console.extended(scan::kDown);
      EXPECT_EQ(play(), std::nullopt);
      std::string expected(c.descriptions[item]);
      expected.resize(77, ' ');
      EXPECT_EQ(status(), expected) << int{c.opener} << " item " << item;
    }
  }
}

TEST_F(MenusTest, LeftAndRightGoRoundTheThreeMenus) {
  struct Case {
    std::uint8_t opener;
    std::vector<std::uint8_t> moves;  // scan codes, or Tab
    std::string menu;
  } cases[] = {
      {scan::kF10, {scan::kLeft}, "Help"},
      {scan::kF10, {scan::kRight}, "Tools"},
      {scan::kAltS, {key::kTab}, "Tools"},
      {scan::kAltA, {scan::kLeft}, "File"},
      {scan::kAltA, {scan::kRight}, "Help"},
      {scan::kAltN, {scan::kRight}, "File"},
      {scan::kAltN, {scan::kLeft}, "Tools"},
      {scan::kAltN, {scan::kShiftTab}, "Tools"},
      {scan::kF10, {scan::kRight, scan::kRight, scan::kRight}, "File"},
      {scan::kF10, {scan::kLeft, scan::kLeft, scan::kLeft, scan::kLeft}, "Help"},
  };
  start(kPlainSettings);
  for (const Case& c : cases) {
    console.extended(c.opener);
    // The highlight moved in the first menu starts at the top of the next.
    console.extended(scan::kDown);
    for (std::uint8_t move : c.moves) move == key::kTab ? console.key(move) : console.extended(move);
    EXPECT_EQ(play(), std::nullopt);
    EXPECT_EQ(openMenu(), c.menu) << int{c.opener} << " " << c.moves.size();
    // Only the open menu's box stands: a cell that only the File box covers,
    // one of the Tools box and one of the Help box.
    const Screen& screen = console.screen();
    EXPECT_EQ(screen.cell(3, 6).bg == kCyan, c.menu == "File") << c.menu;
    EXPECT_EQ(screen.cell(13, 8).bg == kCyan, c.menu == "Tools") << c.menu;
    EXPECT_EQ(screen.cell(35, 3).bg == kCyan, c.menu == "Help") << c.menu;
  }
}

TEST_F(MenusTest, AltAloneOpensTheFileMenuAndClosesIt) {
  start(kPlainSettings);
  console.modifiers(shift::kAlt);
  console.modifiers(0);
  EXPECT_EQ(play(), std::nullopt);
  EXPECT_EQ(openMenu(), "File");

  console.modifiers(shift::kAlt);
  console.modifiers(0);
  console.modifiers(0);  // the menu's first look finds Alt up
  console.modifiers(shift::kAlt);
  console.modifiers(0);
  EXPECT_EQ(play(), std::nullopt);
  EXPECT_EQ(status().substr(0, 19), "1   Alt:do nabidky ");
  EXPECT_EQ(console.screen().cell(2, 2).bg, kLightGrey);
}

TEST_F(MenusTest, UsingTheOtherPortReopensTheToolsMenuOnItsFirstItem) {
  start(kPlainSettings);
  console.extended(scan::kAltA);
  console.key('p');
  EXPECT_EQ(play(), std::nullopt);
  EXPECT_EQ(app->config().comPort, 2);
  EXPECT_EQ(row(4, 13, 13), "Pouzivat COM2");
  EXPECT_EQ(openMenu(), "Tools");
  EXPECT_EQ(console.screen().cell(13, 2).bg, kBrown);

  console.extended(scan::kAltA);
  console.key('P');
  console.key(key::kEsc);
  EXPECT_EQ(play(), std::nullopt);
  EXPECT_EQ(app->config().comPort, 1);
}

TEST_F(MenusTest, TabWidthForTheCurrentExtension) {
  start("1,,1,4,1,N\r\nTXT8 ,TVX12,\r\n\r\nA.TXT       0,0,0\r\nsteptyps=aaaaaaaaaaaaaaaa\r\n");
  files.files["A.TXT"] = "\tx\r\n";
  console.extended(scan::kAltA);
  console.key('t');
  EXPECT_EQ(play(), std::nullopt);
  // The field stands on the item's number, the width ready to be replaced.
  EXPECT_EQ(row(8, 13, 15), "Tabel. *.TXT:8 ");
  EXPECT_EQ(console.screen().cell(26, 8).bg, kBrown);

  console.extended(scan::kAltA);
  console.key('t');
  console.text("3");
  console.key(key::kEnter);
  EXPECT_EQ(play(), std::nullopt);
  EXPECT_EQ(app->config().tabSettings, "TXT3 ,TVX12,");
  EXPECT_EQ(row(2, 1, 4), "  x ");  // the text drawn again with the new width

  // Esc keeps the width.
  console.extended(scan::kAltA);
  console.key('t');
  console.text("5");
  console.key(key::kEsc);
  EXPECT_EQ(play(), std::nullopt);
  EXPECT_EQ(app->config().tabSettings, "TXT3 ,TVX12,");
  EXPECT_EQ(row(2, 1, 4), "  x ");
}

TEST_F(MenusTest, ToolsItemsCarriedOutByTheEditor) {
  start("1,,1,4,1,N\r\nTXT8 ,TVX12,\r\n\r\nA.TVX       0,0,0\r\nsteptyps=aaaaaaaaaaaaaaaa\r\n");
  files.files["A.TVX"] = "X=1 : GOTO NOWHERE\r\n";
  // nAjdi: the find dialog with the last search text.
  console.extended(scan::kAltA);
  console.key('a');
  EXPECT_EQ(play(), std::nullopt);
  EXPECT_EQ(row(8, 20, 28), " Najdi text / TAB=zmen text ");

  // Kompilace: the compile of F9, which stops at the unknown label.
  console.extended(scan::kAltA);
  console.key('k');
  EXPECT_EQ(play(), std::nullopt);
  EXPECT_EQ(status().substr(0, 23), "NOWHERE  nezname jmeno ");

  // Čeština: the accents come back on the menu bar.
  console.extended(scan::kAltA);
  console.key('c');
  EXPECT_EQ(play(), std::nullopt);
  EXPECT_TRUE(app->config().czechInput);
  EXPECT_EQ(row(1, 1, 31), " Soubor    nÁstroje    Nápověda"_cp852);
  EXPECT_EQ(console.screen().cell(13, 3).bg, kLightGrey);  // the menu box is gone
}

TEST_F(MenusTest, SaveAndQuitFromTheFileMenu) {
  start("1,,1,4,1,N\r\nTXT8 ,TVX12,\r\n\r\nA.TVX       0,0,0\r\nsteptyps=aaaaaaaaaaaaaaaa\r\n");
  files.files["A.TVX"] = "old\r\n";
  console.text("new ");
  console.extended(scan::kF10);
  console.key('u');
  EXPECT_EQ(play(), std::nullopt);
  EXPECT_EQ(files.files["A.TVX"], "new old\r\n");

  // Konec asks about the unsaved change; Esc stays, "n" leaves.
  console.text("x");
  console.extended(scan::kF10);
  console.key('k');
  console.key(key::kEsc);
  EXPECT_EQ(play(), std::nullopt);
  EXPECT_EQ(row(2, 1, 9), "new xold ");  // the cursor stayed where the save left it
  console.text("x");
  console.extended(scan::kF10);
  console.extended(scan::kEnd);
  console.key(key::kEnter);
  console.key('n');
  const std::optional<ExitStatus> status = play();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 0);
  EXPECT_EQ(files.files["A.TVX"], "new old\r\n");
  EXPECT_NE(files.files["tovak.ini"].find("A.TVX       5,0,0"), std::string::npos);
}

TEST_F(MenusTest, AboutProgramShowsTheTitleUntilAKey) {
  start(kPlainSettings);
  console.extended(scan::kAltN);
  console.key('o');
  EXPECT_EQ(play(), std::nullopt);
  EXPECT_EQ(row(8, 20, 40), "         TOVAK BASIC verze 6.10         ");
  EXPECT_EQ(console.screen().cell(25, 3).bg, kLightGrey);  // the Help box went first

  console.extended(scan::kAltN);
  console.key('o');
  console.extended(scan::kF9);  // the key that ends it does nothing else
  EXPECT_EQ(play(), std::nullopt);
  EXPECT_EQ(row(8, 20, 10), std::string(10, ' '));
  EXPECT_EQ(status().substr(0, 5), "1   A");
}

TEST_F(MenusTest, HooksDecideWhereTheItemsLead) {
  start(
      "1,,1,4,1,N\r\nTXT8 ,TVX12,\r\n\r\nA.TVX       0,0,0\r\nB.TVX       0,0,0\r\nC.TVX       0,0,0\r\n"
      "D.TVX       0,0,0\r\nsteptyps=aaaaaaaaaaaaaaaa\r\n");
  // The application wires the help topics: without a help file they say so.
  for (char item : {'i', 'k', 'e'}) {
    console.extended(scan::kAltN);
    console.key(static_cast<std::uint8_t>(item));
    EXPECT_EQ(play(), std::nullopt);
    EXPECT_EQ(status().substr(0, 25), "chybny soubor TOVAK.HLP: ") << item;
  }

  std::vector<std::uint8_t> topics;
  app->menus().hooks.helpTopic = [&](std::uint8_t topic) {
    topics.push_back(topic);
    return AfterItem::kReturnToEditor;
  };
  console.extended(scan::kAltN);
  console.key(key::kEnter);
  EXPECT_EQ(play(), std::nullopt);
  EXPECT_EQ(topics, std::vector<std::uint8_t>{'I'});
}

// The File menu's own files: through the chooser, by number, and the listing.
TEST_F(MenusTest, FilesOpenedAndSavedFromTheFileMenu) {
  start(std::string(kPlainSettings) + "A.TVX       0,0,0\r\nB.TVX       3,1,0\r\nGONE.TVX    0,0,0\r\n");
  files.files["A.TVX"] = "A=1\r\n";
  files.files["B.TVX"] = "B=1\r\nB=22222\r\n";
  files.files["PROG.tvx"] = "P=1\r\n";
  files.files["tovak.lst"] = "0000 listing\r\n";

  // Otevři, the list, "pr" typed there: the file spelt as on disk.
  console.extended(scan::kF10);
  console.text("o\tpr\r");
  EXPECT_EQ(play(), std::nullopt);
  EXPECT_EQ(row(1, 66, 12), "PROG.TVX    ");
  EXPECT_EQ(row(2, 1, 4), "P=1 ");

  // F2 under a new name; the old one moves to the second place.
  console.text("x");
  console.extended(scan::kF2);
  console.text("copy\r");
  EXPECT_EQ(play(), std::nullopt);
  EXPECT_EQ(files.files["COPY.TVX"], "xP=1\r\n");
  EXPECT_EQ(files.files["PROG.tvx"], "P=1\r\n");
  EXPECT_EQ(files.files.count("PROG.TVX"), 0u);
  EXPECT_EQ(row(1, 66, 12), "COPY.TVX    ");

  // The recent file by its number, with its cursor.
  console.extended(scan::kF10);
  console.text("3");  // 1.PROG 2.A 3.B 4.GONE
  EXPECT_EQ(play(), std::nullopt);
  EXPECT_EQ(row(1, 66, 12), "B.TVX       ");
  EXPECT_EQ(console.screen().cursorRow(), 3);
  EXPECT_EQ(console.screen().cursorColumn(), 4);

  // A recent file that is gone: the menu again, without it.
  console.extended(scan::kF10);
  console.text("4");
  EXPECT_EQ(play(), std::nullopt);
  EXPECT_EQ(status(), "Otevre soubor A.TVX" + std::string(58, ' '));  // the highlight kept
  EXPECT_EQ(box(2, 7, 5, 16), cp852Rows({" 1.COPY.TVX     ", " 2.PROG.TVX     ", " 3.A.TVX        ",
                                         std::string(16, ' '), std::string(16, ' ')}));

  // Výpis kódů, then Konec: the recent list as tovak.ini keeps it.
  console.extended(scan::kF10);
  console.text("v");
  EXPECT_EQ(play(), std::nullopt);
  EXPECT_EQ(row(1, 66, 12), "TOVAK.LST   ");
  EXPECT_EQ(row(2, 1, 13), "0000 listing ");
  console.extended(scan::kF10);
  console.text("k");
  EXPECT_EQ(play()->code, 0);
  EXPECT_NE(files.files["tovak.ini"].find("\r\nTOVAK.LST   0,0,0\r\nB.TVX       3,1,0\r\nCOPY.TVX    1,0,0\r\n"
                                          "PROG.TVX    1,0,0\r\nA.TVX       0,0,0\r\nsteptyps="),
            std::string::npos)
      << files.files["tovak.ini"];
}

TEST(MenusOverAnEditor, ARecentFileThatVanishedOpensTheFileMenuAgain) {
  EditorFixture f;
  f.openFile("A.TVX", "");
  f.recent.entries[1].name = "B.TVX       ";
  f.recent.entries[2].name = "C.TVX       ";
  f.recent.entries[3].name = "D.TVX       ";
  ASSERT_EQ(f.play(), std::nullopt);
  Menus menus(f.ui, *f.editor, f.config, f.recent, [] {});
  // The hook drops the file from the list and asks for the menu again, which
  // keeps the highlight, on its last item now that the one chosen is gone.
  std::vector<int> asked;
  menus.hooks.openRecent = [&](int entry) {
    asked.push_back(entry);
    f.recent.entries[static_cast<std::size_t>(entry - 1)].name = ShortStr(12, ' ');
    return AfterItem::kMenuAgain;
  };
  f.console.key('3');
  // The keys run out inside the menu, so it ends with nothing to return.
  EXPECT_THROW((void)menus.run(MenuName::kFile), FakeConsole::ScriptExhausted);
  EXPECT_EQ(asked, std::vector<int>{4});
  EXPECT_EQ(f.row(8, 2, 8), " 2.C.TVX");
  EXPECT_EQ(f.console.screen().cell(3, 8).bg, kBrown);
  EXPECT_EQ(f.console.screen().cell(3, 9).bg, kLightGrey);  // the longer box went first
  EXPECT_EQ(f.row(25, 2, 19), "Otevre soubor C.TVX");
}

}  // namespace
