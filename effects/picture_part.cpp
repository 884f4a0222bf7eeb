// The picture part's file, its recolouring table and its frame loop.
#include <algorithm>
#include <cstring>

#include "core/frame_timer.h"
#include "core/memory.h"
#include "core/palette.h"
#include "effects/effects.h"
#include "effects/logo_parts.h"
#include "effects/picture.h"
#include "platform/platform.h"
#include "render3d/renderer.h"

namespace picture {

PictureState picture_state;

namespace {
constexpr std::uint32_t screen_bytes = 64000;
constexpr char file_name[] = "chin";

void copy_rows(std::uint8_t* to, const std::uint8_t* from, RowSpan rows)
{
    if (rows.end > rows.first)
        std::memcpy(to + 320 * rows.first, from + 320 * rows.first,
                    320 * static_cast<std::size_t>(rows.end - rows.first));
}
}  // namespace

bool picture_file_ready()
{
    std::uint16_t handle = 0;
    if (!file_open(file_name, handle)) return false;
    std::uint32_t total = 0;
    bool readable = true;
    while (readable && total < picture_file_size) {
        const std::uint32_t wanted = std::min(transfer_buffer_size, picture_file_size - total);
        std::uint32_t got = 0;
        readable = file_read(handle, transfer_buffer, wanted, got) && got == wanted;
        total += got;
    }
    file_close(handle);
    return readable && total == picture_file_size;
}

void read_picture_file(std::uint8_t* destination)
{
    std::memset(destination, 0, picture_file_size);
    std::uint16_t handle = 0;
    if (file_open(file_name, handle)) {
        std::uint32_t got = 0;
        file_read(handle, destination, picture_file_size, got);
        file_close(handle);
    }
    for (std::uint32_t i = palette_offset; i < pixel_offset; ++i) destination[i] &= 63;
}

void build_span_blend_table(const std::uint8_t* palette)
{
    fill_target.span_blend_table = align_to_64k(high_alloc_or_exit(131072));
    clear_colour_cache();
    std::uint8_t* const saved_top = get_high_pool_top();
    for (int level = 0; level < blend_levels; ++level)
        for (int p = 0; p < 256; ++p) {
            // The glass takes its red from the blue; the source red is not used.
            const int green = palette[3 * p + 1], blue = palette[3 * p + 2];
            const std::uint8_t wanted[3] = {
                static_cast<std::uint8_t>(63 - blue),
                static_cast<std::uint8_t>(std::max(0, 63 - green - level)),
                static_cast<std::uint8_t>(std::min(63, blue + level)),
            };
            fill_target.span_blend_table[level * 256 + p] = nearest_colour(wanted, palette, 256);
        }
    set_high_pool_top(saved_top);
}

}  // namespace picture

void run_picture_part()
{
    using namespace picture;
    picture_state.picture_buffer = high_alloc_or_exit(picture_file_size);
    read_picture_file(picture_state.picture_buffer);

    begin_logo_part(script_e.data());
    decode_face_indices(builtin_meshes.mesh_ef);  // once in the program's life; the end part relies on it
    compute_normals(flat_variant, builtin_meshes.mesh_ef);
    prepare_flat_renderer();
    frame_timer.frame_ticks.store(0);
    frame_timer.frame_count.store(0);
    const std::uint8_t* const palette = picture_state.picture_buffer + palette_offset;
    set_palette(0, 256, palette);
    build_span_blend_table(palette);
    fill_target.span_mode = SpanMode::blend;

    // The screen shows the frame with its row 0 black; the frame's row 0 stays as the
    // renderer left it, black (the filler never draws there). Rows the logo was not drawn
    // on in the last two frames hold the picture both in the frame and on the screen
    // already: only the others are copied. The first frame copies every row.
    std::uint8_t* const frame = fill_target.target_frame_buffer;
    const std::uint8_t* const pixels = picture_state.picture_buffer + pixel_offset;
    // A frame drawn now is copied at the next step and seen at the retrace after that. One
    // nobody sees is not drawn and the screen not copied to; the first copy after that is
    // whole (the frame then holds the picture where nothing was drawn).
    RowSpan drawn = all_frame_rows, drawn_before = all_frame_rows;
    bool screen_behind = false;
    for (;;) {
        wait_frame();
        const std::uint32_t unseen = unseen_retraces();
        if (unseen != 0) screen_behind = true;
        else if (screen_behind) {
            copy_rows(video_memory, frame, all_frame_rows);
            screen_behind = false;
        } else copy_rows(video_memory, frame, rows_of_either(drawn, drawn_before));
        copy_rows(frame, pixels, rows_of_either(RowSpan{std::max(drawn.first, 1), drawn.end}, {}));
        fill_target.flat_rows_drawn = {};
        render_flat_frame(unseen <= 1);
        drawn_before = drawn;
        drawn = fill_target.flat_rows_drawn;
        if (flat_variant.motion.state == motion_ended) break;
        if (keyboard.escape_pressed.read()) break;
    }
    fill_target.span_mode = SpanMode::solid;
    std::memset(video_memory, 0, screen_bytes);
}
