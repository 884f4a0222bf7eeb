// Empty stand-ins for routines not built yet; each goes when its real one arrives.
#include "render3d/renderer.h"

void prepare_textured_renderer() {}
