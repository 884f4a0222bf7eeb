// The program in WebAssembly. In a browser page it runs the show in real time in the page
// (page_host.cpp); under Node, with --headless, it runs it in virtual time exactly as the
// native headless host does (trace, screenshots, WAV), so the two can be compared.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/options.h"
#include "host/session.h"
#include "host/web/page_host.h"

namespace {

int run(int argc, char** argv)
{
    std::string error;
    const auto options = parse_host_options(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "vompa: %s\n(vompa --help lists the options)\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(host_usage(), stdout);
        return 0;
    }
    if (options->version) {
        std::printf("%s\n", host_version().c_str());
        return 0;
    }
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
