/*
 * Widens the 256 palette colours once and then looks up each pixel, from a caller's copy or the
 * machine's live screen.
 */
#include "host/session/screen_rgb.h"

#include "pc/machine.h"
#include "support/dac_colour.h"

void screen_rgb(const std::uint8_t* pixels, const std::uint8_t* dac, ScreenRgb& rgb)
{
    std::array<std::uint8_t, 768> colours;
    for (std::size_t i = 0; i < 768; ++i) colours[i] = dac_to_8bit(dac[i]);
    for (std::size_t i = 0; i < 64000; ++i) {
        // Three bytes a colour: index 255 starts at byte 765 and ends at 767.
        const std::size_t c = pixels[i] * 3u;
        rgb[i * 3] = colours[c];
        rgb[i * 3 + 1] = colours[c + 1];
        rgb[i * 3 + 2] = colours[c + 2];
    }
}

void current_screen_rgb(ScreenRgb& rgb)
{
    const pc::Vga& vga = pc::machine().vga;
    screen_rgb(vga.vram.data(), vga.dac.data(), rgb);
}
