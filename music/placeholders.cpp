// Empty stand-ins for routines not built yet; each goes when its real one arrives.
#include "music/player.h"

void load_module() {}
void reset_channels() {}

#include "music/sequencer.h"
#include "music/voices.h"
std::uint16_t ticks_per_row = 6;
std::uint16_t ticks_left = 1;
std::uint16_t next_position = 0;
void build_frequency_table() {}
void process_row() {}
void process_tick_effects() {}
void ramp_down_restarted_voices() {}
void update_voices() {}
