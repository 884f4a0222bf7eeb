#include "host/session/start_moment.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "host/session/show_parts.h"
#include "host/session/show_time.h"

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
