#include <gtest/gtest.h>

#include <cmath>

#include "pc/vga.h"
#include "support/dac_colour.h"

namespace {

using pc::ticks_per_dot;
using pc::ticks_per_line;

constexpr pc::Time at(int frame, int line, int dot = 0)
{
    return frame * pc::ticks_per_frame + line * ticks_per_line + dot * ticks_per_dot;
}

TEST(Vga, FrameRateIsTheDotClockOver800By449)
{
    EXPECT_EQ(pc::ticks_per_frame * 25'175'000, 359'200 * pc::master_hz);
    const double hz = static_cast<double>(pc::master_hz) / static_cast<double>(pc::ticks_per_frame);
    EXPECT_NEAR(hz, 70.0863, 0.0001);
}

TEST(Vga, RetraceBitIsSetDuringLines412And413Only)
{
    pc::Vga vga;
    struct Case {
        int line, dot;
        std::uint8_t status;
    } cases[] = {
        {0, 0, 0x00},     {0, 639, 0x00}, {0, 640, 0x01},   {399, 799, 0x01}, {400, 0, 0x01},
        {411, 799, 0x01}, {412, 0, 0x09}, {413, 799, 0x09}, {414, 0, 0x01},   {448, 799, 0x01},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vga.input_status(at(3, c.line, c.dot)), c.status) << "line " << c.line << " dot " << c.dot;
}

TEST(Vga, NextStatusChangeNeverSkipsAChange)
{
    // Walking a whole frame in steps of a quarter dot, the status may change only at the
    // moments next_status_change announced, and each announced moment is a real change.
    pc::Vga vga;
    const pc::Time step = ticks_per_dot / 4;
    pc::Time t = at(5, 0);
    pc::Time announced = vga.next_status_change(t);
    std::uint8_t status = vga.input_status(t);
    int changes = 0;
    for (; t < at(6, 0); t += step) {
        const std::uint8_t now = vga.input_status(t);
        if (now != status) {
            ASSERT_GE(t, announced);
            ASSERT_LT(t - announced, step);
            ++changes;
        }
        if (t >= announced) announced = vga.next_status_change(t);
        status = now;
    }
    // Blanking starts and ends on each visible line (the last one stays blank into the
    // vertical blank), and the retrace goes on and off.
    EXPECT_EQ(changes, 2 * 400 - 1 + 2);
}

TEST(Vga, RetraceNumbersCountFromPowerOn)
{
    EXPECT_EQ(pc::Vga::retraces_until(pc::Vga::retrace_start(1) - 1), 0);
    EXPECT_EQ(pc::Vga::retraces_until(pc::Vga::retrace_start(1)), 1);
    EXPECT_EQ(pc::Vga::retraces_until(pc::Vga::retrace_start(700)), 700);
    // An hour holds exactly floor((3600 s - first) / frame) + 1 retraces.
    const pc::Time hour = 3600 * pc::master_hz;
    const std::int64_t expected = (3600LL * 25'175'000 - 412LL * 800) / 359'200 + 1;
    EXPECT_EQ(pc::Vga::retraces_until(hour), expected);
}

TEST(Vga, DacWritesAndReadsBackInTripletsWrappingAt255)
{
    pc::Vga vga;
    vga.write(0x3C8, 255);
    for (std::uint8_t v : {1, 2, 3, 4, 5, 70}) vga.write(0x3C9, v);
    EXPECT_EQ(vga.dac[765], 1);
    EXPECT_EQ(vga.dac[767], 3);
    EXPECT_EQ(vga.dac[0], 4);
    EXPECT_EQ(vga.dac[2], 70 & 63) << "components are 6 bits";
    vga.write(0x3C7, 255);
    const std::uint8_t expected[] = {1, 2, 3, 4, 5, 6};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(vga.read(0x3C9, 0), expected[i]);
}

TEST(Vga, ModeSetClearsMemoryAndLoadsTheDefaultPalette)
{
    pc::Vga vga;
    vga.vram.fill(7);
    vga.dac.fill(9);
    vga.set_mode(0x13);
    EXPECT_EQ(vga.mode, 0x13);
    EXPECT_EQ(vga.vram[0], 0);
    EXPECT_EQ(vga.vram[65535], 0);
    struct Entry {
        int index, r, g, b;
    } entries[] = {{0, 0, 0, 0},     {1, 0, 0, 42},   {6, 42, 21, 0},  {15, 63, 63, 63}, {16, 0, 0, 0},
                   {31, 63, 63, 63}, {32, 0, 0, 63},  {36, 63, 0, 63}, {40, 63, 0, 0},   {44, 63, 63, 0},
                   {48, 0, 63, 0},   {52, 0, 63, 63}, {55, 0, 16, 63}, {56, 31, 31, 63}, {247, 11, 12, 16},
                   {248, 0, 0, 0},   {255, 0, 0, 0}};
    for (const Entry& e : entries) {
        EXPECT_EQ(vga.dac[e.index * 3], e.r) << e.index;
        EXPECT_EQ(vga.dac[e.index * 3 + 1], e.g) << e.index;
        EXPECT_EQ(vga.dac[e.index * 3 + 2], e.b) << e.index;
    }
}

TEST(Vga, SixBitComponentsWidenByRounding)
{
    EXPECT_EQ(dac_to_8bit(0), 0);
    EXPECT_EQ(dac_to_8bit(63), 255);
    EXPECT_EQ(dac_to_8bit(32), 130);  // 32 * 255 / 63 = 129.5
    EXPECT_EQ(dac_to_8bit(1), 4);     // 4.05
    for (int v = 0; v < 64; ++v) {
        EXPECT_EQ(dac_to_8bit(static_cast<std::uint8_t>(v)), std::lround(v * 255.0 / 63)) << v;
        EXPECT_EQ(dac_to_8bit(static_cast<std::uint8_t>(v + 64)), dac_to_8bit(static_cast<std::uint8_t>(v)))
            << "only the DAC's 6 bits count";
    }
}

}  // namespace
