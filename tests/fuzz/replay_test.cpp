// Every stored input of every fuzz target, seeds and the inputs that once crashed or hung,
// through the same entry the fuzzer calls: each runs to its end with every rule holding.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fuzz/fuzz_targets.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> inputs_in(const fs::path& folder)
{
    std::vector<fs::path> files;
    if (fs::is_directory(folder))
        for (const fs::directory_entry& e : fs::directory_iterator(folder))
            if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

class StoredInputs : public testing::TestWithParam<FuzzTarget> {};

TEST_P(StoredInputs, RunThroughTheTargetWithEveryRuleHolding)
{
    const FuzzTarget target = GetParam();
    const fs::path fuzz_folder = fs::path(VOMPA_SOURCE_DIR) / "fuzz";
    const std::vector<fs::path> seeds = inputs_in(fuzz_folder / "corpus" / target.name);
    ASSERT_FALSE(seeds.empty()) << "the target has seeds";
    std::vector<fs::path> all = seeds;
    const std::vector<fs::path> regressions = inputs_in(fuzz_folder / "regressions" / target.name);
    all.insert(all.end(), regressions.begin(), regressions.end());
    for (const fs::path& path : all) {
        std::ifstream in(path, std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A broken rule aborts inside the entry with its message; here it returns 0.
        EXPECT_EQ(target.entry(bytes.data(), bytes.size()), 0) << path;
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, StoredInputs, testing::ValuesIn(fuzz_targets),
                         [](const testing::TestParamInfo<FuzzTarget>& info) { return std::string(info.param.name); });

}  // namespace
