// The program's entry: start-up, the show's sequence, the shut-down.
#pragma once

[[noreturn]] void show_main();
// Back to the program's start: neither the music nor the frame timer started.
void reset_show_main_state();
void print_progress_mark();
void init_tables();
[[noreturn]] void shut_down();
[[noreturn]] void out_of_memory_exit();
// Allocation helpers that end the program when a pool runs dry.
#include <cstdint>
std::uint8_t* low_alloc_or_exit(std::uint32_t size);
std::uint8_t* high_alloc_or_exit(std::uint32_t size);
std::uint8_t* any_alloc_or_exit(std::uint32_t size);
