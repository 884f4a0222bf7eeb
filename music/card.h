// Finding the sound card through ULTRASND, starting and stopping it, and its interrupt.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

extern std::uint8_t card_present;
extern std::uint16_t card_base_port;
extern std::uint16_t card_irq;
extern std::uint8_t last_selected_register;

// The card's IRQ latch value for each interrupt line 0..15 (0: the card cannot use it).
extern const std::array<std::uint8_t, 16> irq_latch_table;

// Back to the program's start: no card, the default port and line, no handler installed.
void reset_card_state();
bool detect_sound_card();
void report_no_card();
void reset_card();
void start_music();
void stop_music();
void set_tick_rate(std::uint32_t ticks_per_second);
void music_interrupt();
// n x 7 reads of port 300h, which nothing answers.
void card_delay(std::uint32_t n);
// Reads the next number of the ULTRASND text that detect_sound_card is working through:
// skips to the first digit 0..9, takes digits in `base`, passes over the character that
// ends it. Empty when the text ends before a digit.
std::optional<std::uint32_t> parse_env_number(std::uint32_t base);

// GF1 register access at card_base_port, shared by the player's parts.
namespace card_port {
constexpr std::uint16_t mix_control = 0x000;
constexpr std::uint16_t irq_status = 0x006;
constexpr std::uint16_t timer_control = 0x008;
constexpr std::uint16_t timer_data = 0x009;
constexpr std::uint16_t irq_dma_latch = 0x00B;
constexpr std::uint16_t register_control = 0x00F;
constexpr std::uint16_t voice_select = 0x102;
constexpr std::uint16_t register_select = 0x103;
constexpr std::uint16_t data_word = 0x104;
constexpr std::uint16_t data_byte = 0x105;
constexpr std::uint16_t dram_data = 0x107;
}  // namespace card_port

void card_out(std::uint16_t offset, std::uint8_t value);
std::uint8_t card_in(std::uint16_t offset);
void card_select_voice(std::uint8_t voice);
// An 8-bit register through the 8-bit data port; a 16-bit one through the 16-bit port.
void card_write_register8(std::uint8_t reg, std::uint8_t value);
void card_write_register16(std::uint8_t reg, std::uint16_t value);
std::uint8_t card_read_register8(std::uint8_t reg);
std::uint16_t card_read_register16(std::uint8_t reg);
// The short delay between card writes: six reads of the base port.
void card_short_delay();
