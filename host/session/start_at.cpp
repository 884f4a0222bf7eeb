#include "host/session/start_at.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "host/session/console.h"
#include "host/session/part_map.h"
#include "host/session/show_parts.h"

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
