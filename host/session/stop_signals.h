// The signals that end a run: SIGINT, SIGTERM, SIGHUP and SIGPIPE. Each host installs the
// same handler, which only notes the signal; the run stops at its next retrace, finishes
// or removes each output and exits with 128 + the signal. The handler does not restart
// an interrupted system call, so a write or an open that waits returns to be looked at.
#pragma once

// Installs the handler for all four signals.
void install_stop_signals();
// Whether one of them has come.
bool interrupt_signalled();
// The first signal that asked the run to stop, or 0.
int stop_signal();
// How many have come so far (a second one cuts short a wait that the first began).
int stop_signal_count();
