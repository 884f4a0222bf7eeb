// The window host's machine thread: runs the show in real time, again from its start in
// virtual time for every seek, and hands each retrace's frame to the window's thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "host/session/options.h"
#include "host/session/part_map.h"
#include "host/session/show_control.h"
#include "host/window/mailbox.h"
#include "host/window/window_audio.h"

class MachineSide {
public:
    // `wake`: tells the window's thread a frame is in the mailbox.
    MachineSide(const HostOptions& options, Mailbox& box, ShowControl& control, WindowAudio& audio,
                std::function<void()> wake)
        : options_(options), box_(box), control_(control), audio_(audio), wake_(std::move(wake))
    {
    }

    // Until the show ends or the host stops it; the status is left in the mailbox.
    void run();

private:
    using Clock = std::chrono::steady_clock;

    void begin_seek(std::int64_t frame);
    void seek_reached(std::int64_t frame);
    void follow_parts(std::int64_t frame);
    void hand_over(std::int64_t frame);
    void retrace(std::int64_t frame);

    const HostOptions& options_;
    Mailbox& box_;
    ShowControl& control_;
    WindowAudio& audio_;
    std::function<void()> wake_;
    std::int64_t restart_at_ = 0;
    PartFollower follower_;
    bool parts_changed_ = false;
    bool arrived_in_virtual_time_ = false;
    bool stepped_ = false;
    Clock::time_point seek_begun_{};
    std::optional<LandedSeek> landed_;
};
