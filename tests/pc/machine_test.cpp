#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "pc/machine.h"

namespace {

std::vector<int> delivered;
std::vector<pc::Time> delivered_at;

void record_and_acknowledge(int line)
{
    delivered.push_back(line);
    delivered_at.push_back(pc::machine().now);
    if (line >= 8) pc::port_write(0xA0, 0x20);
    pc::port_write(0x20, 0x20);
}

class MachineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pc::machine_reset(pc::TimeMode::virtual_time);
        pc::machine().dispatch_interrupt = record_and_acknowledge;
        delivered.clear();
        delivered_at.clear();
    }
};

TEST_F(MachineTest, OpenBusReadsFFAndEveryAccessCostsABusCycle)
{
    const pc::Time before = pc::machine().now;
    EXPECT_EQ(pc::port_read(0x300), 0xFF);
    EXPECT_EQ(pc::port_read_word(0x2F0), 0xFFFF);
    EXPECT_EQ(pc::machine().now - before, 3 * pc::port_access_cost);
}

TEST_F(MachineTest, BusTapRecordsEveryAccessInOrderWithItsTime)
{
    std::vector<pc::BusAccess> tap;
    pc::machine().bus_tap = &tap;
    pc::port_write(0x3C8, 5);
    const std::uint8_t status = pc::port_read(0x3DA);
    pc::port_write_word(0x3C8, 0x0102);
    pc::machine().bus_tap = nullptr;
    ASSERT_EQ(tap.size(), 4u);
    EXPECT_EQ(tap[0], (pc::BusAccess{tap[0].time, 0x3C8, 5, true, false}));
    EXPECT_EQ(tap[1], (pc::BusAccess{tap[1].time, 0x3DA, status, false, false}));
    // A word to an 8-bit device is two byte accesses, low port first.
    EXPECT_EQ(tap[2], (pc::BusAccess{tap[2].time, 0x3C8, 0x02, true, false}));
    EXPECT_EQ(tap[3], (pc::BusAccess{tap[3].time, 0x3C9, 0x01, true, false}));
    EXPECT_LT(tap[0].time, tap[1].time);
}

TEST_F(MachineTest, InterruptsWaitForTheFlagAndTheMask)
{
    pc::Machine& m = pc::machine();
    m.interrupt_flag = false;
    pc::raise_irq(1);
    pc::safe_point();
    EXPECT_TRUE(delivered.empty());
    m.interrupt_flag = true;
    pc::safe_point();
    EXPECT_EQ(delivered, std::vector<int>{1});
    pc::raise_irq(3);  // masked as DOS leaves it
    pc::safe_point();
    EXPECT_EQ(delivered.size(), 1u);
    pc::port_write(0x21, static_cast<std::uint8_t>(pc::port_read(0x21) & ~0x08));
    EXPECT_EQ(delivered, (std::vector<int>{1, 3})) << "delivered right after the unmasking write";
}

TEST_F(MachineTest, StandardTimerTicksAt18Point2HzUntilReprogrammed)
{
    while (pc::machine().now < pc::master_hz) pc::idle_until_next_event();  // one second
    EXPECT_EQ(delivered.size(), 18u);
    for (std::size_t i = 1; i < delivered_at.size(); ++i)
        EXPECT_EQ(delivered_at[i] - delivered_at[i - 1], 65536 * pc::ticks_per_pit);
}

TEST_F(MachineTest, PollingLoopJumpsStraightToTheRetraceItWaitsFor)
{
    pc::machine().interrupt_flag = false;
    while (!(pc::port_read(0x3DA) & 0x08)) {}
    const pc::Time now = pc::machine().now;
    EXPECT_GE(now, pc::Vga::retrace_start(1));
    EXPECT_LE(now, pc::Vga::retrace_start(1) + 2 * pc::port_access_cost) << "the jumps land on the change";
}

TEST_F(MachineTest, KeyEventsLatchOneCodeAtATimeAndRaiseLineOne)
{
    // The recording handler does not read port 60h: the second code waits for that.
    const pc::Time press = pc::machine().now + pc::master_hz / 100;
    pc::queue_key(press, 0x1E);
    pc::queue_key(0, 0x9E);  // never before an earlier key
    pc::advance_to(press + pc::master_hz / 50);
    pc::safe_point();
    EXPECT_EQ(delivered, std::vector<int>{1});
    EXPECT_EQ(pc::port_read(0x60), 0x1E);
    pc::safe_point();
    EXPECT_EQ(delivered, (std::vector<int>{1, 1})) << "the next code follows the read";
    EXPECT_EQ(pc::port_read(0x60), 0x9E);
    EXPECT_EQ(pc::port_read(0x60), 0x9E) << "reading again gives the same byte";
}

