#include "host/window_icon.h"

#include <algorithm>

#include "data/assets.h"
#include "pc/vga.h"

namespace {

constexpr int icon_size = 64;

}  // namespace

// The logo of the intro (its picture's coloured pixels; colour 0 is clear), reduced to a
// square icon by taking every n-th pixel of its bounding box.
void set_window_icon(SDL_Window* window)
{
    const StoredPicture logo = stored_picture(asset_overlay);
    int left = logo.width, right = -1, top = logo.height, bottom = -1;
    for (int y = 0; y < logo.height; ++y)
        for (int x = 0; x < logo.width; ++x)
            if (logo.pixels[y * logo.width + x] != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < left) return;
    const int side = std::max(right - left, bottom - top) + 1;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, icon_size, icon_size, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    auto* out = static_cast<std::uint32_t*>(icon->pixels);
    const int cx = (left + right) / 2 - side / 2, cy = (top + bottom) / 2 - side / 2;
    for (int y = 0; y < icon_size; ++y)
        for (int x = 0; x < icon_size; ++x) {
            const int sx = cx + x * side / icon_size, sy = cy + y * side / icon_size;
            std::uint32_t argb = 0;
            if (sx >= 0 && sy >= 0 && sx < logo.width && sy < logo.height) {
                const std::uint8_t c = logo.pixels[sy * logo.width + sx];
                if (c != 0)
                    argb = 0xFF000000u | static_cast<std::uint32_t>(pc::dac_to_8bit(logo.palette[c * 3])) << 16 |
                           static_cast<std::uint32_t>(pc::dac_to_8bit(logo.palette[c * 3 + 1])) << 8 |
                           pc::dac_to_8bit(logo.palette[c * 3 + 2]);
            }
            out[y * (icon->pitch / 4) + x] = argb;
        }
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}
