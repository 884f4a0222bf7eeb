#include "host/audio_pacer.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double depth_smoothing = 1.0 / 32;
constexpr double depth_correction = 1.0 / 32;  // frames of stretch per frame of depth error
constexpr double max_stretch = 0.06;

}  // namespace

AudioPacer::AudioPacer(std::uint32_t target_frames, double ratio) : target_(target_frames), ratio_(ratio) {}

AudioPacer::Refill AudioPacer::check(std::uint32_t queued_frames)
{
    Refill refill = Refill::none;
    if (queued_frames == 0) {
        // Primed back to its depth with silence rather than letting every push underrun again.
        refill = Refill::prime;
        queued_frames = target_;
        smoothed_depth_error_ = 0;
    } else if (queued_frames > 4 * target_) {
        refill = Refill::drop;
        queued_frames = 0;
    }
    const double error = static_cast<double>(queued_frames) - target_;
    smoothed_depth_error_ += (error - smoothed_depth_error_) * depth_smoothing;
    return refill;
}

std::span<const std::int16_t> AudioPacer::pace(std::span<const std::int16_t> samples)
{
    if (samples.size() < 2) return {};
    const double frames = static_cast<double>(samples.size() / 2) * ratio_;
    const double wanted = std::clamp(frames - smoothed_depth_error_ * depth_correction + frame_carry_,
                                     frames * (1 - max_stretch), frames * (1 + max_stretch));
    const auto out_frames = std::max<std::size_t>(1, static_cast<std::size_t>(wanted));
    frame_carry_ = wanted - static_cast<double>(out_frames);
    stretch(samples, out_frames);
    return paced_;
}

// Resamples interleaved stereo to `out_frames` frames, first and last frames kept.
void AudioPacer::stretch(std::span<const std::int16_t> in, std::size_t out_frames)
{
    const std::size_t in_frames = in.size() / 2;
    paced_.resize(out_frames * 2);
    if (out_frames == in_frames || out_frames == 1 || in_frames == 1) {
        for (std::size_t j = 0; j < out_frames; ++j) {
            const std::size_t i = std::min(j, in_frames - 1);
            paced_[2 * j] = in[2 * i];
            paced_[2 * j + 1] = in[2 * i + 1];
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
            paced_[2 * j + c] = static_cast<std::int16_t>(std::lround(a + (b - a) * f));
        }
    }
}
