#include "tests/effects/effects_support.h"

#include "core/fixed_math.h"
#include "core/textures.h"

std::vector<std::uint8_t> make_texture(const std::function<std::uint8_t(int v, int u)>& texel)
{
    std::vector<std::uint8_t> t(65536);
    for (int v = 0; v < 256; ++v)
        for (int u = 0; u < 256; ++u) t[v * 256 + u] = texel(v, u);
    return t;
}

std::vector<std::uint8_t> make_palette()
{
    std::vector<std::uint8_t> p(768);
    for (int i = 0; i < 256; ++i) {
        p[i * 3] = static_cast<std::uint8_t>(i & 63);
        p[i * 3 + 1] = static_cast<std::uint8_t>((i >> 6) * 21);
        p[i * 3 + 2] = static_cast<std::uint8_t>(63 - (i & 63));
    }
    p[0] = p[1] = p[2] = 0;
    return p;
}

void use_tables(std::vector<std::uint8_t>& texture, const std::vector<std::uint8_t>& palette)
{
    build_sine_table();
    textures.texture_a = texture.data();
    textures.palette_a = palette.data();
}
