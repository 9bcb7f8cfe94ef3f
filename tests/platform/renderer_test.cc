/*
 * Checks the byte stream a Renderer produces for a Screen, in two ways. Some tests compare a frame
 * with the exact bytes expected, which pins down how little is sent. Others feed frames to a small
 * terminal emulator and compare its grid, colours and cursor with the Screen cell by cell. The
 * Renderer carries state from one frame to the next, so a terminal has to receive the frames in
 * order, starting from one that redraws everything.
 */
#include "platform/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/cp852.h"

namespace {

// A small terminal that understands exactly the sequences a renderer may
// send, so tests can check what a real terminal would end up showing.
class MiniTerminal {
 public:
  // A cell that was never touched has empty colour strings, which equal no colour a screen cell
  // can have, so a cell left undrawn fails the comparison.
  struct Shown {
    char32_t glyph = ' ';
    std::string foreground, background;  // the SGR parameters in effect
  };

  // 0-based; bigger than the screen so stray output would be visible.
  static constexpr int kWidth = 100, kHeight = 30;

  // Splits the bytes into CSI sequences, passed to control(), and UTF-8 characters, passed to
  // put(). A sequence has to be complete within one call, as nothing is carried over to the next.
  void feed(const std::string& bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      auto byte = static_cast<unsigned char>(bytes[i]);
      if (byte == 0x1b) {
        ASSERT_LT(i + 1, bytes.size());
        ASSERT_EQ(bytes[i + 1], '[');
        std::size_t end = i + 2;
        while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7e)) ++end;
        ASSERT_LT(end, bytes.size());
        control(bytes.substr(i + 2, end - i - 2), bytes[end]);
        i = end + 1;
        continue;
      }
      ASSERT_GE(byte, 0x20) << "raw control byte " << int{byte};
      char32_t code = byte;
      // The lead byte tells how many continuation bytes follow, and the mask keeps its payload
      // bits. E2 95 94 has two: 0x02, then 0x15 and 0x14 shifted in by six bits each, give U+2554.
      int extra = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
      if (extra) code = byte & (0x3F >> extra);
      for (int k = 1; k <= extra; ++k) code = (code << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
      i += extra + 1;
      put(code);
    }
  }

  // Takes 1-based positions, as Screen does, while the grid and the cursor fields are 0-based.
  const Shown& at(int column, int row) const { return grid_[row - 1][column - 1]; }
  int cursorColumn() const { return column_ + 1; }
  int cursorRow() const { return row_ + 1; }
  bool cursorVisible() const { return cursorVisible_; }

 private:
  void control(const std::string& parameters, char final) {
    // Starting with one zero makes an empty parameter list read as 0, so a bare "m" is a reset and
    // a bare "H" goes to the top left corner.
    std::vector<int> numbers{0};
    for (char ch : parameters) {
      if (ch == ';') {
        numbers.push_back(0);
      } else if (ch >= '0' && ch <= '9') {
        numbers.back() = numbers.back() * 10 + (ch - '0');
      }
    }
    if (final == 'H') {
      row_ = std::max(numbers[0], 1) - 1;
      column_ = (numbers.size() > 1 ? std::max(numbers[1], 1) : 1) - 1;
      pendingWrap_ = false;
    } else if (final == 'C') {
      column_ = std::min(column_ + std::max(numbers[0], 1), kWidth - 1);
      pendingWrap_ = false;
    } else if (final == 'J') {
      ASSERT_EQ(numbers[0], 2);
      // Clearing paints with the colours in effect and leaves the cursor where it is. After a
      // reset these are "default", which rgbOf() never returns, so a frame that clears must then
      // draw every cell, blanks included.
      for (auto& line : grid_) std::fill(line.begin(), line.end(), Shown{' ', foreground_, background_});
    } else if (final == 'm') {
      sgr(numbers);
    } else if (final == 'h' || final == 'l') {
      ASSERT_EQ(parameters, "?25");
      cursorVisible_ = final == 'h';
    } else {
      FAIL() << "unexpected sequence final " << final;
    }
  }

  void sgr(const std::vector<int>& numbers) {
    for (std::size_t k = 0; k < numbers.size(); ++k) {
      if (numbers[k] == 0) {
        foreground_ = background_ = "default";
      } else if (numbers[k] == 38 || numbers[k] == 48) {
        // A colour takes five numbers: 38 or 48, then 2, red, green and blue. In
        // 38;2;255;255;85;48;2;0;0;170 the first colour uses indexes 0 to 4, and the loop goes on
        // at the 48.
        ASSERT_LE(k + 4, numbers.size() - 1);
        ASSERT_EQ(numbers[k + 1], 2);
        std::string rgb = std::to_string(numbers[k + 2]) + "," + std::to_string(numbers[k + 3]) + "," +
                          std::to_string(numbers[k + 4]);
        (numbers[k] == 38 ? foreground_ : background_) = rgb;
        k += 4;
      } else {
        FAIL() << "unexpected SGR " << numbers[k];
      }
    }
  }

  // Autowrap as terminals do it: the last column holds the cursor until the
  // next character arrives.
  void put(char32_t code) {
    if (pendingWrap_) {
      column_ = 0;
      ++row_;
      pendingWrap_ = false;
    }
    ASSERT_LT(row_, kHeight);
    grid_[row_][column_] = {code, foreground_, background_};
    // The wrap happens at the screen's width, not the grid's. Until the next character or cursor
    // move, cursorColumn() still reports the last column.
    if (column_ == Screen::kColumns - 1) {
      pendingWrap_ = true;
    } else {
      ++column_;
    }
  }

  std::vector<std::vector<Shown>> grid_ = std::vector<std::vector<Shown>>(kHeight, std::vector<Shown>(kWidth));
  int column_ = 0, row_ = 0;
  bool pendingWrap_ = false;
  bool cursorVisible_ = true;
  std::string foreground_ = "default", background_ = "default";
};

