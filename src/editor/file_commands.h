// File commands of the editor: loading the current file, saving the text
// under its name (on the user's word, or before a compile) or under a name
// chosen with the file chooser, opening another file (chosen, from the
// recent-file list, or the compiler's listing), the unsaved-changes prompt
// that guards every operation which replaces the text or ends the program,
// and the recovery file written when the program is ended from outside.
//
// The current file is entry 1 of the recent-file list; saving first stores
// the editor's cursor there, as tovak.ini keeps it. A text without a name is
// saved through Save as: the caller hands it in as a SaveAs command (empty
// while there is none; such a text then cannot be saved). What the text lacks of the file on disk is kept in a
// FileOnDisk next to the text (the Editor's); nothing else is kept between calls.
//
// A failed write is never taken for a saved text: the reason goes to the
// status line, the save says false, and the prompt answers Esc so that the
// caller keeps the text instead of going on to discard it. A file that exists
// but cannot be read is never made current in place of the text: the text,
// its file and its modified flag stay, and the status line says why.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "config/config.h"
#include "editor/editing.h"
#include "editor/text_buffer.h"
#include "platform/files.h"

// Save as: chooses a name, writes the text and makes it the current file;
// true when the text was written (its modified flag then clear).
using SaveAs = std::function<bool()>;

// What the text lacks of the current file on disk. Set by loading; cleared
// when a file loads whole or the user's save writes the text.
struct FileOnDisk {
  // The text holds only part of the file (a line was cut at 255 characters,
  // the file outgrew the buffer, or text follows its Ctrl+Z): writing it
  // would lose the rest, so only the user's own save may.
  bool partlyLoaded = false;
  // The file exists but could not be read, so the empty text is not its
  // text: a save over it asks first.
  bool unreadable = false;
};

// Loads the file `name` into the text and tells `disk` what the text lacks
// of it. A file loaded in part shows "SOUBOR NENÍ ZOBRAZEN CELÝ" and waits
// for a key; a file that cannot be read gives an empty text and its reason
// on the status line; a missing file is a new one, an empty text without a
// word. Leaves `modified` alone and sets needsCompile.
void loadFile(EditTarget& target, std::string_view name, FileOnDisk& disk);

// The user's save: writes the text under the current file's name, or through
// Save as when the file has none. Over a file that could not be read it first
// asks " přepsat NAME       a/n?"; only Enter, "a" or "y" write. True when
// the text was written.
bool saveFile(EditTarget& target, RecentFiles& recent, FileOnDisk& disk, const SaveAs& saveAs);

// The save before a compile: a changed text with a name is written as
// saveFile writes it, except a text that holds only part of its file, which
// the compile takes from the buffer alone. A failure is reported and does not
// stop the compile.
void saveBeforeCompile(EditTarget& target, RecentFiles& recent, FileOnDisk& disk);

// Where the editor goes on after a command of the File menu.
enum class AfterFileCommand : std::uint8_t {
  kRedrawPoint,    // the text stays (cancelled, or refused with a message)
  kLoadingPoint,   // entry 1 of the recent list is the file to load
  kFileMenuAgain,  // the recent file had gone: it left the list
};

// The commands of the File menu and the prompt before them, on a text and
// view that the caller hands in; the Editor's members of the same names carry
// them out on its own.
namespace file_menu {

// "   Uložit změny? a/n" with " ESC=zpět" on the status line, only when the
// text has unsaved changes (otherwise Enter at once). Enter, "a" or "y" save
// the text (saveFile) and are returned (letters upper-cased); "n" is returned
// without saving; Esc, or a save that did not happen, returns Esc (27): the
// caller must stop. Other keys are ignored. Leaves the full screen as the
// window.
std::uint8_t confirmDiscard(EditTarget& target, RecentFiles& recent, FileOnDisk& disk, const SaveAs& saveAs);

// Open: the unsaved-changes prompt, then the chooser titled "Otevři"; the
// chosen file (a new name gets an empty file) becomes current with the
// cursor its recent entry kept. The mask of the chooser is the text's.
AfterFileCommand openFile(EditTarget& target, RecentFiles& recent, FileOnDisk& disk, const SaveAs& saveAs);

// Save as: the chooser titled "Ulož" on the current name. A new name, or the
// current one (asking as saveFile does over a file that could not be read),
// is written at once; another existing file only after " přepsat NAME
// a/n?" is answered Enter, "a" or "y". The written file becomes current with
// the cursor where it is, the old name second in the recent list. A write
// that fails (the reason on the status line) shows "Nepřípustné jméno
// souboru": Esc gives up, another key chooses again. True when written.
bool saveFileAs(EditTarget& target, RecentFiles& recent, FileOnDisk& disk);

// The recent file of `entry` (2 to 7) after the unsaved-changes prompt,
// with its cursor, column and top line. A file that is gone leaves the list
// (the entries after it move up).
// REQUIRES: 2 <= entry <= 7 and the entry names a file.
AfterFileCommand openRecentFile(EditTarget& target, RecentFiles& recent, FileOnDisk& disk, const SaveAs& saveAs,
                                int entry);

// The compiler's listing TOVAK.LST as the current file, after the
// unsaved-changes prompt.
AfterFileCommand showListing(EditTarget& target, RecentFiles& recent, FileOnDisk& disk, const SaveAs& saveAs);

}  // namespace file_menu

// The name the recovery file of a text without a file name starts from.
inline constexpr std::string_view kUnnamedRecoveryBase = "TOVAK";

struct [[nodiscard]] RecoveryFile {
  bool needed = false;  // the text had unsaved changes
  std::string name;     // the file written, or the last one tried (CP852)
  FileResult written;
};

// For an end the user did not ask for (a signal, the terminal gone): writes
// a text with unsaved changes, a pending change of the cursor line included,
// to a new file beside the current one: NAME.save for the file NAME (spelt as
// on disk), TOVAK.save for a text without a name, and NAME.save.1,
// NAME.save.2 ... when that name is taken. Never replaces a file and never
// touches the current one.
RecoveryFile writeRecoveryFile(const TextBuffer& buffer, std::string_view currentName, Files& files);
