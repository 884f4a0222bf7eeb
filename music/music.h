// The music player as the show uses it: the card found or not, the module loaded, the music
// started and stopped, where the song is, and the player's one reset.
#pragma once

#include <cstdint>

#include "music/card_settings.h"
#include "platform/platform.h"

// Looks for ULTRASND; when it is there, card_settings take its port and line, and
// card_present becomes 1 if a card can sit at that port (0 otherwise: the show then runs
// as without a card).
bool detect_sound_card();
void report_no_card();
// Reads "vompa.mod" and uploads its samples to the card. False when the file is missing,
// cannot be read or is shorter than its 1084-byte header; nothing is loaded then.
bool load_module();
void start_music();
void stop_music();
void reset_channels();

// 1 + the order-list index now playing (0 before the music starts).
extern InterruptShared<std::uint16_t> song_position;
// 1 + the index of the last row read.
extern InterruptShared<std::uint16_t> song_row;

// Back to the program's start: the card, the song and the sequencer as they start, both
// counters 0 and the frequency table empty.
void reset_music_state();
