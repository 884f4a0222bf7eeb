// The picture file through the picture scene for a few frames, then Esc. The input is the
// file's beginning; the rest of its 64,778 bytes is zeros, so that the file passes the
// start-up check as the show makes it.
#include <algorithm>
#include <vector>

#include "core/fixed_math.h"
#include "core/frame_timer.h"
#include "core/palette.h"
#include "effects/effects.h"
#include "effects/picture.h"
#include "fuzz/fuzz_targets.h"
#include "fuzz/harness.h"
#include "pc/machine.h"
#include "platform/platform.h"
#include "render3d/fillers.h"

namespace {
constexpr std::int64_t frames_shown = 3;
}

int fuzz_chin(const std::uint8_t* data, std::size_t size)
{
    using fuzz::check;
    using picture::palette_offset;
    fuzz::FreshMachine machine;
    std::vector<std::uint8_t> file(data, data + size);
    if (file.size() < picture::picture_file_size) file.resize(picture::picture_file_size, 0);
    machine.write_file("chin", file);
    check(picture::picture_file_ready(), "a whole picture file is ready");

    init_colour_cache();
    build_sine_table();
    install_keyboard_handler();
    install_frame_timer();
    bool top_row_black = true;
    pc::machine().on_retrace = [&top_row_black](std::int64_t) {
        top_row_black &= std::all_of(video_memory, video_memory + 320, [](std::uint8_t p) { return p == 0; });
    };
    pc::queue_key(pc::machine().now + frames_shown * pc::ticks_per_frame, 0x01);
    run_picture_part();
    pc::machine().on_retrace = nullptr;

    check(keyboard.escape_pressed.raw() == 1, "the scene ended on Esc");
    check(top_row_black, "the top row stays black");
    check(fill_target.span_mode == SpanMode::solid, "solid spans again after the scene");
    check(std::all_of(video_memory, video_memory + 64000, [](std::uint8_t p) { return p == 0; }),
          "the screen cleared after the scene");
    const auto& dac = pc::machine().vga.dac;
    for (std::size_t i = 0; i < dac.size(); ++i)
        check(dac[i] == (file[palette_offset + i] & 63), "the DAC holds the file's palette, 6 bits a component");
    return 0;
}
