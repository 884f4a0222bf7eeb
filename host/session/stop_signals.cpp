#include "host/session/stop_signals.h"

#include <signal.h>

#include <array>
#include <atomic>
#include <csignal>

namespace {

// Lock-free atomics: safe in a signal handler, and read by every thread of the window host.
std::atomic<int> first_signal = 0;
std::atomic<int> signals_seen = 0;
static_assert(std::atomic<int>::is_always_lock_free);

void on_stop_signal(int number)
{
    int none = 0;
    first_signal.compare_exchange_strong(none, number);
    signals_seen.fetch_add(1);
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
