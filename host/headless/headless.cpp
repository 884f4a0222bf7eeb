#include "host/headless/headless.h"

#include "host/session/console.h"
#include "host/session/start_at.h"

namespace {

// Says so when the show ended before the moment --start-at asked for.
int checked_start(int status, const HostHooks& hooks, bool started)
{
    if (hooks.start_frame == 0 || started) return status;
    host_line("the show ended before retrace %lld (--start-at): nothing was written",
              static_cast<long long>(hooks.start_frame));
    return status == 0 ? 1 : status;
}

}  // namespace

int run_headless(const HostOptions& options, HeadlessOutput* output)
{
    install_stop_signals();
    HostHooks hooks;
    if (!start_frame_for(options, hooks.start_frame)) return 1;
    bool started = false;
    hooks.on_start = [&started](std::int64_t) { started = true; };
    if (!output) {
        const int status = run_session(options, pc::TimeMode::virtual_time, hooks);
        return checked_start(status, hooks, started);
    }
    if (const int status = output->open(options, hooks); status != 0) return status;
    const int status = output->finish(run_session(options, pc::TimeMode::virtual_time, hooks));
    return checked_start(status, hooks, started);
}
