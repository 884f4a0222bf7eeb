#include "tests/support/show_trace.h"

#include <sstream>

#include "host/session/show_parts.h"

std::vector<TraceLine> parse_trace(const std::string& text)
{
    std::vector<TraceLine> lines;
    std::istringstream in(text);
    TraceLine t;
    while (in >> t.frame >> t.mode >> t.position >> t.row >> std::hex >> t.pixels >> t.dac >> std::dec)
        lines.push_back(t);
    return lines;
}

std::vector<PartStart> find_parts(const std::vector<TraceLine>& trace, const std::uint8_t* picture_palette)
{
    PartSignatures signatures = PartSignatures::of_show();
    signatures.set_picture_palette(picture_palette);
    PartFinder finder(signatures);
    std::vector<PartStart> parts{{"start-up", trace.empty() ? 1 : trace.front().frame}};
    for (const TraceLine& t : trace)
        if (const auto part = finder.see(t.frame, ScreenLook{t.mode, t.dac, t.pixels}))
            parts.push_back({std::string(show_part_names[*part]), t.frame});
    return parts;
}

std::string part_of(const std::vector<PartStart>& parts, std::int64_t frame)
{
    std::string name = parts.empty() ? "start-up" : parts.front().name;
    for (const PartStart& p : parts)
        if (p.first_frame <= frame) name = p.name;
    return name;
}
