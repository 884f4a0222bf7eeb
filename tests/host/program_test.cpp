// The program as a user runs it: a process started from a folder holding the show's files.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include "support/dac_colour.h"
#include "support/gzip_file.h"
#include "support/png.h"
#include "tests/support/machine_fixture.h"

namespace {

struct ShowRun {
    int status;
    std::string out;
};

ShowRun run_show(const std::string& dir, const std::string& arguments, const std::string& environment = "")
{
    ShowRun r;
    r.status = run_command("cd " + dir + " && env -u ULTRASND " + environment + " " VOMPA_BINARY " " + arguments +
                               " 2>" + dir + "/stderr.txt",
                           r.out);
    return r;
}

TEST(Program, WithoutTheCardItSaysSoAndEndsCleanlyOnEsc)
{
    const ScratchFolder scratch = make_show_folder();
    const std::string& dir = scratch.path();
    const ShowRun r = run_show(dir, "--headless --no-card --esc-at-frame 300 --trace t.txt");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "GUS environment variable was not found!\r\nklov [.]oooo");
    std::ifstream trace(dir + "/t.txt");
    std::string line;
    std::int64_t expected = 1;
    while (std::getline(trace, line)) {
        long long frame = 0;
        unsigned mode = 0, position = 0, row = 0;
        char pixels[9] = {}, dac[9] = {};
        int consumed = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%lld %u %u %u %8[0-9a-f] %8[0-9a-f]%n", &frame, &mode, &position, &row,
                              pixels, dac, &consumed),
                  6)
            << line;
        ASSERT_EQ(static_cast<std::size_t>(consumed), line.size()) << line;
        ASSERT_EQ(std::string(pixels).size(), 8u);
        ASSERT_EQ(std::string(dac).size(), 8u);
        ASSERT_EQ(frame, expected++);
    }
    EXPECT_GE(expected, 301) << "a line for every retrace up to 300";
    EXPECT_LE(expected, 311) << "and the show ended a few frames after Esc";
}

// The card is fitted by default: plain `vompa --headless` is the stored run with the card,
// `--no-card` the stored run without it (up to its Esc), whatever the environment lacks;
// the user's ULTRASND is kept, and --card overrides it.
TEST(Program, TheCardByDefaultAndWithoutItAsStored)
{
    const ScratchFolder scratch = make_show_folder();
    const std::string& dir = scratch.path();
    const std::string golden = std::string(VOMPA_SOURCE_DIR) + "/tests/show/golden/";
    std::string stored;
    struct Case {
        const char* arguments;
        const char* environment;
        const char* stored_trace;
    };
    for (const Case& c : {Case{"", "", "with_card_trace.txt.gz"},
                          Case{"--no-card --esc-at-frame 3400", "", "without_card_trace.txt.gz"},
                          Case{"--no-card --esc-at-frame 3400", "ULTRASND=240,1,1,5", "without_card_trace.txt.gz"},
                          Case{"--esc-at-frame 3400", "ULTRASND=31,1,1,0", "without_card_trace.txt.gz"},
                          Case{"--card 240,1,1,5", "ULTRASND=31,1,1,0", "with_card_trace.txt.gz"}}) {
        SCOPED_TRACE(std::string(c.arguments) + " " + c.environment);
        const ShowRun r = run_show(dir, std::string("--headless --trace t.txt ") + c.arguments, c.environment);
        EXPECT_EQ(r.status, 0);
        ASSERT_TRUE(read_gzip_file(golden + c.stored_trace, stored));
        EXPECT_TRUE(read_file(dir + "/t.txt") == stored) << "the trace is " << c.stored_trace << "'s";
    }
}

TEST(Program, VirtualTimeGivesTheSameTraceEveryRun)
{
    const ScratchFolder scratch = make_show_folder();
    const std::string& dir = scratch.path();
    ASSERT_EQ(run_show(dir, "--headless --esc-at-frame 400 --trace a.txt", "ULTRASND=240,1,1,5").status, 0);
    ASSERT_EQ(run_show(dir, "--headless --esc-at-frame 400 --trace b.txt", "ULTRASND=240,1,1,5").status, 0);
    const std::string a = read_file(dir + "/a.txt");
    EXPECT_GT(a.size(), 400u * 20);
    EXPECT_EQ(a, read_file(dir + "/b.txt"));
}

