#include "render3d/fillers.h"

FillTarget fill_target;
