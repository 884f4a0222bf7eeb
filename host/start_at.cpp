#include "host/start_at.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "host/console.h"
#include "host/part_map.h"
#include "host/show_parts.h"

namespace {

// Digits with at most one decimal point ("90", "7.25").
bool parse_seconds(std::string_view text, double& seconds)
{
    if (text.empty() || text.front() == '.' || text.back() == '.' || std::count(text.begin(), text.end(), '.') > 1 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; }))
        return false;
    seconds = std::strtod(std::string(text).c_str(), nullptr);
    return std::isfinite(seconds);
}

bool parse_whole(std::string_view text, std::int64_t& value)
{
    const char* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc{} && p == end && !text.empty();
}

// "m:ss", "m:ss.s" or "90s", "90.5s".
std::optional<double> parse_time(std::string_view text)
{
    double seconds = 0;
    if (text.ends_with('s')) {
        if (!parse_seconds(text.substr(0, text.size() - 1), seconds)) return std::nullopt;
        return seconds;
    }
    const auto colon = text.find(':');
    std::int64_t minutes = 0;
    if (colon == std::string_view::npos || !parse_whole(text.substr(0, colon), minutes) || minutes < 0)
        return std::nullopt;
    const std::string_view rest = text.substr(colon + 1);
    if (rest.size() < 2 || !parse_seconds(rest, seconds) || seconds >= 60) return std::nullopt;
    return static_cast<double>(minutes) * 60 + seconds;
}

}  // namespace

std::optional<StartRequest> parse_start_at(std::string_view when, std::string& error)
{
    StartRequest request;
    if (const auto part = part_index(when)) {
        request.part = part;
        return request;
    }
    if (when.size() > 1 && when.front() == 'f') {
        if (parse_whole(when.substr(1), request.frame) && request.frame >= 1) return request;
    } else if (const auto seconds = parse_time(when); seconds && *seconds < 24 * 3600) {
        request.frame = retrace_at_seconds(*seconds);
        return request;
    }
    error = "--start-at takes a time (1:30, 90s), a retrace (f5000) or a part (";
    for (std::size_t i = 0; i < show_part_names.size(); ++i) error += (i ? ", " : "") + std::string(show_part_names[i]);
    error += "), not \"" + std::string(when) + "\"";
    return std::nullopt;
}

std::optional<std::int64_t> start_in_map(const StartRequest& request, const PartMap& map, std::string& note)
{
    const bool beyond_hold = !map.with_card && map.hold_frame &&
                             (request.part ? *request.part >= figure_part : request.frame > map.hold_frame);
    if (beyond_hold) {
        note = "without the sound card the show holds at the page before the figure from retrace " +
               std::to_string(map.hold_frame) + " until Esc, and goes no further: starting there";
        return map.hold_frame;
    }
    if (!request.part) return request.frame;
    if (*request.part < map.starts.size()) return map.starts[*request.part];
    return std::nullopt;
}

std::optional<std::int64_t> resolve_start(const StartRequest& request, const HostOptions& options, std::string& note)
{
    // A part is found by running up to it. A retrace needs no running, unless the show has
    // no card: then the run to the hold finds where the show stops.
    if (!request.part && map_show_parts(options, 0).with_card) return request.frame;
    const PartMap map = map_show_parts(options, request.part ? request.part : std::optional<std::size_t>(figure_part));
    return start_in_map(request, map, note);
}

bool start_frame_for(const HostOptions& options, std::int64_t& frame, const PartMap* map)
{
    frame = 0;
    if (options.start_at.empty()) return true;
    std::string error, note;
    const auto request = parse_start_at(options.start_at, error);
    if (!request) {
        host_line("%s", error.c_str());
        return false;
    }
    const auto start = map ? start_in_map(*request, *map, note) : resolve_start(*request, options, note);
    if (!note.empty()) host_line("%s", note.c_str());
    if (!start) {
        host_line("cannot start at \"%s\": the show never gets there", options.start_at.c_str());
        return false;
    }
    frame = *start;
    return true;
}
