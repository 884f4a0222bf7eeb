#include "host/headless/headless.h"

#include <cstdio>

#include "host/record/recorder.h"
#include "host/session/console.h"
#include "host/session/session.h"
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

int run_headless(const HostOptions& options)
{
    install_stop_signals();
    HostHooks hooks;
    if (!start_frame_for(options, hooks.start_frame)) return 1;
    bool started = false;
    hooks.on_start = [&started](std::int64_t) { started = true; };
    if (options.record_path.empty()) {
        const int status = run_session(options, pc::TimeMode::virtual_time, hooks);
        return checked_start(status, hooks, started);
    }

    Recorder recorder;
    if (const int status = recorder.open(options); status != 0) return status;
    hooks.on_retrace = [&recorder](std::int64_t frame) { recorder.frame(frame); };
    hooks.on_audio = [&recorder](std::span<const std::int16_t> samples) { recorder.audio(samples); };
    // A whole recording's sound begins at the machine's start, before its first picture
    // (retrace 1): a later start keeps the same lead.
    hooks.sound_lead = pc::Vga::retrace_start(1);
    const int status = recorder.finish(run_session(options, pc::TimeMode::virtual_time, hooks));
    return checked_start(status, hooks, started);
}
