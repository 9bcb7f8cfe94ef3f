// Messages on standard error.
//
// A message can carry bytes the user never chose to send to the terminal: a
// file name from the command line, a name or a character from a source file.
// Every message therefore goes out through printError, which shows control
// characters as "\x07"-style escapes, so no text can move the cursor, clear
// the screen or retitle the window through an error message.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

// `text` (UTF-8) with every byte of a control character (below 0x20, 0x7F
// and the C1 controls U+0080 to U+009F) and every byte that is not part of a
// well-formed UTF-8 character written as a backslash, "x" and two lower-case
// hexadecimal digits.
std::string escapeControls(std::string_view text);

// Writes the message, escaped, and a line end.
void printError(std::ostream& err, std::string_view message);
