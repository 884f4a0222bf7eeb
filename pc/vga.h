// The VGA as the show uses it: video memory of mode 13h, the DAC's palette ports with
// read-back, and input status 1 (3DAh) timed by the CRTC. The timing runs from power-on,
// independent of the mode: 800 dots a line, 449 lines, lines 0..399 the picture (each of
// the 200 rows scanned twice), the vertical retrace during lines 412 and 413.
#pragma once

#include <array>
#include <cstdint>

#include "pc/clock.h"

namespace pc {

struct Vga {
    std::array<std::uint8_t, 65536> vram{};  // A0000h..AFFFFh
    std::array<std::uint8_t, 768> dac{};     // 6-bit red, green, blue per entry
    std::uint8_t mode = 0x03;
    std::uint8_t write_index = 0, write_component = 0;
    std::uint8_t read_index = 0, read_component = 0;

    static constexpr Time retrace_first_line = 412;
    static constexpr Time retrace_lines = 2;
    static constexpr Time visible_lines = 400;
    static constexpr Time visible_dots = 640;

    bool handles(std::uint16_t port) const { return port == 0x3DA || port == 0x3C7 || port == 0x3C8 || port == 0x3C9; }
    std::uint8_t read(std::uint16_t port, Time now);
    void write(std::uint16_t port, std::uint8_t value);

    std::uint8_t input_status(Time now) const;
    // When the value of input status next changes after `now`.
    Time next_status_change(Time now) const;

    // The start of retrace number n (n = 1 is the first after power-on).
    static constexpr Time retrace_start(std::int64_t n)
    {
        return Time{n - 1} * ticks_per_frame + retrace_first_line * ticks_per_line;
    }
    // How many retraces have begun at or before `t`.
    static constexpr std::int64_t retraces_until(Time t)
    {
        const Time first = retrace_start(1);
        return t < first ? 0 : static_cast<std::int64_t>((t - first) / ticks_per_frame + 1);
    }

    // The BIOS mode set: clears video memory and loads the default palette.
    void set_mode(std::uint8_t new_mode);
};

// The BIOS's default palette for mode 13h.
std::array<std::uint8_t, 768> default_vga_palette();

}  // namespace pc