TEST(Program, FrameLimitStopsTheRunWithStatusThree)
{
    const ScratchFolder scratch = make_show_folder();
    const std::string& dir = scratch.path();
    const ShowRun r = run_show(dir, "--headless --max-frames 50");
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(read_file(dir + "/stderr.txt").find("stopped at frame 50"), std::string::npos);
}

TEST(Program, MistakesOnTheCommandLineAreExplained)
{
    const ScratchFolder scratch = make_show_folder();
    const std::string& dir = scratch.path();
    for (const char* arguments : {"--frobnicate", "--esc-at-frame", "--esc-at-frame x1", "--screenshot 12",
                                  "--screenshot 12:", "--record-size 100", "--record a.mkv"}) {
        const ShowRun r = run_show(dir, arguments);
        EXPECT_EQ(r.status, 2) << arguments;
        EXPECT_NE(read_file(dir + "/stderr.txt").find("vompa: "), std::string::npos) << arguments;
        EXPECT_TRUE(r.out.empty()) << arguments << ": the show did not start";
    }
}

TEST(Program, ScreenshotsAreTheScreenAsShown)
{
    const ScratchFolder scratch = make_show_folder();
    const std::string& dir = scratch.path();
    ASSERT_EQ(run_show(dir, "--headless --esc-at-frame 30 --screenshot 20:s.png").status, 0);
    RgbPicture picture;
    ASSERT_TRUE(read_png(dir + "/s.png", picture));
    EXPECT_EQ(picture.width, 320);
    EXPECT_EQ(picture.height, 200);
    // Whatever is on the screen, every pixel is a 6-bit DAC value widened to 8 bits.
    std::array<bool, 256> widened{};
    for (std::uint8_t v = 0; v < 64; ++v) widened[dac_to_8bit(v)] = true;
    for (const std::uint8_t v : picture.rgb) ASSERT_TRUE(widened[v]) << int{v};
    // Compressed: the 192,000 bytes of pixels take a small fraction of that.
    EXPECT_LT(std::filesystem::file_size(dir + "/s.png"), 64000u);
}

TEST(Program, WindowHostShowsFramesUnderAVirtualDisplay)
{
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
    const ScratchFolder scratch = make_show_folder();
    const std::string& dir = scratch.path();
    const ShowRun r = run_show(dir, "--esc-at-frame 200 --stats",
                               "SDL_AUDIODRIVER=dummy " + on_display() + " -s '-screen 0 1280x1024x24'");
    EXPECT_EQ(r.status, 0);
    const std::string err = read_file(dir + "/stderr.txt");
    const auto at = err.find("presented ");
    ASSERT_NE(at, std::string::npos) << err;
    EXPECT_GE(std::atoi(err.c_str() + at + 10), 100) << "the window presented the show's frames";
}

}  // namespace

