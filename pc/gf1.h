// The wavetable sound card's GF1 synthesizer, as a device of the machine: its ports at a
// base address, its registers, 1 MB of sample memory, the mixer and the two timers.
//
// Output frames fall at exact moments of the machine's clock (617,400 / active voices a
// second, counted as a fraction, so they never drift against the other devices). Every
// access first renders the frames due up to its moment, so each write takes effect from
// the next frame on. Timer overflows raise the line that the IRQ latch selects (code 1 is
// line 2, which the interrupt controllers take to 9); latch code 0 raises nothing.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pc/clock.h"
#include "pc/gf1_mixer.h"
#include "pc/zeroed_memory.h"

namespace pc {

struct Gf1 {
    static constexpr std::uint32_t voice_clock_hz = 617'400;
    // The output rate the card starts with (14 active voices).
    static constexpr std::uint32_t start_rate_hz = voice_clock_hz / 14;

    // Ports, as offsets from the base.
    static constexpr std::uint16_t port_mix_control = 0x000;
    static constexpr std::uint16_t port_irq_status = 0x006;
    static constexpr std::uint16_t port_timer_control = 0x008;
    static constexpr std::uint16_t port_timer_data = 0x009;
    static constexpr std::uint16_t port_irq_dma_latch = 0x00B;
    static constexpr std::uint16_t port_register_control = 0x00F;
    static constexpr std::uint16_t port_voice_select = 0x102;
    static constexpr std::uint16_t port_register_select = 0x103;
    static constexpr std::uint16_t port_data_low = 0x104;
    static constexpr std::uint16_t port_data_high = 0x105;
    static constexpr std::uint16_t port_dram = 0x107;

    struct Timer {
        std::uint8_t count = 0;  // overflows every (256 - count) ticks
        bool running = false;
        bool masked = false;   // hides the expired flag of the timer port
        bool expired = false;  // the timer port's flag
        Time next_overflow = never;
    };

    std::uint16_t base;
    // The selects' own ports (base + 102h, base + 103h).
    std::uint16_t voice_select_port;
    std::uint16_t register_select_port;
    // How the card raises an edge on an interrupt line (the machine's raise_irq).
    void (*raise_line)(int line);

    std::array<gf1_detail::Voice, 32> voices{};
    // Voices that may be playing or ramping: a write to a voice's control or ramp control
    // sets its bit, and a render at an access clears it when it finds the voice still.
    std::uint32_t maybe_sounding = 0;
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
    ZeroedBytes dram;  // dram_held bytes: only the pages written take host memory

    // The frame clock, in units of 1/617,400 master tick: each frame lasts master_hz x
    // voices units, and the next one falls at next_frame_due - next_frame_lead / 617,400,
    // so next_frame_due is the first master tick at or after it (lead 0 .. 617,399).
    Time next_frame_due;
    std::uint32_t next_frame_lead = 0;
    // A frame's length for the running voices, in whole ticks and the units left over
    // (0 .. 617,399): master_hz x voices = ticks x 617,400 + units.
    std::uint64_t frame_ticks = 0;
    std::uint32_t frame_units = 0;
    std::uint32_t running_voices = 0;  // a bit for each voice that is mixed
    // The earlier of the two timers' overflows (`never` while both are stopped).
    Time next_overflow = never;
    // The first moment an access has anything to do: the next frame or timer overflow.
    Time next_due;
    // What next_event() answers, kept with the timers, their flags and the latches.
    Time next_irq = never;
    std::vector<std::int16_t> output;  // interleaved left, right
    // False when nobody takes the output: the frames then come and the voices move on
    // exactly as before (positions, loops, ramps, all the registers read back), but no
    // sample is made and `output` stays as it is. Set by whoever takes the output.
    bool output_wanted = true;

    // A card at base_port (ports base+0..base+0Fh and base+100h..base+107h), fitted at
    // `now`: held in reset, sample memory cleared, frame 0 due at that moment.
    Gf1(std::uint16_t base_port, Time now, void (*raise)(int line));

