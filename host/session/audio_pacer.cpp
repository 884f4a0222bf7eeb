#include "host/session/audio_pacer.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double depth_smoothing = 1.0 / 32;
constexpr double depth_correction = 1.0 / 32;  // frames of stretch per frame of depth error
constexpr double max_stretch = 0.06;

}  // namespace

AudioPacer::AudioPacer(std::uint32_t rate_hz, double target_seconds, double ratio)
    : target_frames_(static_cast<std::uint32_t>(target_seconds * rate_hz)), ratio_(ratio)
{
}

PacedAudio AudioPacer::pace(std::span<const std::int16_t> chunk, std::uint32_t queued_frames)
{
    PacedAudio paced;
    out_.clear();
    if (chunk.size() < 2) return paced;
    if (queued_frames == 0) {
        // Drained: prime it back to its depth rather than letting every push underrun again.
        std::uint32_t depth = target_frames_;
        if (restarted_) depth = static_cast<std::uint32_t>(std::max(0.0, target_frames_ + smoothed_depth_error_));
        else smoothed_depth_error_ = 0;
        paced.silence_frames = depth;
        out_.assign(static_cast<std::size_t>(depth) * 2, 0);
        queued_frames = depth;
    } else if (queued_frames > 4 * target_frames_) {
        paced.clear_queue = true;
        queued_frames = 0;
    }
    restarted_ = false;
    const double error = static_cast<double>(queued_frames) - target_frames_;
    smoothed_depth_error_ += (error - smoothed_depth_error_) * depth_smoothing;
    const double frames = static_cast<double>(chunk.size() / 2) * ratio_;
    const double wanted = std::clamp(frames - smoothed_depth_error_ * depth_correction + frame_carry_,
                                     frames * (1 - max_stretch), frames * (1 + max_stretch));
    const auto out_frames = std::max<std::size_t>(1, static_cast<std::size_t>(wanted));
    frame_carry_ = wanted - static_cast<double>(out_frames);
    stretch_frames(chunk, out_frames, out_);
    paced.samples = out_;
    return paced;
}

void AudioPacer::restart() { restarted_ = true; }

void stretch_frames(std::span<const std::int16_t> in, std::size_t out_frames, std::vector<std::int16_t>& out)
{
    const std::size_t in_frames = in.size() / 2;
    const std::size_t first = out.size();
    out.resize(first + out_frames * 2);
    const std::span<std::int16_t> to(out.data() + first, out_frames * 2);
    if (out_frames == in_frames || out_frames == 1 || in_frames == 1) {
        for (std::size_t j = 0; j < out_frames; ++j) {
            const std::size_t i = std::min(j, in_frames - 1);
            to[2 * j] = in[2 * i];
            to[2 * j + 1] = in[2 * i + 1];
        }
        return;
    }
    const double step = static_cast<double>(in_frames - 1) / static_cast<double>(out_frames - 1);
    for (std::size_t j = 0; j < out_frames; ++j) {
        const double x = static_cast<double>(j) * step;
        const std::size_t i = std::min(static_cast<std::size_t>(x), in_frames - 2);
        const double f = x - static_cast<double>(i);
        for (std::size_t c = 0; c < 2; ++c) {
            const double a = in[2 * i + c], b = in[2 * (i + 1) + c];
            to[2 * j + c] = static_cast<std::int16_t>(std::lround(a + (b - a) * f));
        }
    }
}
