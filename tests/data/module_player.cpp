#include "tests/data/module_player.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "music/card.h"
#include "music/card_ports.h"
#include "music/music.h"
#include "pc/clock.h"
#include "pc/machine.h"
#include "platform/platform.h"
#include "tests/data/module_file.h"
#include "tests/support/machine_fixture.h"

void LoadedModuleTest::SetUp()
{
    boot_test_machine();
    ASSERT_TRUE(low_alloc(transfer_buffer_size, transfer_buffer));  // as start-up gives the file layer
    pc::fit_gf1(base);
    card_settings.card_base_port = base;
    card_settings.card_irq = 5;
    std::filesystem::copy_file(committed_module_path(), folder.path() + "/vompa.mod");
}

bool LoadedModuleTest::load() { return load_module(); }

std::vector<PlayedTick> LoadedModuleTest::play(int count)
{
    start_music();
    set_irq_masked(5, true);  // the test alone drives the interrupts
    reset_channels();
    std::vector<PlayedTick> played;
    std::vector<std::int16_t> sound;
    std::int64_t now_us = 0;
    const pc::Time start = pc::machine().now;
    int timer_steps = 256 - 0xC2;  // the count start_music leaves: 50 ticks a second
    for (int i = 0; i < count; ++i) {
        BusRecorder bus;
        music_interrupt();
        const auto writes = bus.writes();
        for (std::size_t w = 0; w + 1 < writes.size(); ++w)
            if (writes[w] == std::pair<std::uint16_t, std::uint16_t>{base + 0x103, 0x47} &&
                writes[w + 1].first == base + 0x105)
                timer_steps = 256 - writes[w + 1].second;
        now_us += 320 * timer_steps;
        const pc::Time next = start + pc::ticks_from(now_us, 1'000'000);
        pc::machine().now = std::max(pc::machine().now, next);
        pc::machine().gf1->render_to(pc::machine().now);
        sound.clear();
        pc::machine().gf1->take_output(sound);
        PlayedTick t{now_us, song_position.raw(), song_row.raw(), 0, 0.0, sound.size()};
        for (const std::int16_t v : sound) {
            t.peak = std::max(t.peak, std::abs(static_cast<int>(v)));
            t.square_sum += static_cast<double>(v) * v;
        }
        played.push_back(t);
    }
    return played;
}

std::uint8_t LoadedModuleTest::peek_card(std::uint32_t address)
{
    card_write_register16(0x43, static_cast<std::uint16_t>(address));
    card_write_register8(0x44, static_cast<std::uint8_t>(address >> 16));
    return card_in(card_port::dram_data);
}
