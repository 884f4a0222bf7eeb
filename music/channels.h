// What the sequencer keeps for each of the four channels; voice control turns it into
// card writes. Channel n plays on card voice n.
#pragma once

#include <array>
#include <cstdint>

constexpr std::size_t channels_played = 4;

// Requests to voice control, consumed at the next interrupt.
constexpr std::uint16_t trigger_none = 0;
constexpr std::uint16_t trigger_sample_change = 1;  // a sample number without a note
constexpr std::uint16_t trigger_note = 2;           // start the note
// Voice-control bits for starting a voice.
constexpr std::uint16_t voice_play_once = 0;
constexpr std::uint16_t voice_loop = 8;

struct ChannelState {
    std::uint32_t sample_address = 0;   // card address of the current sample's first byte
    std::uint16_t frequency = 0;        // card frequency value
    std::uint16_t volume = 0;           // 0..63
    std::uint16_t previous_volume = 0;  // volume as it was when the last step began
    std::uint16_t finetune = 0;         // period_table row 0..15
    std::uint16_t loop_start = 0;       // bytes
    std::uint16_t loop_length = 0;      // bytes
    std::uint16_t end_offset = 0;       // where the voice stops or loops back, bytes
    std::uint16_t period = 0;           // 0: none
    std::uint8_t effect = 0;
    std::uint8_t effect_param = 0;
    std::uint8_t vibrato_position = 0;
    std::uint8_t vibrato_depth = 0;
    std::uint8_t vibrato_speed = 0;
    std::uint16_t target_period = 0;  // the last note read (portamento target, note delay)
    std::uint8_t porta_speed = 0;
    std::uint16_t tick_count = 0;  // ticks since the row began
    std::uint16_t sample = 0;      // 1..31, 0 before the first
    std::uint16_t previous_sample = 0;
    std::array<std::uint16_t, 3> arpeggio_periods{};
    std::uint16_t arpeggio_step = 0;
    std::uint16_t trigger = trigger_none;
    std::uint16_t voice_mode = voice_play_once;
    std::uint16_t start_offset = 0;  // bytes into the sample; 0: none
};
