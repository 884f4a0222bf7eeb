// What --start-at takes: times, retraces and the parts' names, and what it refuses.
#include <gtest/gtest.h>

#include "host/session/part_map.h"
#include "host/session/show_parts.h"
#include "host/session/show_time.h"
#include "host/session/start_at.h"
#include "pc/vga.h"

namespace {

TEST(StartAtParse, TimesRetracesAndPartsAsTheRetraceOrPartTheyMean)
{
    struct Case {
        const char* when;
        std::int64_t frame;
        int part;  // -1: none
    } const cases[] = {
        {"f1", 1, -1},
        {"f5000", 5000, -1},
        {"0:00", 1, -1},
        {"0s", 1, -1},
        {"1:30", retrace_at_seconds(90), -1},
        {"90s", retrace_at_seconds(90), -1},
        {"1:30.5", retrace_at_seconds(90.5), -1},
        {"2:05", retrace_at_seconds(125), -1},
        {"intro", 0, 0},
        {"page 1", 0, 2},
        {"page1", 0, 2},
        {"page-3", 0, 7},
        {"credits", 0, 8},
        {"end", 0, 9},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto r = parse_start_at(c.when, error);
        ASSERT_TRUE(r) << c.when << ": " << error;
        EXPECT_EQ(r->frame, c.frame) << c.when;
        EXPECT_EQ(r->part ? static_cast<int>(*r->part) : -1, c.part) << c.when;
    }
    for (const char* bad :
         {"", "f0", "f", "f-3", "90", "1:3", "1:60", "-1:00", "1:30x", "s", "page 4", "Prism", "nan s"}) {
        std::string error;
        EXPECT_FALSE(parse_start_at(bad, error)) << bad;
        EXPECT_NE(error.find("--start-at takes"), std::string::npos) << bad;
    }
}

TEST(StartAtParse, ATimeIsTheFirstRetraceAtOrAfterIt)
{
    for (const std::int64_t frame : {1, 2, 700, 5000, 10443}) {
        const double at = retrace_seconds(frame);
        EXPECT_EQ(retrace_at_seconds(at), frame);
        EXPECT_EQ(retrace_at_seconds(at + 1e-6), frame + 1);
    }
    EXPECT_EQ(retrace_at_seconds(0), 1);
    char text[32];
    format_show_time(99.184, text);
    EXPECT_STREQ(text, "1:39.18");
}

}  // namespace
