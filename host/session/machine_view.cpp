/*
 * Passes the hosts' questions and commands straight to the one pc::machine() and keeps no state of
 * its own. The time controls change its mode and wall clock, so they take effect in the run that
 * follows.
 */
#include "host/session/machine_view.h"

#include <algorithm>

#include "pc/machine.h"

ScreenView current_screen()
{
    // The spans are views, not copies: pixels and palette change under the caller as the machine
    // runs on.
    const pc::Vga& vga = pc::machine().vga;
    return {vga.mode, std::span<const std::uint8_t, 64000>(vga.vram.data(), 64000), vga.dac};
}

std::optional<std::uint32_t> card_rate_hz()
{
    const std::optional<pc::Gf1>& card = pc::machine().gf1;
    if (!card) return std::nullopt;
    return card->rate_hz();
}

std::optional<ExactRate> card_exact_rate()
{
    const std::optional<pc::Gf1>& card = pc::machine().gf1;
    if (!card) return std::nullopt;
    return ExactRate{card->rate_numerator(), card->rate_denominator()};
}

void press_key(std::uint8_t code) { pc::queue_key(pc::machine().now, code); }

bool in_virtual_time() { return pc::machine().mode == pc::TimeMode::virtual_time; }
void run_to_next_retrace_in_virtual_time() { pc::machine().mode = pc::TimeMode::virtual_time; }
void wall_clock_from_now() { pc::set_wall_clock(pc::machine().now); }
void wall_clock_carries_machine(bool carries) { pc::machine().wall_clock.drags = carries; }
// With the machine at 100, the wall clock at 80 and 50 ticks, the clock is set to 150.
void wall_clock_ahead(std::int64_t ticks) { pc::set_wall_clock(std::max(pc::machine().now, pc::wall_now()) + ticks); }
void wall_clock_paused_for(std::int64_t nanoseconds) { pc::machine().wall_origin_ns += nanoseconds; }
