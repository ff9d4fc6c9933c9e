// The runtime's start-up and end: every library's start-up routine in one fixed order before
// the program's first own statement, and the end routines in a second fixed order when it
// quits.
#pragma once

// Zeroes the global block, sets `instance` and `program_heap`, and starts every runtime
// library.
void runtime_start();
// Ends every runtime library and destroys `program_heap`. The program's quit path then ends
// the process (ExitProcess(0)).
void runtime_end();
