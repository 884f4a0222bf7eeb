// The built-in assets, embedded from the files of data/ at build time: data/NAME.EXT
// becomes `asset_NAME`. Pictures keep the stored layout (a 10-byte "RIX3" header, 768
// bytes of palette, then the pixels).
#pragma once

#include <cstdint>
#include <span>

// A stored picture's parts.
struct StoredPicture {
    int width;
    int height;
    const std::uint8_t* palette;  // 768 bytes
    const std::uint8_t* pixels;   // width * height bytes
};
StoredPicture stored_picture(std::span<const std::uint8_t> file);

extern const std::span<const std::uint8_t> asset_texture_source_a;  // texture_source_a.rix
extern const std::span<const std::uint8_t> asset_texture_source_b;  // texture_source_b.rix
extern const std::span<const std::uint8_t> asset_background;        // background.rix
extern const std::span<const std::uint8_t> asset_overlay;           // overlay.rix
extern const std::span<const std::uint8_t> asset_nebula;            // nebula.rix
extern const std::span<const std::uint8_t> asset_end_palette;       // end_palette.pal
extern const std::span<const std::uint8_t> asset_font;              // font.bin
extern const std::span<const std::uint8_t> asset_mesh_d;            // mesh_d.mesh
extern const std::span<const std::uint8_t> asset_mesh_ef;           // mesh_ef.mesh
// The program's icon (not a part of the show): 256 x 256, index 0 transparent.
extern const std::span<const std::uint8_t> asset_icon;  // icon.rix
