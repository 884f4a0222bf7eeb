// A calm recording changes the recorded pictures only: the trace, the screenshots, the WAV
// file and the recording's sound and frame count are those of the exact run.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/machine_fixture.h"

namespace {

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.starts_with("#")) lines.push_back(line);
    return lines;
}

TEST(CalmRecording, ChangesThePicturesOnlyAndKeepsTheOtherOutputsExact)
{
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs ffmpeg";
    const ScratchFolder folder = make_show_folder();
    const std::string& dir = folder.path();
    std::string out;
    for (const std::string view : {"exact", "calm"}) {
        const std::string calm = view == "calm" ? " --calm" : "";
        EXPECT_EQ(run_command("cd " + dir + " && ULTRASND=240,1,1,5 " VOMPA_BINARY " --headless --max-frames 300" +
                                  calm + " --record " + view + ".mkv --trace " + view + ".txt --wav " + view +
                                  ".wav --screenshot 200:" + view + ".png >/dev/null 2>&1",
                              out),
                  3);
        run_command("cd " + dir + " && ffmpeg -v error -i " + view + ".mkv -map 0:v -f framemd5 - >" + view +
                        ".video && ffmpeg -v error -i " + view + ".mkv -map 0:a -f md5 - >" + view + ".audio",
                    out);
    }
    for (const char* kept : {".txt", ".wav", ".png", ".audio"}) {
        const std::string exact = read_file(dir + "/exact" + kept);
        EXPECT_FALSE(exact.empty()) << kept;
        EXPECT_EQ(exact, read_file(dir + "/calm" + kept)) << kept;
    }
    const std::vector<std::string> exact = lines_of(read_file(dir + "/exact.video"));
    const std::vector<std::string> calm = lines_of(read_file(dir + "/calm.video"));
    ASSERT_EQ(exact.size(), 300u);
    ASSERT_EQ(calm.size(), exact.size());
    int differing = 0;
    for (std::size_t i = 0; i < exact.size(); ++i) differing += exact[i] != calm[i];
    // Retrace 200 lies in the intro's flicker; the black start-up pictures stay as they are.
    EXPECT_GT(differing, 50);
    EXPECT_EQ(exact.front(), calm.front());
}

}  // namespace
