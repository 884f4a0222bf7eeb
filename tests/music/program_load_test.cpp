// The program with the card present but no usable module: it says so and leaves with
// status 1 before the screen changes mode.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/machine_fixture.h"

namespace {

class UnusableModule : public testing::TestWithParam<int> {};  // file size, -1: no file

TEST_P(UnusableModule, EndsWithAMessageAndStatus1)
{
    const ScratchFolder scratch;
    const std::string& dir = scratch.path();
    // The picture the show checks for before anything else.
    std::filesystem::copy_file(std::string(VOMPA_SOURCE_DIR) + "/data/chin", dir + "/chin");
    if (GetParam() >= 0)
        std::ofstream(dir + "/vompa.mod", std::ios::binary) << std::string(static_cast<std::size_t>(GetParam()), 'M');
    std::string out;
    const int status = run_command(
        "cd " + dir + " && ULTRASND=240,1,1,5 " VOMPA_BINARY " --headless --max-frames 100 2>/dev/null", out);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "klov [.]oooo\r\nLoading module.. \r\nCouldn't load vompa.mod!\r\n");
}

INSTANTIATE_TEST_SUITE_P(Files, UnusableModule, testing::Values(-1, 0, 1083));

}  // namespace
