// Where the program's own data files (the help file) are looked for once the
// current directory has none: the data directory of an installed program,
// found from the executable's place (PREFIX/bin/tovak reads
// PREFIX/share/tovak) and, should the program have been moved without it,
// the one it was built for; then the executable's own directory, where the
// build tree keeps them next to the program it builds.
//
// Nothing is kept between calls; directories that do not exist are listed
// all the same (reading from them just finds nothing).
#pragma once

#include <string>
#include <vector>

// The directories in the order they are to be searched, each once.
std::vector<std::string> dataDirectories();
