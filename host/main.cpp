// The program: parses the host's options, enters the folder holding the show's files and
// runs the show in the window host or the headless host.
#include <cstdio>
#include <string>

#include "host/headless/headless.h"
#include "host/session/console.h"
#include "host/session/data_folder.h"
#include "host/session/options.h"
#include "host/session/output_file.h"
#include "host/session/part_map.h"
#include "host/window/window.h"

int main(int argc, char** argv)
{
    int exit_status = 0;
    auto options = read_command_line(argc, argv, exit_status);
    if (!options) return exit_status;
    std::string error;
    if (!enter_data_folder(*options, error)) {
        std::fprintf(stderr, "vompa: %s\n", error.c_str());
        return 2;
    }
    // No output may be one of the show's files, a device or a folder: checked before anything starts.
    if (const std::string refusal = first_output_refusal(*options); !refusal.empty()) {
        std::fprintf(stderr, "vompa: %s\n", refusal.c_str());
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
