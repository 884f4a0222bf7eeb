#include "host/headless.h"

#include "host/recorder.h"
#include "host/session.h"

int run_headless(const HostOptions& options)
{
    install_interrupt_signal(true);
    HostHooks hooks;
    if (options.record_path.empty()) return run_session(options, pc::TimeMode::virtual_time, hooks);

    Recorder recorder;
    if (const int status = recorder.open(options); status != 0) return status;
    hooks.on_retrace = [&recorder](std::int64_t frame) { recorder.frame(frame); };
    hooks.on_audio = [&recorder](std::span<const std::int16_t> samples) { recorder.audio(samples); };
    const int status = run_session(options, pc::TimeMode::virtual_time, hooks);
    return recorder.finish(status);
}
