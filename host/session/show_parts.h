// The show's parts in the order they run, and how to tell where each begins from what the
// screen shows. The one table of names that --start-at, --list-parts and the window's
// timeline use.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

inline constexpr std::array<std::string_view, 10> show_part_names{"intro",  "prism",   "page 1", "landscape", "page 2",
                                                                  "figure", "picture", "page 3", "credits",   "end"};
inline constexpr std::size_t figure_part = 5;  // without the card the show holds before it

// The part named `name` ("page 1" also as "page1" or "page-1"), or nothing.
std::optional<std::size_t> part_index(std::string_view name);

// What a retrace shows, as far as telling the parts apart needs: the screen mode and the
// CRC-32s of the DAC (768 bytes) and of the pixels (64000 bytes).
struct ScreenLook {
    unsigned mode = 0;
    std::uint32_t dac_crc = 0;
    std::uint32_t pixels_crc = 0;
};

// The CRC-32s the parts are told apart by. The texture palettes are the show's own, so
// its start-up must have run; the loaded picture's palette is known once it is read.
struct PartSignatures {
    std::uint32_t text_palette, effect_palette, figure_palette, end_palette, bare_background;
    std::optional<std::uint32_t> picture_palette;
    static PartSignatures of_show();
    // The 768 bytes of 6-bit components of the picture "chin".
    void set_picture_palette(const std::uint8_t* palette);
    // Whether a retrace in this palette could begin a text page (so its pixels matter).
    bool may_be_page(std::uint32_t dac_crc) const { return dac_crc == text_palette; }
};

// Follows a run retrace by retrace and notes where each part begins: the intro at the
// first picture in mode 13h, each effect at its palette, each text page where the bare
// background appears in the background's palette.
class PartFinder {
public:
    explicit PartFinder(const PartSignatures& signatures) : signatures_(signatures) {}
    // The next retrace of the run; returns the part that begins at it, if one does.
    std::optional<std::size_t> see(std::int64_t frame, const ScreenLook& look);
    // The first retrace of each part found so far, in the order of show_part_names.
    const std::vector<std::int64_t>& starts() const { return starts_; }
    PartSignatures& signatures() { return signatures_; }

private:
    PartSignatures signatures_;
    std::vector<std::int64_t> starts_;
    bool was_bare_ = false;
};

// The part that `frame` falls in (an index into show_part_names), or nothing before the
// intro.
std::optional<std::size_t> part_at(const std::vector<std::int64_t>& starts, std::int64_t frame);
