// How closely a drag along the timeline is followed: for each pointer move, the time until
// the picture of its preview was presented, and the processor the program took over the
// drag (all its threads), for --stats.
#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

class ScrubStats {
public:
    using Clock = std::chrono::steady_clock;

    void drag_began()
    {
        began_ = Clock::now();
        cpu_began_ = cpu_seconds();
        ++drags_;
    }
    void drag_ended()
    {
        wall_ += std::chrono::duration<double>(Clock::now() - began_).count();
        cpu_ += cpu_seconds() - cpu_began_;
    }
    void followed(double milliseconds) { latencies_.push_back(milliseconds); }

    std::size_t moves() const { return latencies_.size(); }
    double median() const
    {
        if (latencies_.empty()) return 0;
        std::vector<double> sorted = latencies_;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t n = sorted.size();
        return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    }
    double worst() const { return latencies_.empty() ? 0 : *std::max_element(latencies_.begin(), latencies_.end()); }
    // The processor time over the drags' wall time (1: one core all the while).
    double processor_share() const { return wall_ > 0 ? cpu_ / wall_ : 0; }
    int drags() const { return drags_; }
    double seconds() const { return wall_; }

private:
    static double cpu_seconds()
    {
        rusage r{};
        getrusage(RUSAGE_SELF, &r);
        const auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
        return s(r.ru_utime) + s(r.ru_stime);
    }

    std::vector<double> latencies_;
    Clock::time_point began_{};
    double cpu_began_ = 0, wall_ = 0, cpu_ = 0;
    int drags_ = 0;
};
