// Empty stand-ins for routines not built yet; each goes when its real one arrives.
#include "effects/effects.h"

void run_figure_part() {}
void run_picture_part() {}
void run_end_part() {}
