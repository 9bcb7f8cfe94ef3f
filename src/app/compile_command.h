// The headless compile: `tovak --compile FILE`.
//
// Loads FILE from the current directory as the editor loads a file and
// compiles it through the same driver as F9, without a screen and without a
// module: the work files, "tvx_2.tmp", "tovak.lst" and any SAVECODE file are
// left in the directory as after F9, and FILE is never written back. The
// result table goes to `out`, messages to `err`, both as UTF-8.
//
// Exit codes: 0 compiled (or nothing to compile), 1 the source did not load
// whole or did not compile ("FILE:LINE:COLUMN: MESSAGE"), 2 FILE is missing
// or unreadable.
#pragma once

#include <iosfwd>
#include <string>

class Clock;
class Files;

int runCompileCommand(const std::string& file, Files& files, Clock& clock, std::ostream& out, std::ostream& err);

// The same in the current directory, on the system clock, stdout and stderr.
int runCompileCommand(const std::string& file);
