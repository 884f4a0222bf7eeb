// The window's first start notice on the intro's flashing: where its marker lives, which
// starts show it, and under a virtual X display with a fresh home that it waits for a key
// and does not come back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "host/window/notice_marker.h"
#include "tests/support/machine_fixture.h"

namespace {

// Runs `script` in `dir` on a virtual display with a fresh state folder.
void run_on_display(const std::string& dir, const std::string& script, const std::string& screen)
{
    std::string out;
    run_real_time_command("cd " + dir + " && env -u XDG_STATE_HOME ULTRASND=240,1,1,5 SDL_AUDIODRIVER=dummy " +
                              on_display() + " -s '-screen 0 " + screen + "x24' timeout 120 sh " + script +
                              " >/dev/null 2>display.txt",
                          out);
}

TEST(FirstRunNotice, MarkerFollowsTheBaseDirectoryRules)
{
    struct Case {
        const char* xdg;
        const char* home;
        std::string path;
    };
    const Case cases[] = {
        {"/state", "/home/u", "/state/vompa/flash-notice-seen"},
        {nullptr, "/home/u", "/home/u/.local/state/vompa/flash-notice-seen"},
        {"", "/home/u", "/home/u/.local/state/vompa/flash-notice-seen"},
        {"relative/state", "/home/u", "/home/u/.local/state/vompa/flash-notice-seen"},  // ignored: not absolute
        {nullptr, nullptr, ""},
        {nullptr, "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(notice_marker_path(c.xdg, c.home), c.path) << (c.xdg ? c.xdg : "(none)");
}

TEST(FirstRunNotice, ShownOnTheWindowsFirstStartUnlessSkipped)
{
    const ScratchFolder state_folder;
    const std::string& state = state_folder.path();
    {
        const ScopedVariable xdg("XDG_STATE_HOME", state.c_str());
        struct Case {
            const char* name;
            HostOptions options;
            bool wanted;
        };
        HostOptions headless, no_notice, at_prism, at_two_seconds, at_a_minute, at_frame;
        headless.headless = true;
        no_notice.no_notice = true;
        at_prism.start_at = "prism";
        at_two_seconds.start_at = "0:02";
        at_a_minute.start_at = "1:00";
        at_frame.start_at = "f5000";
        const Case cases[] = {
            {"the window", HostOptions{}, true},       {"--headless", headless, false},
            {"--no-notice", no_notice, false},         {"--start-at prism", at_prism, false},
            {"--start-at 0:02", at_two_seconds, true}, {"--start-at 1:00", at_a_minute, false},
            {"--start-at f5000", at_frame, false},
        };
        for (const Case& c : cases) EXPECT_EQ(first_run_notice_wanted(c.options), c.wanted) << c.name;
        ASSERT_TRUE(mark_notice_seen());
        EXPECT_TRUE(std::filesystem::exists(state + "/vompa/flash-notice-seen"));
        EXPECT_FALSE(std::filesystem::exists(state + "/vompa/flash-notice-seen.part"));
        EXPECT_FALSE(first_run_notice_wanted(HostOptions{}));
    }
}

TEST(FirstRunNotice, WaitsForAKeyOnTheFirstStartOnly)
{
    if (std::system("command -v Xvfb xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs Xvfb and xdotool";
    const ScratchFolder folder = make_show_folder();
    const std::string& dir = folder.path();
    std::filesystem::create_directory(dir + "/home");
    // The first start: the notice's title, still waiting three seconds on, then Space.
    std::ofstream(dir + "/first.sh")
        << "HOME=$PWD/home " VOMPA_BINARY " --max-frames 140 2>stderr1.txt & P=$!\n"
        << "W=$(timeout 60 xdotool search --sync --onlyvisible --name '^vompa' | head -1)\n"
        << "sleep 3\n"
        << "xdotool getwindowname $W >title.txt\n"
        << "kill -0 $P && echo waiting >waiting.txt\n"
        << "test -e home/.local/state/vompa/flash-notice-seen && echo early >marker_early.txt\n"
        << "xdotool key --window $W space\n"
        << "wait $P; echo $? >status1.txt\n";
    // The second start runs to its frame limit with no key.
    std::ofstream(dir + "/second.sh") << "HOME=$PWD/home timeout 60 " VOMPA_BINARY
                                         " --max-frames 140 2>stderr2.txt; echo $? >status2.txt\n";
    for (const char* script : {"first.sh", "second.sh"}) run_on_display(dir, script, "1024x768");
    EXPECT_EQ(read_file(dir + "/title.txt"), "vompa - a warning before the show\n");
    EXPECT_EQ(read_file(dir + "/waiting.txt"), "waiting\n");
    EXPECT_EQ(read_file(dir + "/marker_early.txt"), "");
    EXPECT_EQ(read_file(dir + "/status1.txt"), "3\n");
    EXPECT_TRUE(std::filesystem::exists(dir + "/home/.local/state/vompa/flash-notice-seen"));
    EXPECT_EQ(read_file(dir + "/status2.txt"), "3\n");
    for (const char* err : {"/stderr1.txt", "/stderr2.txt"})
        EXPECT_NE(read_file(dir + err).find("warning: for a few seconds at its start the intro flickers"),
                  std::string::npos)
            << err;
}

// What the window shows during the intro, grabbed from the display at 60 frames a second and
// put through the flash check: the exact view flashes, the calm one (--calm, or C at the
// notice) does not.
TEST(FirstRunNotice, TheWindowsCalmViewStaysUnderTheFlashThreshold)
{
    if (std::system("command -v Xvfb xdotool ffmpeg >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs Xvfb, xdotool and ffmpeg";
    const ScratchFolder folder = make_show_folder();
    const std::string& dir = folder.path();
    struct Case {
        const char* name;
        const char* arguments;
        const char* keys;  // at the window's first sight
        int status;        // of the flash check on the grab
    };
    const Case cases[] = {
        {"exact", "--no-notice", "", 1},
        {"calm", "--no-notice --calm", "", 0},
        {"calm_at_notice", "", "xdotool key --window $W c\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::create_directories(dir + "/home_" + c.name);
        std::ofstream(dir + "/" + c.name + ".sh")
            << "HOME=$PWD/home_" << c.name << " " VOMPA_BINARY " --window 640x480 --max-frames 600 " << c.arguments
            << " 2>/dev/null & P=$!\n"
            << "W=$(timeout 60 xdotool search --sync --onlyvisible --name '^vompa' | head -1)\n"
            << c.keys << "ffmpeg -v error -y -f x11grab -framerate 60 -video_size 640x480 -i $DISPLAY -t 7 -c:v ffv1 "
            << c.name << ".mkv\nwait $P\n";
        run_on_display(dir, std::string(c.name) + ".sh", "640x480");
        std::string out;
        const int status = run_command(FLASH_CHECK_BINARY " " + dir + "/" + c.name + ".mkv", out);
        std::printf("flash_check of the window's %s view:\n%s", c.name, out.c_str());
        EXPECT_EQ(status, c.status);
        // The grab holds the intro (under load it may lose a few frames).
        std::smatch m;
        ASSERT_TRUE(std::regex_search(out, m, std::regex(R"((\d+) pictures at)"))) << out;
        EXPECT_GT(std::stoi(m[1]), 300);
    }
}

}  // namespace
