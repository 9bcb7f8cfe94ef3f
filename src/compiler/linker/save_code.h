// The SAVECODE dump: the compile's final code as text.
//
// Mode 255 writes lines of the language's own DATA statements, ten values
// to a line, so that one program's code can be embedded in another; a mode
// from 1 to 254 writes that many TAB-separated decimal values per line. The
// mode and the file name come from the SAVECODE statement; the compile
// driver writes the text after a successful compile (link_steps.h).
#pragma once

#include <string>
#include <string_view>

// The dump's text for the code bytes `code` in the given mode.
std::string SaveCodeText(std::string_view code, unsigned mode);
