// The typewriter: one byte of the text every `type_delay` frames, straight into video
// memory over whatever the screen shows.
#include "core/frame_timer.h"
#include "core/palette.h"
#include "platform/platform.h"
#include "screens/screens.h"

#include <cstring>

TextWriterState text_writer;

void type_text(const std::uint8_t* text)
{
    wait_frame();
    TextCursor& cursor = text_writer.text_cursor;
    cursor = TextCursor{};
    std::uint32_t countdown = text_writer.type_delay;
    for (;;) {
        wait_frame();
        if (--countdown == 0) {
            countdown = text_writer.type_delay;
            const std::uint8_t byte = *text++;
            if (byte == 0) return;
            if (byte == '\n') {
                ++cursor.row;
                cursor.column = 0;
            } else {
                draw_glyph(byte, video_memory + cursor.row * cell_pitch_offset_y + cursor.column * cell_pitch_x);
                ++cursor.column;
            }
        }
        if (keyboard.escape_pressed.read()) return;
    }
}

void show_text_page(const std::uint8_t* text)
{
    set_palette(0, 256, background_palette);
    std::memcpy(video_memory, background_picture, 64000);
    type_text(text);
}
