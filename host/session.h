// What both hosts do around the show: set up the machine, run the show until it returns
// to DOS, and at every retrace serve the options (trace, screenshots, Esc, frame limit,
// WAV) before the host presents the frame.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "host/options.h"
#include "pc/machine.h"

// Thrown from a retrace to end the run early with a status (frame limit, Ctrl+C, close).
struct HostStop {
    int status;
};

struct HostHooks {
    std::function<void(std::int64_t frame)> on_retrace;
    std::function<void(std::span<const std::int16_t>)> on_audio;
    std::function<void()> on_exit;  // after the show has returned to DOS, before teardown
};

// Runs the show once on a fresh machine, from the show's first state; returns the process's
// exit status. An output asked for and not written (a screenshot that could not be saved
// or whose retrace never came, a trace or WAV file not finished) is named on a line of
// its own at the end and makes the status 1, unless a signal stopped the run.
int run_session(const HostOptions& options, pc::TimeMode mode, HostHooks& hooks);

// SIGINT stops the run at the next retrace (status 130); with `also_term_and_hangup`,
// SIGTERM and SIGHUP do the same (143, 129), so that a recording is finished.
void install_interrupt_signal(bool also_term_and_hangup = false);
bool interrupt_signalled();
// The signal that asked the run to stop, or 0.
int stop_signal();
