/*
 * Turns the times and sound lags of presented frames into a frame rate and report lines. Each
 * present feeds the rate's window, then the seek line, then the lag measurement, which an event
 * arms and which disarms itself when its frames are counted. An event must be noted before the
 * first frame that follows it is presented, since it takes the last present as the moment before
 * it.
 */
#include "host/window/present_stats.h"

#include <cstdio>

#include "host/session/console.h"

namespace {

// The frames after a seek or a pause over which the sound's lag is measured (its average:
// the device takes the queue in blocks of a few milliseconds).
constexpr int lag_measured_after = 5, lag_measured_over = 20;
constexpr long long steady_after = 100;

}  // namespace

// Drops a measurement still under way. The average lag before the event is fixed here, because
// measure_lag goes on replacing the recent lags it comes from.
void PresentStats::note_event(const char* what)
{
    event_ = what;
    frames_since_event_ = 0;
    lag_sum_ = 0;
    lags_ = 0;
    lag_before_.reset();
    if (!recent_lags_.empty()) {
        double sum = 0;
        for (const double l : recent_lags_) sum += l;
        lag_before_ = sum / static_cast<double>(recent_lags_.size());
    }
    before_event_ = last_present_;
}

double PresentStats::presented_fps() const
{
    // N presents span N - 1 intervals, so one alone gives no rate; 71 of them over one second give
    // 70.
    if (recent_presents_.size() < 2) return 0;
    return static_cast<double>(recent_presents_.size() - 1) /
           std::chrono::duration<double>(recent_presents_.back() - recent_presents_.front()).count();
}

void PresentStats::presented(Clock::time_point now, std::int64_t frame, std::optional<LandedSeek> seek,
                             std::optional<double> lag, bool paused)
{
    recent_presents_.push_back(now);
    // Two are kept however old, so a slow rate still shows: presents 4 s apart give 0.25.
    while (recent_presents_.size() > 2 && now - recent_presents_.front() > std::chrono::seconds(1))
        recent_presents_.erase(recent_presents_.begin());
    if (report_ && seek) {
        // Playing, the picture stands still from the last frame before the seek.
        char stood[64] = "";
        if (presented_ && !paused && event_ == "seek")
            std::snprintf(stood, sizeof stood, "; the picture stood still for %.3f s",
                          std::chrono::duration<double>(now - before_event_).count());
        host_line("seek to retrace %lld took %.3f s%s", static_cast<long long>(seek->frame), seek->seconds, stood);
    }
    measure_lag(frame, lag);
    last_present_ = now;
    if (presented_++ == 0) first_present_ = now;
    // Steady play, for comparison: the queue has settled a second and a half in.
    if (presented_ == steady_after) note_event("start");
}

void PresentStats::measure_lag(std::int64_t frame, std::optional<double> lag)
{
    if (lag) {
        recent_lags_.push_back(*lag);
        if (recent_lags_.size() > lag_measured_over) recent_lags_.pop_front();
    }
    // -1 means nothing is being measured. Frames count with or without a lag: 1 to 5 after the
    // event are skipped, 6 to 25 summed, and the line comes at 25.
    if (frames_since_event_ < 0 || ++frames_since_event_ <= lag_measured_after) return;
    if (lag) {
        lag_sum_ += *lag;
        ++lags_;
    }
    if (frames_since_event_ != lag_measured_after + lag_measured_over) return;
    frames_since_event_ = -1;
    // Without a single lag in those frames there is no average to divide out.
    if (!report_ || !lags_) return;
    char before[48] = "";
    if (lag_before_) std::snprintf(before, sizeof before, " (before it: %.1f ms)", *lag_before_ * 1000);
    host_line("after the %s, up to retrace %lld the sound lags the picture by %.1f ms%s", event_.c_str(),
              static_cast<long long>(frame), lag_sum_ / lags_ * 1000, before);
}

void PresentStats::report_end(bool shut_down) const
{
    if (!report_) return;
    if (presented_ > 1) {
        const double seconds = std::chrono::duration<double>(last_present_ - first_present_).count();
        host_line("presented %lld frames in %.3f s (%.3f per second)", presented_, seconds,
                  static_cast<double>(presented_ - 1) / seconds);
    }
    host_line("%s", shut_down ? "the show shut down" : "stopped at once");
}
