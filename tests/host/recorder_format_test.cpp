#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <numeric>

#include "host/recorder_format.h"
#include "host/screenshot.h"
#include "tests/support/machine_fixture.h"

namespace {

TEST(RecordingFormat, SoundForAStretchOfFramesIsExact)
{
    // 1796 s is exactly 125,875 frames (the rate is 125,875 / 1796 in lowest terms).
    EXPECT_EQ(recording::audio_frames_for_video(125875), 1796 * 44100);
    EXPECT_EQ(recording::audio_frames_for_video(2 * 125875), 2 * 1796 * 44100);
    // One frame is 629.2 samples: rounded down, and never losing the fractions on the way.
    EXPECT_EQ(recording::audio_frames_for_video(1), 629);
    EXPECT_EQ(recording::audio_frames_for_video(125875 - 1), 1796 * 44100 - 630);
}

TEST(RecordingFormat, SampleAspectShowsEverySizeAtFourByThree)
{
    for (const auto& [w, h] : {std::pair{320, 200}, {640, 400}, {1600, 1200}, {1440, 1080}, {960, 720}, {800, 600},
                               {1920, 1080}}) {
        std::int64_t num = 0, den = 0;
        recording::sample_aspect(w, h, num, den);
        EXPECT_EQ(3 * w * num, 4 * h * den) << w << "x" << h;
        EXPECT_EQ(std::gcd(num, den), 1) << w << "x" << h;
    }
}

TEST(RecordingFormat, KindOfFileComesFromTheExtension)
{
    EXPECT_EQ(recording::container_for("show.mkv"), recording::Container::matroska);
    EXPECT_EQ(recording::container_for("dir.mp4/SHOW.MKV"), recording::Container::matroska);
    EXPECT_EQ(recording::container_for("a.Mp4"), recording::Container::mp4);
    for (const char* other : {"show.avi", "show.mkv.part", "mkv", "show.", ""})
        EXPECT_FALSE(recording::container_for(other).has_value()) << other;
}

TEST(Screenshot, WholeFactorsRepeatEachPixelAsABlock)
{
    std::vector<std::uint8_t> screen(320 * 200 * 3);
    for (std::size_t i = 0; i < screen.size(); ++i) screen[i] = static_cast<std::uint8_t>(i * 7 + i / 960);
    for (const auto& [kx, ky] : {std::pair{5, 6}, {1, 1}, {2, 2}, {3, 3}}) {
        const int w = 320 * kx, h = 200 * ky;
        const std::vector<std::uint8_t> big = scale_nearest(screen, w, h);
        ASSERT_EQ(big.size(), static_cast<std::size_t>(w) * h * 3);
        std::int64_t wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c)
                    wrong += big[(static_cast<std::size_t>(y) * w + x) * 3 + c] !=
                             screen[(static_cast<std::size_t>(y / ky) * 320 + x / kx) * 3 + c];
        EXPECT_EQ(wrong, 0) << kx << "x" << ky;
    }
}

TEST(Screenshot, NameIsTheFirstFreeNumber)
{
    const std::string dir = make_temp_dir();
    EXPECT_EQ(next_screenshot_name(dir), dir + "/vompa-0001.png");
    std::ofstream(dir + "/vompa-0001.png") << "x";
    std::ofstream(dir + "/vompa-0003.png") << "x";
    EXPECT_EQ(next_screenshot_name(dir), dir + "/vompa-0002.png");
    std::ofstream(dir + "/vompa-0002.png") << "x";
    EXPECT_EQ(next_screenshot_name(dir), dir + "/vompa-0004.png");
    std::filesystem::remove_all(dir);
}

}  // namespace
