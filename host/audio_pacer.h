// Feeds a sound device whose clock is not the machine's. Each chunk of the card's output
// is stretched or squeezed (by linear interpolation, at most 6%) toward a target queue
// depth, so that the device's queue neither drains into gaps nor grows. The depth is
// smoothed first: it jumps by a device buffer whenever the device takes one, and the
// correction must not warble. The same stretch converts to a device rate other than the
// card's.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

class AudioPacer {
public:
    // `ratio`: device frames per card frame (1 when the device runs at the card's rate).
    explicit AudioPacer(std::uint32_t target_frames, double ratio = 1.0);

    enum class Refill {
        none,
        prime,  // drained (start-up or a stall): queue target_frames() of silence first
        drop,   // far behind the picture: empty the queue to catch up
    };
    // Looks at the device's queue (in frames) before a chunk goes in.
    Refill check(std::uint32_t queued_frames);
    // The chunk (interleaved stereo) as the device should get it, after check().
    std::span<const std::int16_t> pace(std::span<const std::int16_t> samples);

    std::uint32_t target_frames() const { return target_; }

private:
    void stretch(std::span<const std::int16_t> in, std::size_t out_frames);

    std::uint32_t target_;
    double ratio_;
    double smoothed_depth_error_ = 0;
    double frame_carry_ = 0;
    std::vector<std::int16_t> paced_;
};
