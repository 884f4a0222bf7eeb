// The window host's time control and closing under a virtual X display, driven by
// xdotool as a user's keys and by window-manager close messages (tests/host/x_close.py):
// seeks keep picture and sound in step and hold the picture no longer than they take;
// paused steps land exactly where a headless run is; the timeline shows in the window and
// never in a screenshot; one close lets the show shut down.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/record/screenshot.h"
#include "support/png.h"
#include "tests/support/machine_fixture.h"

namespace {

constexpr double frame_seconds = 1 / 70.086;

bool have_tools() { return std::system("command -v Xvfb xdotool ffmpeg python3 >/dev/null 2>&1") == 0; }

// Runs `keys` (shell lines; $W is the window) against the window host started with
// `arguments` in a folder with the show's files; returns what it wrote on standard error.
std::string drive(const std::string& dir, const std::string& arguments, const std::string& keys, int& status,
                  const std::string& screen = "1280x1024")
{
    std::ofstream(dir + "/drive.sh")
        << VOMPA_BINARY " --stats " << arguments << " 2>stderr.txt & P=$!\n"
        << "W=$(timeout 60 xdotool search --sync --onlyvisible --name '^vompa' | head -1)\n"
        << "sleep 2\n"
        << keys << "\nwait $P\n";
    // A window that never shows ends the run in bounded time, so that it never holds the
    // other real-time runs' lock for long.
    std::string out;
    status = run_real_time_command(
        "cd " + dir + " && ULTRASND=240,1,1,5 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=device.raw " + on_display() +
            " -s '-screen 0 " + screen + "x24' timeout 180 sh drive.sh >/dev/null 2>display.txt",
        out);
    return read_file(dir + "/stderr.txt");
}

// One window run of a case, in a folder with the show's files of its own.
struct WindowRun {
    ScratchFolder folder = make_show_folder();
    int status = -1;
    std::string err;
};

// Drives the window host for every case at once, each run on a display of its own (none
// of them compares real time closely); gives back each case's run when all have ended.
template <typename Cases, typename DriveCase>
std::vector<WindowRun> side_by_side(const Cases& cases, DriveCase drive_case)
{
    std::vector<WindowRun> runs(std::size(cases));
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < runs.size(); ++i)
        threads.emplace_back([&, i] { runs[i].err = drive_case(runs[i].folder.path(), cases[i], runs[i].status); });
    for (std::thread& thread : threads) thread.join();
    return runs;
}

// Shell lines that wait (a minute at most) until the window host has mapped the show's
// parts, which it does when a key first needs them: in a slow build that takes seconds.
const std::string wait_for_map =
    "for i in $(seq 600); do grep -q \"mapped the show's parts\" stderr.txt && break; sleep 0.1; done\n";

std::vector<std::smatch> all_matches(const std::string& text, const std::regex& pattern)
{
    std::vector<std::smatch> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
        found.push_back(*it);
    return found;
}

std::vector<long long> stored_part_starts()
{
    std::istringstream in(read_file(std::string(VOMPA_SOURCE_DIR) + "/tests/show/golden/parts.txt"));
    std::vector<long long> starts;
    std::string line;
    while (std::getline(in, line))
        if (const auto colon = line.find(':'); !line.starts_with("#") && colon != std::string::npos)
            starts.push_back(std::stoll(line.substr(colon + 1)));
    return starts;
}

