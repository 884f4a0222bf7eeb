// The host's command line. The show itself reads none; these belong to the host.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Screenshot {
    std::int64_t frame;
    std::string path;
};

struct HostOptions {
    bool headless = false;
    std::optional<std::int64_t> esc_at_frame;  // retraces count from 1
    std::optional<std::int64_t> max_frames;
    std::vector<Screenshot> screenshots;
    std::string trace_path;
    std::string wav_path;
    std::string data_dir;  // empty: the current folder, then the installed data folder
    std::string start_at;  // empty: from the start; else as --start-at takes it
    bool list_parts = false;
    // The sound card: ULTRASND for the show (empty: the environment's, else the default),
    // or none at all.
    std::optional<std::string> card;
    bool no_card = false;

    // Recording (headless only).
    std::string record_path;
    int record_width = 0;  // 0: the default for the container
    int record_height = 0;
    int record_rate = 0;  // output frames per second; 0: one per retrace
    bool force = false;   // replace an existing output file

    // The calm view (host/session/calm_view.h) in the window and recordings.
    bool calm = false;
    bool no_notice = false;  // the window: no first start's notice

    // The window.
    bool fullscreen = false;
    int window_width = 0;  // 0: the largest whole multiple of 320 x 240 that fits
    int window_height = 0;
    std::string audio_device;  // empty: the system's default
    bool list_audio_devices = false;
    bool stats = false;  // report the presented frame rate at the end

    bool help = false;
    bool version = false;
};

// Parses argv as a program's main does: on a mistake says so (status 2), for --help and
// --version prints them (status 0); in those cases returns nothing and sets `exit_status`.
std::optional<HostOptions> read_command_line(int argc, char** argv, int& exit_status);
// Parses argv; on a mistake returns nothing and sets `error` (exit status 2).
std::optional<HostOptions> parse_host_options(int argc, char** argv, std::string& error);
// --help: the options, the window's keys (key_table.h), the card and the exit statuses.
std::string host_usage();
// Every option the parser takes ("--headless", ...), for checking the usage text.
std::vector<std::string> host_option_names();
// Each option's name, value (empty for a flag) and description: the one text that --help
// and the manual page print.
struct HostOptionText {
    std::string name, value, text;
};
std::vector<HostOptionText> host_option_texts();
// The manual page's OPTIONS section, in roff, from those texts.
std::string manual_page_options();
// "vompa VERSION (commit HASH)".
std::string host_version();
