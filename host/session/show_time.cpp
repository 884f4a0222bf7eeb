#include "host/session/show_time.h"

#include <cmath>

#include "pc/clock.h"
#include "pc/vga.h"

double retrace_seconds(std::int64_t frame)
{
    return static_cast<double>(pc::Vga::retrace_start(frame)) / static_cast<double>(pc::master_hz);
}

std::int64_t retrace_at_seconds(double seconds)
{
    // To the nanosecond, below: a time printed from a retrace's start finds that retrace.
    const pc::Time t = pc::ticks_from(static_cast<std::int64_t>(std::floor(seconds * 1e9)), 1'000'000'000);
    std::int64_t frame = pc::Vga::retraces_until(t);
    if (frame < 1 || pc::Vga::retrace_start(frame) < t) ++frame;
    return frame;
}
