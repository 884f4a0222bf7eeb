// The flash check over the whole show, exact and calm, and over a calm recording at 60
// frames a second read back from its file. The figures are printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>

#include "tests/support/machine_fixture.h"

namespace {

struct Check {
    int status;
    std::string output;
};

Check flash_check(const std::string& arguments)
{
    const std::string folder = std::string(VOMPA_SOURCE_DIR) + "/data";
    Check c;
    c.status = run_command("cd " + folder + " && env ULTRASND=240,1,1,5 " FLASH_CHECK_BINARY " " + arguments, c.output);
    std::printf("flash_check %s (status %d):\n%s", arguments.c_str(), c.status, c.output.c_str());
    return c;
}

// The lines of seconds above the threshold, and the part each names.
std::vector<std::string> parts_above(const std::string& output)
{
    std::vector<std::string> parts;
    std::istringstream lines(output);
    std::string line;
    const std::regex above(R"(^\s*\d+:\d\d\s+\S+\s+\S+\s+\S+\s+\S+\s+(\S+)\s+ABOVE THE THRESHOLD$)");
    while (std::getline(lines, line)) {
        std::smatch m;
        if (std::regex_match(line, m, above)) parts.push_back(m[1]);
    }
    return parts;
}

// The most flashes (general or red, over any area from 1 % of the picture) in a second of
// the part.
double most_flashes_in(const std::string& output, const std::string& part)
{
    double most = -1;
    std::istringstream lines(output);
    std::string line;
    const std::regex second(R"(^\s*\d+:\d\d\s+(\S+)\s+(\S+)\s+\S+\s+\S+\s+(\S+).*$)");
    while (std::getline(lines, line)) {
        std::smatch m;
        if (std::regex_match(line, m, second) && m[3] == part)
            most = std::max({most, std::stod(m[1]), std::stod(m[2])});
    }
    return most;
}

TEST(FlashCheck, TheExactShowFlashesInTheIntroOnlyAndTheCalmViewNowhere)
{
    const Check exact = flash_check("");
    EXPECT_EQ(exact.status, 1);
    const std::vector<std::string> parts = parts_above(exact.output);
    EXPECT_GE(parts.size(), 3u);
    for (const std::string& p : parts) EXPECT_EQ(p, "intro");
    EXPECT_NE(exact.output.find("verdict: above the flash threshold"), std::string::npos);
    EXPECT_NE(exact.output.find("10443 pictures"), std::string::npos);

    const Check calm = flash_check("--calm");
    EXPECT_EQ(calm.status, 0);
    EXPECT_TRUE(parts_above(calm.output).empty());
    EXPECT_NE(calm.output.find("verdict: under the flash threshold in every second"), std::string::npos);
    EXPECT_EQ(most_flashes_in(calm.output, "intro"), 0.5);  // the dissolve gone, over any area
    EXPECT_GE(most_flashes_in(exact.output, "intro"), 30.0);
    EXPECT_NE(calm.output.find("mean absolute difference per channel"), std::string::npos);
}

// The intro (ten seconds) stands in for the whole show: recording it at 60 frames a
// second is what takes the time.
TEST(FlashCheck, ACalmRecordingAtSixtyFramesASecondStaysUnderTheThreshold)
{
    const ScratchFolder folder = make_show_folder();
    const std::string& dir = folder.path();
    std::string out;
    const std::string record = "cd " + dir +
                               " && env ULTRASND=240,1,1,5 " VOMPA_BINARY
                               " --headless --max-frames 701 --record-rate 60 --record ";
    ASSERT_EQ(run_command(record + "exact.mp4 >/dev/null 2>&1", out), 3);  // stopped at --max-frames
    ASSERT_EQ(run_command(record + "calm.mp4 --calm >/dev/null 2>&1", out), 3);
    const Check exact = flash_check(dir + "/exact.mp4");
    const Check calm = flash_check(dir + "/calm.mp4");
    EXPECT_EQ(exact.status, 1);
    EXPECT_FALSE(parts_above(exact.output).empty());
    for (const std::string& p : parts_above(exact.output)) EXPECT_EQ(p, "intro");  // named from the show's run
    EXPECT_EQ(calm.status, 0);
    EXPECT_LE(most_flashes_in(calm.output, "intro"), 1.0);
    EXPECT_NE(calm.output.find("at 60.000 a second"), std::string::npos);
    EXPECT_NE(calm.output.find("601 pictures"), std::string::npos);
}

}  // namespace
