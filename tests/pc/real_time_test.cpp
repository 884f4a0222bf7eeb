// The machine in real time, on a wall clock of the test's own: it moves only when the test
// says the host worked, and a wait moves it to the deadline (plus the sleep's lateness).
#include <gtest/gtest.h>

#include <vector>

#include "pc/firmware/firmware.h"
#include "pc/machine.h"
#include "platform/platform.h"

namespace {

constexpr std::int64_t ns_per_second = 1'000'000'000;
constexpr std::int64_t origin_ns = 5 * ns_per_second;  // the wall clock's reading at reset

std::int64_t wall_ns = 0;
std::int64_t sleep_lateness_ns = 0;
std::vector<std::int64_t> wait_deadlines;  // since the reset

std::int64_t fake_now() { return wall_ns; }
void fake_wait(std::int64_t deadline)
{
    wait_deadlines.push_back(deadline - origin_ns);
    wall_ns = std::max(wall_ns, deadline) + sleep_lateness_ns;
}

// The host works for a while: the wall clock moves on, the emulated one does not by itself.
void host_works(std::int64_t ns) { wall_ns += ns; }

pc::Time ticks_of_ns(std::int64_t ns) { return pc::ticks_from(ns, ns_per_second); }
std::int64_t ns_of_ticks(pc::Time t)
{
    return static_cast<std::int64_t>(static_cast<__int128>(t) * ns_per_second / pc::master_hz);
}

void read_open_bus(int times)
{
    for (int i = 0; i < times; ++i) pc::port_read(0x300);
}

std::vector<pc::Time> handler_entries, handler_exits;

void handler_doing_ten_reads(int line)
{
    handler_entries.push_back(pc::machine().now);
    read_open_bus(10);
    handler_exits.push_back(pc::machine().now);
    if (line >= 8) pc::port_write(0xA0, 0x20);
    pc::port_write(0x20, 0x20);
}

class RealTimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wall_ns = origin_ns;
        sleep_lateness_ns = 0;
        wait_deadlines.clear();
        handler_entries.clear();
        handler_exits.clear();
        pc::machine_reset(pc::TimeMode::real_time, pc::WallClock{fake_now, fake_wait});
        pc::machine().dispatch_interrupt = handler_doing_ten_reads;
    }
    void TearDown() override { pc::machine_reset(pc::TimeMode::virtual_time); }
};

TEST_F(RealTimeTest, AccessesAndDosCallsCostTheirTimeEvenWhenTheHostTakesNone)
{
    read_open_bus(1000);
    EXPECT_EQ(pc::machine().now, 1000 * pc::port_access_cost);
    pc::set_console_output([](std::string_view) {});
    const pc::Time before = pc::machine().now;
    print_text("o$");
    EXPECT_EQ(pc::machine().now - before, pc::dos_call_cost_us * (pc::master_hz / 1'000'000));
    EXPECT_EQ(pc::wall_now(), 0) << "the wall clock stood still meanwhile";
}

TEST_F(RealTimeTest, HostWorkWithinTheSlackLeavesTheClockOnBusTime)
{
    // The host has kept up to a millisecond before the timer's next edge; then it works
    // for 3 ms, past the edge.
    const pc::Time edge = pc::machine().pit.next_edge();
    read_open_bus(static_cast<int>((edge - pc::master_hz / 1000) / pc::port_access_cost));
    wall_ns = origin_ns + ns_of_ticks(pc::machine().now);
    const pc::Time before = pc::machine().now;
    host_works(3'000'000);
    pc::safe_point();
    EXPECT_EQ(pc::machine().now, before);
    EXPECT_TRUE(handler_entries.empty());
    read_open_bus(1100);  // on past the edge
    ASSERT_EQ(handler_entries.size(), 1u) << "the interrupt comes among the accesses, as in virtual time";
    EXPECT_GE(handler_entries[0], edge);
    EXPECT_LE(handler_entries[0], edge + pc::port_access_cost);
}

TEST_F(RealTimeTest, LongerHostWorkDragsTheClockAlongAndAccessesRunBesideIt)
{
    host_works(10'000'000);
    pc::safe_point();
    EXPECT_EQ(pc::machine().now, ticks_of_ns(10'000'000) - pc::real_time_slack);
    read_open_bus(1000);  // 1 ms of bus time, all within the time the host took
    EXPECT_EQ(pc::machine().now, ticks_of_ns(10'000'000) - pc::real_time_slack);
    read_open_bus(6000);  // now the bus is the later one
    EXPECT_EQ(pc::machine().now, 7000 * pc::port_access_cost);
}

TEST_F(RealTimeTest, AHandlerDeliveredByTheWallClockStillPaysForItsAccesses)
{
    host_works(100'000'000);  // past the standard timer's first edges
    pc::safe_point();
    ASSERT_EQ(handler_entries.size(), 1u);
    EXPECT_GE(handler_entries[0], ticks_of_ns(100'000'000) - pc::real_time_slack);
    EXPECT_EQ(handler_exits[0] - handler_entries[0], 10 * pc::port_access_cost)
        << "a voice ramped down and restarted in a handler gets the time of its accesses";
}

TEST_F(RealTimeTest, AWaitAfterABurstSleepsUntilItsEventsWallTime)
{
    read_open_bus(20'000);  // 20 ms ahead of the wall clock, past the first retrace
    ASSERT_EQ(pc::wall_now(), 0);
    const pc::Time ahead = pc::machine().now;
    while (!(pc::port_read(0x3DA) & 0x08)) {}  // the second retrace
    ASSERT_FALSE(wait_deadlines.empty());
    EXPECT_GE(ticks_of_ns(wait_deadlines.front()) + pc::port_access_cost, ahead)
        << "the first wait paid back the whole burst";
    EXPECT_GE(pc::machine().now, pc::Vga::retrace_start(2));
    EXPECT_EQ(pc::machine().retraces_seen, 2);
    EXPECT_LE(pc::wall_now(), pc::machine().now);
    EXPECT_LE(pc::machine().now - pc::wall_now(), 2 * pc::port_access_cost) << "and the clocks agree again";
}

TEST_F(RealTimeTest, HostWorkAtARetraceHoldsTheEmulatedClockAndTheNextWaitCatchesUp)
{
    pc::machine().on_retrace = [](std::int64_t) { host_works(6'000'000); };
    while (!(pc::port_read(0x3DA) & 0x08)) {}
    EXPECT_LT(pc::machine().now - pc::Vga::retrace_start(1), 3 * pc::port_access_cost)
        << "the show still finds itself at the start of the retrace";
    while (pc::port_read(0x3DA) & 0x08) {}
    const std::int64_t waited_before = static_cast<std::int64_t>(wait_deadlines.size());
    while (!(pc::port_read(0x3DA) & 0x08)) {}
    EXPECT_GT(static_cast<std::int64_t>(wait_deadlines.size()), waited_before);
    EXPECT_EQ(pc::machine().retraces_seen, 2);
    EXPECT_LE(pc::machine().now - pc::wall_now(), 2 * pc::port_access_cost)
        << "the 6 ms were paid back by sleeping less, not carried on";
}

// An hour of a show's life on the fake clock: every frame some accesses and more work than
// the slack, every 700 frames a burst that runs two frames ahead, host work at every
// retrace and sleeps that wake late. The emulated clock must keep with the wall clock.
TEST_F(RealTimeTest, AnHourOfRealTimeDoesNotDrift)
{
    std::int64_t retraces = 0;
    pc::machine().on_retrace = [&retraces](std::int64_t) {
        ++retraces;
        host_works(1'000'000);
    };
    sleep_lateness_ns = 70'000;
    constexpr std::int64_t hour_ns = 3600 * ns_per_second;
    const std::uint32_t frame_flag = 0;
    pc::Time worst_lag = 0;   // of the emulated clock behind the wall clock, after the work
    pc::Time worst_lead = 0;  // and ahead of it, after the wait
    for (std::int64_t frame = 0; pc::wall_now() < ticks_of_ns(hour_ns); ++frame) {
        for (int i = 0; i < 20; ++i) pc::port_write(0x3C9, 0);
        if (frame % 700 == 0) read_open_bus(30'000);
        host_works(6'000'000);
        pc::safe_point();
        worst_lag = std::max(worst_lag, pc::wall_now() - pc::machine().now);
        const std::int64_t seen = retraces;
        while (retraces == seen) pc::poll(&frame_flag, 0);
        worst_lead = std::max(worst_lead, pc::machine().now - pc::wall_now());
    }
    // Behind by no more than the slack and the last retrace's host work.
    EXPECT_LE(worst_lag, pc::real_time_slack + ticks_of_ns(1'000'000));
    EXPECT_LE(worst_lead, 0);
    const std::int64_t hour_retraces = pc::Vga::retraces_until(ticks_of_ns(hour_ns));
    EXPECT_GE(retraces, hour_retraces);
    EXPECT_LE(retraces, hour_retraces + 1) << "70.086 retraces a second of the wall clock";
    const std::int64_t hour_timer_ticks = 3600 * pc::pit_hz / 65536;
    EXPECT_NEAR(static_cast<double>(handler_entries.size()), static_cast<double>(hour_timer_ticks), 1.0);
}

TEST_F(RealTimeTest, AHostTooSlowForTheShowStillKeepsTheClockWithTheWallClock)
{
    std::int64_t retraces = 0;
    pc::machine().on_retrace = [&retraces](std::int64_t) { ++retraces; };
    const std::uint32_t frame_flag = 0;
    pc::Time worst_lag = 0;
    for (int frame = 0; frame < 1000; ++frame) {
        host_works(20'000'000);  // longer than a frame
        pc::safe_point();
        worst_lag = std::max(worst_lag, pc::wall_now() - pc::machine().now);
        const std::int64_t seen = retraces;
        while (retraces == seen) pc::poll(&frame_flag, 0);
    }
    EXPECT_LE(worst_lag, pc::real_time_slack) << "the lag does not build up from frame to frame";
    EXPECT_NEAR(static_cast<double>(retraces), static_cast<double>(pc::Vga::retraces_until(pc::wall_now())), 1.0);
}

}  // namespace

namespace {

// Where each interrupt handler began, over a second of a show's life in which the host
// works `work_ns` between its accesses and waits for each retrace.
std::vector<pc::Time> handlers_over_a_second(pc::TimeMode mode, std::int64_t work_ns)
{
    wall_ns = origin_ns;
    handler_entries.clear();
    handler_exits.clear();
    pc::machine_reset(mode, pc::WallClock{fake_now, fake_wait, false});
    pc::machine().dispatch_interrupt = handler_doing_ten_reads;
    std::int64_t retraces = 0;
    pc::machine().on_retrace = [&retraces](std::int64_t) { ++retraces; };
    const std::uint32_t frame_flag = 0;
    while (retraces < 70) {
        for (int i = 0; i < 40; ++i) {
            read_open_bus(25);
            host_works(work_ns);
        }
        const std::int64_t seen = retraces;
        while (retraces == seen) pc::poll(&frame_flag, 0);
    }
    return handler_entries;
}

}  // namespace

// A wall clock that does not drag: however long the host works between accesses (here
// 0.5 ms forty times a frame, 20 ms a frame, more than a frame lasts), every interrupt
// comes at the access it comes at in virtual time; the late host moves the wall clock's
// origin on rather than hurrying after it.
TEST_F(RealTimeTest, AWallClockThatDoesNotDragKeepsTheVirtualTimeline)
{
    const std::vector<pc::Time> exact = handlers_over_a_second(pc::TimeMode::virtual_time, 0);
    ASSERT_GE(exact.size(), 18u) << "the timer's edges of a second";
    for (const std::int64_t work_ns : {0, 100'000, 500'000}) {
        SCOPED_TRACE(work_ns);
        EXPECT_EQ(handlers_over_a_second(pc::TimeMode::real_time, work_ns), exact);
        EXPECT_LE(pc::wall_now() - pc::machine().now, pc::real_time_slack + ticks_of_ns(40 * work_ns))
            << "behind by the last frame's work at most: the lateness was not kept";
    }
}
