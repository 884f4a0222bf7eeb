// The show run in-process by the headless host, to look at the machine afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

#include "core/frame_timer.h"
#include "host/session.h"
#include "pc/firmware/firmware.h"
#include "show/show_main.h"
#include "tests/support/machine_fixture.h"
#include "show/platform.h"

namespace {

// Every test runs the show from a folder holding its files.
class Session : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string dir = make_show_folder();
        ASSERT_FALSE(dir.empty());
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }
};

TEST_F(Session, EscEndsTheShowInTextModeWithTheStandardTimer)
{
    unsetenv("ULTRASND");
    HostOptions options;
    options.esc_at_frame = 300;
    HostHooks hooks;
    pc::set_console_output([](std::string_view) {});
    EXPECT_EQ(run_session(options, pc::TimeMode::virtual_time, hooks), 0);
    const pc::Machine& m = pc::machine();
    EXPECT_EQ(m.vga.mode, 0x03);
    EXPECT_EQ(m.pit.mode, 3);
    EXPECT_EQ(m.pit.reload, 65536u);
    EXPECT_EQ(get_irq_handler(0), nullptr) << "the system's timer handler is back";
    EXPECT_EQ(get_irq_handler(1), nullptr) << "and the keyboard's";
    EXPECT_EQ(m.pic.master.imr, 0xB8) << "masks as DOS left them";
    EXPECT_GE(m.retraces_seen, 300);
    EXPECT_LE(m.retraces_seen, 310) << "the part running at Esc returns at its next check";
}

TEST_F(Session, EscDuringStartUpStillFinishesStartUpThenShutsDown)
{
    unsetenv("ULTRASND");
    std::string console;
    pc::set_console_output([&console](std::string_view text) { console.append(text); });
    pc::machine_reset(pc::TimeMode::virtual_time);
    pc::firmware_reset();
    // Esc goes down at the first retrace, while the frame timer is being calibrated. (In
    // virtual time the precalculations take no time at all, and a key that arrives during
    // a DOS call goes to DOS, as the keyboard line is not hooked for real mode.)
    pc::machine().on_retrace = [](std::int64_t frame) {
        if (frame == 1) pc::queue_key(pc::machine().now, 0x01);
    };
    int status = -1;
    try {
        show_main();
    } catch (const pc::DosExit& e) {
        status = e.status;
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(console, "GUS environment variable was not found!\r\nklov [.]oooo");
    EXPECT_EQ(pc::machine().vga.mode, 0x03);
    EXPECT_EQ(pc::machine().pit.mode, 3) << "the timer was installed and removed";
    EXPECT_LT(pc::machine().retraces_seen, 10) << "no part of the show ran";
}

TEST_F(Session, OutOfMemoryEndsWithTheMessageAndStatusOne)
{
    unsetenv("ULTRASND");
    std::string console;
    pc::set_console_output([&console](std::string_view text) { console.append(text); });
    pc::machine_reset(pc::TimeMode::virtual_time);
    pc::firmware_reset(pc::PoolSizes{1024, 1024 * 1024});  // no room for the transfer buffer
    try {
        show_main();
    } catch (const pc::DosExit& e) {
        EXPECT_EQ(e.status, 1);
    }
    EXPECT_EQ(console, "Couldn't allocate memory for the program!");
    EXPECT_EQ(pc::machine().vga.mode, 0x03);
}

}  // namespace
