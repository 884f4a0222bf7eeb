// Writes the tick trace of a module: tick_trace MODULE_FOLDER OUT_FILE [MAX_TICKS].
// Runs the player in virtual time on a fresh machine with the card at 240h, line 5.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "music/card.h"
#include "music/player.h"
#include "music/tick_trace.h"
#include "pc/firmware/firmware.h"
#include "pc/gf1.h"
#include "pc/machine.h"
#include "show/platform.h"

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s MODULE_FOLDER OUT_FILE [MAX_TICKS]\n", argv[0]);
        return 2;
    }
    const std::string out_path = std::filesystem::absolute(argv[2]).string();
    const std::uint32_t max_ticks = argc > 3 ? static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10)) : 200000;
    std::filesystem::current_path(argv[1]);

    pc::machine_reset(pc::TimeMode::virtual_time);
    pc::firmware_reset();
    pc::set_console_output([](std::string_view) {});
    pc::gf1_install(0x240);
    card_base_port = 0x240;
    card_irq = 5;
    if (!low_alloc(transfer_buffer_size, transfer_buffer) || !load_module()) {
        std::fprintf(stderr, "cannot load vompa.mod from %s\n", argv[1]);
        return 1;
    }
    const std::string trace = trace_song(max_ticks);
    std::FILE* out = std::fopen(out_path.c_str(), "w");
    if (!out || std::fwrite(trace.data(), 1, trace.size(), out) != trace.size() || std::fclose(out) != 0) {
        std::fprintf(stderr, "cannot write %s\n", out_path.c_str());
        return 1;
    }
    return 0;
}
