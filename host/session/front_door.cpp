/*
 * Takes a command line to a running host in fixed stages: parse it, refuse options this build's
 * HostTable cannot serve, enter the data folder, refuse bad outputs, then dispatch. A stage that
 * stops the run returns its status before a host starts. The output check comes after
 * enter_data_folder, which has made the paths absolute by then.
 */
#include "host/session/front_door.h"

#include <cstdio>
#include <string>

#include "host/session/console.h"
#include "host/session/data_folder.h"
#include "host/session/output_file.h"
#include "host/session/part_map.h"

namespace {

// The first option these hosts cannot serve, or nothing.
const char* unserved_option(const HostOptions& o, const HostTable& hosts)
{
    // Asked before the window options let the rest through, so that dispatch can call hosts.record
    // without a null check.
    if (!o.record_path.empty() && !hosts.record) return "--record";
    if (hosts.takes_window_options) return nullptr;
    if (o.fullscreen) return "--fullscreen";
    if (o.window_width) return "--window";
    if (!o.audio_device.empty()) return "--audio-device";
    if (o.list_audio_devices) return "--list-audio-devices";
    if (o.stats) return "--stats";
    return nullptr;
}

int dispatch(const HostOptions& options, const HostTable& hosts)
{
    // Listing the parts wins over recording and playing when several are asked for.
    if (options.list_parts) return list_parts(options);
    if (!options.record_path.empty()) return hosts.record(options);
    return options.headless ? hosts.headless(options) : hosts.interactive(options);
}

}  // namespace

int run_program(int argc, char** argv, const HostTable& hosts)
{
    int exit_status = 0;
    auto options = read_command_line(argc, argv, exit_status);
    // Empty after --help or --version, with status 0, and after a mistake, with status 2.
    if (!options) return exit_status;
    if (const char* option = unserved_option(*options, hosts)) {
        std::fprintf(stderr, "vompa: %s is not available in %s\n", option, hosts.build_name);
        return 2;
    }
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
    const int status = dispatch(*options, hosts);
    if (status == 1)
        if (const std::string advice = unloadable_file_advice(console_text_so_far()); !advice.empty())
            host_line("%s", advice.c_str());
    return status;
}
