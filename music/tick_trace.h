// The player's channel state tick by tick, as text: a record of a whole song to compare
// one build of the player with another.
#pragma once

#include <cstdint>
#include <string>

// Starts the music on the loaded module and runs it one card interrupt at a time, the
// card's own interrupt line masked, until the song returns to an earlier pattern or
// `max_ticks` have run. One line per tick and channel:
// tick channel song_position song_row period frequency volume trigger.
std::string trace_song(std::uint32_t max_ticks);
