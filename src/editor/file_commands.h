// File commands of the editor: saving the text under the current file's name
// and the unsaved-changes prompt that guards every operation which replaces
// the text or ends the program.
//
// The current file is entry 1 of the recent-file list; saving first stores
// the editor's cursor there, as tovak.ini keeps it. A text without a name is
// saved through Save as, which needs the file chooser: the caller hands it in
// as a SaveAs command (empty while there is none; such a text then cannot be
// saved). Nothing is kept between calls; the target and the recent files are
// the Editor's and the application's.
//
// A failed write is never taken for a saved text: the reason goes to the
// status line, saveFile says false, and the prompt answers Esc so that the
// caller keeps the text instead of going on to discard it.
#pragma once

#include <cstdint>
#include <functional>

#include "config/config.h"
#include "editor/editing.h"

// Save as: chooses a name, writes the text and makes it the current file;
// true when the text was written (its modified flag then clear).
using SaveAs = std::function<bool()>;

// Writes the text under the current file's name, or through Save as when the
// file has none. True when the text was written.
bool saveFile(EditTarget& target, RecentFiles& recent, const SaveAs& saveAs);

// "   Uložit změny? a/n" with " ESC=zpět" on the status line, only when the
// text has unsaved changes (otherwise Enter at once). Enter, "a" or "y" save
// the text and are returned (letters upper-cased); "n" is returned without
// saving; Esc, or a save that did not happen, returns Esc (27): the caller
// must stop. Other keys are ignored. Leaves the full screen as the window.
std::uint8_t confirmDiscard(EditTarget& target, RecentFiles& recent, const SaveAs& saveAs);