    bool handles(std::uint16_t port) const
    {
        const auto offset = static_cast<std::uint16_t>(port - base);
        return offset <= 0x0F || (offset >= 0x100 && offset <= 0x107);
    }
    // Every access first brings the card to its moment. Most come between two frames and
    // before any overflow: for them that is the one comparison here.
    std::uint8_t read(std::uint16_t port, Time now)
    {
        if (now >= next_due) catch_up(now);
        return read_port(port);
    }
    std::uint16_t read_word(std::uint16_t port, Time now)
    {
        if (now >= next_due) catch_up(now);
        return read_port_word(port);
    }
    void write(std::uint16_t port, std::uint8_t value, Time now)
    {
        if (now >= next_due) catch_up(now);
        // The selects come first in every register access, and the most often: their
        // ports are told without the offset from the base.
        if (port == voice_select_port) [[likely]] {
            voice_select = value;
            return;
        }
        if (port == register_select_port) [[likely]] {
            register_select = value;
            return;
        }
        write_offset(static_cast<std::uint16_t>(port - base), value, now);
    }
    void write_word(std::uint16_t port, std::uint16_t value, Time now)
    {
        if (now >= next_due) catch_up(now);
        write_port_word(port, value, now);
    }
    // Renders the frames due by `now` and runs the timers up to it.
    void catch_up(Time now);
    // The accesses themselves, on a card already brought to their moment.
    std::uint8_t read_port(std::uint16_t port);
    std::uint16_t read_port_word(std::uint16_t port);
    void write_port_word(std::uint16_t port, std::uint16_t value, Time now);
    // A byte written at a port offset: the latches take it here, the registers, the timer
    // command and sample memory out of line.
    void write_offset(std::uint16_t offset, std::uint8_t value, Time now)
    {
        switch (offset) {
        case port_voice_select: voice_select = value; break;
        case port_register_select: register_select = value; break;
        case port_mix_control:
            mix_control = value;
            latches_changed();
            break;
        case port_timer_control: timer_port_index = value; break;
        case port_timer_data:
            if (timer_port_index == 4) timer_command(value, now);
            break;
        case port_irq_dma_latch:
            if (register_control == 0) (mix_control & 0x40 ? irq_latch : dma_latch) = value;
            latches_changed();
            break;  // register control 5: clears the card's interrupt, which is edge-raised here
        case port_register_control: register_control = value; break;
        case port_data_low: data_low = value; break;
        case port_data_high: write_data_high(value); break;
        case port_dram: write_dram(value); break;
        default: break;
        }
    }
    void write_dram(std::uint8_t value)
    {
        const std::uint32_t a = dram_address & gf1_detail::dram_mask;
        dram[a] = value;
        if (a == 0) dram[gf1_detail::dram_size] = value;  // and its copy after the last byte
    }
    // Mix control or a latch written: the line the card raises may have changed.
    void latches_changed();
    // Port 9 with index 4: runs, stops and masks the timers, or clears their flags.
    void timer_command(std::uint8_t value, Time now);
    // Port 105h: the high byte, taken with the low byte for a 16-bit register.
    void write_data_high(std::uint8_t value);

    // The next moment the card raises its interrupt line (a timer overflow with its
    // interrupt enabled and not already pending, and a line latched), or `never`.
    Time next_event() const { return next_irq; }
    // Called by the machine at that moment; the card raises its line through raise_line.
    void on_event(Time now);

    // Renders the output up to `now`, and hands over what was rendered since the last
    // call: interleaved 16-bit stereo frames (left, right) at the card's output rate.
    void render_to(Time now);
    void take_output(std::vector<std::int16_t>& out);
    // The output rate as a fraction: 617,400 / active voices.
    std::uint32_t rate_numerator() const { return voice_clock_hz; }
    std::uint32_t rate_denominator() const;
    // The same in whole hertz (exact with 14 voices: 44,100).
    std::uint32_t rate_hz() const { return rate_numerator() / rate_denominator(); }
};

}  // namespace pc
