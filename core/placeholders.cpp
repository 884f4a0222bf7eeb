// Empty stand-ins for routines not built yet; each goes when its real one arrives.
#include "core/fixed_math.h"
#include "core/palette.h"
#include "core/textures.h"

void init_colour_cache() {}
void build_sine_table() {}
void precalc_textures() {}
void build_blend_table() {}
