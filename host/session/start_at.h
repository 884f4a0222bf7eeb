// --start-at: the retrace the moment it names comes to in this run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/session/options.h"
#include "host/session/part_map.h"
#include "host/session/start_moment.h"

// The retrace the request starts at in this run (maps the show's parts when it must). A
// moment the run cannot reach (without the card, any after the hold at the page before the
// figure) starts at the hold instead, and `note` says so. Nothing when the show cannot be
// mapped (its files are missing: the run itself will say so) or the part never comes.
std::optional<std::int64_t> resolve_start(const StartRequest& request, const HostOptions& options, std::string& note);
// The same from a part map made already (the whole show's, or up to the hold).
std::optional<std::int64_t> start_in_map(const StartRequest& request, const PartMap& map, std::string& note);

// The retrace the run starts at for --start-at (0 without it), with what the user must
// know said on standard error; false when the moment cannot be found. With `map`, the
// show's parts are taken from it instead of a run of their own.
bool start_frame_for(const HostOptions& options, std::int64_t& frame, const PartMap* map = nullptr);
