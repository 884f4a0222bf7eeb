// The card's voices frame by frame: sample fetch with linear interpolation, the
// logarithmic volume with its ramps and pan, and the position's loop and end handling.
#include "pc/gf1_mixer.h"

#include <algorithm>
#include <bit>

namespace pc::gf1_detail {
namespace {

// Gain of a 12-bit volume index, scaled by 2^24: exponent in bits 11..8, mantissa in
// bits 7..0, (256 + m) x 2^e. Index 0 is silence.
constexpr std::array<std::uint32_t, 4096> gain_table = [] {
    std::array<std::uint32_t, 4096> t{};
    for (std::uint32_t i = 1; i < t.size(); ++i) t[i] = (256 + (i & 255)) << (i >> 8);
    return t;
}();

// How far the pan position p lowers the right side's volume index; the left side is
// lowered by the entry for 15 - p.
constexpr std::array<std::uint16_t, 16> pan_attenuation = {4095, 500, 372, 297, 244, 203, 169, 141,
                                                           116,  94,  72,  57,  41,  26,  13,  0};

Gains gains_of(const Voice& v)
{
    const int volume = v.volume;
    const int left = std::max(0, volume - pan_attenuation[15 - v.pan]);
    const int right = std::max(0, volume - pan_attenuation[v.pan]);
    return {gain_table[static_cast<std::size_t>(left)], gain_table[static_cast<std::size_t>(right)]};
}

// A 16-bit sample times a gain, with one halving for headroom, rounded.
std::int32_t scaled(std::int32_t sample, std::uint32_t gain)
{
    return static_cast<std::int32_t>((static_cast<std::int64_t>(sample) * gain + (1 << 24)) >> 25);
}

// 16-bit samples sit at a doubled address inside their 256 KB bank.
std::uint32_t address_16bit(std::uint32_t a) { return (a & 0xC0000) | ((a & 0x1FFFF) << 1); }

std::int32_t sample_16bit(const std::uint8_t* dram, std::uint32_t a)
{
    const std::uint32_t p = address_16bit(a & dram_mask);
    const auto raw = static_cast<std::uint16_t>(dram[p] | (dram[p + 1] << 8));  // p is even: p + 1 stays in the 1 MB
    return static_cast<std::int16_t>(raw);
}

// The sample at a voice's position: linear between the byte there and the next byte in
// memory, scaled to 16 bits.
std::int32_t sample_at(const std::uint8_t* dram, const Voice& v)
{
    const std::uint32_t a = v.position >> 9;
    const auto frac = static_cast<std::int32_t>(v.position & 511);
    if (v.control & ctl_16bit) {
        const std::int32_t s0 = sample_16bit(dram, a);
        const std::int32_t s1 = sample_16bit(dram, a + 1);
        return s0 + (((s1 - s0) * frac) >> 9);
    }
    const std::int32_t s0 = static_cast<std::int8_t>(dram[a & dram_mask]);
    const std::int32_t s1 = static_cast<std::int8_t>(dram[(a & dram_mask) + 1]);
    return (s0 * 512 + (s1 - s0) * frac) >> 1;
}

// What happens when the position has passed the end (forward) or the loop start (back).
void at_boundary(Voice& v, std::int64_t position)
{
    const std::int64_t start = v.loop_start, end = v.end;
    const bool backward = (v.control & ctl_backward) != 0;
    if (!(v.control & ctl_loop)) {
        v.control |= ctl_stopped;
        v.position = static_cast<std::uint32_t>(backward ? start : end);
        return;
    }
    std::int64_t next;
    if (v.control & ctl_bidirectional) {
        next = backward ? start + (start - position) : end - (position - end);
        v.control ^= ctl_backward;
    } else {
        next = backward ? end - (start - position) : start + (position - end);
    }
    v.position = static_cast<std::uint32_t>(next) & position_mask;
}

void step_position(Voice& v, std::uint32_t step)
{
    if (v.control & ctl_backward) {
        const std::int64_t next = static_cast<std::int64_t>(v.position) - step;
        if (next <= static_cast<std::int64_t>(v.loop_start)) at_boundary(v, next);
        else v.position = static_cast<std::uint32_t>(next);
    } else {
        const std::int64_t next = static_cast<std::int64_t>(v.position) + step;
        if (next >= static_cast<std::int64_t>(v.end)) at_boundary(v, next);
        else v.position = static_cast<std::uint32_t>(next) & position_mask;
    }
}

// One frame of a running ramp; true when the volume changed.
bool step_ramp(Voice& v)
{
    const std::uint32_t period = 1u << (3 * (v.ramp_rate >> 6));  // 1, 8, 64 or 512 frames
    if (++v.ramp_wait < period) return false;
    v.ramp_wait = 0;
    const int step = v.ramp_rate & 0x3F;
    const int low = v.ramp_start << 4, high = v.ramp_end << 4;
    const bool down = (v.ramp_control & ctl_backward) != 0;
    int volume = v.volume + (down ? -step : step);
    const bool reached = down ? volume <= low : volume >= high;
    if (reached) {
        const int bound = down ? low : high;
        if (!(v.ramp_control & ctl_loop)) {
            volume = bound;
            v.ramp_control |= ctl_stopped;
        } else if (v.ramp_control & ctl_bidirectional) {
            volume = bound;
            v.ramp_control ^= ctl_backward;
        } else {
            volume = down ? high : low;
        }
    }
    set_volume(v, static_cast<std::uint16_t>(std::clamp(volume, 0, 4095)));
    return true;
}

void ramp_only(Voice& v, std::uint32_t frames)
{
    for (std::uint32_t i = 0; i < frames && v.ramping(); ++i) step_ramp(v);
}

// The sample of a forward 8-bit voice at `position`, as sample_at takes it. Only for a
// position short of the voice's end, which lies below 2^29: so its byte address is within
// the 1 MB, and the byte after it is the held copy of byte 0 when it wraps round.
std::int32_t sample_8bit(const std::uint8_t* dram, std::uint32_t position)
{
    const std::uint32_t a = position >> 9;
    const auto frac = static_cast<std::int32_t>(position & 511);
    const std::int32_t s0 = static_cast<std::int8_t>(dram[a]);
    const std::int32_t s1 = static_cast<std::int8_t>(dram[a + 1]);
    return (s0 * 512 + (s1 - s0) * frac) >> 1;
}

// Frames of a forward 8-bit voice, without a ramp, that cross no boundary: the loop that
// carries nearly all of the work.
void mix_plain_run(const std::uint8_t* dram, Voice& v, std::int32_t* mix, std::uint32_t frames, Gains g)
{
    std::uint32_t position = v.position;
    const std::uint32_t step = v.frequency >> 1;
    for (std::int32_t* const end = mix + 2 * std::size_t{frames}; mix != end; mix += 2) {
        const std::int32_t s = sample_8bit(dram, position);
        mix[0] += scaled(s, g.left);
        mix[1] += scaled(s, g.right);
        position += step;
    }
    v.position = position;
}

// Two voices that both run plain through all the frames, in one pass: the mix is read
// and written once for both. Integer sums in any order are the same.
void mix_plain_pair(const std::uint8_t* dram, Voice& a, Voice& b, std::int32_t* mix, std::uint32_t frames)
{
    const Gains ga = a.gains, gb = b.gains;
    std::uint32_t pa = a.position, pb = b.position;
    const std::uint32_t step_a = a.frequency >> 1, step_b = b.frequency >> 1;
    for (std::int32_t* const end = mix + 2 * std::size_t{frames}; mix != end; mix += 2) {
        const std::int32_t sa = sample_8bit(dram, pa), sb = sample_8bit(dram, pb);
        mix[0] += scaled(sa, ga.left) + scaled(sb, gb.left);
        mix[1] += scaled(sa, ga.right) + scaled(sb, gb.right);
        pa += step_a;
        pb += step_b;
    }
    a.position = pa;
    b.position = pb;
}

// Playing forward, 8-bit, without a ramp: the voices that mix_plain_run can take.
bool runs_plain(const Voice& v)
{
    return (v.control & (ctl_stopped | ctl_stop | ctl_backward | ctl_16bit)) == 0 && !v.ramping();
}

// A voice that mix_voice would take through all `frames` frames in one plain run: playing
// forward, 8-bit, no ramp, short of its end after the last of them.
bool plain_through(const Voice& v, std::uint32_t frames)
{
    if (!runs_plain(v) || v.position >= v.end) return false;
    const std::uint32_t step = v.frequency >> 1;
    return step == 0 || std::uint64_t{frames} * step < v.end - v.position;
}

// Moves a voice on by `frames` frames and, with `Sound`, adds its samples to `mix`.
// Without it the voice changes exactly as it would with (the same runs, boundaries and
// ramp steps), but no sample is fetched and `mix` is not touched.
template <bool Sound>
void mix_voice(const std::uint8_t* dram, Voice& v, std::int32_t* mix, std::uint32_t frames)
{
    const std::uint32_t step = v.frequency >> 1;
    std::uint32_t i = 0;
    Gains g = v.gains;
    while (i < frames) {
        if (!v.playing()) {
            ramp_only(v, frames - i);
            return;
        }
        const bool plain = runs_plain(v) && v.position < v.end;
        if (plain && step > 0) {
            // Steps that stay short of the end; the last of them is taken below. When all
            // the frames left stay short of it (n steps with n x step < end - position), the
            // count of steps to the end, a division, is not needed.
            const std::uint32_t distance = v.end - v.position;
            const std::uint32_t left = frames - i;
            const std::uint32_t run =
                std::uint64_t{left} * step < distance ? left : std::min(left, (distance + step - 1) / step - 1);
            // run x step < distance: the position stays short of the end, below 2^29.
            if constexpr (Sound) mix_plain_run(dram, v, mix + 2 * i, run, g);
            else v.position += run * step;
            i += run;
            if (i == frames) return;
        } else if (plain) {
            if constexpr (Sound) mix_plain_run(dram, v, mix + 2 * i, frames - i, g);
            return;
        }
        if constexpr (Sound) {
            const std::int32_t s = sample_at(dram, v);
            mix[2 * i] += scaled(s, g.left);
            mix[2 * i + 1] += scaled(s, g.right);
        }
        step_position(v, step);
        if (v.ramping() && step_ramp(v)) g = v.gains;
        ++i;
    }
}

}  // namespace

void set_volume(Voice& v, std::uint16_t volume)
{
    v.volume = volume;
    v.gains = gains_of(v);
}

void set_pan(Voice& v, std::uint8_t pan)
{
    v.pan = pan;
    v.gains = gains_of(v);
}

namespace {

// One frame of a voice that does not run plain through it, or that is still (its bit in
// `maybe_sounding` is cleared then). Out of line, so that the plain voices of a frame
// need few registers.
template <bool Sound>
[[gnu::noinline]] std::array<std::int32_t, 2> mix_frame_of(const std::uint8_t* dram, Voice& v, int n,
                                                           std::uint32_t& maybe_sounding)
{
    std::array<std::int32_t, 2> one{};
    if (!v.playing() && !v.ramping()) maybe_sounding &= ~(1u << n);
    else mix_voice<Sound>(dram, v, one.data(), 1);
    return one;
}

// mix_frame, and with `Sound` false advance_frame: the sums stay 0 then.
template <bool Sound>
std::array<std::int32_t, 2> frame_of_voices(std::span<Voice, 32> voices, std::uint32_t running,
                                            std::uint32_t& maybe_sounding, const std::uint8_t* dram)
{
    // The two sums stay in registers: through memory, each voice's addition would wait
    // for the one before it.
    std::int32_t left = 0, right = 0;
    for (std::uint32_t left_to_look = maybe_sounding & running; left_to_look != 0; left_to_look &= left_to_look - 1) {
        const int n = std::countr_zero(left_to_look);
        Voice& v = voices[static_cast<std::size_t>(n)];
        // plain_through(v, 1): positions and ends lie below 2^29 and a step below 2^15, so
        // the sum cannot wrap, and it is short of the end only if the position is too.
        const std::uint32_t next = v.position + (v.frequency >> 1);
        if (runs_plain(v) && next < v.end) {
            if constexpr (Sound) {
                const std::int32_t s = sample_8bit(dram, v.position);
                left += scaled(s, v.gains.left);
                right += scaled(s, v.gains.right);
            }
            v.position = next;
        } else {
            const std::array<std::int32_t, 2> one = mix_frame_of<Sound>(dram, v, n, maybe_sounding);
            left += one[0];
            right += one[1];
        }
    }
    return {left, right};
}

}  // namespace

std::array<std::int32_t, 2> mix_frame(std::span<Voice, 32> voices, std::uint32_t running, std::uint32_t& maybe_sounding,
                                      const std::uint8_t* dram)
{
    return frame_of_voices<true>(voices, running, maybe_sounding, dram);
}

void advance_frame(std::span<Voice, 32> voices, std::uint32_t running, std::uint32_t& maybe_sounding)
{
    frame_of_voices<false>(voices, running, maybe_sounding, nullptr);
}

void mix_voices(std::span<Voice> voices, const std::uint8_t* dram, std::span<std::int32_t> mix, std::uint32_t frames)
{
    // Voices that run plain through all the frames go in pairs; the others, and one left
    // over, on their own. Voices neither playing nor ramping neither sound nor change.
    Voice* waiting = nullptr;
    for (Voice& v : voices) {
        if (!v.playing() && !v.ramping()) continue;
        if (!plain_through(v, frames)) {
            mix_voice<true>(dram, v, mix.data(), frames);
        } else if (!waiting) {
            waiting = &v;
        } else {
            mix_plain_pair(dram, *waiting, v, mix.data(), frames);
            waiting = nullptr;
        }
    }
    if (waiting) mix_plain_run(dram, *waiting, mix.data(), frames, waiting->gains);
}

void advance_voices(std::span<Voice> voices, std::uint32_t frames)
{
    for (Voice& v : voices)
        if (v.playing() || v.ramping()) mix_voice<false>(nullptr, v, nullptr, frames);
}

}  // namespace pc::gf1_detail
