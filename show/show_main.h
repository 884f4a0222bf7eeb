// The program's entry: start-up, the show's sequence, the shut-down.
#pragma once

[[noreturn]] void show_main();
void print_progress_mark();
void init_tables();
// Text mode 3, then the way out that core/exits.h gives: what start-up set going is
// undone and the program returns to DOS with status 0.
[[noreturn]] void shut_down();
