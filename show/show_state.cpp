// The show's state lives in one record per subsystem or part. Back at the program's start
// each record is a fresh one (its default values), or, for the built-in meshes, the two
// renderer variants and the music's parts, what their own reset makes; this is the list.
#include "show/show_state.h"

#include "core/exits.h"
#include "core/fixed_math.h"
#include "core/frame_timer.h"
#include "core/palette.h"
#include "core/textures.h"
#include "effects/end.h"
#include "effects/figure.h"
#include "effects/landscape.h"
#include "effects/picture.h"
#include "effects/prism.h"
#include "music/music.h"
#include "render3d/renderer.h"
#include "screens/screens.h"

void reset_show_state()
{
    fixed_math = {};
    colour_tables = {};
    textures = {};
    frame_timer = {};
    keyboard = {};
    exit_registry = {};

    reset_music_state();

    intro = {};
    text_writer = {};

    prism::prism_state = {};
    landscape::landscape_state = {};
    figure::figure_state = {};
    picture::picture_state = {};
    end_part::end_part_state = {};

    reset_mesh_state();
    reset_variant_state();
    motion_hooks = {};
    fill_target = {};
}
