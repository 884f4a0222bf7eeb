// Each part of the show resets its own variables; this is the list of them.
#include "show/show_state.h"

#include "core/fixed_math.h"
#include "core/frame_timer.h"
#include "core/palette.h"
#include "core/textures.h"
#include "effects/end_scene.h"
#include "effects/figure.h"
#include "effects/landscape.h"
#include "effects/picture.h"
#include "effects/prism.h"
#include "music/music.h"
#include "render3d/renderer.h"
#include "screens/screens.h"
#include "show/show_main.h"

void reset_show_state()
{
    reset_sine_table_state();
    reset_colour_cache_state();
    reset_blend_table_state();
    reset_texture_state();
    reset_frame_timer_state();

    reset_music_state();

    reset_intro_state();
    reset_text_writer_state();

    prism::reset_prism_state();
    landscape::reset_landscape_state();
    figure::reset_figure_state();
    picture::reset_picture_state();
    end_scene::reset_end_scene_state();

    reset_mesh_state();
    reset_variant_state();
    reset_motion_callbacks();
    reset_scene_step_hook();
    reset_flat_fill_state();

    reset_show_main_state();
}
