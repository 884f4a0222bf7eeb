// Time control of the window host, shared by its two threads: the window's thread asks
// (seek, pause, step, fast-forward), the machine's thread answers at every retrace it
// serves. A seek is a fresh run of the show from its start in virtual time to the asked
// retrace, then on in real time; a step back is a seek, a step forward from a moment
// reached in virtual time runs one retrace more in virtual time.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <vector>

class ShowControl {
public:
    // ---- The window's thread --------------------------------------------------------
    // To retrace `frame` (from 1; 0: the show's start as the program starts it, in real
    // time). Keeps a pause.
    void seek_to(std::int64_t frame);
    // By `frames` from the retrace served last, or from the target of a seek asked or
    // under way (seeks pressed in a row add up); kept within 1 .. `last`.
    void seek_by(std::int64_t frames, std::int64_t last = std::numeric_limits<std::int64_t>::max());
    // Where the show is going: the seek asked or under way, else the retrace served last
    // (what Page Up and Page Down start from).
    std::int64_t target() const;
    void toggle_pause();
    // While paused, one retrace forward (+1) or back (-1).
    void step(int direction);
    void set_fast(bool fast);
    // Ends the wait of a paused machine thread (the run is ending).
    void release();
    // Something for the machine's thread to do at its next retrace (or at once while it
    // waits, paused), where the show stands between two of its steps.
    void at_next_retrace(std::function<void()> task);

    bool paused() const;
    bool fast() const;
    // The retrace the machine's thread served last, and whether a seek is under way.
    std::int64_t frame() const;
    bool seeking() const;
    // Where the machine's thread waits, paused, and how many times it began to wait.
    std::int64_t waits() const;

    // ---- The machine's thread -------------------------------------------------------
    struct Answer {
        std::optional<std::int64_t> restart_at;  // end this run; run again to this retrace
        bool virtual_step = false;               // run to the next retrace in virtual time
        bool resumed = false;                    // the machine waited (paused): its clock must leave that out
        bool fast = false;                       // run at four times real time
    };
    // At retrace `frame`, reached in virtual time or not (`exact`); waits while paused.
    // Runs the tasks given meanwhile.
    Answer at_retrace(std::int64_t frame, bool exact);
    // A run from its start to `frame` begins (the seek's own work).
    void seek_started(std::int64_t frame);

private:
    void run_tasks(std::unique_lock<std::mutex>& guard);

    mutable std::mutex lock_;
    std::vector<std::function<void()>> tasks_;
    std::condition_variable wake_;
    std::optional<std::int64_t> seek_;  // asked, not yet begun
    bool seeking_ = false;              // a run to a retrace is under way
    std::int64_t seek_target_ = 0;      // the retrace it runs to
    bool paused_ = false, fast_ = false, released_ = false;
    int steps_ = 0;
    std::int64_t waits_ = 0;
    std::int64_t frame_ = 0;
};
