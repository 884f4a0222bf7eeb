// The end part's preparation and its frame loop.
#include <cstring>

#include "core/frame_timer.h"
#include "core/memory.h"
#include "core/palette.h"
#include "data/assets.h"
#include "effects/effects.h"
#include "effects/end.h"
#include "effects/logo_parts.h"
#include "platform/platform.h"
#include "render3d/renderer.h"
#include "screens/screens.h"

namespace end_part {

EndPartState end_part_state;

namespace {
constexpr std::uint32_t screen_bytes = 64000;
}

void build_band_background(const std::uint8_t* picture, std::uint8_t* bands)
{
    for (std::uint32_t i = 0; i < screen_bytes; ++i)
        bands[i] = static_cast<std::uint8_t>(32 * ((picture[i] - 1u) & 3u));
}

void show_and_clear(std::uint8_t* frame, const std::uint8_t* bands, RowSpan rows)
{
    // Logo colours are below 32, so the OR adds the band's first entry to them. The screen
    // pointer is read once: the loop's byte stores could otherwise change it, and it would
    // be read again for every word, which also keeps the loop from being vectorised.
    std::uint8_t* const screen = video_memory;
    const auto end = static_cast<std::uint32_t>(320 * rows.end);
    for (auto i = static_cast<std::uint32_t>(320 * rows.first); i < end; ++i) {
        screen[i] = static_cast<std::uint8_t>(frame[i] | bands[i]);
        frame[i] = 0;
    }
}

}  // namespace end_part

void run_end_part()
{
    using namespace end_part;
    // The logo's face list was decoded by the picture part; it is used as left there.
    begin_logo_part(script_f.data());
    compute_normals(flat_variant, builtin_meshes.mesh_ef);
    prepare_flat_renderer();
    frame_timer.frame_ticks.store(0);
    frame_timer.frame_count.store(0);
    set_palette(0, 256, asset_end_palette.data());
    end_part_state.band_background = high_alloc_or_exit(band_block_size);
    build_band_background(background_picture, end_part_state.band_background);

    // Rows the logo was not drawn on in the last two frames are clear in the frame and
    // show the bands alone on the screen already; the first frame does every row.
    // A frame drawn now is shown at the next step and seen at the retrace after that. One
    // nobody sees is not drawn and the screen not written; the first showing after that is
    // whole (the frame is clear where nothing was drawn).
    RowSpan drawn = all_frame_rows, drawn_before = all_frame_rows;
    bool screen_behind = false;
    for (;;) {
        wait_frame();
        const std::uint32_t unseen = unseen_retraces();
        if (unseen != 0) screen_behind = true;
        else {
            show_and_clear(fill_target.target_frame_buffer, end_part_state.band_background,
                           screen_behind ? all_frame_rows : rows_of_either(drawn, drawn_before));
            screen_behind = false;
        }
        fill_target.flat_rows_drawn = {};
        render_flat_frame(unseen <= 1);
        drawn_before = drawn;
        drawn = fill_target.flat_rows_drawn;
        if (flat_variant.motion.state == motion_ended) break;
        if (keyboard.escape_pressed.read()) break;
    }
    // The last picture stays until the show returns to text mode.
}
