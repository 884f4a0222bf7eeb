// Shared set-up for the effect tests: the sine table, and a test texture and palette put
// in place of texture_a and palette_a.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// A 256 x 256 texture whose texel at (v, u) is texel(v, u).
std::vector<std::uint8_t> make_texture(const std::function<std::uint8_t(int v, int u)>& texel);
// A palette with black at 0 and every other entry distinct.
std::vector<std::uint8_t> make_palette();
// Builds the sine table and installs `texture` and `palette` as texture_a and palette_a.
void use_tables(std::vector<std::uint8_t>& texture, const std::vector<std::uint8_t>& palette);
