// The machine's one time base. Every device counts in master ticks, chosen so that both
// the VGA dot clock (25.175 MHz) and the PIT input clock (1,193,182 Hz) are whole
// numbers of ticks; nothing is rounded, so nothing drifts however long the machine runs.
// The count is signed 128-bit: 64 bits would last only 170 hours at this rate, 128 bits
// last some 10^17 years.
#pragma once

#include <cstdint>

namespace pc {

using Time = __int128;

constexpr Time vga_dot_hz = 25'175'000;
constexpr Time pit_hz = 1'193'182;
constexpr Time master_hz = 15'019'178'425'000;  // lcm(vga_dot_hz, pit_hz)

constexpr Time ticks_per_dot = master_hz / vga_dot_hz;  // 596,591
constexpr Time ticks_per_pit = master_hz / pit_hz;      // 12,587,500
static_assert(ticks_per_dot * vga_dot_hz == master_hz);
static_assert(ticks_per_pit * pit_hz == master_hz);

// Mode 13h timing: 800 dots a line, 449 lines a frame (70.086 Hz).
constexpr Time dots_per_line = 800;
constexpr Time lines_per_frame = 449;
constexpr Time ticks_per_line = dots_per_line * ticks_per_dot;
constexpr Time ticks_per_frame = lines_per_frame * ticks_per_line;

// What one ISA bus cycle costs the emulated clock: about a microsecond.
constexpr Time port_access_cost = master_hz / 1'000'000;

constexpr Time never = static_cast<Time>(~static_cast<unsigned __int128>(0) >> 1);

// Whole master ticks from a count of some other clock, exact: floor(count * master / hz).
constexpr Time ticks_from(std::int64_t count, std::int64_t hz) { return Time{count} * master_hz / hz; }

}  // namespace pc
