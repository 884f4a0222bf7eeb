// The program: parses the host's options and runs the show in the window host or the
// headless host.
#include <cstdio>
#include <string>

#include "host/headless.h"
#include "host/options.h"
#include "host/window.h"

int main(int argc, char** argv)
{
    std::string error;
    const auto options = parse_host_options(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "vompa: %s\n%s", error.c_str(), host_usage());
        return 2;
    }
    if (options->help) {
        std::fputs(host_usage(), stdout);
        return 0;
    }
    if (!options->record_path.empty() && !options->headless) {
        std::fprintf(stderr, "vompa: --record works with --headless only\n");
        return 2;
    }
    return options->headless ? run_headless(*options) : run_window(*options);
}
