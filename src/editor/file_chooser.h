// The file chooser of Open and Save as.
//
// It lists the files of the current directory that match the file mask and
// whose names the program can spell (8.3 names of letters, digits, "_" and
// "-"; other files are not listed), in upper case and sorted, at most 253,
// under a label with the directory's path, and lets the user pick one or
// type a name (the selection widget). A typed name is upper-cased and must
// be an 8.3 name once ".TVX" is added to a name without extension; one that
// is not gets " NELZE " and the chooser stays. A name with "*" is a new
// mask: the list is made again. A chosen name that no file has yet gets an
// empty file, made only after every check and never over an existing entry.
// Names never reach outside the directory. The mask belongs to the text
// buffer; nothing else is kept between calls.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/short_str.h"
#include "ui/ui_context.h"

// At most this many names are listed.
inline constexpr std::size_t kChooserListLimit = 253;

// The files of the mask ("*" stands for "*.TVX") as the chooser lists them:
// upper case, padded to 12 characters, sorted, at most kChooserListLimit.
// A directory that cannot be read gives none, and the reason in `error`.
std::vector<ShortStr> chooserList(Files& files, std::string_view mask, std::string& error);

// The directory's path followed by "/", or ".." and its last 17 characters
// when it is longer than 15.
ShortStr directoryLabel(std::string_view directory);

enum class Chosen : std::uint8_t {
  kCancelled,   // Esc
  kExisting,    // a file of that name exists
  kCreated,     // a new empty file of that name was made
  kNotCreated,  // no file had the name and none could be made; `error` says why
};

struct [[nodiscard]] ChooserResult {
  Chosen chosen = Chosen::kCancelled;
  std::string error;  // kNotCreated: the reason (UTF-8, naming the file)
};

// Runs the chooser titled `title` starting on `name` (a file of the list, or
// empty). The mask first follows `currentName`'s extension, when it has one.
// On return `name` is the chosen name, padded to 12 characters, or the
// one-character text Esc when cancelled. Leaves the chooser on the screen
// and the full screen as the window.
ChooserResult chooseFile(UiContext& ui, Files& files, std::string_view title, std::string_view currentName,
                         ShortStr& fileMask, ShortStr& name);
