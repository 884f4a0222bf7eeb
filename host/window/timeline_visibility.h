// When the timeline shows, as video players show their controls: while the pointer moves
// over the window and for 3 s after it stops (then it fades out in half a second), all the
// while the pointer rests on it or drags along it, and from O until O again.
#pragma once

#include <chrono>

class TimelineVisibility {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr auto shown_for = std::chrono::seconds(3);
    static constexpr auto fade = std::chrono::milliseconds(500);

    void pointer_moved(Clock::time_point now, bool over_bar)
    {
        last_move_ = now;
        moved_ = true;
        over_bar_ = over_bar;
    }
    void pointer_left() { over_bar_ = false; }
    void set_dragging(bool dragging) { dragging_ = dragging; }
    // O: shown until O again (a fading timeline counts as shown, and goes).
    void toggle_pinned(Clock::time_point now)
    {
        pinned_ = !pinned_ && opacity(now) < 1;
        if (!pinned_) moved_ = false;
    }
    bool pinned() const { return pinned_; }
    // 0 (hidden) to 1.
    double opacity(Clock::time_point now) const
    {
        if (pinned_ || dragging_ || over_bar_) return 1;
        if (!moved_) return 0;
        const auto idle = now - last_move_;
        if (idle < shown_for) return 1;
        const double fading = std::chrono::duration<double>(idle - shown_for) / fade;
        return fading >= 1 ? 0 : 1 - fading;
    }

private:
    Clock::time_point last_move_{};
    bool moved_ = false, over_bar_ = false, dragging_ = false, pinned_ = false;
};
