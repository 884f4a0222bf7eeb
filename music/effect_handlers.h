// The effect handlers the sequencer dispatches through, one table of 16 per kind, and the
// steps they share.
#pragma once

#include <array>
#include <cstdint>

#include "music/channels.h"

using EffectHandler = void (*)(ChannelState&);

// First tick of a row, by effect number; and the E commands by their sub-command.
extern const std::array<EffectHandler, 16> row_effects;
extern const std::array<EffectHandler, 16> row_extended_effects;
// The row's later ticks, likewise.
extern const std::array<EffectHandler, 16> tick_effects;
extern const std::array<EffectHandler, 16> tick_extended_effects;

constexpr std::uint8_t effect_extended = 0xE;
constexpr std::uint8_t highest_volume = 63;

inline std::uint8_t high_nibble(std::uint8_t v) { return static_cast<std::uint8_t>(v >> 4); }
inline std::uint8_t low_nibble(std::uint8_t v) { return static_cast<std::uint8_t>(v & 0x0F); }

// frequency from a period, through the frequency table.
void derive_frequency(ChannelState& channel, std::uint16_t period);
// The note starts now: trigger, vibrato phase, period and frequency.
void start_note(ChannelState& channel);
