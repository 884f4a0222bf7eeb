#include "host/window/mailbox.h"

#include <algorithm>
#include <utility>

std::vector<std::uint8_t> Mailbox::post(const Frame& frame, std::span<const std::uint8_t, 64000> pixels,
                                        std::span<const std::uint8_t, 768> dac)
{
    std::lock_guard guard(lock_);
    // Most retraces show the picture of the one before (a page held, an effect drawing at
    // half the rate): no copy then.
    if (!std::equal(pixels_.begin(), pixels_.end(), pixels.begin()) ||
        !std::equal(dac_.begin(), dac_.end(), dac.begin())) {
        std::copy(pixels.begin(), pixels.end(), pixels_.begin());
        std::copy(dac.begin(), dac.end(), dac_.begin());
        ++picture_number_;
    }
    if (calm_.at_retrace()) ++picture_number_;
    // A frame the window thread has not taken yet keeps what was measured at it (a seek's
    // time, the sound's lag), so that a late window thread still reports it.
    std::optional<LandedSeek> seek = frame.seek;
    std::optional<double> sound_lag = frame.sound_lag;
    if (frame_ready_) {
        if (!seek) seek = frame_.seek;
        if (!sound_lag) sound_lag = frame_.sound_lag;
    }
    frame_ = frame;
    frame_.seek = seek;
    frame_.sound_lag = sound_lag;
    frame_.parts = nullptr;
    frame_ready_ = true;
    if (frame.under_way) under_way_seen_ = true;
    if (frame.parts) parts_seen_ = *frame.parts;
    return std::exchange(keys_, {});
}

void Mailbox::forget_calm()
{
    std::lock_guard guard(lock_);
    calm_.forget();
}

void Mailbox::set_map(const PartMap& map)
{
    std::lock_guard guard(lock_);
    map_ = map;
}

Mailbox::Taken Mailbox::take()
{
    std::lock_guard guard(lock_);
    Taken taken;
    taken.under_way = under_way_seen_;
    if (frame_ready_ && under_way_seen_) {
        if (shown_number_ != picture_number_) {
            shown_pixels_ = pixels_;
            shown_dac_ = dac_;
            shown_number_ = picture_number_;
            calm_.take();
        }
        taken.fresh = true;
        taken.seek = frame_.seek;
        taken.sound_lag = frame_.sound_lag;
    }
    frame_ready_ = false;
    taken.frame = frame_.frame;
    taken.song_position = frame_.song_position;
    taken.song_row = frame_.song_row;
    return taken;
}

void Mailbox::press_key(std::uint8_t code)
{
    std::lock_guard guard(lock_);
    keys_.push_back(code);
}

std::optional<PartMap> Mailbox::map() const
{
    std::lock_guard guard(lock_);
    return map_;
}

std::vector<std::int64_t> Mailbox::parts_seen() const
{
    std::lock_guard guard(lock_);
    return parts_seen_;
}

std::int64_t Mailbox::frame() const
{
    std::lock_guard guard(lock_);
    return frame_.frame;
}
