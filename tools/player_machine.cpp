#include "tools/player_machine.h"

#include <cstdio>
#include <filesystem>

#include "music/music.h"
#include "pc/firmware/firmware.h"
#include "pc/machine.h"
#include "platform/platform.h"
#include "show/show_state.h"

bool boot_with_module(const char* folder)
{
    std::error_code error;
    std::filesystem::current_path(folder, error);
    pc::machine_reset(pc::TimeMode::virtual_time);
    pc::firmware_reset();
    reset_show_state();
    pc::set_console_output([](std::string_view) {});
    pc::fit_gf1(0x240);
    card_settings.card_base_port = 0x240;
    card_settings.card_irq = player_card_line;
    if (error || !low_alloc(transfer_buffer_size, transfer_buffer) || !load_module()) {
        std::fprintf(stderr, "cannot load vompa.mod from %s\n", folder);
        return false;
    }
    return true;
}
