/*
 * Paints rectangles and bitmap text into a caller's 32-bit pixels, in software. Each inked dot of
 * a glyph becomes a filled square, and each fill ends in the per-pixel mix, the one place that
 * writes pixels and applies the opacity. The luminance and contrast functions only compute.
 */
#include "host/window/overlay_canvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace {

// Signs the show's font lacks, in its 7 x 8 cell (the top bit is the left column).
struct ExtraGlyph {
    char c;
    std::array<std::uint8_t, glyph_height> rows;
};
constexpr std::array extra_glyphs = {
    ExtraGlyph{'+', {0x00, 0x08, 0x08, 0x3E, 0x08, 0x08, 0x00, 0x00}},
    ExtraGlyph{'%', {0x62, 0x64, 0x08, 0x10, 0x26, 0x46, 0x00, 0x00}},
    ExtraGlyph{'=', {0x00, 0x00, 0x3E, 0x00, 0x3E, 0x00, 0x00, 0x00}},
    ExtraGlyph{'<', {0x04, 0x08, 0x10, 0x20, 0x10, 0x08, 0x04, 0x00}},
    ExtraGlyph{'>', {0x10, 0x08, 0x04, 0x02, 0x04, 0x08, 0x10, 0x00}},
};

// The ink of one row of `c` (bit 0x40 the left column), or nothing when no glyph has it.
std::optional<std::uint8_t> ink_of(char c, int row)
{
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (const ExtraGlyph& g : extra_glyphs)
        if (g.c == c) return g.rows[static_cast<std::size_t>(row)];
    if (const auto g = show_view::glyph_index(static_cast<std::uint8_t>(c))) return show_view::glyph_ink(*g, row);
    return std::nullopt;
}

// Undoes the sRGB curve for a channel of 0..255, giving 0..1; the luminance weights hold only for
// such linear values.
double linear(double channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

void OverlayCanvas::blend(int x, int y, std::uint32_t rgb, double amount) const
{
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    std::uint32_t& p =
        pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch) + static_cast<std::size_t>(x)];
    // The product must stay within 0..1, or a channel could leave its byte and spill into the
    // next. Going from 255 to 0 by 0.75 gives 63.75, which the added 0.5 rounds to 64.
    const double a = amount * opacity;
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double from = (p >> shift) & 0xFF, to = (rgb >> shift) & 0xFF;
        out |= static_cast<std::uint32_t>(from + (to - from) * a + 0.5) << shift;
    }
    p = out;
}

void OverlayCanvas::fill(int left, int top, int right, int bottom, std::uint32_t rgb, double amount) const
{
    for (int y = std::max(0, top); y < std::min(height, bottom); ++y)
        for (int x = std::max(0, left); x < std::min(width, right); ++x) blend(x, y, rgb, amount);
}

int OverlayCanvas::text(int x, int y, std::string_view s, int scale, std::uint32_t rgb) const
{
    for (const char c : s) {
        for (int row = 0; row < glyph_height; ++row) {
            const auto ink = ink_of(c, row);
            // A character without a glyph stops at its first row but still moves x on below, so it
            // leaves a blank cell and text_width stays right.
            if (!ink) break;
            for (int col = 0; col < glyph_width; ++col)
                if (*ink & (0x40 >> col))
                    fill(x + col * scale, y + row * scale, x + (col + 1) * scale, y + (row + 1) * scale, rgb, 1);
        }
        x += glyph_width * scale;
    }
    return x;
}

int text_width(std::string_view s, int scale) { return static_cast<int>(s.size()) * glyph_width * scale; }

double relative_luminance(std::uint32_t rgb)
{
    return 0.2126 * linear((rgb >> 16) & 0xFF) + 0.7152 * linear((rgb >> 8) & 0xFF) + 0.0722 * linear(rgb & 0xFF);
}

// The order of the two does not matter; black and white give 1.05 / 0.05 = 21.
double contrast_ratio(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }
