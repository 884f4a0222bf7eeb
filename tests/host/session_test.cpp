// The show run in-process by the headless host, to look at the machine afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/frame_timer.h"
#include "host/session/session.h"
#include "pc/firmware/firmware.h"
#include "platform/platform.h"
#include "show/show_main.h"
#include "tests/support/machine_fixture.h"

namespace {

std::string data_file(const char* name) { return read_file(std::string(VOMPA_SOURCE_DIR) + "/data/" + name); }

// Every test runs the show (without the card unless it says otherwise) from a folder holding
// its files, with the console collected.
class Session : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.write("vompa.mod", data_file("vompa.mod"));
        folder.write("chin", data_file("chin"));
        boot_test_machine();
    }
    TemporaryFolder folder;
    ScopedVariable no_card{"ULTRASND", nullptr};
};

TEST_F(Session, EscEndsTheShowInTextModeWithTheStandardTimer)
{
    HostOptions options;
    options.esc_at_frame = 300;
    HostHooks hooks;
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

// Each session starts the show from its first state, whatever the ones before left behind:
// the whole show with the card changes nearly everything the show keeps, and one ended by
// Esc leaves the Esc flag set.
TEST_F(Session, TwoWholeShowsInOneProcessGiveTheSameRetracesAndSound)
{
    struct Run {
        int status;
        std::vector<std::string> trace;
        std::string wav;
    };
    const auto run_once = [this](const char* name, std::optional<std::int64_t> esc_at_frame = std::nullopt) {
        const ScopedVariable card("ULTRASND", esc_at_frame ? nullptr : "240,1,1,5");
        HostOptions options;
        options.headless = true;
        options.no_card = esc_at_frame.has_value();
        options.esc_at_frame = esc_at_frame;
        options.trace_path = folder.path() + "/" + name + ".txt";
        options.wav_path = folder.path() + "/" + name + ".wav";
        options.max_frames = 20000;
        HostHooks hooks;
        Run run;
        run.status = run_session(options, pc::TimeMode::virtual_time, hooks);
        std::istringstream lines(read_file(options.trace_path));
        for (std::string line; std::getline(lines, line);) run.trace.push_back(line);
        run.wav = read_file(options.wav_path);
        return run;
    };
    const Run first = run_once("first");
    EXPECT_EQ(run_once("silent", 300).status, 0);
    const Run second = run_once("second");
    EXPECT_EQ(first.status, 0) << "the show ended by itself";
    EXPECT_EQ(second.status, 0);
    EXPECT_GT(first.trace.size(), 10000u);
    EXPECT_EQ(second.trace.size(), first.trace.size());
    const auto differs =
        std::mismatch(first.trace.begin(), first.trace.end(), second.trace.begin(), second.trace.end());
    if (differs.first != first.trace.end() || differs.second != second.trace.end())
        ADD_FAILURE() << "the runs part at retrace line " << differs.first - first.trace.begin() << ": \""
                      << (differs.first != first.trace.end() ? *differs.first : "") << "\" then \""
                      << (differs.second != second.trace.end() ? *differs.second : "") << "\"";
    EXPECT_GT(first.wav.size(), 44u);
    EXPECT_TRUE(first.wav == second.wav) << "the card's sound differs";
}

TEST_F(Session, EscDuringStartUpStillFinishesStartUpThenShutsDown)
{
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
    EXPECT_EQ(console_text(), "GUS environment variable was not found!\r\nklov [.]oooo");
    EXPECT_EQ(pc::machine().vga.mode, 0x03);
    EXPECT_EQ(pc::machine().pit.mode, 3) << "the timer was installed and removed";
    EXPECT_LT(pc::machine().retraces_seen, 10) << "no part of the show ran";
}

TEST_F(Session, OutOfMemoryEndsWithTheMessageAndStatusOne)
{
    boot_test_machine(pc::PoolSizes{1024, 1024 * 1024});  // no room for the transfer buffer
    try {
        show_main();
    } catch (const pc::DosExit& e) {
        EXPECT_EQ(e.status, 1);
    }
    EXPECT_EQ(console_text(), "Couldn't allocate memory for the program!");
    EXPECT_EQ(pc::machine().vga.mode, 0x03);
}

}  // namespace
