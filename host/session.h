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
// exit status.
int run_session(const HostOptions& options, pc::TimeMode mode, HostHooks& hooks);

// Set by SIGINT; the next retrace stops the run.
void install_interrupt_signal();
bool interrupt_signalled();