TEST_F(MachineTest, FittedCardRaisesItsLineThroughTheMachineAndAResetTakesItOut)
{
    constexpr std::uint16_t base = 0x240;
    const auto reg8 = [](std::uint8_t r, std::uint8_t value) {
        pc::port_write(base + 0x103, r);
        pc::port_write(base + 0x105, value);
    };
    pc::fit_gf1(base);
    pc::port_write(0x21, static_cast<std::uint8_t>(pc::port_read(0x21) & ~0x20));  // line 5 open
    pc::port_write(base, 0x4B);
    pc::port_write(base + 0x0B, 0x42);  // IRQ latch: line 5
    pc::port_write(base, 0x09);
    reg8(0x47, 0xC2);  // timer 2: 62 ticks of 320 us
    reg8(0x45, 0x08);
    pc::port_write(base + 0x08, 4);
    pc::port_write(base + 0x09, 2);
    const pc::Time overflow = pc::machine().now + 62 * (pc::master_hz / 3125);
    while (pc::machine().now < overflow) pc::idle_until_next_event();
    ASSERT_EQ(delivered, std::vector<int>{5});
    EXPECT_EQ(delivered_at[0], overflow);
    EXPECT_EQ(pc::port_read(base + 0x06) & 0x08, 0x08);

    pc::machine_reset(pc::TimeMode::virtual_time);
    EXPECT_FALSE(pc::machine().gf1.has_value());
    EXPECT_EQ(pc::port_read(base + 0x06), 0xFF) << "an open bus";
}

TEST_F(MachineTest, RetraceHookSeesEveryRetraceOnce)
{
    static std::vector<std::int64_t> seen;
    seen.clear();
    pc::machine().on_retrace = [](std::int64_t n) { seen.push_back(n); };
    pc::advance_to(pc::Vga::retrace_start(10));
    ASSERT_EQ(seen.size(), 10u);
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], static_cast<std::int64_t>(i + 1));
}

// A run of 170 hours reaches 2^63 master ticks. Started a few frames before that, the
// machine carries on across it: every retrace, timer tick and key at its exact time.
TEST_F(MachineTest, TimeRunsOnPastTwoToTheSixtyThreeTicks)
{
    pc::Machine& m = pc::machine();
    const pc::Time beyond_64_bits = pc::Time{std::numeric_limits<std::int64_t>::max()};
    const pc::Time start = beyond_64_bits - 5 * pc::ticks_per_frame;
    m.now = start;
    m.retraces_seen = pc::Vga::retraces_until(start);
    m.pit.reset(start);
    static std::vector<std::int64_t> seen;
    seen.clear();
    m.on_retrace = [](std::int64_t n) {
        EXPECT_EQ(pc::machine().now, pc::Vga::retrace_start(n)) << "retrace " << n;
        seen.push_back(n);
    };
    const pc::Time key = start + 8 * pc::ticks_per_frame;
    pc::queue_key(key, 0x01);
    const pc::Time end = start + 10 * pc::ticks_per_frame;
    for (int steps = 0; steps < 100 && pc::next_event_time() <= end; ++steps) pc::idle_until_next_event();
    EXPECT_GT(pc::next_event_time(), end);

    ASSERT_EQ(seen.size(), 10u);
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], m.retraces_seen - 9 + static_cast<std::int64_t>(i));
    EXPECT_GT(pc::Vga::retrace_start(seen.back()), beyond_64_bits);
    EXPECT_EQ(pc::Vga::retraces_until(pc::Vga::retrace_start(seen.back())), seen.back());
    const pc::Time last = pc::Vga::retrace_start(seen.back());
    EXPECT_EQ(m.vga.input_status(last) & 0x08, 0x08);
    EXPECT_EQ(m.vga.input_status(last - 1) & 0x08, 0);
    EXPECT_TRUE(m.vga.next_status_change(last - 1) == last);

    // Ten frames hold 2 or 3 standard timer ticks, each a whole period after the last.
    std::vector<pc::Time> timer_ticks;
    for (std::size_t i = 0; i < delivered.size(); ++i)
        if (delivered[i] == 0) timer_ticks.push_back(delivered_at[i]);
    ASSERT_GE(timer_ticks.size(), 2u);
    for (std::size_t i = 1; i < timer_ticks.size(); ++i)
        EXPECT_TRUE(timer_ticks[i] - timer_ticks[i - 1] == 65536 * pc::ticks_per_pit) << "tick " << i;
    const auto key_at = std::find(delivered.begin(), delivered.end(), 1);
    ASSERT_NE(key_at, delivered.end());
    EXPECT_TRUE(delivered_at[static_cast<std::size_t>(key_at - delivered.begin())] == key);
}

}  // namespace
