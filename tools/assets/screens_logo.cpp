// The intro's overlay: the title "vompa" as a large slanted logotype in golden chrome.
// Each letter is built from squircles, bars and wedges, sampled 4 x 4 per pixel. Its rim
// is bevelled, shaded by the direction in which its coverage falls off and lit from the
// top left; its face carries a chrome gradient with a dark horizon; a dark outline
// separates overlapping letters; glints sit on the rims; the word has depth towards the
// bottom right and casts a shadow. Index 0 is transparent.
#include <array>
#include <functional>
#include <span>

#include "tools/assets/asset.h"
#include "tools/assets/screens_palette.h"

namespace {

using namespace screens_palette;

constexpr int sub = 8;  // shape coordinates are in 1/8 pixel; samples at odd eighths

// Letter metrics in pixels: x-height from top to base, descender down to bottom.
constexpr int top = 38, base = 138, bottom = 182;
constexpr int stem = 19;    // vertical strokes
constexpr int stroke = 16;  // horizontal strokes
constexpr int arch_radius = 40;
// The slant: a point moves right by (slant_centre - y) / slant_divisor.
constexpr int slant_centre = 110, slant_divisor = 7;
constexpr int bevel_width = 5;
constexpr int depth = 4;
constexpr int shadow_dx = 9, shadow_dy = 7;

struct Box {
    int x0, y0, x1, y1;  // pixels, half-open
};

bool in_box(const Box& b, int x, int y)
{
    return x >= b.x0 * sub && x < b.x1 * sub && y >= b.y0 * sub && y < b.y1 * sub;
}

// Inside the superellipse |dx/a|^4 + |dy/b|^4 <= 1 inscribed in the box.
bool in_squircle(const Box& b, int x, int y)
{
    const __int128 a = (b.x1 - b.x0) * sub / 2, c = (b.y1 - b.y0) * sub / 2;
    const __int128 dx = 2 * x - (b.x0 + b.x1) * sub, dy = 2 * y - (b.y0 + b.y1) * sub;  // doubled
    const __int128 u = dx * c, v = dy * a, r = 2 * a * c;
    return u * u * u * u + v * v * v * v <= r * r * r * r;
}

bool in_ring(const Box& b, int x, int y)
{
    const Box inner{b.x0 + stem, b.y0 + stroke, b.x1 - stem, b.y1 - stroke};
    return in_squircle(b, x, y) && !in_squircle(inner, x, y);
}

struct Point {
    int x, y;  // pixels
};

// Inside a convex polygon given clockwise on screen (y down).
template <std::size_t n>
bool in_polygon(const std::array<Point, n>& p, int x, int y)
{
    for (std::size_t i = 0; i < n; ++i) {
        const Point a = p[i], b = p[(i + 1) % n];
        const std::int64_t cross =
            std::int64_t{b.x - a.x} * sub * (y - a.y * sub) - std::int64_t{b.y - a.y} * sub * (x - a.x * sub);
        if (cross < 0) return false;
    }
    return true;
}

using Shape = std::function<bool(int x, int y)>;  // letter-local coordinates in 1/8 pixel

struct Letter {
    int x0;  // left edge on screen, pixels
    Shape shape;
};

Shape letter_v(int w)
{
    const std::array<Point, 4> outer = {{{0, top}, {w, top}, {w / 2 + 11, base}, {w / 2 - 11, base}}};
    const std::array<Point, 3> inner = {{{stem + 1, top - 1}, {w - stem - 1, top - 1}, {w / 2, base - 36}}};
    return [=](int x, int y) { return in_polygon(outer, x, y) && !in_polygon(inner, x, y); };
}

Shape letter_o(int w)
{
    return [=](int x, int y) { return in_ring({0, top, w, base}, x, y); };
}

Shape letter_m(int w)
{
    const int middle = (w + stem) / 2;
    const Box left_arch{0, top, middle, top + 2 * arch_radius};
    const Box right_arch{middle - stem, top, w, top + 2 * arch_radius};
    const int legs_from = top + arch_radius;
    return [=](int x, int y) {
        if (in_box({0, top, stem, base}, x, y)) return true;
        if (y < legs_from * sub) return in_ring(left_arch, x, y) || in_ring(right_arch, x, y);
        return in_box({middle - stem, legs_from, middle, base}, x, y) || in_box({w - stem, legs_from, w, base}, x, y);
    };
}

Shape letter_p(int w)
{
    return [=](int x, int y) { return in_ring({0, top, w, base}, x, y) || in_box({0, top, stem, bottom}, x, y); };
}

Shape letter_a(int w)
{
    return [=](int x, int y) { return in_ring({0, top, w, base}, x, y) || in_box({w - stem, top, w, base}, x, y); };
}

using Mask = std::vector<std::uint8_t>;
constexpr std::size_t pixel_count = static_cast<std::size_t>(picture_width) * picture_height;

std::size_t at(int x, int y) { return static_cast<std::size_t>(y) * picture_width + x; }
bool inside_screen(int x, int y) { return x >= 0 && x < picture_width && y >= 0 && y < picture_height; }

// How many of the 16 samples of each pixel lie in the slanted letter.
Mask rasterise(const Letter& letter)
{
    Mask mask(pixel_count, 0);
    for (int py = 0; py < picture_height; ++py)
        for (int px = 0; px < picture_width; ++px) {
            int covered = 0;
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i) {
                    const int sy = py * sub + 2 * j + 1;
                    const int sx = px * sub + 2 * i + 1;
                    // Undo the slant (exact in 1/8 pixel), then move into the letter.
                    const int lx = sx - (slant_centre * sub - sy) / slant_divisor - letter.x0 * sub;
                    if (letter.shape(lx, sy)) ++covered;
                }
            mask[at(px, py)] = static_cast<std::uint8_t>(covered);
        }
    return mask;
}

