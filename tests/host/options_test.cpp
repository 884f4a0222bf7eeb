// The command line: what each option takes, and what is refused before the show starts.
#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/session/key_table.h"
#include "host/session/options.h"

namespace {

std::optional<HostOptions> parse(std::vector<std::string> args, std::string& error)
{
    args.insert(args.begin(), "vompa");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return parse_host_options(static_cast<int>(argv.size()), argv.data(), error);
}

TEST(Options, RefusedCommandLinesSayWhy)
{
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const Case cases[] = {
        {{"--bogus"}, "not an option of vompa: --bogus"},
        {{"--max-frames"}, "--max-frames needs a value"},
        // An empty value (an unset variable in a script) is a mistake, not the option left out.
        {{"--headless", "--record", ""}, "--record needs a value, not an empty one"},
        {{"--trace", ""}, "--trace needs a value, not an empty one"},
        {{"--max-frames", ""}, "--max-frames needs a value, not an empty one"},
        {{"--esc-at-frame", ""}, "--esc-at-frame needs a value, not an empty one"},
        {{"--start-at", ""}, "--start-at needs a value, not an empty one"},
        {{"--wav=", "--headless"}, "--wav needs a value, not an empty one"},
        {{"--trace", "a.txt", "--trace", "b.txt"}, "--trace is given 2 times; give it once"},
        {{"--max-frames=5", "--headless", "--max-frames", "6"}, "--max-frames is given 2 times; give it once"},
        {{"--esc-at-frame", "0"}, "--esc-at-frame takes a retrace number from 1 on, not \"0\""},
        {{"--max-frames", "12x"}, "--max-frames takes a retrace number from 1 on"},
        {{"--screenshot", "0:s.png"}, "--screenshot takes a retrace number from 1 on"},
        {{"--screenshot", "5"}, "--screenshot takes N:FILE.png"},
        {{"--record", "a.mkv"}, "--record works with --headless only"},
        {{"--headless", "--record-size", "640x480"}, "--record-size goes with --record"},
        {{"--headless", "--record", "a.mkv", "--record-size", "641x480"}, "--record-size takes WxH"},
        {{"--headless", "--record-rate", "60"}, "--record-rate goes with --record"},
        {{"--headless", "--record", "a.mp4", "--record-rate", "0"},
         "--record-rate takes frames per second from 1 to 70"},
        {{"--headless", "--force"}, "--force goes with --record"},
        {{"--headless", "--calm"}, "with --headless it goes with --record"},
        {{"--headless", "--stats"}, "--stats reports the window's presented frame rate"},
        {{"--headless", "--fullscreen"}, "--fullscreen and --window are for the window"},
        {{"--headless", "--audio-device", "x"}, "--audio-device is for the window"},
        {{"--fullscreen", "--window", "640x480"}, "exclude each other"},
        {{"--window", "10x10"}, "--window takes WxH"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parse(c.args, error)) << c.args.front();
        EXPECT_NE(error.find(c.says), std::string::npos) << c.args.front() << ": " << error;
    }
}

// The usage text names every option the parser takes, the window's keys and every status.
TEST(Options, UsageListsEveryOptionKeyAndExitStatus)
{
    const std::string usage = host_usage();
    const std::vector<std::string> names = host_option_names();
    EXPECT_GE(names.size(), 20u);
    for (const std::string& name : names) EXPECT_NE(usage.find(name), std::string::npos) << name;
    EXPECT_NE(usage.find(key_usage_text()), std::string::npos) << "the keys from the key table";
    for (const char* status : {"0 at the show's end", "1 when", "2 for", "3 at", "130"})
        EXPECT_NE(usage.find(status), std::string::npos) << status;
}

// Each option has one text, which --help prints whole (its lines joined) and the manual
// page's section is made from; every option the parser takes has one, and no other.
TEST(Options, EveryOptionHasTheOneTextThatHelpAndTheManualPagePrint)
{
    std::vector<std::string> parsed = host_option_names(), described;
    parsed.erase(std::remove(parsed.begin(), parsed.end(), "-h"), parsed.end());
    const std::string usage = std::regex_replace(host_usage(), std::regex(R"(\n +)"), " ");
    const std::string page = std::regex_replace(manual_page_options(), std::regex(R"(\\-)"), "-");
    for (const HostOptionText& o : host_option_texts()) {
        described.push_back(o.name);
        EXPECT_FALSE(o.text.empty()) << o.name;
        EXPECT_NE(usage.find(o.name + (o.value.empty() ? "" : " " + o.value)), std::string::npos) << o.name;
        EXPECT_NE(usage.find(o.text), std::string::npos) << o.name << " in\n" << usage;
        EXPECT_NE(page.find("\n" + o.text + "\n"), std::string::npos) << o.name << " in\n" << page;
    }
    std::sort(parsed.begin(), parsed.end());
    std::sort(described.begin(), described.end());
    EXPECT_EQ(parsed, described);
    // --help fits a terminal of 80 columns.
    std::istringstream lines(host_usage());
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

TEST(Options, AcceptedValuesArriveWhole)
{
    std::string error;
    const auto o = parse(
        {"--headless",   "--esc-at-frame", "1",        "--max-frames", "700",           "--screenshot", "20:a.png",
         "--screenshot", "30:dir/b:c.png", "--record", "x.mkv",        "--record-size", "960x720",      "--record-rate",
         "60",           "--force",        "--data",   "/d",           "--start-at",    "1:30",         "--trace",
         "t.txt"},
        error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(*o->esc_at_frame, 1);
    EXPECT_EQ(*o->max_frames, 700);
    ASSERT_EQ(o->screenshots.size(), 2u);
    EXPECT_EQ(o->screenshots[1].frame, 30);
    EXPECT_EQ(o->screenshots[1].path, "dir/b:c.png");
    EXPECT_EQ(o->record_width, 960);
    EXPECT_EQ(o->record_height, 720);
    EXPECT_EQ(o->record_rate, 60);
    EXPECT_TRUE(o->force);
    EXPECT_EQ(o->data_dir, "/d");
    EXPECT_EQ(o->start_at, "1:30");
    EXPECT_EQ(o->trace_path, "t.txt");

    const auto w =
        parse({"--window", "1001x750", "--audio-device", "Card 2", "--stats", "--calm", "--no-notice"}, error);
    ASSERT_TRUE(w) << error;
    EXPECT_EQ(w->window_width, 1001);
    EXPECT_EQ(w->audio_device, "Card 2");
    EXPECT_TRUE(w->stats);
    EXPECT_TRUE(w->calm);
    EXPECT_TRUE(w->no_notice);
    EXPECT_FALSE(o->calm);

    const auto calm_recording = parse({"--headless", "--record", "x.mp4", "--calm"}, error);
    ASSERT_TRUE(calm_recording) << error;
    EXPECT_TRUE(calm_recording->calm);
}

}  // namespace
