// The moment --start-at names: a time ("1:30", "90s"), a retrace ("f5000") or a part's
// name, as the command line gives it; which retrace a part is depends on the run
// (host/start_at.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct StartRequest {
    std::int64_t frame = 0;           // a time or a retrace, as the retrace it starts at
    std::optional<std::size_t> part;  // or a part (an index into show_part_names)
};

// Parses WHEN; on a mistake returns nothing and says why in `error`.
std::optional<StartRequest> parse_start_at(std::string_view when, std::string& error);
