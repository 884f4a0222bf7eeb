// The committed data/ files are exactly what the asset generator makes, every time.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/machine_fixture.h"

namespace {

namespace fs = std::filesystem;

std::string generate_into(const std::string& folder)
{
    std::string output;
    const int status = run_command(std::string(MAKE_ASSETS_BINARY) + " " + folder + " 2>&1", output);
    EXPECT_EQ(status, 0) << output;
    return output;
}

TEST(Assets, GeneratorReproducesTheCommittedFiles)
{
    const ScratchFolder scratch_first, scratch_second;
    const std::string &first = scratch_first.path(), &second = scratch_second.path();
    generate_into(first);
    generate_into(second);

    const fs::path committed = fs::path(VOMPA_SOURCE_DIR) / "data";
    int files = 0;
    for (const fs::directory_entry& made : fs::directory_iterator(first)) {
        const std::string name = made.path().filename().string();
        const std::string bytes = read_file(made.path().string());
        ++files;
        EXPECT_EQ(bytes, read_file((fs::path(second) / name).string())) << name << " differs between two runs";
        ASSERT_TRUE(fs::exists(committed / name)) << name << " is not committed in data/";
        EXPECT_TRUE(bytes == read_file((committed / name).string()))
            << "data/" << name << " is not what the generator makes; regenerate it";
    }
    EXPECT_GT(files, 0);
}

}  // namespace