// The text must have the form sgr() builds, decimal numbers joined by commas without spaces,
// because the two are compared as strings.
std::string rgbOf(int colour) {
  static const char* const kValues[16] = {
      "0,0,0",    "0,0,170",   "0,170,0",   "0,170,170",  "170,0,0",   "170,0,170",  "170,85,0",   "170,170,170",
      "85,85,85", "85,85,255", "85,255,85", "85,255,255", "255,85,85", "255,85,255", "255,255,85", "255,255,255"};
  return kValues[colour];
}

void expectShows(const MiniTerminal& terminal, const Screen& screen) {
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int column = 1; column <= Screen::kColumns; ++column) {
      const Cell& cell = screen.cell(column, row);
      const auto& shown = terminal.at(column, row);
      ASSERT_EQ(shown.glyph, cp852::glyph(cell.ch)) << column << "," << row;
      ASSERT_EQ(shown.foreground, rgbOf(cell.fg)) << column << "," << row;
      ASSERT_EQ(shown.background, rgbOf(cell.bg)) << column << "," << row;
    }
  }
  EXPECT_EQ(terminal.cursorColumn(), screen.cursorColumn());
  EXPECT_EQ(terminal.cursorRow(), screen.cursorRow());
  EXPECT_TRUE(terminal.cursorVisible());
}

// Returns the bytes of this one frame. The call also updates the renderer, so it matters even
// where the result is dropped.
std::string frame(Renderer& renderer, const Screen& screen) {
  std::string out;
  renderer.render(screen, out);
  return out;
}

TEST(Renderer, FirstFrameClearsAndDrawsEverythingThenUnchangedFramesSendNothing) {
  Screen screen;
  screen.setBackground(kBlue);
  screen.clearWindow();
  screen.gotoXY(10, 3);
  screen.write("Ahoj");
  Renderer renderer;
  MiniTerminal terminal;
  const std::string first = frame(renderer, screen);
  // Searching backwards from position 0 can match only at the start, so this tests a prefix.
  EXPECT_EQ(first.rfind("\x1b[?25l\x1b[0m\x1b[2J", 0), 0u);
  terminal.feed(first);
  expectShows(terminal, screen);
  EXPECT_EQ(frame(renderer, screen), "");
  EXPECT_EQ(frame(renderer, screen), "");
}

TEST(Renderer, ChangesSendOnlyWhatDiffers) {
  Screen screen;
  Renderer renderer;
  // The first full frame is dropped, so the frames below hold only differences.
  frame(renderer, screen);

  // One cell: a move, the glyph, the cursor back.
  screen.gotoXY(10, 5);
  screen.write("x");
  screen.gotoXY(1, 1);
  EXPECT_EQ(frame(renderer, screen), "\x1b[?25l\x1b[5;10Hx\x1b[1;1H\x1b[?25h");

  // The cursor alone moves with no cell drawn.
  screen.gotoXY(4, 3);
  EXPECT_EQ(frame(renderer, screen), "\x1b[3;4H");

  // Rewriting a cell with what it already holds is no change.
  screen.gotoXY(10, 5);
  screen.write("x");
  screen.gotoXY(4, 3);
  EXPECT_EQ(frame(renderer, screen), "");

  // Two runs on one row: the gap is skipped forward, the cursor ends after.
  screen.gotoXY(20, 7);
  screen.write("ab");
  screen.gotoXY(25, 7);
  screen.write("c");
  // After "ab" the cursor is in column 22, and 25 - 22 gives the 3 in the forward move. After "c"
  // it is in column 26, where the screen wants it, so no final move follows.
  EXPECT_EQ(frame(renderer, screen), "\x1b[?25l\x1b[7;20Hab\x1b[3Cc\x1b[?25h");

  // Typing at the cursor: the change starts where the cursor stands, so
  // there is no cursor to hide.
  screen.write("de");
  EXPECT_EQ(frame(renderer, screen), "de");
}

