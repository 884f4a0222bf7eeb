#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <numeric>

#include "host/record/recorder.h"
#include "host/record/recorder_format.h"
#include "host/record/screenshot.h"
#include "host/session/show_length.h"
#include "support/gzip_file.h"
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
    for (const auto& [w, h] :
         {std::pair{320, 200}, {640, 400}, {1600, 1200}, {1440, 1080}, {960, 720}, {800, 600}, {1920, 1080}}) {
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

// With a card the show ends by itself: after the stored whole show's last retrace.
TEST(RecordingFormat, TheShowsEndWithTheCardIsTheStoredShowsLastRetrace)
{
    std::string trace;
    ASSERT_TRUE(read_gzip_file(std::string(VOMPA_SOURCE_DIR) + "/tests/show/golden/with_card_trace.txt.gz", trace));
    ASSERT_FALSE(trace.empty());
    const auto last_line = trace.rfind('\n', trace.size() - 2);
    EXPECT_EQ(std::stoll(trace.substr(last_line + 1)), show_last_retrace_with_card);
}

TEST(RecordingFormat, EndIsKnownWithAPlayingCardOrALimit)
{
    const CardSetting card = read_card_setting("240,1,1,5"), silent = read_card_setting(nullptr),
                      unusable = read_card_setting("240,1,1,1");
    const auto with = [](std::optional<std::int64_t> max_frames, std::optional<std::int64_t> esc) {
        HostOptions o;
        o.max_frames = max_frames;
        o.esc_at_frame = esc;
        return o;
    };
    EXPECT_EQ(recording_end(with({}, {}), card), show_last_retrace_with_card);
    EXPECT_EQ(recording_end(with(1410, {}), card), 1410);
    EXPECT_EQ(recording_end(with(20000, 300), card), 300);
    EXPECT_EQ(recording_end(with(20000, {}), card), show_last_retrace_with_card);
    EXPECT_EQ(recording_end(with({}, {}), silent), 0) << "the silent show holds until Esc";
    EXPECT_EQ(recording_end(with({}, {}), unusable), 0);
    EXPECT_EQ(recording_end(with({}, 500), silent), 500);
    EXPECT_EQ(recording_end(with(700, 900), silent), 700);
}

// At 60 frames a second, each output frame is the retrace on the screen at its moment:
// retrace n is shown from (n - 1) to n periods of 359,200 / 25,175,000 s.
TEST(RecordingFormat, OutputFrameShowsTheRetraceOnTheScreenAtItsMoment)
{
    const double period = 359200.0 / 25175000.0;
    for (const std::int64_t rate : {1, 24, 30, 50, 60, 70}) {
        std::int64_t previous = 0;
        for (std::int64_t k = 0; k < 20000; ++k) {
            const std::int64_t n = recording::retrace_shown_by_output_frame(k, rate);
            const double moment = static_cast<double>(k) / static_cast<double>(rate);
            ASSERT_LE(static_cast<double>(n - 1) * period, moment + 1e-9) << rate << " " << k;
            ASSERT_GT(static_cast<double>(n) * period, moment - 1e-9) << rate << " " << k;
            ASSERT_GT(n, previous) << "never the same retrace twice below the retrace rate";
            previous = n;
        }
    }
    EXPECT_EQ(recording::retrace_shown_by_output_frame(0, 60), 1);
    // One second of 60 frames takes 60 of the 70.086 retraces: 1 + floor(59 * 70.086 / 60).
    EXPECT_EQ(recording::retrace_shown_by_output_frame(59, 60), 69);
    EXPECT_EQ(recording::retrace_shown_by_output_frame(60, 60), 71);
    // After 1796 s (exactly 125,875 retraces), frame 60 x 1796 starts the next retrace.
    EXPECT_EQ(recording::retrace_shown_by_output_frame(60 * 1796, 60), 125876);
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
    const ScratchFolder scratch;
    const std::string& dir = scratch.path();
    EXPECT_EQ(next_screenshot_name(dir), dir + "/vompa-0001.png");
    std::ofstream(dir + "/vompa-0001.png") << "x";
    std::ofstream(dir + "/vompa-0003.png") << "x";
    EXPECT_EQ(next_screenshot_name(dir), dir + "/vompa-0002.png");
    std::ofstream(dir + "/vompa-0002.png") << "x";
    EXPECT_EQ(next_screenshot_name(dir), dir + "/vompa-0004.png");
}

}  // namespace
