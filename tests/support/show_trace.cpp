#include "tests/support/show_trace.h"

#include <span>
#include <sstream>

#include "core/textures.h"
#include "data/assets.h"
#include "screens/screens.h"
#include "support/crc32.h"

std::vector<TraceLine> parse_trace(const std::string& text)
{
    std::vector<TraceLine> lines;
    std::istringstream in(text);
    TraceLine t;
    while (in >> t.frame >> t.mode >> t.position >> t.row >> std::hex >> t.pixels >> t.dac >> std::dec) lines.push_back(t);
    return lines;
}

namespace {

std::uint32_t palette_crc(const std::uint8_t* dac) { return crc32(std::span(dac, 768)); }

}  // namespace

std::vector<PartStart> find_parts(const std::vector<TraceLine>& trace, const std::uint8_t* picture_palette)
{
    const std::uint32_t text = palette_crc(background_palette), effect = palette_crc(textures.palette_a),
                        figure = palette_crc(textures.palette_b), end = palette_crc(asset_end_palette.data()), picture = palette_crc(picture_palette);
    const std::uint32_t bare_background = crc32(std::span<const std::uint8_t>(background_picture, 64000));
    enum class Look { graphics, effect_palette, figure_palette, picture_palette, bare_page, end_palette };
    const auto looks = [&](Look look, const TraceLine& t) {
        switch (look) {
        case Look::graphics: return t.mode == 0x13;
        case Look::effect_palette: return t.dac == effect;
        case Look::figure_palette: return t.dac == figure;
        case Look::picture_palette: return t.dac == picture;
        case Look::bare_page: return t.dac == text && t.pixels == bare_background;
        case Look::end_palette: return t.dac == end;
        }
        return false;
    };
    struct Step {
        const char* name;
        Look look;
    };
    // The parts in the order the show runs them, each by how its first retrace looks.
    constexpr Step steps[] = {
        {"intro", Look::graphics},          {"prism", Look::effect_palette}, {"page 1", Look::bare_page},
        {"landscape", Look::effect_palette}, {"page 2", Look::bare_page},      {"figure", Look::figure_palette},
        {"picture", Look::picture_palette},  {"page 3", Look::bare_page},      {"credits", Look::bare_page},
        {"end", Look::end_palette},
    };
    std::vector<PartStart> parts{{"start-up", trace.empty() ? 1 : trace.front().frame}};
    std::size_t step = 0;
    bool was_bare = false;
    for (const TraceLine& t : trace) {
        // A page begins where the bare background appears, not while it stays up.
        const bool bare = looks(Look::bare_page, t);
        const bool appears = !(bare && was_bare);
        was_bare = bare;
        if (step < std::size(steps) && appears && looks(steps[step].look, t)) parts.push_back({steps[step++].name, t.frame});
    }
    return parts;
}

std::string part_of(const std::vector<PartStart>& parts, std::int64_t frame)
{
    std::string name = parts.empty() ? "start-up" : parts.front().name;
    for (const PartStart& p : parts)
        if (p.first_frame <= frame) name = p.name;
    return name;
}
