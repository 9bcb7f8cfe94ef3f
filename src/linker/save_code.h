// The SAVECODE dump: the compile's final code, as the second pass wrote it
// to "tvx_2.tmp", written out as text after a successful compile.
//
// Mode 255 writes lines of the language's own DATA statements, ten values
// to a line, so that one program's code can be embedded in another; a mode
// from 1 to 254 writes that many TAB-separated decimal values per line. The
// mode and the file name come from the SAVECODE statement
// (ctx.saveCode); mode 0 writes nothing. The code is taken from the
// context (ctx.work.linked), not read back from "tvx_2.tmp", which another
// compile in the same directory may have replaced. A dump that cannot be
// written is abandoned and reported by the result (the file layer's reason),
// the compile itself stays valid.
#pragma once

#include <string>
#include <string_view>

#include "platform/files.h"

struct CompileContext;

// The dump's text for the code bytes `code` in the given mode.
std::string SaveCodeText(std::string_view code, unsigned mode);

// Writes the dump when a mode is set.
FileResult WriteSaveCode(CompileContext& context);
