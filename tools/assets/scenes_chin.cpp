// "chin", the picture the logo glass passes over: a ray-traced still life of glossy and
// mirror spheres on a chequered floor under an evening sky, rendered here in fixed point
// (geometry in Q16, light in Q12), four rays per pixel, then reduced to 256 colours with
// dithering. It is wide in hue and rich in detail, so every shade of the recolouring glass
// has something to show. The file has the stored picture layout (a "RIX3" header, the
// palette, the pixels). Pixels are as wide as they are tall on a 4:3 screen, so the
// camera's vertical step is 1.2 times its horizontal one.
#include <algorithm>
#include <array>
#include <optional>

#include "tools/assets/asset.h"
#include "tools/assets/scenes_quantise.h"
#include "tools/assets/textures_common.h"

namespace {

using texture_assets::isqrt;

constexpr int width = 320, height = 200;
constexpr std::int64_t unit = 65536;  // Q16 geometry
constexpr std::int64_t full = 4096;   // Q12 light
constexpr std::int64_t epsilon = 64;  // about a thousandth of a unit

struct Vec {
    std::int64_t x, y, z;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec scale(Vec a, std::int64_t s) { return {a.x * s / unit, a.y * s / unit, a.z * s / unit}; }
std::int64_t dot(Vec a, Vec b) { return (a.x * b.x + a.y * b.y + a.z * b.z) / unit; }
Vec cross(Vec a, Vec b)
{
    return {(a.y * b.z - a.z * b.y) / unit, (a.z * b.x - a.x * b.z) / unit, (a.x * b.y - a.y * b.x) / unit};
}
Vec normalise(Vec a)
{
    const std::int64_t length = isqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    return {a.x * unit / length, a.y * unit / length, a.z * unit / length};
}
constexpr Vec units(int x, int y, int z, int denominator = 100)
{
    return {x * unit / denominator, y * unit / denominator, z * unit / denominator};
}

struct Light {
    std::int64_t r, g, b;  // Q12
};
Light operator+(Light a, Light b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Light times(Light a, std::int64_t k) { return {a.r * k / full, a.g * k / full, a.b * k / full}; }
Light filter(Light a, Light b) { return {a.r * b.r / full, a.g * b.g / full, a.b * b.b / full}; }
Light mix(Light a, Light b, std::int64_t k) { return times(a, full - k) + times(b, k); }
// Colours are given as they should look; light is summed linearly (gamma 2).
constexpr Light rgb(int r, int g, int b)
{
    return {r * r * full / (255 * 255), g * g * full / (255 * 255), b * b * full / (255 * 255)};
}

struct Material {
    Light colour;
    std::int64_t mirror;     // Q12 share of reflected light seen head-on
    std::int64_t highlight;  // Q12 strength of the sun's highlight
    int sharpness;           // the highlight's power, as a number of squarings
};

struct Sphere {
    Vec centre;
    std::int64_t radius;
    Material material;
};

const std::array<Sphere, 10> spheres{{
    {units(0, 100, 120), unit * 100 / 100, {rgb(235, 235, 240), 3500, 4096, 7}},    // chrome
    {units(-215, 72, 40), unit * 72 / 100, {rgb(220, 30, 40), 900, 3500, 6}},       // red
    {units(205, 62, -10), unit * 62 / 100, {rgb(30, 80, 230), 1000, 3500, 6}},      // blue
    {units(115, 36, -150), unit * 36 / 100, {rgb(255, 190, 60), 2600, 4096, 7}},    // gold
    {units(-105, 42, -160), unit * 42 / 100, {rgb(40, 200, 70), 800, 3000, 6}},     // green
    {units(-360, 125, 380), unit * 125 / 100, {rgb(150, 60, 200), 1200, 3000, 5}},  // violet
    {units(370, 105, 320), unit * 105 / 100, {rgb(250, 120, 20), 900, 3000, 5}},    // orange
    {units(25, 24, -235), unit * 24 / 100, {rgb(40, 220, 220), 1500, 4096, 7}},     // cyan
    {units(-40, 30, -70), unit * 30 / 100, {rgb(240, 60, 170), 1400, 4096, 7}},     // magenta
    {units(160, 180, 520), unit * 180 / 100, {rgb(200, 200, 210), 3000, 4096, 7}},  // far mirror
}};

const Vec sun = normalise(units(-45, 55, 70));  // low, behind the spheres, to the left
const Light horizon = rgb(255, 140, 60);
const Light zenith = rgb(8, 18, 85);

Light sky(Vec d)
{
    const std::int64_t up = std::clamp<std::int64_t>(d.y * full / unit, 0, full);
    // Warm just above the horizon, deepening quickly upwards.
    std::int64_t fall = full - up;
    for (int i = 0; i < 3; ++i) fall = fall * fall / full;  // (1 - up)^8
    const std::int64_t k = full - fall;
    Light light = mix(horizon, zenith, k);
    std::int64_t towards = std::max<std::int64_t>(0, dot(d, sun)) * full / unit;
    std::int64_t glow = towards;
    for (int i = 0; i < 6; ++i) glow = glow * glow / full;  // power 64
    std::int64_t disc = glow;
    for (int i = 0; i < 3; ++i) disc = disc * disc / full;  // power 512
    light = light + times(rgb(255, 200, 130), glow / 2) + times(rgb(255, 250, 230), disc * 3);
    // Bands of thin cloud across the evening sky.
    const std::int64_t phase = (d.y * 40 + d.x * 6) / 16 & 0x3FFF;  // Q14 within a band
    const std::int64_t wave = std::abs(phase - 0x2000) * full / 0x2000;
    if (d.y > 0) light = mix(light, rgb(255, 120, 110), wave * wave / full / 12);
    return light;
}

struct Hit {
    std::int64_t distance;
    Vec point, normal;
    Material material;
};

std::optional<std::int64_t> hit_sphere(const Sphere& s, Vec origin, Vec d)
{
    const Vec oc = origin - s.centre;
    const std::int64_t b = dot(oc, d);
    const std::int64_t c = dot(oc, oc) - s.radius * s.radius / unit;
    const std::int64_t discriminant = b * b / unit - c;
    if (discriminant < 0) return std::nullopt;
    const std::int64_t root = isqrt(discriminant * unit);
    if (-b - root > epsilon) return -b - root;
    if (-b + root > epsilon) return -b + root;
    return std::nullopt;
}

std::optional<Hit> nearest_hit(Vec origin, Vec d)
{
    std::optional<Hit> best;
    for (const Sphere& s : spheres) {
        const std::optional<std::int64_t> t = hit_sphere(s, origin, d);
        if (t && (!best || *t < best->distance)) {
            const Vec p = origin + scale(d, *t);
            best = Hit{*t, p, normalise(p - s.centre), s.material};
        }
    }
    if (d.y < -epsilon) {
        const std::int64_t t = -origin.y * unit / d.y;
        if (t > epsilon && t < 80 * unit && (!best || t < best->distance)) {
            Vec p = origin + scale(d, t);
            p.y = 0;
            // Tiles of 0.8 units, cream and deep blue, with thin dark joints.
            const std::int64_t tx = p.x * 5 / 4, tz = p.z * 5 / 4;
            const bool light_tile = (((tx >> 16) + (tz >> 16)) & 1) == 0;
            const bool joint = (tx & 0xFFFF) < 1800 || (tz & 0xFFFF) < 1800;
            Light colour = light_tile ? rgb(230, 205, 150) : rgb(12, 40, 70);
            if (joint) colour = rgb(30, 30, 35);
            best = Hit{t, p, {0, unit, 0}, {colour, 900, 1500, 5}};
        }
    }
    return best;
}

bool in_shadow(Vec point)
{
    for (const Sphere& s : spheres)
        if (hit_sphere(s, point, sun)) return true;
    return false;
}

Light trace(Vec origin, Vec d, int depth)
{
    const std::optional<Hit> hit = nearest_hit(origin, d);
    if (!hit) return d.y >= 0 ? sky(d) : times(horizon, full * 3 / 4);
    const Vec p = hit->point + scale(hit->normal, epsilon * 4);
    const std::int64_t facing = -dot(d, hit->normal);  // cosine, Q16
    const Vec reflected = normalise(d + scale(hit->normal, 2 * facing));
    const std::int64_t shade = in_shadow(p) ? full / 5 : full;

    const std::int64_t diffuse = std::max<std::int64_t>(0, dot(hit->normal, sun)) * full / unit;
    Light local = times(hit->material.colour, full / 10 + diffuse * shade / full * 9 / 10);
    // Light from the sky above fills the shadows with a cool tint.
    local = local + times(filter(hit->material.colour, zenith), full / 4);
    std::int64_t spot = std::max<std::int64_t>(0, dot(reflected, sun)) * full / unit;
    for (int i = 0; i < hit->material.sharpness; ++i) spot = spot * spot / full;
    local = local + times(rgb(255, 240, 220), spot * hit->material.highlight / full * shade / full);

    // More mirror towards grazing angles (Schlick's approximation).
    std::int64_t grazing = full - std::clamp<std::int64_t>(facing * full / unit, 0, full);
    std::int64_t g5 = grazing * grazing / full;
    g5 = g5 * g5 / full * grazing / full;
    const std::int64_t mirror = hit->material.mirror + (full - hit->material.mirror) * g5 / full / 2;
    Light seen = local;
    if (depth < 4) seen = mix(local, trace(p, reflected, depth + 1), mirror);
    // Far floor fades into the haze of the horizon.
    if (hit->normal.y == unit) {
        const std::int64_t haze = std::min<std::int64_t>(full, hit->distance / 16 * full / (40 * unit / 16));
        seen = mix(seen, horizon, haze * haze / full);
    }
    return seen;
}

std::uint8_t tone(std::int64_t light)
{
    // Gamma 2, clipped at full brightness.
    const std::int64_t v = std::clamp<std::int64_t>(light, 0, full);
    return static_cast<std::uint8_t>(std::min<std::int64_t>(255, isqrt(v * full) * 255 / full));
}

std::vector<std::uint8_t> render()
{
    const Vec eye = units(0, 150, -560);
    const Vec forward = normalise(units(0, 75, 80) - eye);
    const Vec right = normalise(cross({0, unit, 0}, forward));
    const Vec up = cross(forward, right);
    std::vector<std::uint8_t> rgb_pixels(static_cast<std::size_t>(width) * height * 3);
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px) {
            Light sum{0, 0, 0};
            for (int s = 0; s < 4; ++s) {
                // Sample offsets in quarters of a pixel; the half-width of the view is 0.62.
                const std::int64_t sx = (4 * px + 1 + 2 * (s & 1) - 4 * width / 2) * unit * 62 / 100 / (4 * width / 2);
                const std::int64_t sy =
                    -(4 * py + 1 + (s & 2) - 4 * height / 2) * unit * 62 / 100 * 12 / 10 / (4 * width / 2);
                const Vec d = normalise(forward + scale(right, sx) + scale(up, sy));
                sum = sum + trace(eye, d, 0);
            }
            const std::size_t i = (static_cast<std::size_t>(py) * width + px) * 3;
            rgb_pixels[i] = tone(sum.r / 4);
            rgb_pixels[i + 1] = tone(sum.g / 4);
            rgb_pixels[i + 2] = tone(sum.b / 4);
        }
    return rgb_pixels;
}

AssetOutput make_chin()
{
    const std::vector<std::uint8_t> rgb_pixels = render();
    const scene_assets::IndexedPicture picture = scene_assets::quantise(rgb_pixels, width, height);
    AssetOutput out{make_rix(width, height, picture.palette, picture.pixels), {}};
    out.previews.push_back(preview_indexed("chin.png", width, height, picture.palette, picture.pixels, 2));
    out.previews.push_back({"chin_true_colour.png", width, height, rgb_pixels});
    return out;
}

const bool registered = register_asset("chin", make_chin);

}  // namespace
