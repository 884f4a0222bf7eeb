// The player's fixed tables and the frequency table built when the music starts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

constexpr std::size_t finetune_rows = 16;
constexpr std::size_t notes_per_row = 36;
constexpr std::size_t note_lookup_size = 857;      // periods 0..856
constexpr std::size_t frequency_table_size = 908;  // periods 0..907
constexpr std::uint16_t lowest_tabled_period = 108;
constexpr std::size_t vibrato_steps = 32;

// Periods by finetune row (0..15) and note (0 = lowest pitch .. 35).
extern const std::array<std::array<std::uint16_t, notes_per_row>, finetune_rows> period_table;
// Note index for each period 0..856, measured against finetune row 0.
extern const std::array<std::uint8_t, note_lookup_size> note_lookup;
// Half a sine wave, 0..255.
extern const std::array<std::uint8_t, vibrato_steps> vibrato_table;
// Card volume words for the levels 0..64.
extern const std::array<std::uint16_t, 65> volume_table;
// Card frequency value for each period 0..907; 0 below period 108.
extern std::array<std::uint16_t, frequency_table_size> frequency_table;

// note_lookup for any period: periods above 856 give note 0.
std::uint8_t note_for_period(std::uint16_t period);
// frequency_table for any period (periods never exceed 907; a larger one reads the last entry).
std::uint16_t frequency_for_period(std::uint16_t period);

// The range a finetune row's periods span: its highest note and its lowest.
inline std::uint16_t min_period(std::uint16_t finetune) { return period_table[finetune & 15][notes_per_row - 1]; }
inline std::uint16_t max_period(std::uint16_t finetune) { return period_table[finetune & 15][0]; }
