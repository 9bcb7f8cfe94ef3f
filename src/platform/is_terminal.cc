/*
 * Asks isatty() about standard error; a failed query counts as no terminal.
 */
#include "platform/is_terminal.h"

#include <unistd.h>

bool standardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }
