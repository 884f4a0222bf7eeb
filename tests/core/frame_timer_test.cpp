#include <gtest/gtest.h>

#include <vector>

#include "core/frame_timer.h"
#include "tests/support/machine_fixture.h"

namespace {

void set_mode_13h()
{
    RealModeRegisters regs;
    regs.ax = 0x0013;
    real_mode_int(0x10, regs);
}

// Times at which the frame interrupt arrived, and timer_period as each one found it.
std::vector<pc::Time> arrivals;
std::vector<std::uint16_t> periods;
void recording_frame_irq()
{
    arrivals.push_back(pc::machine().now);
    periods.push_back(frame_timer.timer_period);
    frame_timer_irq();
}

class FrameTimer : public ::testing::Test {
protected:
    void SetUp() override
    {
        boot_test_machine();
        set_mode_13h();
        arrivals.clear();
        periods.clear();
    }
};

TEST_F(FrameTimer, CalibrationMeasuresOneFrameLessTheMargin)
{
    calibrate_frame_timer();
    // One frame is 17,024.47 timer ticks; loading and reading the count each take a bus
    // cycle or two after the retrace is seen, so the measurement may be a tick either way.
    EXPECT_GE(frame_timer.timer_period, 17023 - 192);
    EXPECT_LE(frame_timer.timer_period, 17026 - 192);
    EXPECT_TRUE(pc::machine().interrupt_flag);
}

TEST_F(FrameTimer, OneTickPerRetraceSettlingJustAheadOfIt)
{
    install_frame_timer();
    set_irq_handler(0, recording_frame_irq);
    const std::int64_t first_retrace = pc::machine().retraces_seen;
    frame_timer.frame_count.store(0);
    while (frame_timer.frame_count.read() < 10000) wait_frame();
    EXPECT_EQ(pc::machine().retraces_seen - first_retrace, 10000) << "exactly one tick per retrace";
    ASSERT_EQ(arrivals.size(), 10000u);

    // Early frames: each arrives before its retrace and lengthens the period by one.
    const auto ticks_before_retrace = [](pc::Time t) {
        const pc::Time next = pc::Vga::retrace_start(pc::Vga::retraces_until(t) + 1);
        return (next - t) / pc::ticks_per_pit;
    };
    EXPECT_GT(ticks_before_retrace(arrivals[0]), 60);
    EXPECT_LT(ticks_before_retrace(arrivals[0]), 200);
    EXPECT_EQ(periods[1], periods[0] + 1);
    // Settled: from frame 1000 on, every interrupt lands within a few ticks of the retrace.
    for (std::size_t i = 1000; i < arrivals.size(); ++i) {
        const bool in_retrace = (pc::machine().vga.input_status(arrivals[i]) & 0x08) != 0;
        if (!in_retrace) { ASSERT_LE(ticks_before_retrace(arrivals[i]), 8) << "frame " << i; }
    }
}

TEST_F(FrameTimer, EarlyInterruptsLengthenThePeriodByOneLateOnesShortenItBySeven)
{
    install_frame_timer();
    // Make an interrupt come late: restart the countdown at a retrace's start so that it
    // ends about 30 ticks into the next retrace (which lasts 76 ticks).
    disable_interrupts();
    while (in_port(0x3DA) & 0x08) {}
    while (!(in_port(0x3DA) & 0x08)) {}
    frame_timer.timer_period = static_cast<std::uint16_t>(frame_timer.timer_period + retrace_margin + 30);
    out_port(0x40, static_cast<std::uint8_t>(frame_timer.timer_period));
    out_port(0x40, static_cast<std::uint8_t>(frame_timer.timer_period >> 8));
    set_irq_handler(0, recording_frame_irq);
    enable_interrupts();
    for (int i = 0; i < 20; ++i) wait_frame();
    periods.push_back(frame_timer.timer_period);
    int late = 0;
    for (std::size_t i = 0; i < arrivals.size(); ++i) {
        const bool in_retrace = (pc::machine().vga.input_status(arrivals[i]) & 0x08) != 0;
        late += in_retrace;
        EXPECT_EQ(periods[i + 1], static_cast<std::uint16_t>(periods[i] + (in_retrace ? -7 : 1))) << "frame " << i;
    }
    EXPECT_GE(late, 1);
}

TEST_F(FrameTimer, WaitFrameWorksAcrossTheLowByteWrap)
{
    install_frame_timer();
    frame_timer.frame_count.store(255);
    wait_frame();
    EXPECT_EQ(frame_timer.frame_count.read(), 256u);
    EXPECT_EQ(frame_timer.frame_ticks.exchange(0) > 0, true);
    EXPECT_EQ(frame_timer.frame_ticks.read(), 0u);
}

TEST_F(FrameTimer, RemovalPutsTheStandardRateBack)
{
    install_frame_timer();
    wait_frame();
    remove_frame_timer();
    const pc::Pit& pit = pc::machine().pit;
    EXPECT_EQ(pit.mode, 3);
    EXPECT_EQ(pit.reload, 65536u);
    // And the line's handler now only acknowledges: frames stop counting.
    const std::uint32_t count = frame_timer.frame_count.read();
    while (pc::machine().now < pc::master_hz / 2) pc::idle_until_next_event();
    EXPECT_EQ(frame_timer.frame_count.read(), count);
    EXPECT_EQ(pc::machine().pic.master.isr, 0) << "every tick was acknowledged";
}

TEST(Keyboard, EscPressOrReleaseSetsTheFlagOtherKeysDoNot)
{
    struct Case {
        std::uint8_t code;
        bool sets;
    } cases[] = {{0x01, true}, {0x81, true}, {0x1E, false}, {0x9E, false}, {0x02, false}, {0x00, false}};
    for (const Case& c : cases) {
        boot_test_machine();
        install_keyboard_handler();
        pc::queue_key(pc::machine().now, c.code);
        interrupt_safe_point();
        EXPECT_EQ(keyboard.escape_pressed.read(), c.sets ? 1 : 0) << "scan code " << int(c.code);
        EXPECT_EQ(pc::machine().pic.master.isr, 0);
    }
}

}  // namespace
