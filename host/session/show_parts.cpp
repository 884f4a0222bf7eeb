/*
 * Tells where the parts begin by comparing checksums of the screen with those of known palettes
 * and the bare background. PartFinder tests each retrace only against the part expected next, so a
 * part that is not recognised holds back all those after it. The starts it collects are what
 * part_at searches.
 */
#include "host/session/show_parts.h"

#include <span>

#include "show/show_view.h"
#include "support/crc32.h"

namespace {

std::uint32_t palette_crc(const std::uint8_t* dac) { return crc32(std::span(dac, 768)); }

// How the first retrace of each part looks, in the order of show_part_names.
enum class Look { graphics, effect_palette, figure_palette, picture_palette, bare_page, end_palette };
// An entry left out would become Look::graphics without an error, so a new name needs its look at
// the same index.
constexpr std::array<Look, show_part_names.size()> part_looks{
    Look::graphics,       Look::effect_palette,  Look::bare_page, Look::effect_palette, Look::bare_page,
    Look::figure_palette, Look::picture_palette, Look::bare_page, Look::bare_page,      Look::end_palette,
};

}  // namespace

std::optional<std::size_t> part_index(std::string_view name)
{
    for (std::size_t i = 0; i < show_part_names.size(); ++i) {
        const std::string_view part = show_part_names[i];
        if (name == part) return i;
        // "page 1" also without the blank or with a dash.
        const auto blank = part.find(' ');
        if (blank == std::string_view::npos || name.size() < blank || name.substr(0, blank) != part.substr(0, blank))
            continue;
        // For "page-1" the rest is "-1", which loses its dash and matches the "1" of "page 1";
        // "page1" matches directly.
        std::string_view rest = name.substr(blank);
        if (!rest.empty() && rest.front() == '-') rest.remove_prefix(1);
        if (rest == part.substr(blank + 1)) return i;
    }
    return std::nullopt;
}

PartSignatures PartSignatures::of_show()
{
    // The values follow the field order of PartSignatures; the last, the picture's palette, stays
    // empty until set_picture_palette is called.
    return PartSignatures{palette_crc(show_view::text_page_palette().data()),
                          palette_crc(show_view::effect_palette().data()),
                          palette_crc(show_view::figure_palette().data()),
                          palette_crc(show_view::end_palette().data()),
                          crc32(show_view::bare_background()),
                          std::nullopt};
}

void PartSignatures::set_picture_palette(const std::uint8_t* palette) { picture_palette = palette_crc(palette); }

std::optional<std::size_t> PartFinder::see(std::int64_t frame, const ScreenLook& t)
{
    const PartSignatures& s = signatures_;
    const bool bare = t.dac_crc == s.text_palette && t.pixels_crc == s.bare_background;
    // A page begins where the bare background appears, not while it stays up.
    const bool appears = !(bare && was_bare_);
    // Updated before any return, so a background that stays up is not taken for a new page later.
    was_bare_ = bare;
    // The number of starts found is also the index of the part to look for.
    const std::size_t next = starts_.size();
    if (next == part_looks.size() || !appears) return std::nullopt;
    bool begins = false;
    switch (part_looks[next]) {
    case Look::graphics: begins = t.mode == 0x13; break;
    case Look::effect_palette: begins = t.dac_crc == s.effect_palette; break;
    case Look::figure_palette: begins = t.dac_crc == s.figure_palette; break;
    // Never true while the picture's palette is unset.
    case Look::picture_palette: begins = s.picture_palette && t.dac_crc == *s.picture_palette; break;
    case Look::bare_page: begins = bare; break;
    case Look::end_palette: begins = t.dac_crc == s.end_palette; break;
    }
    if (!begins) return std::nullopt;
    starts_.push_back(frame);
    return next;
}

std::optional<std::size_t> part_at(const std::vector<std::int64_t>& starts, std::int64_t frame)
{
    std::optional<std::size_t> part;
    // Relies on ascending starts. With starts 5 and 40, retrace 39 gives part 0, 40 gives part 1,
    // and 4 gives nothing.
    for (std::size_t i = 0; i < starts.size() && starts[i] <= frame; ++i) part = i;
    return part;
}
