// The 3D renderer as start-up uses it.
#pragma once

void prepare_textured_renderer();
