// What both hosts do around the show: set up the machine, run the show until it returns
// to DOS, and at every retrace serve the options (trace, screenshots, Esc, frame limit,
// WAV) before the host presents the frame.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "host/session/options.h"
#include "host/session/stop_signals.h"
#include "pc/machine.h"

// Thrown from a retrace to end the run early with a status (frame limit, Ctrl+C, close).
struct HostStop {
    int status;
};

struct HostHooks {
    std::function<void(std::int64_t frame)> on_retrace;
    std::function<void(std::span<const std::int16_t>)> on_audio;
    std::function<void()> on_exit;  // after the show has returned to DOS, before teardown

    // The retrace the run is served from (0: from the start). Before it the show runs in
    // virtual time without a trace, screenshots, sound or the hooks above; at it
    // `on_start` is called, the sound begins with the first sample after that moment and
    // the run goes on in the session's time mode.
    std::int64_t start_frame = 0;
    std::function<void(std::int64_t frame)> on_start;
    // At every retrace of the run, those before the start frame too (before on_retrace).
    std::function<void(std::int64_t frame)> on_every_retrace;
    // How much sooner than the start moment the sound handed to on_audio begins (less
    // than a frame): a recording keeps the sound as far ahead of its pictures as a whole
    // run's.
    pc::Time sound_lead = 0;
    // Nobody looks at any picture of the run (a mapping run reading only the palette and
    // the pages): the show leaves out the drawing of its effects. Else the pictures before
    // the start frame are the ones nobody looks at.
    bool pictures_unseen = false;
    // A run again of a show already under way (a seek) or one nobody watches: the host's
    // notices about the settings are not said again.
    bool quiet = false;
};

// Runs the show once on a fresh machine, from the show's first state; returns the process's
// exit status. An output asked for and not written (a screenshot that could not be saved
// or whose retrace never came, a trace or WAV file not finished) is named on a line of
// its own at the end and makes the status 1, unless a signal stopped the run.
// In real time the machine follows `clock`. Where nobody takes the card's sound (no
// on_audio hook, no WAV file, or before the start moment) the card makes no samples.
int run_session(const HostOptions& options, pc::TimeMode mode, HostHooks& hooks, pc::WallClock clock = {});

// Whether the show is under way: in graphics (mode 13h), past its start-up text and the
// loading of its files.
bool show_under_way();
