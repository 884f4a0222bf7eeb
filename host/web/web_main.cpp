// The program in WebAssembly. In a browser page it runs the show in real time in the page
// (page_host.cpp); under Node, with --headless, it runs it in virtual time exactly as the
// native headless host does (trace, screenshots, WAV), so the two can be compared.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/session/options.h"
#include "host/session/session.h"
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
    HostHooks hooks;
    return run_session(*options, pc::TimeMode::virtual_time, hooks);
}

}  // namespace

int main(int argc, char** argv)
{
    // The page's run returns to the browser at every wait, so main's own return would
    // come too late to carry the status: leave through exit, as the other hosts' callers do.
    std::exit(run(argc, argv));
}
