// The source file named on the command line: `[DIR/]FILE`.
//
// FILE arrives as the user typed it, in UTF-8 and in any case. The program
// knows a file by its upper-case 8.3 name in CP852 with Czech letters folded
// to plain capitals (`čas.tvx` is CAS.TVX), the form every name it makes
// current has, so FILE is converted and folded here once for the editor and
// for the headless compile alike. A FILE that does not fold to such a name is
// refused instead of being cut or changed into the name of another file, and
// no extension is added to a name without one. DIR, when given, is where the
// program works, as if it had been started there; entering it is the
// caller's. Messages name the file as typed.
#pragma once

#include <string>
#include <string_view>

#include "platform/files.h"

struct CommandLineFile {
  std::string directory;  // the text before the last "/", as typed; empty without one
  std::string name;       // FILE as the program spells it (CP852, folded)
  std::string typedName;  // FILE in CP852 before folding, to tell the user of a file that only has this name
  std::string shown;      // the whole argument as typed (UTF-8), for messages
};

// The argument taken apart, or why it names no file the program can use
// (UTF-8, naming the argument).
struct [[nodiscard]] CommandLineFileResult {
  CommandLineFile file;
  std::string error;
  explicit operator bool() const { return error.empty(); }
};

CommandLineFileResult parseCommandLineFile(std::string_view typed);

// With the file's directory current: empty when the file can be used, else why
// not (UTF-8, naming the file as typed). A missing file is usable (the editor
// starts it afresh) unless a file of its typed name exists that the folded name
// does not find, such as one with accents in its name on disk. A file that
// exists but cannot be read is refused, so the editor does not open an empty
// text in its place.
std::string checkCommandLineFile(Files& files, const CommandLineFile& file);

// "cannot read FILE: REASON" for a read of the file that failed.
std::string cannotReadMessage(const CommandLineFile& file, std::string_view readError);
