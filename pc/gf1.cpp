// Placeholder until the card is built: no card is ever fitted.
#include "pc/gf1.h"

namespace pc {

void gf1_install(std::uint16_t) {}
bool gf1_installed() { return false; }
bool gf1_handles(std::uint16_t) { return false; }
std::uint8_t gf1_read(std::uint16_t, Time) { return 0xFF; }
std::uint16_t gf1_read_word(std::uint16_t, Time) { return 0xFFFF; }
void gf1_write(std::uint16_t, std::uint8_t, Time) {}
void gf1_write_word(std::uint16_t, std::uint16_t, Time) {}
Time gf1_next_event() { return never; }
void gf1_on_event(Time) {}
void gf1_render_to(Time) {}
void gf1_take_output(std::vector<std::int16_t>&) {}
std::uint32_t gf1_rate_numerator() { return 617400; }
std::uint32_t gf1_rate_denominator() { return 14; }

}  // namespace pc
