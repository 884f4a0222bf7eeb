// The opening: a logo over the background fades away by flicker. Every frame shows either
// the background with the logo (B) or the background alone (A); an error accumulator
// spreads the B frames evenly at a share that falls from nearly all to none.
#include "core/frame_timer.h"
#include "core/memory.h"
#include "core/palette.h"
#include "platform/platform.h"
#include "screens/screens.h"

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
    // The screen keeps the picture copied last: the next frame that shows the other one
    // needs only the bytes from the first to the last where the two differ, and one that
    // shows the same needs none. The first frame copies it whole.
    std::uint32_t first = 0, end = picture_bytes;
    while (first < end && a[first] == b[first]) ++first;
    while (end > first && a[end - 1] == b[end - 1]) --end;
    int shown = -1;  // none of the two yet

    for (;;) {
        wait_frame();
        const std::uint32_t sum =
            std::uint32_t{intro.dissolve_accumulator} + (static_cast<std::uint32_t>(intro.dissolve_ratio) & 0xFFFF);
        intro.dissolve_accumulator = static_cast<std::uint16_t>(sum);
        const bool show_b = sum > 0xFFFF;
        const std::uint8_t* const picture = show_b ? b : a;
        // A picture nobody sees is not copied, and the first one copied after it is whole.
        if (unseen_retraces() != 0) shown = -1;
        else {
            if (shown < 0) std::memcpy(video_memory, picture, picture_bytes);
            else if (shown != static_cast<int>(show_b)) std::memcpy(video_memory + first, picture + first, end - first);
            shown = show_b ? 1 : 0;
        }
        intro.dissolve_ratio -= 160;
        const bool done = intro.dissolve_ratio < 0 || keyboard.escape_pressed.read();
        // The title card is typed over the last picture, seen or not.
        if (done && shown < 0) std::memcpy(video_memory, picture, picture_bytes);
        if (done) break;
    }
}

void run_intro()
{
    run_dissolve();
    text_writer.type_delay = 4;
    type_text(title_card_text);
}
