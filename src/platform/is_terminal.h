// Whether the program's standard error is a terminal, where progress may be
// drawn in place.
#pragma once

bool standardErrorIsTerminal();
