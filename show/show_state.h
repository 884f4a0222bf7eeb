// One reset of everything the show keeps between its routines, for running it more than
// once in one process (a host's second session, a test after another).
#pragma once

// Puts every variable of the show back to its value at the program's start. The machine
// and its firmware are reset on their own.
void reset_show_state();
