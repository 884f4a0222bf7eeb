// The asset generator's contract: every built-in picture, table, mesh and the module are
// made by a maker function registered here, deterministically (fixed seeds, integer or
// carefully ordered arithmetic, no clock), so the same bytes come out on every machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

struct PreviewImage {
    std::string name;  // file name of the PNG, e.g. "texture_a.png"
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // 8-bit RGB
};

struct AssetOutput {
    Bytes bytes;                         // the file's contents
    std::vector<PreviewImage> previews;  // optional pictures for review (not committed)
};

using AssetMaker = AssetOutput (*)();

// Registers `maker` as the source of data/`file_name`. Use at namespace scope:
//   const bool registered = register_asset("texture_source_a.rix", make_texture_a);
bool register_asset(const char* file_name, AssetMaker maker);

struct RegisteredAsset {
    std::string file_name;
    AssetMaker maker;
};
// In file-name order.
std::vector<RegisteredAsset> registered_assets();

// The stored picture layout: "RIX3", 16-bit width and height (little-endian), AFh, 00h,
// 768 bytes of palette (6-bit components), then the pixels row by row.
Bytes make_rix(int width, int height, const std::vector<std::uint8_t>& palette768,
               const std::vector<std::uint8_t>& pixels);
// A preview of palettized pixels, each pixel enlarged `scale` times.
PreviewImage preview_indexed(const std::string& name, int width, int height,
                             const std::vector<std::uint8_t>& palette768, const std::vector<std::uint8_t>& pixels,
                             int scale = 2);
