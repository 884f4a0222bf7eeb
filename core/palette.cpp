#include "core/palette.h"

#include "platform/platform.h"

namespace {
constexpr std::uint16_t dac_write_index = 0x3C8;
constexpr std::uint16_t dac_data = 0x3C9;
}  // namespace

void set_palette(int first, int count, const std::uint8_t* rgb)
{
    if (count <= 0) return;
    out_port(dac_write_index, static_cast<std::uint8_t>(first));
    for (int i = 0; i < 3 * count; ++i) out_port(dac_data, rgb[i]);
}
