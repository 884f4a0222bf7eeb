// Channel 0 of the 8253/8254 programmable interval timer (ports 40h and 43h), whose
// output drives interrupt line 0. Modes 0 (interrupt on terminal count) and 3 (square
// wave); other modes count like mode 2 (a rate generator) with one edge per period.
#pragma once

#include <cstdint>

#include "pc/clock.h"

namespace pc {

struct Pit {
    std::uint8_t mode = 3;
    std::uint8_t access = 3;       // 1 low byte, 2 high byte, 3 low then high
    std::uint32_t reload = 65536;  // the count in use (0 written means 65536)
    std::uint16_t written_low = 0;
    bool write_high_next = false;
    bool read_high_next = false;
    bool latched = false;
    std::uint16_t latch_value = 0;
    bool counting = true;
    bool output_high = true;  // mode 0: low until terminal count
    bool terminal_count_seen = false;
    std::int64_t load_edge = 0;  // the PIT clock edge at which the count was loaded

    bool handles(std::uint16_t port) const { return port == 0x40 || port == 0x43; }
    std::uint8_t read(std::uint16_t port, Time now);
    void write(std::uint16_t port, std::uint8_t value, Time now);

    // The live count at `now` (1..65536 in the low 16 bits' sense: 65536 reads as 0).
    std::uint16_t count_at(Time now) const;
    // The time of the next rising edge of the output (an IRQ 0 request), or `never`: one
    // per period in the periodic modes, the first one period after loading; in mode 0
    // the terminal count, once.
    Time next_edge() const
    {
        if (!counting || (mode == 0 && terminal_count_seen)) return never;
        return Time{load_edge + static_cast<std::int64_t>(reload)} * ticks_per_pit;
    }
    // Called by the machine when `next_edge()` is reached.
    void on_edge();

    // The mode/count of a standard PC at power-on: mode 3, count 65536 (18.2 Hz).
    void reset(Time now);
};

// The PIT clock edge number at or before `t`.
constexpr std::int64_t pit_edge_at(Time t) { return static_cast<std::int64_t>(t / ticks_per_pit); }
constexpr Time pit_edge_time(std::int64_t edge) { return Time{edge} * ticks_per_pit; }

}  // namespace pc