// Rim shading works on the letter's coverage blurred over a square of 2 * bevel_width + 1
// pixels: full inside the face, ramping down across the rim, so its gradient gives a
// smooth slope direction even along slanted and curved edges.
using Field = std::vector<int>;

Field coverage_field(const Mask& coverage)
{
    // A box sum, separable: along the rows, then along the columns.
    Field rows(pixel_count, 0), field(pixel_count, 0);
    for (int y = 0; y < picture_height; ++y)
        for (int x = 0; x < picture_width; ++x) {
            int sum = 0;
            for (int dx = -bevel_width; dx <= bevel_width; ++dx)
                if (inside_screen(x + dx, y)) sum += coverage[at(x + dx, y)];
            rows[at(x, y)] = sum;
        }
    for (int y = 0; y < picture_height; ++y)
        for (int x = 0; x < picture_width; ++x) {
            int sum = 0;
            for (int dy = -bevel_width; dy <= bevel_width; ++dy)
                if (inside_screen(x, y + dy)) sum += rows[at(x, y + dy)];
            field[at(x, y)] = sum;
        }
    return field;
}

constexpr int full_coverage = 16 * (2 * bevel_width + 1) * (2 * bevel_width + 1);

std::uint8_t face_shade(int y)
{
    const int t = (y - top) * face_shades / (bottom - top + 1);
    return static_cast<std::uint8_t>(face_first + std::clamp(t, 0, face_shades - 1));
}

// The rim slopes down away from the face; light comes from the top left.
std::uint8_t bevel_shade(const Field& field, int x, int y)
{
    auto value = [&](int vx, int vy) { return inside_screen(vx, vy) ? field[at(vx, vy)] : 0; };
    // The gradient points into the letter.
    const std::int64_t gx = value(x + 1, y) - value(x - 1, y);
    const std::int64_t gy = value(x, y + 1) - value(x, y - 1);
    const std::int64_t length = isqrt(static_cast<std::uint64_t>(gx * gx + gy * gy));
    // cos of the angle between the outward slope and the light, in 1/1024: (gx + gy) / (sqrt(2) |g|).
    const int cosine = length == 0 ? 0 : static_cast<int>((gx + gy) * 724 / length);
    // Higher up the slope (nearer the face) is a little brighter.
    const int height = field[at(x, y)] * 8 / full_coverage;
    const int level = bevel_shades / 2 + cosine * (bevel_shades / 2 - 4) / 1024 + height - 4;
    return static_cast<std::uint8_t>(bevel_first + std::clamp(level, 0, bevel_shades - 1));
}

