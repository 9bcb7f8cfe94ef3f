// Search: finding text forward from the cursor and replacing it after a
// confirmation.
//
// Matching ignores case and the Czech accents: every text byte is folded with
// upperNoAccent and compared with the search text folded by
// upcaseOutsideQuotes (so characters the search text holds between double
// quotes must match the folded text exactly). A search starts just after the
// cursor and wraps around once to the start of the text. With a replacement
// set, each occurrence is shown highlighted and replaced only when the user
// confirms it.
//
// The Editor owns one Search for the whole run. The search text is the
// configuration's (kept in tovak.ini); the replacement lives here, is not
// saved, and is cleared by F7 and by the find and replace dialog, so F8 after
// a replacement keeps asking to replace. The target, the configuration and
// the display must outlive the Search. Each operation returns where the main
// loop goes on.
#pragma once

#include "config/config.h"
#include "editor/display.h"
#include "editor/editing.h"
#include "platform/short_str.h"

// The match display: the bytes `start` to `end` - 1 shown highlighted, the
// view scrolled so that the cursor's line (the caller has put the cursor in
// the match's line) stands between the second and the 22nd row of the text
// area, the top line moving the least distance that achieves it. The
// highlight is on the screen only; the view keeps no selection.
void showMatch(EditTarget& target, const Display& display, std::uint16_t start, std::uint16_t end);

class Search {
 public:
  // Search and replacement texts are kept to this many characters.
  static constexpr std::size_t kTextLimit = 20;

  Search(EditTarget target, Config& config, const Display& display);

  // F7: the find dialog proposing the word at (or just before) the cursor.
  Resume findWordAtCursor();
  // Ctrl+F and the Tools menu: the dialog proposing the last search text.
  Resume findAndReplace();
  // The dialog itself: the search text, and after Tab the replacement. Esc
  // in either field closes it without searching; otherwise the search text is
  // stored and findNext runs.
  Resume findDialog(ShortStr proposal);
  // F3 and F8: the next occurrence after the cursor, wrapping around to the
  // start of the text. Not found: the message on the status line and the
  // cursor where it was. With a replacement, each occurrence is offered:
  // Enter or Space replace it, F8 replaces it and goes on to the next one,
  // any other key leaves it (the cursor one character after its start).
  Resume findNext();

  const ShortStr& replaceText() const { return replaceText_; }

 private:
  // The first occurrence starting at `first` or later, else the first one in
  // the text; returns false when there is none.
  bool locate(std::size_t first, std::uint16_t& found) const;
  Resume searchFrom(std::size_t first);
  enum class Answer : std::uint8_t { kKeep, kReplace, kReplaceAndContinue };
  // Shows the occurrence highlighted and asks whether to replace it.
  Answer offerReplacement(std::uint16_t at);
  // Writes the replacement over the occurrence; false when the text would
  // outgrow the buffer.
  bool replaceAt(std::uint16_t at);

  EditTarget target_;
  Config& config_;
  const Display& display_;
  ShortStr replaceText_;
};
