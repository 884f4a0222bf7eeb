// The figure scene's preparation, its music wait and its frame loop.
#include <cstring>

#include "core/frame_timer.h"
#include "core/palette.h"
#include "core/textures.h"
#include "data/assets.h"
#include "effects/effects.h"
#include "effects/figure.h"
#include "music/music.h"
#include "render3d/renderer.h"
#include "show/platform.h"
#include "show/show_main.h"

namespace figure {

std::int32_t fade_level = 255;

void reset_figure_state() { fade_level = 255; }

namespace {
constexpr std::uint32_t screen_bytes = 64000;
constexpr std::uint16_t keyboard_data_port = 0x60;
constexpr std::uint8_t escape_press_code = 0x01;
}  // namespace

void figure_step()
{
    if (frame_count.read() >= fade_start_frame) --fade_level;
}

void write_faded_palette(std::int32_t level)
{
    Palette faded{};
    for (std::size_t i = 0; i < faded.size(); ++i)
        faded[i] = static_cast<std::uint8_t>(static_cast<std::int32_t>(palette_b[i]) * level / 256);
    set_palette(0, 256, faded.data());
}

void blend_into_screen(const std::uint8_t* frame)
{
    // The screen and table pointers are read once: byte stores could change them, and
    // they would be read again for every pixel.
    std::uint8_t* const screen = video_memory;
    const std::uint8_t* const table = blend_table;
    for (std::uint32_t i = 0; i < screen_bytes; ++i) screen[i] = table[frame[i] * 256u + screen[i]];
}

void prepare_figure_object()
{
    RendererVariant& v = textured_variant;
    reset_motion(v.motion);
    v.directory_cursor = 0;
    v.object_count = 1;
    v.object_table[0] = &mesh_d;
    allocate_object_buffers(v, mesh_d);
    step_motion(v.motion, mesh_d);
    decode_face_indices(mesh_d);
    compute_normals(v, mesh_d);
}

}  // namespace figure

void run_figure_part()
{
    using namespace figure;
    std::uint8_t* frame = high_alloc_or_exit(screen_bytes);
    std::memset(frame, 0, screen_bytes);
    target_frame_buffer = frame;

    prepare_figure_object();

    // The figure enters on the music's cue. The second wait looks only at the row, of
    // whatever pattern plays when the first one ends.
    while (song_position.read() < cue_position)
        if (escape_pressed.read()) return;
    while (song_row.read() < cue_row)
        if (escape_pressed.read()) return;

    set_palette(0, 256, palette_b);
    frame_ticks.store(0);
    frame_count.store(0);
    std::memset(video_memory, 0, screen_bytes);
    fade_level = 255;
    const std::uint8_t* const nebula = stored_picture(asset_nebula).pixels;
    void (*const previous_hook)() = scene_step_hook;
    scene_step_hook = figure_step;

    for (;;) {
        wait_frame();
        if (fade_level != 255 && fade_level >= 0) write_faded_palette(fade_level);
        blend_into_screen(frame);
        std::memcpy(frame, nebula, screen_bytes);
        render_textured_frame();
        if (fade_level < 0) break;
        // The keyboard controller itself, not the flag: Esc counts while it is the last
        // key event the controller reports.
        if (in_port(keyboard_data_port) == escape_press_code) break;
    }
    scene_step_hook = previous_hook;
    std::memset(video_memory, 0, screen_bytes);
}
