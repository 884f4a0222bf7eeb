// The card's ports and registers: reads and writes at card_settings.card_base_port.
#pragma once

#include <cstdint>

// The card's ports, as offsets from its base port.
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
