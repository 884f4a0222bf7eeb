#include "tests/music/player_fixture.h"

#include <unistd.h>

#include <filesystem>

#include "music/card.h"
#include "music/card_ports.h"
#include "music/music.h"
#include "music/sequencer.h"
#include "pc/machine.h"
#include "platform/platform.h"
#include "tests/support/machine_fixture.h"

void PlayerTest::SetUp()
{
    boot_test_machine();
    ASSERT_TRUE(low_alloc(transfer_buffer_size, transfer_buffer));
    pc::fit_gf1(base);
    card_settings.card_base_port = base;
    card_settings.card_irq = 5;
}

void PlayerTest::write_module(const std::vector<std::uint8_t>& file)
{
    ASSERT_TRUE(write_module_file(folder.path() + "/vompa.mod", file));
}

void PlayerTest::load(const ModuleBuilder& module)
{
    write_module(module.bytes());
    ASSERT_TRUE(load_module());
}

void PlayerTest::start()
{
    start_music();
    set_irq_masked(5, true);
    reset_channels();
}

void PlayerTest::tick() { music_interrupt(); }

void PlayerTest::ticks(int n)
{
    for (int i = 0; i < n; ++i) tick();
}

std::uint8_t PlayerTest::peek_card(std::uint32_t address)
{
    card_write_register16(0x43, static_cast<std::uint16_t>(address));
    card_write_register8(0x44, static_cast<std::uint8_t>(address >> 16));
    return card_in(card_port::dram_data);
}

CardWrites& CardWrites::voice(std::uint8_t n)
{
    list.emplace_back(base_ + 0x102, n);
    return *this;
}

CardWrites& CardWrites::reg8(std::uint8_t r, std::uint8_t value)
{
    list.emplace_back(base_ + 0x103, r);
    list.emplace_back(base_ + 0x105, value);
    return *this;
}

CardWrites& CardWrites::reg16(std::uint8_t r, std::uint16_t value)
{
    list.emplace_back(base_ + 0x103, r);
    list.emplace_back(base_ + 0x104, value);
    return *this;
}

CardWrites& CardWrites::address(std::uint8_t high_reg, std::uint32_t a)
{
    reg16(high_reg, static_cast<std::uint16_t>(a >> 7));
    return reg16(static_cast<std::uint8_t>(high_reg + 1), static_cast<std::uint16_t>((a & 0x7F) << 9));
}

CardWrites& CardWrites::ramp(std::uint16_t from, std::uint16_t to)
{
    reg8(0x0D, 3);
    if (from >= to) return reg16(0x07, to).reg16(0x08, from).reg8(0x0D, 0x40);
    return reg16(0x07, from).reg16(0x08, to).reg8(0x0D, 0x00);
}

CardWrites& CardWrites::volume(std::uint16_t previous_word, std::uint16_t word)
{
    if ((previous_word >> 8) == (word >> 8)) return reg8(0x0D, 3).reg16(0x09, word);
    return ramp(previous_word, word);
}

std::vector<std::pair<std::uint16_t, std::uint16_t>>
voice_port_writes(const std::vector<std::pair<std::uint16_t, std::uint16_t>>& writes, std::uint16_t base)
{
    std::vector<std::pair<std::uint16_t, std::uint16_t>> out;
    for (const auto& w : writes)
        if (w.first >= base + 0x102 && w.first <= base + 0x107) out.push_back(w);
    return out;
}
