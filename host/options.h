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
    std::optional<std::int64_t> esc_at_frame;
    std::optional<std::int64_t> max_frames;
    std::vector<Screenshot> screenshots;
    std::string trace_path;
    std::string wav_path;
    std::string record_path;
    int record_width = 0;  // 0: the default for the container
    int record_height = 0;
    bool help = false;
    bool stats = false;  // window host: report the presented frame rate at the end
};

// Parses argv; on a mistake returns nothing and sets `error`.
std::optional<HostOptions> parse_host_options(int argc, char** argv, std::string& error);
const char* host_usage();
