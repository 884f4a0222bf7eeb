// Writing sample data into the card's memory through its DRAM port.
#include "music/card_ports.h"
#include "music/card_settings.h"
#include "music/module.h"
#include "platform/platform.h"

namespace {

constexpr std::uint8_t reg_dram_address_low = 0x43;   // address bits 0..15
constexpr std::uint8_t reg_dram_address_high = 0x44;  // address bits 16..19

// The interrupt re-selects the register named last here before it returns.
void select_dram_register(std::uint8_t reg)
{
    card_out(card_port::register_select, reg);
    card_settings.last_selected_register = reg;
}

}  // namespace

void poke_card_memory(std::uint32_t card_address, std::span<const std::uint8_t> source, std::uint32_t count)
{
    const std::uint16_t word_port = static_cast<std::uint16_t>(card_settings.card_base_port + card_port::data_word);
    std::uint32_t address = card_address;
    std::uint32_t done = 0;
    while (done < count) {
        select_dram_register(reg_dram_address_high);
        card_out(card_port::data_byte, static_cast<std::uint8_t>(address >> 16));
        select_dram_register(reg_dram_address_low);
        // One address write and one data write per byte; the high bits stay until the low
        // 16 bits wrap at a 64 KB boundary.
        std::uint16_t low = static_cast<std::uint16_t>(address);
        do {
            out_port_word(word_port, low);
            card_out(card_port::dram_data, done < source.size() ? source[done] : 0);
            ++done;
            ++low;
        } while (low != 0 && done < count);
        address = (address & 0xFFFF0000u) + 0x10000u;
    }
}
