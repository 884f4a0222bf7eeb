// The GF1 at port level: the register file behind voice select, register select and the
// data ports, sample memory, the IRQ/DMA latches, the two timers, and the frame clock
// that renders the output up to the present before every access.
#include "pc/gf1.h"

#include <algorithm>
#include <array>

namespace pc {
namespace gf1_detail {
namespace {

constexpr std::uint8_t status_timer1 = 0x04;
constexpr std::uint8_t status_timer2 = 0x08;
constexpr std::array<std::uint8_t, 2> timer_status_bit = {status_timer1, status_timer2};
constexpr std::array<Time, 2> timer_tick = {ticks_from(80, 1'000'000), ticks_from(320, 1'000'000)};
static_assert(timer_tick[0] * 1'000'000 == master_hz * 80 && timer_tick[1] * 1'000'000 == master_hz * 320);

// IRQ latch bits 2..0 select the line; code 0 is none.
constexpr std::array<int, 8> latch_lines = {-1, 2, 5, 3, 7, 11, 12, 15};

constexpr bool is_16bit_register(std::uint8_t reg)
{
    const std::uint8_t r = reg & 0x7F;
    if (reg < 0x40 || (reg >= 0x80 && reg < 0x90))
        return r == 0x01 || r == 0x02 || r == 0x03 || r == 0x04 || r == 0x05 || r == 0x09 || r == 0x0A || r == 0x0B;
    return reg == 0x42 || reg == 0x43;
}

Voice& selected_voice(Gf1& c) { return c.voices[c.voice_select & 0x1F]; }

std::uint32_t with_high(std::uint32_t address, std::uint16_t high)
{
    return (address & 0xFFFF) | (static_cast<std::uint32_t>(high & 0x1FFF) << 16);
}
std::uint32_t with_low(std::uint32_t address, std::uint16_t low) { return (address & 0x1FFF'0000) | low; }

int running_voice_count(const Gf1& c) { return std::clamp((c.active_voices & 0x1F) + 1, 14, 32); }

bool output_enabled(const Gf1& c) { return (c.reset & 3) == 3 && !(c.mix_control & 0x02); }

// ---- the frame clock --------------------------------------------------------------------

std::int16_t clamped(std::int32_t s) { return static_cast<std::int16_t>(std::clamp(s, -32768, 32767)); }

void emit_frames(Gf1& c, std::uint32_t frames)
{
    const std::span<Voice> running = std::span(c.voices).first(static_cast<std::size_t>(running_voice_count(c)));
    if (!c.output_wanted) {
        if (c.reset & 1) advance_voices(running, frames);
        return;
    }
    constexpr std::uint32_t chunk = 512;
    const bool sounding = output_enabled(c);
    const std::size_t start = c.output.size();
    c.output.resize(start + std::size_t{frames} * 2);  // silence unless the output is on
    std::int16_t* out = c.output.data() + start;
    std::array<std::int32_t, chunk * 2> mix;
    for (std::uint32_t left = frames; left > 0;) {
        const std::uint32_t n = std::min(left, chunk);
        const std::span<std::int32_t> part(mix.data(), n * 2);
        std::fill(part.begin(), part.end(), 0);
        if (c.reset & 1) mix_voices(running, c.dram.data(), part, n);
        if (sounding) std::transform(part.begin(), part.end(), out, clamped);
        out += part.size();
        left -= n;
    }
}

// One frame, as emit_frames(c, 1) makes it: the common case of a render at an access.
void emit_frame(Gf1& c)
{
    if (!c.output_wanted) [[unlikely]] {
        if (c.reset & 1) advance_frame(c.voices, c.running_voices, c.maybe_sounding);
        return;
    }
    std::array<std::int32_t, 2> mix{};
    if (c.reset & 1) mix = mix_frame(c.voices, c.running_voices, c.maybe_sounding, c.dram.data());
    if (!output_enabled(c)) mix = {};
    c.output.insert(c.output.end(), {clamped(mix[0]), clamped(mix[1])});  // one check of the room left
}

// A frame's length, master_hz x voices units of 1/617,400 tick, as whole ticks and the
// units left over, for each count of running voices (14 .. 32).
struct FrameLength {
    std::uint64_t ticks;
    std::uint32_t units;
};
constexpr std::uint32_t units_per_tick = Gf1::voice_clock_hz;
constexpr std::array<FrameLength, 19> frame_lengths = [] {
    std::array<FrameLength, 19> t{};
    for (std::uint64_t v = 14; v <= 32; ++v) {
        const std::uint64_t units = static_cast<std::uint64_t>(master_hz) * v;  // < 2^49
        t[v - 14] = {units / units_per_tick, static_cast<std::uint32_t>(units % units_per_tick)};
    }
    return t;
}();

// The frame length and the voices mixed, for the count of running voices that register
// 0Eh sets.
void set_running_voices(Gf1& c)
{
    const int count = running_voice_count(c);
    const FrameLength& length = frame_lengths[static_cast<std::size_t>(count - 14)];
    c.frame_ticks = length.ticks;
    c.frame_units = length.units;
    c.running_voices = count == 32 ? ~0u : (1u << count) - 1;
}

// Moves the next frame on by one frame: next_frame_due x 617,400 - lead + ticks x 617,400
// + units, kept as a tick and a lead.
void advance_one_frame(Gf1& c)
{
    // Without a branch: whether the lead borrows a tick follows no pattern to predict.
    const std::uint32_t borrow = c.frame_units > c.next_frame_lead ? 1 : 0;
    c.next_frame_due += static_cast<Time>(c.frame_ticks + borrow);
    c.next_frame_lead = c.next_frame_lead + borrow * units_per_tick - c.frame_units;
}

// Moves the next frame on by `frames` frames.
void advance_frames(Gf1& c, unsigned __int128 frames)
{
    // The moment moves on by frames x length units less the lead: the new due tick is
    // ceil of that over 617,400 past the old one. A frame is far longer than a tick, so the
    // distance is positive.
    using Units = unsigned __int128;
    const Units total = frames * (Units{c.frame_ticks} * units_per_tick + c.frame_units);
    const Units distance = total - c.next_frame_lead;
    const auto whole = static_cast<Time>(distance / units_per_tick);
    const auto rest = static_cast<std::uint32_t>(distance % units_per_tick);
    c.next_frame_due += rest == 0 ? whole : whole + 1;
    c.next_frame_lead = rest == 0 ? 0 : units_per_tick - rest;
}

// The frames due by `now`, at least one, when there may be more than one. Out of line, so
// that a render of one frame at an access needs few registers.
[[gnu::noinline]] void render_frames(Gf1& c, Time now)
{
    // How far past the next frame's moment `now` is, in 617,400ths of a tick.
    const auto late = static_cast<unsigned __int128>(now - c.next_frame_due) * units_per_tick + c.next_frame_lead;
    const std::uint64_t span = c.frame_ticks * units_per_tick + c.frame_units;
    const unsigned __int128 frames = late < span ? 1 : late / span + 1;
    advance_frames(c, frames);
    for (unsigned __int128 left = frames; left > 0;) {
        const auto n = static_cast<std::uint32_t>(std::min<unsigned __int128>(left, 1 << 20));
        emit_frames(c, n);
        left -= n;
    }
}

// The frames due by `now` at an access.
void render_due(Gf1& c, Time now)
{
    // now x 617,400 is short of the next frame's moment exactly when now < next_frame_due:
    // most accesses come between two frames and stop here.
    if (now < c.next_frame_due) return;
    // Fewer whole ticks past the due tick than a frame has: (past x 617,400 + lead) is
    // short of ticks x 617,400, so only the frame due is due.
    if (now - c.next_frame_due < static_cast<Time>(c.frame_ticks)) {
        advance_one_frame(c);
        emit_frame(c);
        return;
    }
    render_frames(c, now);
}

// ---- interrupts and timers ----------------------------------------------------------------

int irq_line(const Gf1& c)
{
    if (!(c.mix_control & 0x08)) return -1;  // latches disabled
    return latch_lines[c.irq_latch & 7];
}

// The moment an access waits for; a stopped timer overflows `never`.
void update_next_due(Gf1& c)
{
    c.next_overflow = std::min(c.timers[0].next_overflow, c.timers[1].next_overflow);
    c.next_due = std::min(c.next_frame_due, c.next_overflow);
}

// The moment the machine waits for: the timers, their flags or the latches changed.
void update_next_irq(Gf1& c)
{
    Time irq = never;
    if (irq_line(c) >= 0) {
        for (std::size_t t = 0; t < 2; ++t) {
            const std::uint8_t bit = timer_status_bit[t];
            if (c.timers[t].running && (c.timer_control & bit) && !(c.irq_status & bit))
                irq = std::min(irq, c.timers[t].next_overflow);
        }
    }
    c.next_irq = irq;
}

void timers_changed(Gf1& c)
{
    update_next_due(c);
    update_next_irq(c);
}

void raise_card_irq(const Gf1& c)
{
    if (const int line = irq_line(c); line >= 0) c.raise_line(line);
}

void overflow(Gf1& c, std::size_t t)
{
    Gf1::Timer& timer = c.timers[t];
    if (!timer.masked) timer.expired = true;
    const std::uint8_t bit = timer_status_bit[t];
    if ((c.timer_control & bit) && !(c.irq_status & bit)) {
        c.irq_status |= bit;
        raise_card_irq(c);
    }
}

// Out of line: most catch-ups render a frame and run no timer, and need few registers.
[[gnu::noinline]] void run_timers(Gf1& c, Time now)
{
    for (std::size_t t = 0; t < 2; ++t) {
        Gf1::Timer& timer = c.timers[t];
        while (timer.running && timer.next_overflow <= now) {
            const Time at = timer.next_overflow;
            overflow(c, t);
            timer.next_overflow = at + (256 - timer.count) * timer_tick[t];
        }
    }
    c.next_overflow = std::min(c.timers[0].next_overflow, c.timers[1].next_overflow);
    update_next_irq(c);
}

void timer_command(Gf1& c, std::uint8_t value, Time now)
{
    if (value & 0x80) {
        for (Gf1::Timer& t : c.timers) t.expired = false;
        return;
    }
    c.timers[0].masked = (value & 0x40) != 0;
    c.timers[1].masked = (value & 0x20) != 0;
    for (std::size_t t = 0; t < 2; ++t) {
        Gf1::Timer& timer = c.timers[t];
        const bool run = (value & (1u << t)) != 0;
        if (run && !timer.running) timer.next_overflow = now + (256 - timer.count) * timer_tick[t];
        if (!run) timer.next_overflow = never;
        timer.running = run;
    }
    timers_changed(c);
}

void write_timer_control(Gf1& c, std::uint8_t value)
{
    c.timer_control = value;
    for (const std::uint8_t bit : timer_status_bit)
        if (!(value & bit)) c.irq_status &= static_cast<std::uint8_t>(~bit);
    timers_changed(c);
}

void reset_chip(Gf1& c)
{
    for (Voice& v : c.voices) {
        v.control = ctl_stopped;
        v.ramp_control = ctl_stopped;
        set_volume(v, 0);
        set_pan(v, 7);
    }
    c.irq_status = 0;
    c.timer_control = 0;
    c.dma_control = 0;
    c.sampling_control = 0;
    for (Gf1::Timer& t : c.timers) t = Gf1::Timer{};
    timers_changed(c);
}

// ---- registers ------------------------------------------------------------------------------

void write_register(Gf1& c, std::uint8_t reg, std::uint16_t word)
{
    const auto byte = static_cast<std::uint8_t>(is_16bit_register(reg) ? word : word >> 8);
    Voice& v = selected_voice(c);
    switch (reg) {
    case 0x00:
        v.control = byte & 0x7F;
        c.maybe_sounding |= 1u << (c.voice_select & 0x1F);
        break;
    case 0x01: v.frequency = word; break;
    case 0x02: v.loop_start = with_high(v.loop_start, word); break;
    case 0x03: v.loop_start = with_low(v.loop_start, word); break;
    case 0x04: v.end = with_high(v.end, word); break;
    case 0x05: v.end = with_low(v.end, word); break;
    case 0x06: v.ramp_rate = byte; break;
    case 0x07: v.ramp_start = byte; break;
    case 0x08: v.ramp_end = byte; break;
    case 0x09: set_volume(v, static_cast<std::uint16_t>(word >> 4)); break;
    case 0x0A: v.position = with_high(v.position, word); break;
    case 0x0B: v.position = with_low(v.position, word); break;
    case 0x0C: set_pan(v, byte & 0x0F); break;
    case 0x0D:
        v.ramp_control = byte & 0x7F;
        v.ramp_wait = 0;
        c.maybe_sounding |= 1u << (c.voice_select & 0x1F);
        break;
    case 0x0E:
        c.active_voices = byte;
        set_running_voices(c);
        break;
    case 0x41: c.dma_control = byte; break;
    case 0x42: c.dma_address = word; break;
    case 0x43: c.dram_address = (c.dram_address & 0xF0000) | word; break;
    case 0x44: c.dram_address = (c.dram_address & 0xFFFF) | (static_cast<std::uint32_t>(byte & 0x0F) << 16); break;
    case 0x45: write_timer_control(c, byte); break;
    case 0x46: c.timers[0].count = byte; break;
    case 0x47: c.timers[1].count = byte; break;
    case 0x48: c.sampling_rate = byte; break;
    case 0x49: c.sampling_control = byte; break;
    case 0x4C:
        if (!(byte & 1)) reset_chip(c);
        c.reset = byte & 0x07;
        break;
    default: break;
    }
}

std::uint16_t read_register(Gf1& c, std::uint8_t reg)
{
    const Voice& v = selected_voice(c);
    auto high_of = [](std::uint32_t a) { return static_cast<std::uint16_t>(a >> 16); };
    auto low_of = [](std::uint32_t a) { return static_cast<std::uint16_t>(a); };
    switch (reg) {
    case 0x80: return v.control;
    case 0x81: return v.frequency;
    case 0x82: return high_of(v.loop_start);
    case 0x83: return low_of(v.loop_start);
    case 0x84: return high_of(v.end);
    case 0x85: return low_of(v.end);
    case 0x86: return v.ramp_rate;
    case 0x87: return v.ramp_start;
    case 0x88: return v.ramp_end;
    case 0x89: return static_cast<std::uint16_t>(v.volume << 4);
    case 0x8A: return high_of(v.position);
    case 0x8B: return low_of(v.position);
    case 0x8C: return v.pan;
    case 0x8D: return v.ramp_control;
    case 0x8E: return c.active_voices;
    case 0x8F: return 0xE0;  // no wave or ramp interrupt pending
    case 0x41: return c.dma_control;
    case 0x42: return c.dma_address;
    case 0x43: return static_cast<std::uint16_t>(c.dram_address);
    case 0x44: return static_cast<std::uint16_t>(c.dram_address >> 16);
    case 0x45: return c.timer_control;
    case 0x46: return c.timers[0].count;
    case 0x47: return c.timers[1].count;
    case 0x48: return c.sampling_rate;
    case 0x49: return c.sampling_control;
    case 0x4C: return c.reset;
    default: return 0xFFFF;
    }
}

// ---- ports ----------------------------------------------------------------------------------

std::uint16_t offset_of(const Gf1& c, std::uint16_t port) { return static_cast<std::uint16_t>(port - c.base); }

std::uint8_t read_byte(Gf1& c, std::uint16_t offset)
{
    switch (offset) {
    case Gf1::port_irq_status: return c.irq_status;
    case Gf1::port_timer_control: {
        const bool t1 = c.timers[0].expired, t2 = c.timers[1].expired;
        return static_cast<std::uint8_t>((t1 || t2 ? 0x80 : 0) | (t1 ? 0x40 : 0) | (t2 ? 0x20 : 0));
    }
    case Gf1::port_voice_select: return c.voice_select;
    case Gf1::port_register_select: return c.register_select;
    case Gf1::port_data_low: return static_cast<std::uint8_t>(read_register(c, c.register_select));
    case Gf1::port_data_high: {
        const std::uint16_t value = read_register(c, c.register_select);
        return static_cast<std::uint8_t>(is_16bit_register(c.register_select) ? value >> 8 : value);
    }
    case Gf1::port_dram: return c.dram[c.dram_address & dram_mask];
    default: return 0xFF;
    }
}

}  // namespace
}  // namespace gf1_detail

using namespace gf1_detail;

Gf1::Gf1(std::uint16_t base_port, Time now, void (*raise)(int line))
    : base(base_port),
      voice_select_port(static_cast<std::uint16_t>(base_port + port_voice_select)),
      register_select_port(static_cast<std::uint16_t>(base_port + port_register_select)),
      raise_line(raise),
      next_frame_due(now),
      next_due(now)
{
    dram.resize(dram_held);  // zeros, untouched until uploaded
    set_running_voices(*this);
}

void Gf1::catch_up(Time now)
{
    render_due(*this, now);
    if (now >= next_overflow) run_timers(*this, now);
    next_due = std::min(next_frame_due, next_overflow);
}

std::uint8_t Gf1::read_port(std::uint16_t port) { return read_byte(*this, offset_of(*this, port)); }

std::uint16_t Gf1::read_port_word(std::uint16_t port)
{
    const std::uint16_t offset = offset_of(*this, port);
    if (offset == port_data_low) {
        const std::uint16_t value = read_register(*this, register_select);
        return is_16bit_register(register_select) ? value : static_cast<std::uint16_t>(value << 8);
    }
    return static_cast<std::uint16_t>(read_byte(*this, offset) |
                                      read_byte(*this, static_cast<std::uint16_t>(offset + 1)) << 8);
}

void Gf1::timer_command(std::uint8_t value, Time now) { gf1_detail::timer_command(*this, value, now); }

void Gf1::write_data_high(std::uint8_t value)
{
    const std::uint8_t reg = register_select;
    const auto word = static_cast<std::uint16_t>(value << 8 | (is_16bit_register(reg) ? data_low : 0));
    write_register(*this, reg, word);
}

void Gf1::write_port_word(std::uint16_t port, std::uint16_t value, Time now)
{
    const std::uint16_t offset = offset_of(*this, port);
    if (offset == port_data_low) {
        // The high byte lands at 105h: an 8-bit register takes it.
        data_low = static_cast<std::uint8_t>(value);
        write_register(*this, register_select, value);
        return;
    }
    write_offset(offset, static_cast<std::uint8_t>(value), now);
    write_offset(static_cast<std::uint16_t>(offset + 1), static_cast<std::uint8_t>(value >> 8), now);
}

void Gf1::latches_changed() { update_next_irq(*this); }

void Gf1::on_event(Time now)
{
    if (now >= next_due) catch_up(now);
}

void Gf1::render_to(Time now)
{
    if (now >= next_frame_due) render_frames(*this, now);
    update_next_due(*this);
}

void Gf1::take_output(std::vector<std::int16_t>& out)
{
    out.insert(out.end(), output.begin(), output.end());
    output.clear();
}

std::uint32_t Gf1::rate_denominator() const { return static_cast<std::uint32_t>(running_voice_count(*this)); }

}  // namespace pc
