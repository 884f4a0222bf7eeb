// The README's figures, names and commands, each against what the program and the tree
// hold, so that none of them can go stale. (The web page's size is checked where the page
// is built, in tests/web/node_test.mjs.)
#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "host/session/options.h"
#include "host/session/show_length.h"
#include "host/session/show_parts.h"
#include "pc/clock.h"
#include "tests/support/machine_fixture.h"

namespace {

const std::string readme = read_file(VOMPA_SOURCE_DIR "/README.md");

std::string opening_paragraph()
{
    const auto start = readme.find("\n\n") + 2;
    return readme.substr(start, readme.find("\n\n", start) - start);
}

TEST(Readme, OpeningFiguresAreTheShows)
{
    const std::string opening = opening_paragraph();
    // The show's length, from the retrace it ends at, in minutes and whole seconds.
    const auto seconds = static_cast<std::int64_t>(show_last_retrace_with_card * pc::ticks_per_frame / pc::master_hz);
    const std::string length =
        std::to_string(seconds / 60) + ":" + (seconds % 60 < 10 ? "0" : "") + std::to_string(seconds % 60);
    EXPECT_NE(opening.find("A show of " + length + " "), std::string::npos) << length << " in\n" << opening;
    // The VGA's rate, rounded as the README states it.
    const auto rate = static_cast<std::int64_t>((pc::master_hz + pc::ticks_per_frame / 2) / pc::ticks_per_frame);
    EXPECT_NE(opening.find("VGA's " + std::to_string(rate) + " frames"), std::string::npos) << rate;
    // A four-channel module: the signature of four channels, "M.K.", at byte 1080.
    EXPECT_NE(opening.find("four-channel"), std::string::npos);
    EXPECT_EQ(read_file(VOMPA_SOURCE_DIR "/data/vompa.mod").substr(1080, 4), "M.K.");
    // Every part by name, the pages counted.
    const std::array<const char*, 5> numbers{"no", "one", "two", "three", "four"};
    std::size_t pages = 0;
    for (const std::string_view part : show_part_names) {
        if (part.starts_with("page")) ++pages;
        else EXPECT_NE(opening.find(part), std::string::npos) << part;
    }
    ASSERT_LT(pages, numbers.size());
    EXPECT_NE(opening.find(std::string(numbers[pages]) + " pages of text"), std::string::npos) << pages;
}

// Its picture is a stored part picture; every option it names is the program's, and every
// script it names is in the tree.
TEST(Readme, NamesOnlyWhatExists)
{
    const std::regex picture(R"(!\[[^\]]*\]\(([^)]+)\))");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(readme, m, picture));
    EXPECT_TRUE(m[1].str().starts_with("tests/show/golden/") && m[1].str().ends_with(".png")) << m[1];
    EXPECT_TRUE(std::filesystem::is_regular_file(VOMPA_SOURCE_DIR "/" + m[1].str())) << m[1];

    const std::vector<std::string> names = host_option_names();
    const std::regex option(R"(`(vompa )?(--[a-z][a-z-]*)[^`]*`)");
    int options = 0;
    for (auto it = std::sregex_iterator(readme.begin(), readme.end(), option); it != std::sregex_iterator(); ++it) {
        ++options;
        EXPECT_TRUE(std::find(names.begin(), names.end(), (*it)[2].str()) != names.end()) << (*it)[2];
    }
    EXPECT_GT(options, 0);
    const std::regex script(R"((scripts/[a-z_]+\.sh))");
    for (auto it = std::sregex_iterator(readme.begin(), readme.end(), script); it != std::sregex_iterator(); ++it)
        EXPECT_TRUE(std::filesystem::is_regular_file(VOMPA_SOURCE_DIR "/" + (*it)[1].str())) << (*it)[1];
    for (const char* file : {"/LICENSE", "/HACKING.md"})
        EXPECT_TRUE(std::filesystem::is_regular_file(VOMPA_SOURCE_DIR + std::string(file))) << file;
}

}  // namespace
