// The figure part's preparation, its music wait and its frame loop.
#include <array>
#include <bit>
#include <cstring>

#include "core/frame_timer.h"
#include "core/memory.h"
#include "core/palette.h"
#include "core/textures.h"
#include "data/assets.h"
#include "effects/effects.h"
#include "effects/figure.h"
#include "music/music.h"
#include "platform/platform.h"
#include "render3d/renderer.h"

namespace figure {

FigureState figure_state;

namespace {
constexpr std::uint32_t screen_bytes = 64000;
constexpr std::uint16_t keyboard_data_port = 0x60;
constexpr std::uint8_t escape_press_code = 0x01;
// More than the part's frames from its cue to the end of its fade (one a retrace).
constexpr std::uint32_t part_frames_at_most = fade_start_frame + 256 + 16;
}  // namespace

void figure_step()
{
    if (frame_timer.frame_count.read() >= fade_start_frame) --figure_state.fade_level;
}

void write_faded_palette(std::int32_t level)
{
    Palette faded{};
    for (std::size_t i = 0; i < faded.size(); ++i)
        faded[i] = static_cast<std::uint8_t>(static_cast<std::int32_t>(textures.palette_b[i]) * level / 256);
    set_palette(0, 256, faded.data());
}

void blend_into_screen(const std::uint8_t* frame, const std::uint8_t* background, SettledGroups& settled)
{
    // The table's indices for a block of pixels are built first (a loop the compiler runs
    // many pixels at a time), then the block is looked up group by group: one load of an
    // index and one of the table per pixel, the group's eight looked-up pixels gathered
    // into a word and stored at once (cheaper than eight byte stores). Away from the
    // figure most groups are settled and skipped. The pointers are held in locals since
    // stores may alias them.
    const std::uint8_t* const table = colour_tables.blend_table;
    std::uint8_t* const screen = video_memory;
    constexpr std::uint32_t block = 320;
    static_assert(screen_bytes % block == 0);
    for (std::uint32_t i = 0; i < screen_bytes; i += block) {
        std::array<std::uint16_t, block> index;
        for (std::uint32_t k = 0; k < block; ++k)
            index[k] = static_cast<std::uint16_t>(frame[i + k] << 8 | screen[i + k]);
        static_assert(std::endian::native == std::endian::little, "pixels are gathered in little-endian order");
        for (std::uint32_t k = 0; k < block; k += 8) {
            std::uint64_t drawn, behind;
            std::memcpy(&drawn, frame + i + k, 8);
            std::memcpy(&behind, background + i + k, 8);
            const bool only_background = drawn == behind;
            std::uint8_t& group = settled[(i + k) / 8];
            if (only_background && group != 0) continue;
            std::uint64_t word = 0, shown;
            for (std::uint32_t j = 0; j < 8; ++j) word |= std::uint64_t{table[index[k + j]]} << (8 * j);
            std::memcpy(&shown, screen + i + k, 8);
            group = only_background && word == shown ? 1 : 0;
            std::memcpy(screen + i + k, &word, 8);
        }
    }
}

void prepare_figure_object()
{
    RendererVariant& v = textured_variant;
    reset_motion(v.motion);
    v.directory_cursor = 0;
    v.object_count = 1;
    v.object_table[0] = &builtin_meshes.mesh_d;
    allocate_object_buffers(v, builtin_meshes.mesh_d);
    step_motion(v.motion, builtin_meshes.mesh_d);
    decode_face_indices(builtin_meshes.mesh_d);
    compute_normals(v, builtin_meshes.mesh_d);
}

}  // namespace figure

void run_figure_part()
{
    using namespace figure;
    std::uint8_t* frame = high_alloc_or_exit(screen_bytes);
    std::memset(frame, 0, screen_bytes);
    fill_target.target_frame_buffer = frame;

    prepare_figure_object();

    // The figure enters on the music's cue. The second wait looks only at the row, of
    // whatever pattern plays when the first one ends.
    while (song_position.read() < cue_position)
        if (keyboard.escape_pressed.read()) return;
    while (song_row.read() < cue_row)
        if (keyboard.escape_pressed.read()) return;

    set_palette(0, 256, textures.palette_b);
    frame_timer.frame_ticks.store(0);
    frame_timer.frame_count.store(0);
    std::memset(video_memory, 0, screen_bytes);
    figure_state.fade_level = 255;
    const std::uint8_t* const nebula = stored_picture(asset_nebula).pixels;
    void (*const previous_hook)() = motion_hooks.scene_step_hook;
    motion_hooks.scene_step_hook = figure_step;
    // Most of the screen away from the figure soon blends into itself.
    SettledGroups settled{};
    // Each frame is blended into the screen, which so remembers every frame before it:
    // the blend's colours are rounded to the palette, and even the last 256 frames
    // blended over another screen leave a screen that differs. The part is drawn from
    // its first frame when any of its pictures is seen, else not at all (the screen is
    // cleared at its end).
    const bool draw = unseen_retraces() < part_frames_at_most;

    for (;;) {
        wait_frame();
        if (figure_state.fade_level != 255 && figure_state.fade_level >= 0)
            write_faded_palette(figure_state.fade_level);
        if (draw) {
            blend_into_screen(frame, nebula, settled);
            std::memcpy(frame, nebula, screen_bytes);
        }
        render_textured_frame(draw);
        if (figure_state.fade_level < 0) break;
        // The keyboard controller itself, not the flag: Esc counts while it is the last
        // key event the controller reports.
        if (in_port(keyboard_data_port) == escape_press_code) break;
    }
    motion_hooks.scene_step_hook = previous_hook;
    std::memset(video_memory, 0, screen_bytes);
}
