/*
 * Turns the paletted program icon into an ARGB surface and gives it to SDL as the window's icon.
 */
#include "host/window/window_icon.h"

#include "show/show_view.h"
#include "support/dac_colour.h"

// The program's own icon from the built-in assets: its palette's colours, index 0 clear.
void set_window_icon(SDL_Window* window)
{
    const show_view::Picture icon = show_view::program_icon();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, icon.width, icon.height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return;
    auto* out = static_cast<std::uint32_t*>(surface->pixels);
    for (int y = 0; y < icon.height; ++y)
        for (int x = 0; x < icon.width; ++x) {
            const std::uint8_t c = icon.pixels[y * icon.width + x];
            // Three bytes a colour: index 5 starts at byte 15.
            const std::uint8_t* rgb = icon.palette.data() + c * 3;
            // The pitch is in bytes, so a quarter of it steps one row of pixels, padding included.
            out[y * (surface->pitch / 4) + x] =
                c == 0 ? 0u
                       : 0xFF000000u | static_cast<std::uint32_t>(dac_to_8bit(rgb[0])) << 16 |
                             static_cast<std::uint32_t>(dac_to_8bit(rgb[1])) << 8 | dac_to_8bit(rgb[2]);
        }
    SDL_SetWindowIcon(window, surface);
    // SDL keeps its own copy of the icon, so the surface can go.
    SDL_FreeSurface(surface);
}
