// --list-parts and --start-at as a user runs them: the table of parts, a moment the show
// never reaches, and a recording from a moment that is the tail of a whole one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>

#include "pc/clock.h"
#include "pc/vga.h"
#include "tests/support/machine_fixture.h"

namespace {

int run(const std::string& dir, const std::string& arguments, std::string& out)
{
    return run_command("cd " + dir + " && ULTRASND=240,1,1,5 " VOMPA_BINARY " " + arguments + " 2>stderr.txt", out);
}

TEST(StartAtProgram, ListPartsPrintsWhereEachPartBeginsAsStored)
{
    const ScratchFolder scratch = make_show_folder();
    const std::string& dir = scratch.path();
    std::string out;
    ASSERT_EQ(run_command("cd " + dir + " && env -u ULTRASND " VOMPA_BINARY " --list-parts", out), 0);
    std::istringstream stored(read_file(std::string(VOMPA_SOURCE_DIR) + "/tests/show/golden/parts.txt"));
    std::string line;
    int parts = 0;
    while (std::getline(stored, line)) {
        if (line.starts_with("#")) continue;
        const auto colon = line.find(':');
        const std::string name = line.substr(0, colon);
        const long long first = std::stoll(line.substr(colon + 1));
        // "page 1        1756   0:25.05"
        std::ostringstream row;
        row << name << std::string(11 - name.size(), ' ');
        const auto at = out.find("\n" + row.str());
        ASSERT_NE(at, std::string::npos) << name << " in\n" << out;
        EXPECT_EQ(std::stoll(out.substr(at + 12)), first) << name;
        ++parts;
    }
    EXPECT_EQ(parts, 10);
    EXPECT_NE(out.find("(the end)     10443   2:29.00"), std::string::npos) << out;
    EXPECT_NE(out.find("ULTRASND=240,1,1,5"), std::string::npos) << "says which card it mapped with";
}

TEST(StartAtProgram, AMomentAfterTheEndWritesNothingAndSaysSo)
{
    const ScratchFolder scratch = make_show_folder();
    const std::string& dir = scratch.path();
    std::string out;
    EXPECT_EQ(run(dir, "--headless --start-at f11000 --trace t.txt", out), 1);
    EXPECT_NE(read_file(dir + "/stderr.txt").find("the show ended before retrace 11000"), std::string::npos);
    EXPECT_EQ(read_file(dir + "/t.txt"), "");
    EXPECT_EQ(run(dir, "--headless --start-at 1:75", out), 2) << "not a time";
}

// A recording from retrace 1000 to 1200 is the last 201 frames of one from the start to
// 1200, its sound as far ahead of its pictures.
TEST(StartAtProgram, ARecordingFromAMomentIsTheTailOfAWholeOne)
{
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffmpeg is not installed";
    const ScratchFolder scratch = make_show_folder();
    const std::string& dir = scratch.path();
    std::string out;
    ASSERT_EQ(run(dir, "--headless --max-frames 1200 --record whole.mkv", out), 3);
    ASSERT_EQ(run(dir, "--headless --max-frames 1200 --start-at f1000 --record tail.mkv", out), 3);
    for (const char* name : {"whole", "tail"}) {
        const std::string n = name;
        ASSERT_EQ(run_command("cd " + dir + " && ffmpeg -v error -i " + n +
                                  ".mkv -map 0:v -f framemd5 - | grep -v '^#' | cut -d, -f6 > " + n +
                                  ".md5 && ffmpeg -v error -i " + n + ".mkv -map 0:a -f s16le " + n + ".raw",
                              out),
                  0);
    }
    std::string whole_frames = read_file(dir + "/whole.md5");
    const std::string tail_frames = read_file(dir + "/tail.md5");
    ASSERT_EQ(std::count(tail_frames.begin(), tail_frames.end(), '\n'), 201);
    EXPECT_TRUE(whole_frames.ends_with(tail_frames)) << "the pictures";
    const std::string whole = read_file(dir + "/whole.raw"), tail = read_file(dir + "/tail.raw");
    // The tail's sound is the end of the whole one's, and begins where the whole
    // recording's frame 999 (retrace 1000) begins: (1000 - 1) retraces in, to a sample.
    ASSERT_LT(tail.size(), whole.size());
    EXPECT_TRUE(whole.ends_with(tail)) << "the sound";
    const double moment = static_cast<double>(pc::Vga::retrace_start(1000) - pc::Vga::retrace_start(1)) / pc::master_hz;
    EXPECT_NEAR(static_cast<double>((whole.size() - tail.size()) / 4), moment * 44100, 1.0);
}

}  // namespace
