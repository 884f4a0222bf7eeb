// The keys are one table: --help, the manual page (written at build time) and the README
// list them from it, and every row's keys can be read back one by one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/session/key_table.h"
#include "tests/support/machine_fixture.h"

namespace {

// Counts overlapping matches, since each search resumes one character after the last hit: "aa" is
// in "aaa" twice. An empty `what` matches at every position and gives `text.size() + 1`.
std::size_t count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(KeyTable, ManualPageAndReadmeListTheTablesKeys)
{
    // Reads the page from the build folder, so the page has to be built before this test runs.
    const std::string page = read_file(VOMPA_BUILD_DIR "/dist/vompa.6");
    EXPECT_EQ(count(page, key_manual_section()), 1u) << "the built page's KEYS section is the table's";
    EXPECT_EQ(count(page, ".SH KEYS"), 1u);
    // No placeholder may be left where the build puts the section in.
    EXPECT_EQ(count(page, "@KEYS@"), 0u);
    const std::string readme = read_file(VOMPA_SOURCE_DIR "/README.md");
    EXPECT_EQ(count(readme, key_markdown_table()), 1u) << "README.md's table of keys is this:\n"
                                                       << key_markdown_table();
}

TEST(KeyTable, EveryActionHasOneRowAndEveryKeyOneAction)
{
    std::vector<std::string_view> seen;
    for (std::size_t i = 0; i < key_table.size(); ++i) {
        // Row i holds the action whose enum value is i, so adding or moving an action means doing
        // the same to its row.
        EXPECT_EQ(static_cast<std::size_t>(key_table[i].action), i) << key_table[i].keys << ": rows in action order";
        for (const std::string_view key : split_keys(key_table[i].keys)) {
            EXPECT_FALSE(key.empty()) << key_table[i].keys;
            EXPECT_EQ(std::count(seen.begin(), seen.end(), key), 0) << key << " is in two rows";
            // Added only after the check, so a key written twice within one row is caught as well
            // as one in two rows.
            seen.push_back(key);
        }
    }
    // "0-9" is a range that splits into ten keys.
    const std::vector<std::string_view> digits = split_keys("0-9");
    ASSERT_EQ(digits.size(), 10u);
    EXPECT_EQ(digits.front(), "0");
    EXPECT_EQ(digits.back(), "9");
    // The comma is both the separator and a key: "., ," has to split into "." and ",".
    EXPECT_EQ(split_keys("., ,"), (std::vector<std::string_view>{".", ","}));
}

TEST(KeyTable, HelpTextFitsATerminal)
{
    const std::string text = key_usage_text();
    std::size_t line_start = 0;
    // The step sets `line_start` before it searches again. For "ab\ncd\n" the first line runs from
    // 0 to 2, then `line_start` becomes 3 and the next newline is at 5, so both lengths are 2.
    // Text after the last newline is not measured.
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', line_start = at + 1))
        EXPECT_LE(at - line_start, 80u) << text.substr(line_start, at - line_start);
    for (const KeyHelp& k : key_table) EXPECT_NE(text.find(k.keys), std::string::npos) << k.keys;
}

}  // namespace
