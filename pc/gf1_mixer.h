// The card's voices and their mixer, shared between its register file (gf1.cpp) and the
// mixer (gf1_mixer.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <span>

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
// Sample memory is held with a copy of its first byte after its last, so that the byte
// after a sample's byte is read without a wrap round.
constexpr std::uint32_t dram_held = dram_size + 1;

// A voice's gains on the two sides, scaled by 2^24, from its volume and pan.
struct Gains {
    std::uint32_t left = 0;
    std::uint32_t right = 0;
    bool operator==(const Gains&) const = default;
};

// 32 bytes: what a frame of a plain voice reads first, and no padding.
struct Voice {
    std::uint32_t position = 0;
    std::uint32_t end = 0;
    std::uint32_t loop_start = 0;
    Gains gains;                  // of volume and pan (silence at volume 0): set_volume and set_pan keep it
    std::uint16_t frequency = 0;  // FC: the position steps FC/1024 samples per frame
    std::uint16_t volume = 0;     // 12-bit logarithmic index, 4095 = full scale
    std::uint16_t ramp_wait = 0;  // frames since the ramp last stepped
    std::uint8_t control = ctl_stopped;
    std::uint8_t ramp_control = ctl_stopped;
    std::uint8_t ramp_rate = 0;
    std::uint8_t ramp_start = 0;  // bounds: value << 4 on the 12-bit volume scale
    std::uint8_t ramp_end = 0;
    std::uint8_t pan = 7;  // 0 left .. 15 right

    bool playing() const { return (control & (ctl_stopped | ctl_stop)) == 0; }
    bool ramping() const { return (ramp_control & (ctl_stopped | ctl_stop)) == 0; }
    bool operator==(const Voice&) const = default;
};
static_assert(sizeof(Voice) == 32);

// Volume and pan change through these, which keep the voice's gains with them.
void set_volume(Voice& v, std::uint16_t volume);
void set_pan(Voice& v, std::uint8_t pan);

// Mixes `frames` frames of `voices` into `mix` (interleaved left, right, added to what is
// there) from the sample memory at `dram` (dram_held bytes), and moves the voices on by as
// many frames.
void mix_voices(std::span<Voice> voices, const std::uint8_t* dram, std::span<std::int32_t> mix, std::uint32_t frames);
// The same for one frame (a render at an access) of the voices whose bits are set in
// `running`, returned as its left and right sums. Only the voices whose bits are set in
// `maybe_sounding` too are looked at (the others are neither playing nor ramping), and the
// bits of those found so are cleared.
std::array<std::int32_t, 2> mix_frame(std::span<Voice, 32> voices, std::uint32_t running, std::uint32_t& maybe_sounding,
                                      const std::uint8_t* dram);

// What mix_voices and mix_frame do to the voices, without their samples: for a card whose
// output nobody takes. Every voice is left exactly as the mixer would leave it.
void advance_voices(std::span<Voice> voices, std::uint32_t frames);
void advance_frame(std::span<Voice, 32> voices, std::uint32_t running, std::uint32_t& maybe_sounding);

}  // namespace pc::gf1_detail
