// The window host's sound pacing, against a simulated device: one chunk of the card's
// output per retrace, a device whose clock runs a few per cent apart from the machine's
// and takes its buffers 512 frames at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "host/session/audio_pacer.h"

namespace {

constexpr std::uint32_t rate = 44'100;
constexpr double retraces_per_second = 25'175'000.0 / 359'200.0;
constexpr std::uint32_t device_block = 512;

struct PacedRun {
    std::int64_t underruns = 0;  // device buffers the queue could not fill
    std::int64_t refills = 0;
    std::int64_t clears = 0;
    std::vector<std::uint32_t> depths;              // queued frames seen before each chunk
    double worst_stretch = 0;                       // the largest |out / in - 1| of a chunk
    std::int64_t frames_out = 0, frames_taken = 0;  // over the last quarter of the run
};

// Feeds `seconds` of chunks through the pacer into a device `drift` faster than the card,
// running at `device_rate`.
PacedRun simulate(double drift, double seconds, std::uint32_t device_rate = rate, double target_seconds = 0.040)
{
    AudioPacer pacer(device_rate, target_seconds, static_cast<double>(device_rate) / rate);
    PacedRun run;
    std::uint32_t queued = 0;
    std::int64_t blocks_taken = 0;
    double card_frames_due = 0;
    std::vector<std::int16_t> chunk;
    const auto retraces = static_cast<int>(seconds * retraces_per_second);
    for (int n = 1; n <= retraces; ++n) {
        const double t = n / retraces_per_second;
        const bool measured = n > retraces * 3 / 4;
        // The device takes what its clock has come to.
        const auto blocks_due = static_cast<std::int64_t>(t * device_rate * (1 + drift) / device_block);
        for (; blocks_taken < blocks_due; ++blocks_taken) {
            if (n > 1 && queued < device_block) ++run.underruns;
            const std::uint32_t taken = std::min(queued, device_block);
            queued -= taken;
            if (measured) run.frames_taken += taken;
        }
        // The card's output since the last retrace: 629 or 630 frames.
        const double due = t * rate;
        const auto frames = static_cast<std::size_t>(due - card_frames_due);
        card_frames_due += static_cast<double>(frames);
        chunk.assign(frames * 2, 1000);
        run.depths.push_back(queued);
        const PacedAudio paced = pacer.pace(chunk, queued);
        if (paced.clear_queue) {
            ++run.clears;
            queued = 0;
        }
        if (paced.silence_frames) ++run.refills;
        const std::size_t stretched = paced.samples.size() / 2 - paced.silence_frames;
        const double converted = static_cast<double>(frames) * device_rate / rate;
        run.worst_stretch = std::max(run.worst_stretch, std::abs(static_cast<double>(stretched) / converted - 1));
        queued += static_cast<std::uint32_t>(paced.samples.size() / 2);
        if (measured) run.frames_out += static_cast<std::int64_t>(stretched);
    }
    return run;
}

class DeviceDrift : public testing::TestWithParam<double> {};

TEST_P(DeviceDrift, QueueSettlesAtADepthWithoutGapsAndEachChunkStaysWithinSixPerCent)
{
    const double drift = GetParam();
    const PacedRun run = simulate(drift, 60);
    const std::uint32_t target = AudioPacer(rate).target_frames();
    EXPECT_EQ(target, 1764u) << "40 ms";
    EXPECT_EQ(run.refills, 1) << "only the first chunk primes the queue";
    EXPECT_EQ(run.clears, 0);
    EXPECT_EQ(run.underruns, 0);
    // One frame of the limit is the rounding of a chunk's length to whole frames.
    EXPECT_LE(run.worst_stretch, 0.06 + 1.0 / 629);
    // Settled: over the last quarter the depth keeps within a device block and a chunk,
    // around a level that does not move, and the pacer hands over what the device takes.
    const auto quarter = static_cast<std::ptrdiff_t>(run.depths.size() / 4);
    const auto [low, high] = std::minmax_element(run.depths.end() - quarter, run.depths.end());
    EXPECT_GT(*low, 0u);
    EXPECT_LE(*high - *low, device_block + 640);
    const auto mean = [&](std::ptrdiff_t from, std::ptrdiff_t to) {
        double sum = 0;
        for (auto i = from; i < to; ++i) sum += run.depths[static_cast<std::size_t>(i)];
        return sum / static_cast<double>(to - from);
    };
    const auto size = static_cast<std::ptrdiff_t>(run.depths.size());
    EXPECT_NEAR(mean(size - 2 * quarter, size - quarter), mean(size - quarter, size), 32.0);
    EXPECT_NEAR(static_cast<double>(run.frames_out), static_cast<double>(run.frames_taken),
                0.002 * static_cast<double>(run.frames_taken));
    if (drift == 0) { EXPECT_NEAR(mean(size - quarter, size), target, device_block); }
}

INSTANTIATE_TEST_SUITE_P(Drifts, DeviceDrift, testing::Values(-0.05, -0.02, 0.0, 0.02, 0.05));

// A device at a rate of its own (the web page's audio context), with a deeper queue: the
// stretch converts the card's rate, and the depth settles at the target in its frames.
TEST(AudioPacer, ConvertsToTheDevicesRateAtItsDepth)
{
    constexpr std::uint32_t device_rate = 48'000;
    for (const double drift : {-0.02, 0.0, 0.02}) {
        const PacedRun run = simulate(drift, 60, device_rate, 0.050);
        EXPECT_EQ(run.refills, 1) << drift;
        EXPECT_EQ(run.clears, 0) << drift;
        EXPECT_EQ(run.underruns, 0) << drift;
        EXPECT_LE(run.worst_stretch, 0.06 + 1.0 / 629) << drift;
        EXPECT_NEAR(static_cast<double>(run.frames_out), static_cast<double>(run.frames_taken),
                    0.002 * static_cast<double>(run.frames_taken))
            << drift;
        if (drift == 0) {
            double sum = 0;
            const std::size_t quarter = run.depths.size() / 4;
            for (std::size_t i = run.depths.size() - quarter; i < run.depths.size(); ++i) sum += run.depths[i];
            EXPECT_NEAR(sum / static_cast<double>(quarter), 2400, device_block) << "50 ms";
        }
    }
}

TEST(AudioPacer, RefillsADrainedQueueWithSilenceAndDropsOneFarBehind)
{
    AudioPacer pacer(rate);
    const std::uint32_t target = pacer.target_frames();
    const std::vector<std::int16_t> chunk(630 * 2, 500);
    PacedAudio paced = pacer.pace(chunk, 0);
    EXPECT_FALSE(paced.clear_queue);
    ASSERT_EQ(paced.silence_frames, target);
    const auto silence = paced.samples.first(2 * target);
    EXPECT_TRUE(std::all_of(silence.begin(), silence.end(), [](std::int16_t s) { return s == 0; }));
    EXPECT_EQ(paced.samples[2 * target], 500) << "the chunk follows the silence";

    paced = pacer.pace(chunk, target);
    EXPECT_EQ(paced.silence_frames, 0u);
    EXPECT_FALSE(paced.clear_queue);
    paced = pacer.pace(chunk, 0);  // a stall drained it
    EXPECT_EQ(paced.silence_frames, target);

    paced = pacer.pace(chunk, 4 * target);
    EXPECT_FALSE(paced.clear_queue) << "four times the depth is still kept";
    paced = pacer.pace(chunk, 4 * target + 1);
    EXPECT_TRUE(paced.clear_queue);
    EXPECT_EQ(paced.silence_frames, 0u);

    EXPECT_TRUE(pacer.pace(std::vector<std::int16_t>(1, 7), target).samples.empty()) << "less than a frame";
}

// A depth far off for long: the correction grows until the limit holds it, 6 % either way.
TEST(AudioPacer, CorrectionStopsAtSixPerCent)
{
    const std::vector<std::int16_t> chunk(630 * 2, 500);
    struct Case {
        std::uint32_t quarters;    // the depth, in quarters of the target
        std::size_t limit_frames;  // 630 x 0.94 or 630 x 1.06, in whole frames
    };
    for (const Case c : {Case{16, 592}, Case{1, 667}}) {
        AudioPacer pacer(rate);
        const std::uint32_t queued = pacer.target_frames() * c.quarters / 4;
        std::size_t frames = 0;
        for (int i = 0; i < 300; ++i) {
            frames = pacer.pace(chunk, queued).samples.size() / 2;
            ASSERT_GE(frames, 592u);
            ASSERT_LE(frames, 668u);
        }
        EXPECT_NEAR(static_cast<double>(frames), static_cast<double>(c.limit_frames), 1.0) << c.quarters << " quarters";
    }
}

struct StretchCase {
    std::size_t in_frames, out_frames;
};

class Stretch : public testing::TestWithParam<StretchCase> {};

// A ramp stays a ramp: every output frame lies on the line through the input's first and
// last frames, which are kept.
TEST_P(Stretch, InterpolatesLinearlyBetweenTheKeptEnds)
{
    const auto [in_frames, out_frames] = GetParam();
    std::vector<std::int16_t> in;
    for (std::size_t i = 0; i < in_frames; ++i) {
        in.push_back(static_cast<std::int16_t>(40 * i));
        in.push_back(static_cast<std::int16_t>(-40 * static_cast<int>(i)));
    }
    std::vector<std::int16_t> out = {11, 22};  // appended after what is there
    stretch_frames(in, out_frames, out);
    ASSERT_EQ(out.size(), 2 + 2 * out_frames);
    EXPECT_EQ(out[0], 11);
    EXPECT_EQ(out[1], 22);
    const double step = out_frames > 1 ? static_cast<double>(in_frames - 1) / static_cast<double>(out_frames - 1) : 0;
    for (std::size_t j = 0; j < out_frames; ++j) {
        EXPECT_NEAR(out[2 + 2 * j], 40 * step * static_cast<double>(j), 0.5) << "frame " << j;
        EXPECT_EQ(out[2 + 2 * j + 1], -out[2 + 2 * j]) << "frame " << j;
    }
    if (in_frames > 1 && out_frames > 1) { EXPECT_EQ(out.back(), in.back()); }
}

INSTANTIATE_TEST_SUITE_P(Lengths, Stretch,
                         testing::Values(StretchCase{630, 592}, StretchCase{630, 667}, StretchCase{630, 630},
                                         StretchCase{2, 3}, StretchCase{1, 4}, StretchCase{5, 1}));

}  // namespace
