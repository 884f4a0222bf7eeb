#include "tests/effects/part_machine.h"

#include "core/fixed_math.h"
#include "core/frame_timer.h"
#include "core/palette.h"
#include "core/textures.h"
#include "pc/machine.h"
#include "render3d/renderer.h"
#include "tests/support/machine_fixture.h"

void boot_part_machine()
{
    boot_test_machine();
    init_colour_cache();
    build_sine_table();
    precalc_textures();
    prepare_textured_renderer();
    build_blend_table();
    install_keyboard_handler();
    install_frame_timer();
}

void press_escape_in(std::int64_t frames) { pc::queue_key(pc::machine().now + frames * pc::ticks_per_frame, 0x01); }

std::vector<std::vector<std::uint8_t>> dac_uploads(const std::vector<std::pair<std::uint16_t, std::uint16_t>>& writes)
{
    std::vector<std::vector<std::uint8_t>> uploads;
    for (const auto& [port, value] : writes) {
        if (port == 0x3C8) uploads.emplace_back();
        else if (port == 0x3C9 && !uploads.empty()) uploads.back().push_back(static_cast<std::uint8_t>(value));
    }
    return uploads;
}

std::string picture_file_bytes(const std::vector<std::uint8_t>& palette, const std::vector<std::uint8_t>& pixels)
{
    std::string bytes = std::string("RIX3") + char(0x40) + char(0x01) + char(200) + char(0) + char(0xAF) + char(0);
    bytes.append(palette.begin(), palette.end());
    bytes.append(pixels.begin(), pixels.end());
    return bytes;
}
