// The window's part map: made the first time something needs it (a seek, Page Up or Down,
// the timeline) by a child process while the show goes on (and by another one the
// timeline's previews), or taken from the machine's
// thread when it made one for --start-at. The window thread's.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "host/session/options.h"
#include "host/session/part_map_child.h"
#include "host/session/show_control.h"
#include "host/window/mailbox.h"

class WindowPartMap {
public:
    WindowPartMap(const HostOptions& options, Mailbox& box, ShowControl& control)
        : options_(options), box_(box), control_(control)
    {
    }

    // Takes the map once it is there and runs what waited for it; true when it came now.
    bool take();
    // Runs `action` with the map: at once when it is there, else once it is made.
    void with_map(std::function<void()> action);

    bool mapped() const { return mapped_; }
    const std::vector<std::int64_t>& part_starts() const { return part_starts_; }
    // The show's last retrace (or, without the card, a while past the hold).
    std::int64_t last_frame() const { return last_frame_; }
    // Without the card nothing lies beyond the hold.
    std::int64_t last_seekable() const { return hold_frame_ ? hold_frame_ : last_frame_; }
    // The pictures a drag along the timeline shows, once the second child has made them
    // (it starts with the map's, and takes longer: it draws every picture).
    const PreviewStore* previews() const { return previews_ ? &*previews_ : nullptr; }

private:
    void ask_previews();
    using Clock = std::chrono::steady_clock;
    enum MapChild { not_asked, asked, started, failed };

    const HostOptions& options_;
    Mailbox& box_;
    ShowControl& control_;
    bool mapped_ = false;
    std::vector<std::int64_t> part_starts_;
    std::int64_t last_frame_ = 1;
    std::int64_t hold_frame_ = 0;
    // The child is started on the machine's thread, at a retrace: there the show's state,
    // which the child takes a copy of, stands between two steps.
    PartMapChild map_child_, preview_child_;
    std::atomic<int> map_child_state_{not_asked}, preview_child_state_{not_asked};
    std::optional<PreviewStore> previews_;
    Clock::time_point map_asked_at_{}, previews_asked_at_{};
    std::vector<std::function<void()>> waiting_for_map_;
};
