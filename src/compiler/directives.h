// Data, block and stepping directives: DATA and FILL (with the automatic
// jump over the data), ORG, TEMPADR, OFFMOVE, SAVECODE, the EEPROM transfers
// RDEP and WREP, and the stepping request "!".
//
// The block directives hand their addresses to the code image; SAVECODE only
// records its request for the dump written after a successful compile.
#pragma once

struct CompileContext;

void compileData(CompileContext& ctx);
void compileFill(CompileContext& ctx);
void compileOrg(CompileContext& ctx);
void compileTempAdr(CompileContext& ctx);
void compileOffMove(CompileContext& ctx);
void compileSaveCode(CompileContext& ctx);
void compileEepromTransfer(CompileContext& ctx, bool read);
void compileStepping(CompileContext& ctx);
