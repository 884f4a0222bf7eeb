// The sound card beyond what the show calls (music/music.h): its reset, its timer and
// interrupt, and the reading of ULTRASND.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "music/card_settings.h"

// The card's IRQ latch value for each interrupt line 0..15 (0: the card cannot use it).
extern const std::array<std::uint8_t, 16> irq_latch_table;

// A card of this kind sits at a base port from 210h to 260h in steps of 10h.
constexpr bool card_can_sit_at(std::uint32_t port) { return port >= 0x210 && port <= 0x260 && port % 0x10 == 0; }

void reset_card();
void set_tick_rate(std::uint32_t ticks_per_second);
void music_interrupt();
// n x 7 reads of port 300h, which nothing answers.
void card_delay(std::uint32_t n);
// Reads the next number of the ULTRASND text that detect_sound_card is working through:
// skips to the first digit 0..9, takes digits in `base`, passes over the character that
// ends it. Empty when the text ends before a digit.
std::optional<std::uint32_t> parse_env_number(std::uint32_t base);