namespace {

// A show that cannot start in the window says so once: no word of sound going on.
TEST(Program, WindowHostWithAMissingFileSaysOneTrueThing)
{
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
    const ScratchFolder scratch;
    const std::string& dir = scratch.path();
    std::filesystem::copy_file(std::string(VOMPA_SOURCE_DIR) + "/data/vompa.mod", dir + "/vompa.mod");
    std::string out;
    const int status =
        run_real_time_command("cd " + dir + " && ULTRASND=240,1,1,5 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + dir +
                                  "/nowhere/audio.raw " + on_display() + " " VOMPA_BINARY " --data . 2>&1",
                              out);
    EXPECT_EQ(status, 1) << out;
    const std::string said = "Couldn't load chin!\r\nvompa: there is no \"chin\" in " + dir +
                             "; run vompa where \"vompa.mod\" and \"chin\" are (data/ in the source tree), or give "
                             "their folder with --data DIR\n";
    EXPECT_NE(out.find(said), std::string::npos) << out;
    EXPECT_EQ(out.find("vompa: ", out.find(said) + said.size()), std::string::npos) << "nothing more: " << out;
    EXPECT_EQ(out.find("sound"), std::string::npos) << out;
}

// Standard error holds the program's own message only, also where no session sets
// XDG_RUNTIME_DIR (a display library would otherwise print a line of its own first).
TEST(Program, WithoutADisplayTheWindowHostPointsToHeadless)
{
    for (const char* environment :
         {"-u DISPLAY -u WAYLAND_DISPLAY", "-u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR"}) {
        const ScratchFolder scratch = make_show_folder();
        const std::string& dir = scratch.path();
        // (No sound system either: one would leave its folder in /tmp.)
        const ShowRun r = run_show(dir, "", std::string(environment) + " SDL_AUDIODRIVER=dummy");
        EXPECT_EQ(r.status, 1) << environment;
        EXPECT_TRUE(r.out.empty()) << "nothing of the show started";
        EXPECT_EQ(read_file(dir + "/stderr.txt"),
                  "vompa: cannot open a window: no display was found (is DISPLAY or WAYLAND_DISPLAY set?)\n"
                  "Without a display, run it with --headless.\n")
            << environment;
    }
}

// A WAV header holds the length, known only at the end: an output that cannot be rewound
// to finish it is refused before the show starts, as a mistake on the command line.
TEST(Program, WavNeedsAFileThatCanBeRewound)
{
    struct Case {
        const char* what;
        const char* wav;
        bool through_pipe;  // standard output into `| cat > out.wav`
        int status;
    };
    const Case cases[] = {
        {"a file", "out.wav", false, 3},
        {"standard output into a pipe", "/dev/stdout", true, 2},
        {"a named pipe", "fifo", false, 2},
    };
    for (const Case& c : cases) {
        const ScratchFolder scratch = make_show_folder();
        const std::string& dir = scratch.path();
        ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0644), 0);
        const std::string run =
            std::string("ULTRASND=240,1,1,5 timeout 60 " VOMPA_BINARY " --headless --max-frames 50 --wav ") + c.wav +
            " 2>stderr.txt" + (c.through_pipe ? "" : " >/dev/null") + "; echo $? > status.txt";
        std::string out;
        run_command("cd " + dir + " && " + (c.through_pipe ? "(" + run + ") | cat > out.wav" : run), out);
        EXPECT_EQ(std::atoi(read_file(dir + "/status.txt").c_str()), c.status) << c.what;
        const std::string err = read_file(dir + "/stderr.txt");
        const std::string wav = read_file(dir + "/out.wav");
        if (c.status == 2) {
            EXPECT_NE(err.find("--wav needs a file"), std::string::npos) << c.what << ": " << err;
            EXPECT_TRUE(wav.empty()) << c.what << ": nothing was written";
        } else {
            // The header's sizes describe the whole file.
            ASSERT_GT(wav.size(), 44u) << c.what;
            const auto word = [&wav](std::size_t at) {
                std::uint32_t v = 0;
                for (std::size_t i = 0; i < 4; ++i)
                    v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(wav[at + i])) << (8 * i);
                return v;
            };
            EXPECT_EQ(word(4), wav.size() - 8) << c.what;
            EXPECT_EQ(word(40), wav.size() - 44) << c.what;
        }
    }
}

}  // namespace

namespace {

// The names in a folder, sorted.
std::set<std::string> names_in(const std::string& dir)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

}  // namespace

