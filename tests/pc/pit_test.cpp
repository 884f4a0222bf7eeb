#include <gtest/gtest.h>

#include "pc/pit.h"

namespace {

using pc::Pit;
using pc::pit_edge_time;

void program(Pit& pit, std::uint8_t control, std::uint16_t count, pc::Time at)
{
    pit.write(0x43, control, at);
    pit.write(0x40, static_cast<std::uint8_t>(count), at);
    pit.write(0x40, static_cast<std::uint8_t>(count >> 8), at);
}

TEST(Pit, ModeZeroFiresOnceAfterItsCountAndThenWrapsThroughFFFF)
{
    Pit pit;
    pit.reset(0);
    const pc::Time load = pit_edge_time(1000);
    program(pit, 0x30, 500, load);
    EXPECT_EQ(pit.count_at(load), 500);
    EXPECT_EQ(pit.count_at(pit_edge_time(1200)), 300);
    EXPECT_EQ(pit.next_edge(), pit_edge_time(1500));
    pit.on_edge();
    EXPECT_EQ(pit.next_edge(), pc::never) << "one-shot: a single edge";
    EXPECT_EQ(pit.count_at(pit_edge_time(1501)), 0xFFFF);
    // Writing a new count restarts the countdown.
    program(pit, 0x30, 10, pit_edge_time(2000));
    EXPECT_EQ(pit.next_edge(), pit_edge_time(2010));
}

TEST(Pit, ControlWordAloneStopsTheCountdownUntilTheHighByte)
{
    Pit pit;
    pit.reset(0);
    pit.write(0x43, 0x30, 0);
    EXPECT_EQ(pit.next_edge(), pc::never);
    pit.write(0x40, 0x00, pit_edge_time(5));
    EXPECT_EQ(pit.next_edge(), pc::never) << "low byte only";
    pit.write(0x40, 0x00, pit_edge_time(7));
    EXPECT_EQ(pit.next_edge(), pit_edge_time(7 + 65536)) << "count 0 means 65536";
}

TEST(Pit, ModeThreeWithCountZeroIsTheStandardRate)
{
    Pit pit;
    pit.reset(0);
    program(pit, 0x36, 0, 0);
    const pc::Time first = pit.next_edge();
    pit.on_edge();
    const pc::Time second = pit.next_edge();
    EXPECT_EQ(second - first, 65536 * pc::ticks_per_pit);
    // 1,193,182 / 65536 = 18.2065 Hz
    const double hz = static_cast<double>(pc::master_hz) / static_cast<double>(second - first);
    EXPECT_NEAR(hz, 18.2065, 0.0001);
}

TEST(Pit, UnlatchedReadsAlternateLowAndHighOfTheLiveCount)
{
    Pit pit;
    pit.reset(0);
    program(pit, 0x30, 0x1234, 0);
    EXPECT_EQ(pit.read(0x40, 0), 0x34);
    // The high byte is read later: it comes from the count at that moment.
    EXPECT_EQ(pit.read(0x40, pit_edge_time(0x100)), 0x11);
    EXPECT_EQ(pit.read(0x40, pit_edge_time(0x100)), 0x34);
}

TEST(Pit, LatchCommandFreezesTheValueUntilBothBytesAreRead)
{
    Pit pit;
    pit.reset(0);
    program(pit, 0x30, 1000, 0);
    pit.write(0x43, 0x00, pit_edge_time(10));
    EXPECT_EQ(pit.read(0x40, pit_edge_time(500)), 990 & 0xFF);
    EXPECT_EQ(pit.read(0x40, pit_edge_time(600)), 990 >> 8);
    EXPECT_EQ(pit.read(0x40, pit_edge_time(700)), (1000 - 700) & 0xFF) << "live again";
}

}  // namespace
