#include "host/session/stop_signals.h"

#include <signal.h>

#include <array>
#include <csignal>

namespace {

volatile std::sig_atomic_t first_signal = 0;
volatile std::sig_atomic_t signals_seen = 0;

void on_stop_signal(int number)
{
    if (first_signal == 0) first_signal = number;
    signals_seen = signals_seen + 1;
}

}  // namespace

void install_stop_signals()
{
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocked write or open returns with EINTR
    for (const int number : std::array{SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaction(number, &action, nullptr);
}

bool interrupt_signalled() { return first_signal != 0; }
int stop_signal() { return first_signal; }
int stop_signal_count() { return signals_seen; }
