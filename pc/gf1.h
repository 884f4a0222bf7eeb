// The wavetable sound card's GF1 synthesizer, as a device of the machine: its ports at a
// base address, its registers, 1 MB of sample memory, the mixer and the two timers.
//
// Output frames fall at exact moments of the machine's clock (617,400 / active voices a
// second, counted as a fraction, so they never drift against the other devices). Every
// access first renders the frames due up to its moment, so each write takes effect from
// the next frame on. Timer overflows raise the line that the IRQ latch selects (code 1 is
// line 2, which the interrupt controllers take to 9); latch code 0 raises nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/clock.h"

namespace pc {

// Fits a card at base_port: ports base+0..base+0Fh and base+100h..base+107h. The card
// starts held in reset, with sample memory cleared; frame 0 falls at the moment of fitting.
void gf1_install(std::uint16_t base_port);
// Takes the card out again (a machine without one).
void gf1_uninstall();
bool gf1_installed();
bool gf1_handles(std::uint16_t port);

std::uint8_t gf1_read(std::uint16_t port, Time now);
std::uint16_t gf1_read_word(std::uint16_t port, Time now);
void gf1_write(std::uint16_t port, std::uint8_t value, Time now);
void gf1_write_word(std::uint16_t port, std::uint16_t value, Time now);

// The next moment the card raises its interrupt line (a timer overflow with its interrupt
// enabled and not already pending, and a line latched), or `never`.
Time gf1_next_event();
// Called by the machine at that moment; the card raises its line through raise_irq().
void gf1_on_event(Time now);

// Renders the output up to `now`, and hands over what was rendered since the last call:
// interleaved 16-bit stereo frames (left, right) at the card's output rate.
void gf1_render_to(Time now);
void gf1_take_output(std::vector<std::int16_t>& out);
// The output rate as a fraction: 617,400 / active voices.
std::uint32_t gf1_rate_numerator();
std::uint32_t gf1_rate_denominator();

}  // namespace pc