TEST(Renderer, ColourChangesAreSentOncePerRun) {
  Screen screen;
  Renderer renderer;
  frame(renderer, screen);
  screen.setForeground(kYellow);
  screen.setBackground(kBlue);
  screen.gotoXY(1, 2);
  screen.write("abc");
  screen.setForeground(kWhite);
  screen.write("de");
  // From "abc" to "de" only the foreground changes, so the background is not sent again.
  EXPECT_EQ(frame(renderer, screen),
            "\x1b[?25l\x1b[2;1H\x1b[38;2;255;255;85;48;2;0;0;170mabc\x1b[38;2;255;255;255mde\x1b[?25h");

  // The terminal keeps the colours between frames: the same colours again
  // need no new SGR.
  screen.gotoXY(1, 3);
  screen.write("f");
  EXPECT_EQ(frame(renderer, screen), "\x1b[?25l\x1b[3;1Hf\x1b[?25h");
}

TEST(Renderer, CellsShowTheirCodePageGlyphsInUtf8) {
  struct Case {
    std::uint8_t byte;
    const char* utf8;
  };
  const Case cases[] = {
      {'A', "A"},       {0xC9, "\u2554"},  // double top-left corner
      {0xCD, "\u2550"}, {0xC4, "\u2500"}, {0xB3, "\u2502"}, {0xB0, "\u2591"}, {0xFB, "\u0171"}, {0xFE, "\u25A0"},
      {0xFD, "\u0159"}, {0xA7, "\u017E"}, {0xD8, "\u011B"}, {0x10, "\u25BA"}, {0x7F, "\u2302"}, {0x00, " "},
  };
  for (const Case& c : cases) {
    Screen screen;
    Renderer renderer;
    frame(renderer, screen);
    screen.gotoXY(40, 12);
    screen.writeByte(c.byte);
    screen.gotoXY(1, 1);
    EXPECT_EQ(frame(renderer, screen), std::string("\x1b[?25l\x1b[12;40H") + c.utf8 + "\x1b[1;1H\x1b[?25h")
        << int{c.byte};
  }
}

// Random edits of every kind, including the last column and the control-code
// symbols: after each frame the terminal shows exactly the screen.
TEST(Renderer, IncrementalFramesKeepTheTerminalEqualToTheScreen) {
  // The fixed seed gives the same edits on every run, so a failing step can be repeated.
  std::mt19937 random(852);
  Screen screen;
  Renderer renderer;
  MiniTerminal terminal;
  for (int step = 0; step < 300; ++step) {
    const int edits = static_cast<int>(random() % 12);
    for (int k = 0; k < edits; ++k) {
      screen.setForeground(static_cast<std::uint8_t>(random() % 16));
      screen.setBackground(static_cast<std::uint8_t>(random() % 8));
      const int column = static_cast<int>(random() % 80) + 1;
      const int row = static_cast<int>(random() % 25) + 1;
      screen.gotoXY(column, row);
      const int length = static_cast<int>(random() % 6) + 1;
      for (int n = 0; n < length; ++n) {
        auto byte = static_cast<std::uint8_t>(random() % 256);
        // These four codes are replaced by 0xC4, a line glyph. The other control codes stay in and
        // must arrive as symbols, since feed() rejects raw control bytes.
        if (byte == 7 || byte == 8 || byte == 10 || byte == 13) byte = 0xC4;
        screen.writeByte(byte);
      }
    }
    // The cursor ends away from the last edit, so the frame has to put it back as well.
    screen.gotoXY(static_cast<int>(random() % 80) + 1, static_cast<int>(random() % 25) + 1);
    terminal.feed(frame(renderer, screen));
    // A failed ASSERT leaves only the function it stands in. This wrapper ends the test at the
    // first bad step.
    ASSERT_NO_FATAL_FAILURE(expectShows(terminal, screen)) << "step " << step;
  }
}

TEST(Renderer, TooSmallNoticeReplacesTheScreenUntilAFullRedraw) {
  Screen screen;
  screen.write("text");
  Renderer renderer;
  frame(renderer, screen);
  std::string notice;
  renderer.renderTooSmall(60, 20, notice);
  EXPECT_NE(notice.find("Terminál je příliš malý: potřebuji 80x25, mám 60x20"), std::string::npos);
  EXPECT_NE(notice.find("\x1b[?25l"), std::string::npos);

  MiniTerminal terminal;
  terminal.feed(notice);
  // The screen has not changed since its last frame, so without the notice in between this would
  // be empty. The terminal saw only the notice, so the redraw must bring back every cell and show
  // the cursor again.
  const std::string redraw = frame(renderer, screen);
  EXPECT_NE(redraw.find("\x1b[2J"), std::string::npos);
  terminal.feed(redraw);
  expectShows(terminal, screen);
}

}  // namespace
