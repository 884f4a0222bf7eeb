// The program in WebAssembly. In a browser page it runs the show in real time in the page
// (page_host.cpp); under Node, with --headless, it runs it in virtual time exactly as the
// native headless host does (trace, screenshots, WAV), so the two can be compared.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/session/console.h"
#include "host/session/options.h"
#include "host/session/session.h"
#include "host/session/start_at.h"
#include "host/web/page_host.h"

namespace {

int run(int argc, char** argv)
{
    int status = 0;
    const auto options = read_command_line(argc, argv, status);
    if (!options) return status;
    if (!options->record_path.empty()) {
        std::fprintf(stderr, "vompa: --record is not available in the WebAssembly build\n");
        return 2;
    }
    if (!options->headless) return run_page(*options);
    // --start-at as the native headless host takes it: the run-up leaves out the pictures.
    HostHooks hooks;
    if (!start_frame_for(*options, hooks.start_frame)) return 1;
    bool started = false;
    hooks.on_start = [&started](std::int64_t) { started = true; };
    status = run_session(*options, pc::TimeMode::virtual_time, hooks);
    if (hooks.start_frame == 0 || started) return status;
    host_line("the show ended before retrace %lld (--start-at): nothing was written",
              static_cast<long long>(hooks.start_frame));
    return status == 0 ? 1 : status;
}

}  // namespace

int main(int argc, char** argv)
{
    // The page's run returns to the browser at every wait, so main's own return would
    // come too late to carry the status: leave through exit, as the other hosts' callers do.
    std::exit(run(argc, argv));
}
