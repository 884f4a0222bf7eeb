#include "host/record/record_run.h"

#include "host/headless/headless.h"
#include "host/record/recorder.h"

namespace {

class RecordingOutput final : public HeadlessOutput {
public:
    int open(const HostOptions& options, HostHooks& hooks) override
    {
        if (const int status = recorder_.open(options); status != 0) return status;
        hooks.on_retrace = [this](std::int64_t frame) { recorder_.frame(frame); };
        hooks.on_audio = [this](std::span<const std::int16_t> samples) { recorder_.audio(samples); };
        // A whole recording's sound begins at the machine's start, before its first picture
        // (retrace 1): a later start keeps the same lead.
        hooks.sound_lead = pc::Vga::retrace_start(1);
        return 0;
    }
    int finish(int status) override { return recorder_.finish(status); }

private:
    Recorder recorder_;
};

}  // namespace

int run_recording(const HostOptions& options)
{
    RecordingOutput output;
    return run_headless(options, &output);
}
