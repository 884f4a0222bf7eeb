/*
 * Decides whether the first-run notice is due and records that it was answered, with a small file
 * in the user's state folder as the only memory. Asking and marking build the path from the same
 * environment variables, so they agree on the place. What counts is that the file exists; its text
 * is not read back.
 */
#include "host/window/notice_marker.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

#include "host/session/show_time.h"
#include "host/session/start_moment.h"

namespace {

// The intro's flicker is over by then (tools/flash_check: its last second above the
// threshold is 0:06).
constexpr double flicker_over_at_seconds = 8.0;

std::string marker_path_here() { return notice_marker_path(std::getenv("XDG_STATE_HOME"), std::getenv("HOME")); }

bool starts_after_the_flicker(const std::string& start_at)
{
    if (start_at.empty()) return false;
    std::string error;
    const std::optional<StartRequest> request = parse_start_at(start_at, error);
    if (!request) return false;  // the run itself says what is wrong
    // Part 0 is the beginning, flicker included, so only a later part skips the notice.
    if (request->part) return *request->part > 0;
    return request->frame >= retrace_at_seconds(flicker_over_at_seconds);
}

}  // namespace

std::string notice_marker_path(const char* xdg_state_home, const char* home)
{
    std::string base;
    // A relative XDG_STATE_HOME is passed over for HOME; with neither usable the path is empty,
    // which callers take as no place for a marker.
    if (xdg_state_home && xdg_state_home[0] == '/') base = xdg_state_home;
    else if (home && home[0] != '\0') base = std::string(home) + "/.local/state";
    else return {};
    return base + "/vompa/flash-notice-seen";
}

bool first_run_notice_wanted(const HostOptions& options)
{
    if (options.headless || options.no_notice || starts_after_the_flicker(options.start_at)) return false;
    const std::string path = marker_path_here();
    std::error_code ec;
    // With no place to remember the answer the notice is not shown, as it would return at every
    // start. If the check itself fails, exists gives false and the notice is shown.
    return !path.empty() && !std::filesystem::exists(path, ec);
}

// Written beside its place and renamed, so that a half-written marker never stands.
bool mark_notice_seen()
{
    const std::string path = marker_path_here();
    if (path.empty()) return false;
    std::error_code ec;
    const std::filesystem::path marker(path);
    // Folders that are already there are not an error.
    std::filesystem::create_directories(marker.parent_path(), ec);
    if (ec) return false;
    const std::string temporary = path + ".part";
    {
        // The inner block closes the file before it is renamed.
        std::ofstream out(temporary);
        out << "the notice on the intro's flashing was shown\n";
        if (!out) return false;
    }
    std::filesystem::rename(temporary, marker, ec);
    if (ec) std::filesystem::remove(temporary, ec);
    return !ec;
}