TEST(WindowControl, SeeksAndPausesKeepPictureAndSoundInStep)
{
    if (!have_tools()) GTEST_SKIP() << "needs Xvfb, xdotool, ffmpeg and python3";
    const ScratchFolder scratch = make_show_folder();
    const std::string& dir = scratch.path();
    int status = -1;
    const std::string err = drive(dir, "",
                                  "xdotool key Right\n" + wait_for_map + "sleep 0.8\n" +
                                      "for k in Right Left shift+Right Next Prior; do xdotool key $k; sleep 0.8; done\n"
                                      "xdotool key p; sleep 0.5; xdotool key p; sleep 0.5\n"
                                      "xdotool keydown Tab; sleep 1; xdotool keyup Tab; sleep 0.3\n"
                                      "xdotool key Escape",
                                  status);
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(all_matches(err, std::regex("mapped the show's parts")).size(), 1u) << "mapped once, when first needed";

    // Every seek: the picture stands still for the seek's own time, and a frame or two
    // around it (the last frame before the key, the first one after).
    const auto seeks = all_matches(
        err, std::regex(R"(seek to retrace (\d+) took ([0-9.]+) s; the picture stood still for ([0-9.]+) s)"));
    ASSERT_EQ(seeks.size(), 6u) << err;
    std::vector<long long> targets;
    for (const std::smatch& m : seeks) {
        targets.push_back(std::stoll(m[1]));
        EXPECT_LE(std::stod(m[3]), std::stod(m[2]) + 3 * frame_seconds + 0.02) << m[0];
    }
    // 10 s on, 10 s on, 10 s back, 1 s on, then the next part's start and back to the
    // start of that part.
    EXPECT_GT(targets[1], targets[0] + 700);
    EXPECT_LT(targets[2], targets[1] - 600);
    EXPECT_GT(targets[3], targets[2] + 70);
    EXPECT_LT(targets[3], targets[2] + 70 + 70);
    const std::vector<long long> parts = stored_part_starts();
    const auto part = std::find(parts.begin(), parts.end(), targets[4]);
    ASSERT_NE(part, parts.end()) << "Page Down lands on a part's first retrace";
    ASSERT_NE(part, parts.begin());
    EXPECT_EQ(targets[5], *(part - 1)) << "Page Up just after a part's start goes to the part before";

    // The sound heard lags the picture as far after every seek and pause as just before it
    // (the depth of the device's queue, which a loaded machine changes slowly). Each key
    // waits 0.8 s for the next: a seek into a later part takes a quarter of a second in the
    // sanitizer build, and the lag is told 23 retraces after it.
    const auto lags = all_matches(
        err,
        std::regex(
            R"(after the (\w+), up to retrace \d+ the sound lags the picture by ([0-9.]+) ms \(before it: ([0-9.]+) ms\))"));
    ASSERT_GE(lags.size(), 7u) << err;
    for (const std::smatch& m : lags) EXPECT_NEAR(std::stod(m[2]), std::stod(m[3]), 1000 * frame_seconds) << m[0];

    // Tab: four times real time.
    const auto fast = all_matches(err, std::regex(R"(fast from retrace (\d+) to (\d+) in ([0-9.]+) s)"));
    ASSERT_EQ(fast.size(), 1u) << err;
    const double rate = (std::stod(fast[0][2]) - std::stod(fast[0][1])) * frame_seconds / std::stod(fast[0][3]);
    EXPECT_NEAR(rate, 4, 0.6) << fast[0][0];
    EXPECT_NE(err.find("the show shut down"), std::string::npos);
}

TEST(WindowControl, PausedStepsAreExactAndTheTimelineStaysOutOfScreenshots)
{
    if (!have_tools()) GTEST_SKIP() << "needs Xvfb, xdotool, ffmpeg and python3";
    const ScratchFolder scratch = make_show_folder();
    const std::string& dir = scratch.path();
    const std::string grab = "ffmpeg -loglevel error -y -f x11grab -video_size 1280x1024 -i $DISPLAY -frames:v 1 ";
    int status = -1;
    const std::string err = drive(dir, "",
                                  "xdotool key p; sleep 0.4\n"
                                  "for k in period period period comma; do xdotool key $k; sleep 0.4; done\n"
                                  "xdotool key F12; sleep 0.3; " +
                                      grab +
                                      "plain.png\n"
                                      "xdotool key o\n" +
                                      wait_for_map + "sleep 0.3; xdotool key F12; sleep 0.3; " + grab +
                                      "timeline.png\n"
                                      "xdotool key Escape",
                                  status);
    EXPECT_EQ(status, 0) << err;
    const auto paused = all_matches(err, std::regex(R"(paused at retrace (\d+))"));
    ASSERT_EQ(paused.size(), 5u) << "the pause and each step: " << err;
    const long long first = std::stoll(paused[0][1]);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(std::stoll(paused[i][1]), first + i) << "a step forward";
    const long long shown = std::stoll(paused[4][1]);
    EXPECT_EQ(shown, first + 2) << "a step back";

    // What the window shows paused is what a headless run shows at that retrace, and F12
    // saves it with or without the timeline over it.
    std::string out;
    run_command("cd " + dir + " && ULTRASND=240,1,1,5 " VOMPA_BINARY " --headless --max-frames " +
                    std::to_string(shown) + " --screenshot " + std::to_string(shown) + ":headless.png >/dev/null 2>&1",
                out);
    RgbPicture headless, plain_f12, timeline_f12;
    ASSERT_TRUE(read_png(dir + "/headless.png", headless));
    ASSERT_TRUE(read_png(dir + "/vompa-0001.png", plain_f12));
    ASSERT_TRUE(read_png(dir + "/vompa-0002.png", timeline_f12));
    EXPECT_TRUE(plain_f12.rgb == scale_nearest(headless.rgb, screenshot_width, screenshot_height))
        << "the paused picture is exactly the headless run's at retrace " << shown;
    EXPECT_TRUE(timeline_f12.rgb == plain_f12.rgb) << "the timeline never reaches a screenshot";

    // On the display the timeline covers the bottom of the window and nothing else.
    RgbPicture plain, timeline;
    ASSERT_TRUE(read_png(dir + "/plain.png", plain));
    ASSERT_TRUE(read_png(dir + "/timeline.png", timeline));
    ASSERT_EQ(plain.rgb.size(), timeline.rgb.size());
    int first_row = -1;
    for (int y = 0; y < plain.height && first_row < 0; ++y)
        for (int x = 0; x < plain.width; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * plain.width + x) * 3;
            if (plain.rgb[i] != timeline.rgb[i] || plain.rgb[i + 1] != timeline.rgb[i + 1]) {
                first_row = y;
                break;
            }
        }
    ASSERT_GE(first_row, 0) << "the timeline shows in the window";
    // The 960 x 720 window is centred on the 1280 x 1024 display: rows 152 to 871.
    EXPECT_GT(first_row, 152 + 720 * 4 / 5) << "only along the window's bottom";
    EXPECT_LT(first_row, 152 + 720);
}

TEST(WindowControl, OneCloseLetsTheShowShutDownTwoQuitAtOnce)
{
    if (!have_tools()) GTEST_SKIP() << "needs Xvfb, xdotool, ffmpeg and python3";
    const std::string close = "python3 " VOMPA_SOURCE_DIR "/tests/host/x_close.py $W";
    struct Case {
        std::string how;
        const char* says;
    } const cases[] = {
        {close + " 1", "the show shut down"},
        {close + " 2", "stopped at once"},
        // Destroyed from outside, not asked to close: the run ends as a quit, its WAV finished.
        {"xdotool windowclose $W", "vompa: the window was destroyed from outside: the show ends"},
    };
    const std::vector<WindowRun> runs = side_by_side(cases, [](const std::string& dir, const Case& c, int& status) {
        return drive(dir, "--wav w.wav", c.how, status);
    });
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Case& c = cases[i];
        const std::string& err = runs[i].err;
        EXPECT_EQ(runs[i].status, 0) << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << c.how << ": " << err;
        EXPECT_EQ(err.find("X Error"), std::string::npos) << err;
        const std::string wav = read_file(runs[i].folder.path() + "/w.wav");
        ASSERT_GT(wav.size(), 44u) << c.how;
        const auto size = static_cast<std::uint32_t>(static_cast<std::uint8_t>(wav[40])) |
                          static_cast<std::uint32_t>(static_cast<std::uint8_t>(wav[41])) << 8 |
                          static_cast<std::uint32_t>(static_cast<std::uint8_t>(wav[42])) << 16 |
                          static_cast<std::uint32_t>(static_cast<std::uint8_t>(wav[43])) << 24;
        EXPECT_EQ(size, wav.size() - 44) << c.how << ": the header holds the length";
    }
}

TEST(WindowControl, TheWindowFitsTheDesktopCentredOrTakesTheAskedSize)
{
    if (!have_tools()) GTEST_SKIP() << "needs Xvfb, xdotool, ffmpeg and python3";
    struct Case {
        const char* screen;
        const char* arguments;
        const char* geometry;  // position and size, as xdotool gives them
    } const cases[] = {
        // (Full screen needs a window manager, which the virtual display has not.)
        {"800x600", "", "Position: 80,60 (screen: 0)\n  Geometry: 640x480"},
        {"1280x1024", "--window 500x400", "Position: 390,312 (screen: 0)\n  Geometry: 500x400"},
    };
    const std::vector<WindowRun> runs = side_by_side(cases, [](const std::string& dir, const Case& c, int& status) {
        return drive(
            dir, c.arguments,
            "xdotool getwindowgeometry $W > geometry.txt; xdotool getwindowname $W > title.txt; xdotool key Escape",
            status, c.screen);
    });
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Case& c = cases[i];
        const std::string& dir = runs[i].folder.path();
        EXPECT_EQ(runs[i].status, 0) << c.arguments;
        EXPECT_EQ(runs[i].err.find("mapped the show's parts"), std::string::npos)
            << "a show only watched is never mapped";
        EXPECT_NE(read_file(dir + "/geometry.txt").find(c.geometry), std::string::npos)
            << c.screen << " " << c.arguments << ": " << read_file(dir + "/geometry.txt");
        EXPECT_EQ(read_file(dir + "/title.txt"), "vompa - intro\n") << "the title says what is on screen";
    }
}

}  // namespace
