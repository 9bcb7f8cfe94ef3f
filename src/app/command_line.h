// The program's entry: reads the command line and runs the editor or one of
// the headless commands.
#pragma once

int runCommandLine(int argc, char** argv);
