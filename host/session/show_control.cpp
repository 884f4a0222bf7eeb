/*
 * Passes requests from one thread to another through fields guarded by one mutex. The asking calls
 * record a seek, a pause or steps, and the waiting thread is woken once the lock is dropped.
 * at_retrace runs the queued tasks first, then looks for a seek, and waits only when paused with
 * nothing to do. It returns a seek without clearing it: seek_started must follow, or the next
 * retrace asks for the same restart again.
 */
#include "host/session/show_control.h"

#include <algorithm>
#include <utility>

void ShowControl::seek_to(std::int64_t frame)
{
    {
        std::lock_guard guard(lock_);
        seek_ = std::max<std::int64_t>(0, frame);
        steps_ = 0;
    }
    wake_.notify_all();
}

void ShowControl::seek_by(std::int64_t frames, std::int64_t last)
{
    {
        std::lock_guard guard(lock_);
        // Seeks pressed in a row add up, also while the run to the first one is under way.
        const std::int64_t from = seek_ ? *seek_ : seeking_ ? seek_target_ : frame_;
        // The upper bound is raised to at least 1 because std::clamp needs ordered bounds. From
        // retrace 5, -10 gives 1.
        seek_ = std::clamp<std::int64_t>(from + frames, 1, std::max<std::int64_t>(1, last));
        steps_ = 0;
    }
    wake_.notify_all();
}

std::int64_t ShowControl::target() const
{
    std::lock_guard guard(lock_);
    return seek_ ? std::max<std::int64_t>(1, *seek_) : seeking_ ? seek_target_ : frame_;
}

void ShowControl::toggle_pause()
{
    {
        std::lock_guard guard(lock_);
        paused_ = !paused_;
        steps_ = 0;
    }
    wake_.notify_all();
}

void ShowControl::step(int direction)
{
    {
        std::lock_guard guard(lock_);
        if (!paused_) return;
        if (direction < 0) {
            // Counts from a seek still pending, so two steps back from retrace 100 ask for 99,
            // then 98.
            seek_ = std::max<std::int64_t>(1, (seek_ ? *seek_ : frame_) - 1);
            steps_ = 0;
        } else if (seek_) {
            ++*seek_;
        } else {
            ++steps_;
        }
    }
    wake_.notify_all();
}

void ShowControl::set_fast(bool fast)
{
    std::lock_guard guard(lock_);
    fast_ = fast;
}

void ShowControl::release()
{
    {
        std::lock_guard guard(lock_);
        // Nothing here sets this back, so later retraces do not wait either, even while paused()
        // is still true.
        released_ = true;
    }
    wake_.notify_all();
}

void ShowControl::at_next_retrace(std::function<void()> task)
{
    {
        std::lock_guard guard(lock_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_all();
}

void ShowControl::run_tasks(std::unique_lock<std::mutex>& guard)
{
    while (!tasks_.empty()) {
        // The list is taken out and the lock dropped, so a task may call this class itself; tasks
        // it queues run in the next round.
        const auto tasks = std::exchange(tasks_, {});
        guard.unlock();
        for (const auto& task : tasks) task();
        guard.lock();
    }
}

bool ShowControl::paused() const
{
    std::lock_guard guard(lock_);
    return paused_;
}

bool ShowControl::fast() const
{
    std::lock_guard guard(lock_);
    return fast_;
}

std::int64_t ShowControl::frame() const
{
    std::lock_guard guard(lock_);
    return frame_;
}

bool ShowControl::seeking() const
{
    std::lock_guard guard(lock_);
    return seeking_ || seek_.has_value();
}

std::int64_t ShowControl::waits() const
{
    std::lock_guard guard(lock_);
    return waits_;
}

void ShowControl::seek_started(std::int64_t frame)
{
    std::lock_guard guard(lock_);
    seek_.reset();
    seeking_ = true;
    seek_target_ = frame;
}

ShowControl::Answer ShowControl::at_retrace(std::int64_t frame, bool exact)
{
    std::unique_lock guard(lock_);
    frame_ = frame;
    seeking_ = false;
    Answer answer;
    bool waited = false;
    for (;;) {
        run_tasks(guard);
        if (seek_) {
            answer.restart_at = seek_;
            return answer;
        }
        if (!paused_ || released_) break;
        if (steps_ > 0) {
            // The pause stays set, so the next retrace waits again once the steps are used up.
            --steps_;
            // A moment reached in real time is not the one a run in virtual time reaches:
            // stepping from it runs the show again.
            if (exact) answer.virtual_step = true;
            else answer.restart_at = frame + 1;
            return answer;
        }
        // Counted once for each call, however often the wait wakes for tasks or without cause.
        if (!waited) ++waits_;
        waited = true;
        wake_.wait(guard);
    }
    answer.resumed = waited;
    answer.fast = fast_;
    return answer;
}
