// The pacing that feeds a sound device from the card: a device whose clock runs fast or
// slow against the machine's, or at another rate, keeps its queue near the target depth.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "host/audio_pacer.h"

namespace {

constexpr std::uint32_t card_rate = 44100;
constexpr std::size_t chunk_frames = 630;  // about one retrace of the card's output
constexpr std::uint32_t target = card_rate / 25;  // 40 ms

struct Playback {
    double lowest_depth = 1e9, highest_depth = 0;  // after the first ten seconds
    int primes = 0, drops = 0;
    double frames_in = 0, frames_out = 0;
};

// A minute of chunks into a device that takes `speed` x its nominal rate, in whole device
// buffers of 256 frames as a sound card does.
Playback play(double speed, double ratio)
{
    AudioPacer pacer(static_cast<std::uint32_t>(target * ratio), ratio);
    std::vector<std::int16_t> chunk(chunk_frames * 2);
    for (std::size_t i = 0; i < chunk_frames; ++i)
        chunk[2 * i] = chunk[2 * i + 1] = static_cast<std::int16_t>(1000 * std::sin(i * 0.05));
    Playback run;
    double queued = 0, owed = 0;
    const int chunks = 60 * card_rate / chunk_frames;
    for (int n = 0; n < chunks; ++n) {
        switch (pacer.check(static_cast<std::uint32_t>(queued))) {
        case AudioPacer::Refill::prime: ++run.primes; queued += pacer.target_frames(); break;
        case AudioPacer::Refill::drop: ++run.drops; queued = 0; break;
        case AudioPacer::Refill::none: break;
        }
        const double out = static_cast<double>(pacer.pace(chunk).size() / 2);
        queued += out;
        run.frames_in += chunk_frames;
        run.frames_out += out;
        if (n > chunks / 6) {
            run.lowest_depth = std::min(run.lowest_depth, queued);
            run.highest_depth = std::max(run.highest_depth, queued);
        }
        owed += chunk_frames * ratio * speed;
        for (; owed >= 256; owed -= 256) queued = std::max(0.0, queued - 256);
    }
    return run;
}

TEST(AudioPacer, HoldsTheDepthAgainstAFastOrSlowDevice)
{
    for (const double speed : {0.97, 1.0, 1.03}) {
        const Playback run = play(speed, 1.0);
        EXPECT_EQ(run.primes, 1) << speed << ": only the start primes the queue";
        EXPECT_EQ(run.drops, 0) << speed;
        // The correction is proportional: a device off by 3% holds the queue a chunk or so
        // away from the target.
        EXPECT_GT(run.lowest_depth, target * 0.25) << speed;
        EXPECT_LT(run.highest_depth, target * 2.0) << speed;
        EXPECT_NEAR(run.frames_out / run.frames_in, speed, 0.002) << speed << ": the sound follows the device's clock";
    }
}

TEST(AudioPacer, ConvertsToTheDeviceRate)
{
    const double ratio = 48000.0 / card_rate;
    const Playback run = play(1.0, ratio);
    EXPECT_EQ(run.primes, 1);
    EXPECT_NEAR(run.frames_out / run.frames_in, ratio, 0.002);
    EXPECT_GT(run.lowest_depth, target * ratio * 0.25);
    EXPECT_LT(run.highest_depth, target * ratio * 2.0);
}

TEST(AudioPacer, PrimesADrainedQueueAndDropsOneFarBehind)
{
    AudioPacer pacer(target);
    EXPECT_EQ(pacer.check(0), AudioPacer::Refill::prime);
    EXPECT_EQ(pacer.check(target), AudioPacer::Refill::none);
    EXPECT_EQ(pacer.check(4 * target), AudioPacer::Refill::none);
    EXPECT_EQ(pacer.check(4 * target + 1), AudioPacer::Refill::drop);
}

TEST(AudioPacer, StretchKeepsAChunksEnds)
{
    AudioPacer pacer(target);
    const std::vector<std::int16_t> chunk = {100, -100, 0, 0, 0, 0, 0, 0, 300, -300};
    pacer.check(3 * target);  // far too deep: the chunk is squeezed
    const auto paced = pacer.pace(chunk);
    ASSERT_LT(paced.size(), chunk.size());
    ASSERT_GE(paced.size(), 4u);
    EXPECT_EQ(paced[0], 100);
    EXPECT_EQ(paced[1], -100);
    EXPECT_EQ(paced[paced.size() - 2], 300);
    EXPECT_EQ(paced[paced.size() - 1], -300);
}

}  // namespace
