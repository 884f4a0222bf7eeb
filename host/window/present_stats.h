// The window thread's measurements of what it presents: the frame rate over the last
// second (which the timeline shows) and, with --stats, how long each seek took, how long
// the picture stood still, and how far the sound lags the picture after a seek or a pause.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

// A run to a seek's retrace that has reached it: where, and how long it took.
struct LandedSeek {
    std::int64_t frame = 0;
    double seconds = 0;
};

class PresentStats {
public:
    using Clock = std::chrono::steady_clock;

    // `report`: --stats, the lines on standard error.
    explicit PresentStats(bool report) : report_(report) {}

    // A seek, a restart or the end of a pause: the lag is measured over the frames after it.
    void note_event(const char* what);
    // A frame fresh from the machine presented at `now`; `seek` when it is the first since a
    // run to a seek's retrace ended (that retrace, or one before it if the window fell
    // behind), `lag` the sound's lag behind it.
    void presented(Clock::time_point now, std::int64_t frame, std::optional<LandedSeek> seek, std::optional<double> lag,
                   bool paused);
    double presented_fps() const;
    // The last lines, when the window host is done.
    void report_end(bool shut_down) const;

private:
    void measure_lag(std::int64_t frame, std::optional<double> lag);

    bool report_;
    // The presented frame rate over the last second.
    std::vector<Clock::time_point> recent_presents_;
    long long presented_ = 0;
    Clock::time_point first_present_{}, last_present_{};
    // Measuring a seek or a pause: frames presented since, the present before it.
    int frames_since_event_ = -1;
    double lag_sum_ = 0;
    int lags_ = 0;
    std::deque<double> recent_lags_;  // over the last frames presented
    std::optional<double> lag_before_;
    std::string event_;
    Clock::time_point before_event_{};
};
