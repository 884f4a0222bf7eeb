// Drawing the host's own panels (the timeline, the help) over the finished picture at the
// window's resolution: translucent fills and text in the show's font, and the contrast of
// two colours as legibility rules measure it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "show/show_view.h"

using show_view::glyph_height;
using show_view::glyph_width;

struct OverlayCanvas {
    std::span<std::uint32_t> pixels;  // XRGB
    int width, height, pitch;         // pitch in pixels
    double opacity = 1;               // the whole panel's, as it fades

    // Mixes `rgb` into the pixel by `amount` (0..1) of the opacity.
    void blend(int x, int y, std::uint32_t rgb, double amount) const;
    void fill(int left, int top, int right, int bottom, std::uint32_t rgb, double amount) const;
    // `s` at `scale` pixels per font pixel, in lower case; returns the x after it.
    int text(int x, int y, std::string_view s, int scale, std::uint32_t rgb) const;
};

// The width `s` takes at `scale`.
int text_width(std::string_view s, int scale);

// Relative luminance of an sRGB colour (0xRRGGBB), 0..1, and the contrast ratio of two
// luminances (1..21).
double relative_luminance(std::uint32_t rgb);
double contrast_ratio(double a, double b);
