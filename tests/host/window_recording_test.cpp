// R in the window: the child it starts writes exactly the file the headless host writes
// for the same retraces, frame for frame and sample for sample.
#include <gtest/gtest.h>

#include <string>

#include "host/record/window_recording.h"
#include "tests/support/machine_fixture.h"

namespace {

// Every frame's and every sound packet's checksum, as ffmpeg decodes the file.
std::string decoded(const std::string& dir, const std::string& file)
{
    std::string out;
    EXPECT_EQ(run_command("cd " + dir + " && ffmpeg -loglevel error -i " + file + " -map 0 -f framemd5 -", out), 0)
        << file;
    return out;
}

TEST(WindowRecording, WritesTheHeadlessRecordingOfTheSameRetraces)
{
    if (std::system("command -v ffmpeg >/dev/null") != 0) GTEST_SKIP() << "ffmpeg is not installed";
    const TemporaryFolder folder;
    for (const char* name : {"vompa.mod", "chin"})
        folder.write(name, read_file(std::string(VOMPA_SOURCE_DIR) + "/data/" + name));
    const std::string& dir = folder.path();
    HostOptions options;
    options.record_rate = 35;
    WindowRecording r;
    EXPECT_FALSE(r.marking());
    r.begin(1500);
    EXPECT_TRUE(r.marking());
    std::string error;
    ASSERT_TRUE(r.end(1640, options, dir, VOMPA_BINARY, error)) << error;
    EXPECT_TRUE(r.writing());
    const std::optional<std::string> said = r.poll(true);
    ASSERT_TRUE(said);
    EXPECT_EQ(*said, "recorded retraces 1500 to 1640 as " + dir + "/vompa-0001.mkv");
    EXPECT_FALSE(r.writing());

    std::string out;
    ASSERT_EQ(run_command("cd " + dir +
                              " && " VOMPA_BINARY
                              " --headless --start-at f1500 --max-frames 1640 --record-rate 35 --record headless.mkv "
                              "2>/dev/null",
                          out),
              3);
    const std::string window = decoded(dir, "vompa-0001.mkv"), headless = decoded(dir, "headless.mkv");
    EXPECT_GT(window.size(), 1000u);
    EXPECT_EQ(window, headless);

    // The next one takes the next name; a card the child cannot use still records (silent).
    options.record_rate = 0;
    options.card = "31,1,1,0";
    r.begin(900);
    ASSERT_TRUE(r.end(920, options, dir, VOMPA_BINARY, error)) << error;
    EXPECT_EQ(r.poll(true), "recorded retraces 900 to 920 as " + dir + "/vompa-0002.mkv");
    EXPECT_EQ(WindowRecording::arguments(options, 900, 920, "x.mkv"),
              (std::vector<std::string>{"vompa", "--headless", "--start-at", "f900", "--max-frames", "920", "--record",
                                        "x.mkv", "--card", "31,1,1,0"}));
    // The calm view on at R: the child records it too.
    options.calm = true;
    EXPECT_EQ(WindowRecording::arguments(options, 900, 920, "x.mkv"),
              (std::vector<std::string>{"vompa", "--headless", "--start-at", "f900", "--max-frames", "920", "--record",
                                        "x.mkv", "--calm", "--card", "31,1,1,0"}));
}

TEST(WindowRecording, SaysWhyWhenTheChildFails)
{
    const TemporaryFolder folder;  // no show files: the child stops at once
    HostOptions options;
    WindowRecording r;
    r.begin(100);
    std::string error;
    ASSERT_TRUE(r.end(200, options, folder.path(), VOMPA_BINARY, error)) << error;
    const std::optional<std::string> said = r.poll(true);
    ASSERT_TRUE(said);
    EXPECT_NE(said->find("the recording of retraces 100 to 200 failed"), std::string::npos) << *said;
}

}  // namespace
