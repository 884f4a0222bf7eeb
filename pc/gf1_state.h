// The card's state, shared between its register file (gf1.cpp) and its mixer
// (gf1_mixer.cpp). Not part of the machine's view of the card.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "pc/clock.h"
#include "pc/zeroed_memory.h"

namespace pc::gf1_detail {

// Voice control (00h) and ramp control (0Dh) share this layout.
constexpr std::uint8_t ctl_stopped = 0x01;
constexpr std::uint8_t ctl_stop = 0x02;
constexpr std::uint8_t ctl_16bit = 0x04;  // voice control only; rollover for a ramp
constexpr std::uint8_t ctl_loop = 0x08;
constexpr std::uint8_t ctl_bidirectional = 0x10;
constexpr std::uint8_t ctl_backward = 0x40;  // voice: play backwards; ramp: ramp down

// Positions are 20.9 fixed point: 20 bits of byte address in 1 MB, 9 bits of fraction.
constexpr std::uint32_t position_mask = 0x1FFF'FFFF;
constexpr std::uint32_t dram_size = 1u << 20;
constexpr std::uint32_t dram_mask = dram_size - 1;

struct Voice {
    std::uint8_t control = ctl_stopped;
    std::uint16_t frequency = 0;  // FC: the position steps FC/1024 samples per frame
    std::uint32_t loop_start = 0;
    std::uint32_t end = 0;
    std::uint32_t position = 0;
    std::uint8_t ramp_rate = 0;
    std::uint8_t ramp_start = 0;  // bounds: value << 4 on the 12-bit volume scale
    std::uint8_t ramp_end = 0;
    std::uint16_t volume = 0;  // 12-bit logarithmic index, 4095 = full scale
    std::uint8_t pan = 7;      // 0 left .. 15 right
    std::uint8_t ramp_control = ctl_stopped;
    std::uint16_t ramp_wait = 0;  // frames since the ramp last stepped

    bool playing() const { return (control & (ctl_stopped | ctl_stop)) == 0; }
    bool ramping() const { return (ramp_control & (ctl_stopped | ctl_stop)) == 0; }
};

struct Timer {
    std::uint8_t count = 0;  // overflows every (256 - count) ticks
    bool running = false;
    bool masked = false;   // hides the expired flag of the timer port
    bool expired = false;  // the timer port's flag
    Time next_overflow = never;
};

struct Card {
    bool installed = false;
    std::uint16_t base = 0x220;

    std::array<Voice, 32> voices{};
    std::uint8_t voice_select = 0;
    std::uint8_t register_select = 0;
    std::uint8_t data_low = 0;  // low byte written at 104h, taken with the high byte at 105h

    std::uint8_t mix_control = 0x0B;
    std::uint8_t irq_latch = 0;
    std::uint8_t dma_latch = 0;
    std::uint8_t register_control = 0;
    std::uint8_t active_voices = 0xCD;  // register 0Eh
    std::uint8_t reset = 0;             // register 4Ch
    std::uint8_t dma_control = 0;
    std::uint16_t dma_address = 0;
    std::uint8_t sampling_rate = 0;
    std::uint8_t sampling_control = 0;
    std::uint8_t timer_control = 0;  // register 45h
    std::uint8_t timer_port_index = 0;
    std::uint8_t irq_status = 0;  // port 6
    std::array<Timer, 2> timers{};

    std::uint32_t dram_address = 0;
    ZeroedBytes dram;

    // The frame clock, in units of 1/617,400 master tick: the next frame is due at
    // next_frame / 617,400 and each frame lasts master_hz x voices units.
    __int128 next_frame = 0;
    Time next_frame_due = 0;  // the first master tick at or after next_frame / 617,400
    std::vector<std::int16_t> output;  // interleaved left, right
};

Card& card();

constexpr std::uint32_t voice_clock_hz = 617'400;
int running_voice_count(const Card& c);
bool output_enabled(const Card& c);

// Mixes `frames` frames of the first `voices` voices into `mix` (interleaved left,
// right, added to what is there) and moves the voices on by as many frames.
void mix_voices(Card& c, int voices, std::span<std::int32_t> mix, std::uint32_t frames);

}  // namespace pc::gf1_detail
