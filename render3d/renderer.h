// The 3D renderer as start-up and the parts use it: two variants with separate state,
// the textured one (environment-mapped figure) and the flat one (one-colour faces).
#pragma once

#include "render3d/fillers.h"
#include "render3d/mesh.h"
#include "render3d/motion.h"
#include "render3d/motion_scripts.h"
#include "render3d/variant.h"

// Start-up: the textured variant's perspective table and env_texture (from texture_b).
void prepare_textured_renderer();
// A flat part's last preparation step: a fresh cleared frame with spare bytes around it
// (target_frame_buffer) and the flat variant's perspective table.
void prepare_flat_renderer();

// One frame of each variant: draw every object into target_frame_buffer, then step the
// motion once per display frame elapsed (taken from frame_ticks). Without `draw` only
// the motion moves on (and what a frame sets up from it): nothing is drawn, the face list
// stays empty and the flat filler's rows drawn are left alone.
void render_textured_frame(bool draw = true);
void render_flat_frame(bool draw = true);