void draw_letter(std::vector<std::uint8_t>& pixels, const Mask& coverage)
{
    Mask mask(pixel_count);
    for (std::size_t i = 0; i < pixel_count; ++i) mask[i] = coverage[i] >= 8;
    // The outline: one pixel around the letter, over anything drawn before.
    for (int y = 0; y < picture_height; ++y)
        for (int x = 0; x < picture_width; ++x) {
            if (mask[at(x, y)]) continue;
            bool touches = false;
            for (int dy = -1; dy <= 1 && !touches; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (inside_screen(x + dx, y + dy) && mask[at(x + dx, y + dy)]) touches = true;
            if (touches) pixels[at(x, y)] = logo_outline;
        }
    const Field field = coverage_field(coverage);
    for (int y = 0; y < picture_height; ++y)
        for (int x = 0; x < picture_width; ++x) {
            if (!mask[at(x, y)]) continue;
            const bool rim = field[at(x, y)] < full_coverage;
            pixels[at(x, y)] = rim ? bevel_shade(field, x, y) : face_shade(y);
        }
}

// Glints where the light catches the rims.
constexpr std::array<Point, 3> sparkles = {{{77, 110}, {214, 44}, {297, 109}}};

// A four-pointed star fading along its arms, with short diagonal rays.
void draw_sparkle(std::vector<std::uint8_t>& pixels, Point centre)
{
    constexpr int arm = 9, ray = 3;
    auto put = [&](int x, int y, int brightness) {
        if (!inside_screen(x, y)) return;
        std::uint8_t& p = pixels[at(x, y)];
        const auto shade = static_cast<std::uint8_t>(bevel_first + bevel_shades - 1 - (arm - brightness));
        if (p < shade || p >= bevel_first + bevel_shades) p = shade;
    };
    for (int d = -arm; d <= arm; ++d) {
        const int brightness = arm - (d < 0 ? -d : d);
        put(centre.x + d, centre.y, brightness);
        put(centre.x, centre.y + d, brightness);
    }
    for (int d = 1; d <= ray; ++d)
        for (const auto& [sx, sy] : std::array<std::pair<int, int>, 4>{{{1, 1}, {1, -1}, {-1, 1}, {-1, -1}}})
            put(centre.x + sx * d, centre.y + sy * d, arm - 2 * d);
}

// The letters drawn with their sparkles, then under them their depth (the letters pushed
// back towards the bottom right) and the shadow they cast.
std::vector<std::uint8_t> draw_logo(const std::vector<Letter>& letters, std::span<const Point> sparkle_points)
{
    std::vector<std::uint8_t> pixels(pixel_count, 0);
    for (const Letter& letter : letters) draw_letter(pixels, rasterise(letter));

    for (const Point& p : sparkle_points) draw_sparkle(pixels, p);

    std::vector<std::uint8_t> under(pixel_count, 0);
    for (int y = 0; y < picture_height; ++y)
        for (int x2 = 0; x2 < picture_width; ++x2) {
            auto word_at = [&](int dx, int dy) {
                return inside_screen(x2 - dx, y - dy) && pixels[at(x2 - dx, y - dy)] != 0;
            };
            for (int d = 1; d <= depth; ++d)
                if (!under[at(x2, y)] && word_at(d, d)) under[at(x2, y)] = d <= depth / 2 ? logo_side : logo_side_far;
            if (!under[at(x2, y)] && word_at(shadow_dx, shadow_dy)) under[at(x2, y)] = logo_shadow;
        }
    for (std::size_t i = 0; i < pixel_count; ++i)
        if (pixels[i] == 0) pixels[i] = under[i];
    return pixels;
}

constexpr int narrow = 56, wide = 80, overlap = 3;

std::vector<std::uint8_t> make_logo_pixels()
{
    constexpr int total = 4 * narrow + wide - 4 * overlap;
    int x = (picture_width - total) / 2;
    std::vector<Letter> letters;
    for (const auto& [make, w] : std::array<std::pair<Shape (*)(int), int>, 5>{
             {{letter_v, narrow}, {letter_o, narrow}, {letter_m, wide}, {letter_p, narrow}, {letter_a, narrow}}}) {
        letters.push_back({x, make(w)});
        x += w - overlap;
    }
    return draw_logo(letters, sparkles);
}

AssetOutput make_overlay()
{
    const std::vector<std::uint8_t> palette = make_palette();
    const std::vector<std::uint8_t> logo = make_logo_pixels();
    AssetOutput out;
    out.bytes = make_rix(picture_width, picture_height, palette, logo);
    out.previews.push_back(preview_indexed("overlay.png", picture_width, picture_height, palette, logo));
    std::vector<std::uint8_t> composed = make_background_pixels();
    for (std::size_t i = 0; i < pixel_count; ++i)
        if (logo[i] != 0) composed[i] = logo[i];
    out.previews.push_back(
        preview_indexed("overlay_on_background.png", picture_width, picture_height, palette, composed));
    return out;
}

const bool registered = register_asset("overlay.rix", make_overlay);

}  // namespace

std::vector<std::uint8_t> screens_palette::make_logo_initial_pixels()
{
    // The slant, depth and shadow put the letter's middle a little right of its box's.
    constexpr std::array<Point, 1> glint = {{{186, 47}}};
    return draw_logo({{picture_width / 2 - narrow / 2, letter_v(narrow)}}, glint);
}