// An output never harms what the program did not make: one that is an input, a device or
// a pipe nobody reads is refused before anything is written; one that fails (a full disk,
// here a file size limit with SIGXFSZ ignored) or whose run never began leaves no file,
// neither under its name nor a temporary one. Every run is under a time limit.
TEST(Program, OutputsLeaveEveryOtherFileAsItWasAndNoPartOfThemselves)
{
    struct Case {
        const char* what;
        const char* before;  // shell commands run first in the folder
        const char* wrap;    // what runs the program
        const char* arguments;
        int status;
        std::set<std::string> made;  // besides the show's files and stderr.txt
    };
    const char* const limited = "sh -c 'ulimit -f 64; trap \"\" XFSZ; exec \"$0\" \"$@\"'";
    const Case cases[] = {
        {"a trace onto the module", "", "", "--trace vompa.mod", 2, {}},
        {"a WAV file onto the picture", "", "", "--wav chin", 2, {}},
        {"a screenshot onto the picture", "", "", "--screenshot 5:chin --trace t.txt", 2, {}},
        {"a screenshot onto a device", "", "", "--screenshot 5:/dev/full --max-frames 10", 2, {}},
        {"a trace through a link to the module", "ln -s vompa.mod link", "", "--trace link", 2, {"link"}},
        {"a WAV file onto a hard link to the picture", "ln chin hard", "", "--wav hard", 2, {"hard"}},
        {"a trace into a pipe nobody reads", "mkfifo pipe", "", "--trace pipe", 2, {"pipe"}},
        {"a WAV file on a full disk", "", limited, "--max-frames 2000 --wav w.wav", 1, {}},
        {"a trace on a full disk", "", limited, "--max-frames 2000 --trace t.txt", 1, {}},
        {"a start past the end", "", "", "--start-at f10444 --wav s.wav --trace s.txt", 1, {}},
        {"every output written",
         "",
         "",
         "--max-frames 20 --trace t.txt --wav w.wav --screenshot 10:s.png",
         3,
         {"t.txt", "w.wav", "s.png"}},
        {"a trace into a pipe that is read",
         "mkfifo pipe && { cat pipe > got.txt & } && sleep 0.5",
         "",
         "--max-frames 20 --trace pipe",
         3,
         {"pipe", "got.txt"}},
    };
    const std::string data = std::string(VOMPA_SOURCE_DIR) + "/data/";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScratchFolder folder = make_show_folder();
        const std::string& dir = folder.path();
        std::string out;
        run_command("cd " + dir + " && " + (*c.before ? std::string(c.before) + " && " : "") +
                        "env ULTRASND=240,1,1,5 timeout -s KILL 60 " + c.wrap + " " VOMPA_BINARY " --headless " +
                        c.arguments + " >/dev/null 2>stderr.txt; echo $? > status.txt; wait",
                    out);
        EXPECT_EQ(std::atoi(read_file(dir + "/status.txt").c_str()), c.status) << read_file(dir + "/stderr.txt");
        std::set<std::string> expected = {"vompa.mod", "chin", "stderr.txt", "status.txt"};
        expected.insert(c.made.begin(), c.made.end());
        EXPECT_EQ(names_in(dir), expected);
        for (const char* input : {"vompa.mod", "chin"})
            EXPECT_TRUE(read_file(dir + "/" + input) == read_file(data + input)) << input << " is unchanged";
        if (c.made.count("got.txt")) {
            EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 0);
            const std::string got = read_file(dir + "/got.txt");
            EXPECT_EQ(std::count(got.begin(), got.end(), '\n'), 20) << "the whole trace came through the pipe";
        }
    }
    struct stat device {};
    ASSERT_EQ(stat("/dev/full", &device), 0);
    EXPECT_TRUE(S_ISCHR(device.st_mode)) << "/dev/full is still the device";
}

// The window host ends on each stop signal as the headless one does: the WAV file's header
// and the trace finished as far as the show had come, nothing half-written beside them,
// and 128 + the signal.
TEST(Program, WindowHostEndsOnEveryStopSignalWithItsOutputsFinished)
{
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
    for (const int number : {SIGTERM, SIGHUP, SIGINT, SIGPIPE}) {
        SCOPED_TRACE(number);
        const ScratchFolder folder = make_show_folder();
        const std::string& dir = folder.path();
        std::ofstream(dir + "/run.sh") << "SDL_AUDIODRIVER=dummy ULTRASND=240,1,1,5 " VOMPA_BINARY
                                          " --wav w.wav --trace t.txt >/dev/null 2>stderr.txt &\n"
                                          "pid=$!; sleep 3; kill -"
                                       << number << " $pid; wait $pid; echo $? > status.txt\n";
        std::string out;
        run_command("cd " + dir + " && " + on_display() + " timeout -s KILL 60 sh run.sh", out);
        EXPECT_EQ(std::atoi(read_file(dir + "/status.txt").c_str()), 128 + number) << read_file(dir + "/stderr.txt");
        const std::string wav = read_file(dir + "/w.wav");
        ASSERT_GT(wav.size(), 44u);
        const auto word = [&wav](std::size_t at) {
            std::uint32_t v = 0;
            for (std::size_t i = 0; i < 4; ++i)
                v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(wav[at + i])) << (8 * i);
            return v;
        };
        EXPECT_EQ(word(40), wav.size() - 44) << "the header holds the length";
        const std::string trace = read_file(dir + "/t.txt");
        ASSERT_FALSE(trace.empty());
        EXPECT_EQ(trace.back(), '\n') << "no line cut short";
        EXPECT_EQ(names_in(dir),
                  (std::set<std::string>{"vompa.mod", "chin", "run.sh", "stderr.txt", "status.txt", "w.wav", "t.txt"}));
    }
}
