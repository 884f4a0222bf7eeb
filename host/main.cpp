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
    return options->headless ? run_headless(*options) : run_window(*options);
}
