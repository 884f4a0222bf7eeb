// The typewriter: one byte of the text every `type_delay` frames, straight into video
// memory over whatever the screen shows.
#include "core/frame_timer.h"
#include "core/palette.h"
#include "screens/screens.h"
#include "show/platform.h"

#include <cstring>

TextCursor text_cursor;
std::uint32_t type_delay = 1;

void reset_text_writer_state()
{
    text_cursor = TextCursor{};
    type_delay = 1;
}

void type_text(const std::uint8_t* text)
{
    wait_frame();
    text_cursor = TextCursor{};
    std::uint32_t countdown = type_delay;
    for (;;) {
        wait_frame();
        if (--countdown == 0) {
            countdown = type_delay;
            const std::uint8_t byte = *text++;
            if (byte == 0) return;
            if (byte == '\n') {
                ++text_cursor.row;
                text_cursor.column = 0;
            } else {
                draw_glyph(byte, video_memory + text_cursor.row * cell_pitch_offset_y +
                                     text_cursor.column * cell_pitch_x);
                ++text_cursor.column;
            }
        }
        if (escape_pressed.read()) return;
    }
}

void show_text_page(const std::uint8_t* text)
{
    set_palette(0, 256, background_palette);
    std::memcpy(video_memory, background_picture, 64000);
    type_text(text);
}
