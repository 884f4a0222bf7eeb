// The window host's sound, taken from SDL's file-writing audio driver (which consumes at
// its own pace, not quite the machine's): the music leaves the device without gaps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/music/card_fixture.h"

namespace {

std::vector<std::int16_t> samples_of(const std::string& bytes, std::size_t skip)
{
    std::vector<std::int16_t> out;
    for (std::size_t i = skip; i + 1 < bytes.size(); i += 2)
        out.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                                static_cast<std::uint8_t>(bytes[i + 1]) << 8));
    return out;
}

// Runs of at least 100 silent frames after the first sound.
int silent_runs(const std::vector<std::int16_t>& s)
{
    std::size_t j = 0;
    while (j + 1 < s.size() && s[j] == 0 && s[j + 1] == 0) j += 2;
    int runs = 0, length = 0;
    for (; j + 1 < s.size(); j += 2) {
        if (s[j] == 0 && s[j + 1] == 0) {
            ++length;
        } else {
            runs += length >= 100;
            length = 0;
        }
    }
    return runs;
}

TEST(WindowAudio, DeviceGetsTheMusicWithoutGaps)
{
    const ScratchFolder scratch = show_folder();
    const std::string& dir = scratch.path();
    std::string output;
    run_command("cd " + dir +
                    " && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=device.raw"
                    " ULTRASND=240,1,1,5 " VOMPA_BINARY " --max-frames 420 --wav card.wav 2>/dev/null",
                output);
    const std::string device = read_file(dir + "/device.raw");
    if (device.empty()) GTEST_SKIP() << "no window host in this build, or no SDL audio";
    const std::vector<std::int16_t> played = samples_of(device, 0);
    const std::vector<std::int16_t> rendered = samples_of(read_file(dir + "/card.wav"), 44);
    ASSERT_GT(rendered.size(), 2u * 44100 * 5);
    ASSERT_NE(std::count_if(rendered.begin(), rendered.end(), [](std::int16_t v) { return v != 0; }), 0)
        << "the music plays";
    // The device may run a few per cent apart from the machine; the host stretches to it.
    EXPECT_NEAR(static_cast<double>(played.size()), static_cast<double>(rendered.size()),
                0.08 * static_cast<double>(rendered.size()));
    // One stall of a busy test machine may drain the queue once; a drifting queue would
    // drain again and again.
    EXPECT_LE(silent_runs(played), silent_runs(rendered) + 1);
}

}  // namespace
