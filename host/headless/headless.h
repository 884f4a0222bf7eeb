#pragma once
#include "host/session/options.h"
#include "host/session/session.h"

// What a headless run writes beyond the session's own outputs (a recording): opened once
// the start moment is known, given the hooks to fill, and finished with the run's status.
class HeadlessOutput {
public:
    virtual ~HeadlessOutput() = default;
    // The exit status when it cannot be opened, else 0.
    virtual int open(const HostOptions& options, HostHooks& hooks) = 0;
    virtual int finish(int status) = 0;
};

// Virtual time, no window, no audio device; with `output`, that written as well.
int run_headless(const HostOptions& options, HeadlessOutput* output);
inline int run_headless(const HostOptions& options) { return run_headless(options, nullptr); }
