// Retraces and the seconds of the show's time they start at.
#pragma once

#include <cstdint>

// Seconds from the machine's start to the start of retrace `frame`.
double retrace_seconds(std::int64_t frame);
// The first retrace that starts at or after `seconds`.
std::int64_t retrace_at_seconds(double seconds);
