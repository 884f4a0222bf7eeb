// The program: parses the host's options, enters the folder holding the show's files and
// runs the show in the window host or the headless host.
#include <cstdio>
#include <string>

#include "host/console.h"
#include "host/data_folder.h"
#include "host/headless.h"
#include "host/options.h"
#include "host/part_map.h"
#include "host/window.h"

int main(int argc, char** argv)
{
    std::string error;
    auto options = parse_host_options(argc, argv, error);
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
    if (!enter_data_folder(*options, error)) {
        std::fprintf(stderr, "vompa: %s\n", error.c_str());
        return 2;
    }
    install_console();
    const int status = options->list_parts ? list_parts(*options)
                       : options->headless ? run_headless(*options)
                                           : run_window(*options);
    if (status == 1)
        if (const std::string advice = unloadable_file_advice(console_text_so_far()); !advice.empty())
            host_line("%s", advice.c_str());
    return status;
}
