// Where the song is: written by the music interrupt, read by the show.
#pragma once

#include <cstdint>

#include "show/platform.h"

// 1 + the order-list index now playing (0 before the music starts).
extern InterruptShared<std::uint16_t> song_position;
// 1 + the index of the last row read.
extern InterruptShared<std::uint16_t> song_row;

// Back to the program's start: both 0.
void reset_song_state();
