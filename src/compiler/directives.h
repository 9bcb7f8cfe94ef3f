// Data, block and stepping directives: DATA and FILL (with the automatic
// jump over the data), ORG, TEMPADR, OFFMOVE, SAVECODE, the EEPROM transfers
// RDEP and WREP, and the stepping request "!".
//
// The block directives hand their addresses to the code image; SAVECODE only
// records its request for the dump written after a successful compile. The
// dump may not write over a source of the compile or one of the program's
// own files (program_files.h): the SAVECODE that names one is refused, and
// so is an INCLUDE of the file a SAVECODE before it named.
#pragma once

#include "compiler/shared/diagnostics.h"

struct CompileContext;

Status compileData(CompileContext& ctx);
Status compileFill(CompileContext& ctx);
Status compileOrg(CompileContext& ctx);
Status compileTempAdr(CompileContext& ctx);
Status compileOffMove(CompileContext& ctx);
Status compileSaveCode(CompileContext& ctx);
// Fails, with the error reported, when the dump requested so far would
// write over a source included or compiled so far or a program file.
Status checkSaveCodeTarget(CompileContext& ctx);
Status compileEepromTransfer(CompileContext& ctx, bool read);
Status compileStepping(CompileContext& ctx);
