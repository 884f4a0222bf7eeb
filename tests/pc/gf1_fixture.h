// A card on a fresh machine, driven through its ports at exact moments of the card's
// frame clock.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pc/machine.h"
#include "tests/support/machine_fixture.h"

class Gf1Test : public testing::Test {
protected:
    static constexpr std::uint16_t base = 0x240;

    void SetUp() override
    {
        boot_test_machine();
        pc::fit_gf1(base);
        origin = pc::machine().now;
    }

    static pc::Gf1& card() { return *pc::machine().gf1; }

    // The moment frame k (counted from installation, 14 voices) is due: 44,100 a second.
    pc::Time frame_time(std::int64_t k) const
    {
        const __int128 units = static_cast<__int128>(k) * pc::master_hz * 14;
        return origin + static_cast<pc::Time>((units + 617'399) / 617'400);
    }
    // Accesses made from now on happen just after frame k was rendered.
    void at_frame(std::int64_t k) { now = frame_time(k); }

    void out(std::uint16_t offset, std::uint8_t value) { card().write(base + offset, value, now); }
    std::uint8_t in(std::uint16_t offset) { return card().read(base + offset, now); }
    void voice(std::uint8_t n) { out(0x102, n); }
    void reg8(std::uint8_t r, std::uint8_t value)
    {
        out(0x103, r);
        out(0x105, value);
    }
    void reg16(std::uint8_t r, std::uint16_t value)
    {
        out(0x103, r);
        card().write_word(base + 0x104, value, now);
    }
    std::uint8_t read8(std::uint8_t r)
    {
        out(0x103, r);
        return in(0x105);
    }
    std::uint16_t read16(std::uint8_t r)
    {
        out(0x103, r);
        return card().read_word(base + 0x104, now);
    }
    // A card address into a high/low register pair, fraction 0.
    void address(std::uint8_t high_reg, std::uint32_t a)
    {
        reg16(high_reg, static_cast<std::uint16_t>(a >> 7));
        reg16(static_cast<std::uint8_t>(high_reg + 1), static_cast<std::uint16_t>((a & 0x7F) << 9));
    }
    std::uint32_t read_position() { return static_cast<std::uint32_t>(read16(0x8A)) * 128 + read16(0x8B) / 512; }
    void poke(std::uint32_t a, std::uint8_t value)
    {
        reg16(0x43, static_cast<std::uint16_t>(a));
        reg8(0x44, static_cast<std::uint8_t>(a >> 16));
        out(0x107, value);
    }
    std::uint8_t peek(std::uint32_t a)
    {
        reg16(0x43, static_cast<std::uint16_t>(a));
        reg8(0x44, static_cast<std::uint8_t>(a >> 16));
        return in(0x107);
    }
    // Running, output on, latches enabled, 14 voices.
    void power_up()
    {
        reg8(0x4C, 0);
        reg8(0x4C, 1);
        reg8(0x0E, 0xCD);
        out(0x000, 0x09);
        reg8(0x4C, 3);
    }
    // A voice playing from `start` to `end` with the given control, volume word and pan.
    void play(std::uint8_t n, std::uint32_t start, std::uint32_t loop_start, std::uint32_t end, std::uint16_t frequency,
              std::uint8_t control, std::uint16_t volume, std::uint8_t pan)
    {
        voice(n);
        reg8(0x00, 3);
        address(0x0A, start);
        address(0x02, loop_start);
        address(0x04, end);
        reg16(0x01, frequency);
        reg16(0x09, volume);
        reg8(0x0C, pan);
        reg8(0x0D, 3);
        reg8(0x00, control);
    }
    // The output rendered up to now, interleaved left and right.
    std::vector<std::int16_t> take()
    {
        card().render_to(now);
        std::vector<std::int16_t> out;
        card().take_output(out);
        return out;
    }

    pc::Time origin = 0;
    pc::Time now = 0;
};
