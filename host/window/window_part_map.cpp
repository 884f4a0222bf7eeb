#include "host/window/window_part_map.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "host/session/console.h"

namespace {

constexpr std::int64_t seek_long = 701;  // a seek of 10 s

}  // namespace

bool WindowPartMap::take()
{
    if (!previews_ && preview_child_state_.load(std::memory_order_acquire) == started) {
        bool child_failed = false;
        if (preview_child_.poll(child_failed)) {
            previews_ = preview_child_.take_previews();
            if (options_.stats && previews_)
                host_line("made %zu previews (%.1f MiB) in %.3f s", previews_->size(),
                          static_cast<double>(previews_->bytes()) / (1 << 20),
                          std::chrono::duration<double>(Clock::now() - previews_asked_at_).count());
        }
        if (child_failed || (preview_child_state_ == started && !preview_child_.running() && !previews_)) {
            preview_child_state_ = failed;
            host_line("could not make the timeline's previews: a drag along it shows the picture where it ends");
        }
    }
    if (mapped_) return false;
    std::optional<PartMap> map = box_.map();
    if (!map && map_child_state_.load(std::memory_order_acquire) == started) {
        bool child_failed = false;
        map = map_child_.poll(child_failed);
        if (child_failed) {
            map_child_state_ = failed;
            host_line("could not map the show's parts: seeks, Page Up, Page Down and the timeline are off");
            waiting_for_map_.clear();
        } else if (map && options_.stats) {
            host_line("mapped the show's parts in %.3f s",
                      std::chrono::duration<double>(Clock::now() - map_asked_at_).count());
        }
    }
    if (!map) return false;
    mapped_ = true;
    ask_previews();  // when the map came from the machine's thread (--start-at)
    part_starts_ = map->starts;
    hold_frame_ = map->hold_frame;
    last_frame_ = map->ended ? map->last_frame : std::max<std::int64_t>(hold_frame_ + seek_long, 1);
    for (const auto& action : std::exchange(waiting_for_map_, {})) action();
    return true;
}

void WindowPartMap::ask_previews()
{
    if (preview_child_state_ != not_asked) return;
    preview_child_state_ = asked;
    previews_asked_at_ = Clock::now();
    control_.at_next_retrace([this] {
        if (preview_child_.start(options_, true)) preview_child_state_.store(started, std::memory_order_release);
        else preview_child_state_ = failed;
    });
}

void WindowPartMap::with_map(std::function<void()> action)
{
    take();
    if (mapped_) {
        action();
        return;
    }
    if (map_child_state_ == failed) return;
    waiting_for_map_.push_back(std::move(action));
    if (map_child_state_ != not_asked) return;
    map_child_state_ = asked;
    map_asked_at_ = Clock::now();
    ask_previews();
    control_.at_next_retrace([this] {
        if (map_child_.start(options_)) {
            map_child_state_.store(started, std::memory_order_release);
            return;
        }
        host_line("cannot map the show's parts: %s", std::strerror(errno));
        map_child_state_ = failed;
    });
}
