// Paces the card's output into a sound device whose clock is not the machine's (the
// window host's machine thread, the web page's host). The device's queue is kept at a
// target depth (40 ms unless the host says otherwise): each chunk is stretched or squeezed
// (by linear interpolation, at most 6 %) toward that depth, so that the queue neither
// drains into gaps nor grows, and a queue that has drained (at start-up or after a stall)
// is refilled to it with silence at once. The same stretch converts to a device rate other
// than the card's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// What to hand the device for one chunk.
struct PacedAudio {
    bool clear_queue = false;               // drop what is queued first: it lags far behind the picture
    std::uint32_t silence_frames = 0;       // the refill at the start of `samples`
    std::span<const std::int16_t> samples;  // interleaved stereo, valid until the next chunk
};

class AudioPacer {
public:
    // `rate_hz`: the device's rate; `ratio`: its frames per frame of the card's.
    explicit AudioPacer(std::uint32_t rate_hz, double target_seconds = 0.040, double ratio = 1.0);

    // One chunk of interleaved stereo, with the frames the device holds queued now.
    PacedAudio pace(std::span<const std::int16_t> chunk, std::uint32_t queued_frames);

    std::uint32_t target_frames() const { return target_frames_; }
    // The queue was emptied on purpose (a seek): refill it to the depth it kept before,
    // so that the sound lags the picture as far as it did, and keep the correction.
    void restart();

private:
    std::uint32_t target_frames_;
    double ratio_;
    // The depth is smoothed first: it jumps by a device buffer whenever the device takes
    // one, and the correction must not warble.
    double smoothed_depth_error_ = 0;
    double frame_carry_ = 0;  // the fraction of a frame the last chunk's length left over
    bool restarted_ = false;
    std::vector<std::int16_t> out_;
};

// Resamples interleaved stereo to `out_frames` frames by linear interpolation, the first
// and last frames kept; appends to `out`.
void stretch_frames(std::span<const std::int16_t> in, std::size_t out_frames, std::vector<std::int16_t>& out);
