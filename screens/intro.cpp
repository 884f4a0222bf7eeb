// The opening: a logo over the background fades away by flicker. Every frame shows either
// the background with the logo (B) or the background alone (A); an error accumulator
// spreads the B frames evenly at a share that falls from nearly all to none.
#include "core/frame_timer.h"
#include "core/memory.h"
#include "core/palette.h"
#include "screens/screens.h"
#include "show/platform.h"

#include <cstring>

namespace {
constexpr std::uint32_t picture_bytes = 64000;
}  // namespace

IntroState intro;

void run_dissolve()
{
    std::uint8_t* const a = any_alloc_or_exit(2 * picture_bytes);
    std::uint8_t* const b = a + picture_bytes;
    set_palette(0, 256, background_palette);
    std::memcpy(a, background_picture, picture_bytes);
    std::memcpy(b, background_picture, picture_bytes);
    for (std::uint32_t i = 0; i < picture_bytes; ++i)
        if (overlay_picture[i] != 0) b[i] = overlay_picture[i];

    for (;;) {
        wait_frame();
        const std::uint32_t sum =
            std::uint32_t{intro.dissolve_accumulator} + (static_cast<std::uint32_t>(intro.dissolve_ratio) & 0xFFFF);
        intro.dissolve_accumulator = static_cast<std::uint16_t>(sum);
        const bool show_b = sum > 0xFFFF;
        std::memcpy(video_memory, show_b ? b : a, picture_bytes);
        intro.dissolve_ratio -= 160;
        if (intro.dissolve_ratio < 0) break;
        if (keyboard.escape_pressed.read()) break;
    }
}

void run_intro()
{
    run_dissolve();
    text_writer.type_delay = 4;
    type_text(title_card_text);
}
