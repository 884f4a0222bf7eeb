// Set-up shared by the renderer tests: a booted machine for the pools, the scenes'
// preparation of the two built-in objects, and frames in guarded buffers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render3d/renderer.h"

// Boots a fresh machine and builds the sine table.
void boot_renderer_test();
// The figure part's preparation of mesh_d in the textured variant, with the real
// textures behind env_texture. The frame is `frame` (64000 bytes).
void prepare_figure(std::vector<std::uint8_t>& frame);
// The picture part's preparation of mesh_ef in the flat variant (script_e).
void prepare_logo();

// A flat filler target: the 66004-byte block of the flat scenes, filled with `fill`, with
// target_frame_buffer 600 bytes in.
struct FlatTarget {
    explicit FlatTarget(std::uint8_t fill = 0);
    std::vector<std::uint8_t> block;
    std::uint8_t at(int x, int row) const { return block[600 + 320 * row + x]; }
    // Columns [first, end) of `row` that differ from the fill; (-1, -1) when none.
    std::pair<int, int> covered(int row) const;
    std::uint8_t fill;
};

// Writes an indexed 320 x 200 picture as PNG into $RENDER3D_PREVIEW_DIR, when set.
void maybe_write_preview(const std::string& name, const std::uint8_t* pixels, const std::uint8_t* palette);
