// Writes the fuzz targets' seed inputs: make_fuzz_corpus FOLDER (fuzz/corpus), one folder
// per target. Modules from the test module builder and the start of our own "vompa.mod",
// pictures from our own "chin", settings as users write them, and port scripts recorded
// from the show's own card start-up and frame timer.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/frame_timer.h"
#include "core/palette.h"
#include "fuzz/harness.h"
#include "fuzz/port_script.h"
#include "music/card.h"
#include "music/card_ports.h"
#include "music/music.h"
#include "pc/gf1.h"
#include "pc/machine.h"
#include "tests/support/module_builder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

Bytes read_start(const fs::path& path, std::size_t most)
{
    std::ifstream in(path, std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() > most) bytes.resize(most);
    return bytes;
}

bool save(const fs::path& folder, const std::string& name, const Bytes& bytes)
{
    fs::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Two patterns that touch most effects: arpeggio, slides, tone portamento, vibrato,
// offsets, volume, the extended commands, speed, a jump and a break.
Bytes module_of_effects()
{
    ModuleBuilder m = with_samples();
    m.song({0, 1, 0}, 3, 1);
    const struct {
        int row, channel;
        std::uint16_t period;
        std::uint8_t sample, effect, param;
    } cells[] = {
        {0, 0, 428, 1, 0x0, 0x37}, {0, 1, 320, 2, 0xC, 0x30}, {0, 2, 214, 4, 0x9, 0x02}, {0, 3, 856, 2, 0xF, 0x03},
        {1, 0, 0, 0, 0x1, 0x04},   {1, 1, 0, 0, 0xA, 0x0F},   {1, 2, 0, 0, 0x4, 0x48},   {1, 3, 0, 0, 0xE, 0x93},
        {2, 0, 404, 0, 0x3, 0x08}, {2, 1, 0, 0, 0x2, 0x10},   {2, 2, 0, 0, 0x6, 0x03},   {2, 3, 0, 0, 0xE, 0xC2},
        {3, 0, 0, 0, 0x5, 0x20},   {3, 1, 508, 1, 0xE, 0xD1}, {3, 2, 113, 2, 0xE, 0x11}, {3, 3, 0, 0, 0xE, 0x60},
        {4, 0, 0, 0, 0xE, 0x61},   {4, 1, 0, 0, 0xF, 0x7D},   {4, 2, 0, 3, 0xE, 0xE1},   {4, 3, 0, 0, 0xD, 0x10},
    };
    for (const auto& c : cells) m.cell(0, c.row, c.channel, c.period, c.sample, c.effect, c.param);
    m.cell(1, 0, 0, 302, 2, 0x7, 0x44).cell(1, 1, 1, 640, 1, 0xE, 0x52).cell(1, 2, 0, 0, 0, 0xB, 0x02);
    return m.bytes();
}

// Bytes with the given palette (three components per entry) and a row of every colour.
Bytes picture_of(const Bytes& palette)
{
    Bytes file = {'R', 'I', 'X', '3', 0x40, 0x01, 200, 0, 0xAF, 0};
    file.insert(file.end(), palette.begin(), palette.end());
    for (int i = 0; i < 320; ++i) file.push_back(static_cast<std::uint8_t>(i));
    return file;
}

Bytes text(const char* s) { return Bytes(s, s + std::string(s).size()); }

std::vector<std::uint16_t> card_ports()
{
    std::vector<std::uint16_t> ports;
    for (const std::uint16_t offset : fuzz::card_port_offsets) ports.push_back(fuzz::card_base + offset);
    return ports;
}

// The show's card start-up and a voice set going, then 50 ms of it playing.
Bytes card_start_script()
{
    fuzz::FreshMachine machine;
    pc::fit_gf1(fuzz::card_base);
    card_settings.card_base_port = fuzz::card_base;
    card_settings.card_irq = 5;
    std::vector<pc::BusAccess> accesses;
    pc::machine().bus_tap = &accesses;
    reset_card();
    start_music();
    card_select_voice(0);
    card_write_register8(0x00, 3);
    card_write_register16(0x0A, 0);
    card_write_register16(0x0B, 0);
    card_write_register16(0x02, 0);
    card_write_register16(0x03, 0);
    card_write_register16(0x04, 0x0002);
    card_write_register16(0x05, 0);
    card_write_register16(0x01, 194);
    card_write_register16(0x09, 0xF880);
    card_write_register8(0x0C, 7);
    card_write_register8(0x00, 8);
    pc::advance_to(pc::machine().now + pc::master_hz / 20);
    card_in(card_port::irq_status);
    pc::machine().bus_tap = nullptr;
    return fuzz::script_from_accesses(accesses, card_ports(), true);
}

// The keyboard handler and frame timer put in, a palette set, and a few frames waited.
Bytes frame_timer_script()
{
    fuzz::FreshMachine machine;
    std::vector<pc::BusAccess> accesses;
    pc::machine().bus_tap = &accesses;
    install_keyboard_handler();
    install_frame_timer();
    Bytes palette(48);
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<std::uint8_t>(i);
    set_palette(0, 16, palette.data());
    for (int i = 0; i < 3; ++i) wait_frame();
    pc::machine().bus_tap = nullptr;
    const std::vector<std::uint16_t> ports(fuzz::pc_device_ports.begin(), fuzz::pc_device_ports.end());
    return fuzz::script_from_accesses(accesses, ports, false);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SOURCE_FOLDER CORPUS_FOLDER\n", argv[0]);
        return 2;
    }
    const fs::path data = fs::absolute(fs::path(argv[1]) / "data");
    const fs::path out = fs::absolute(argv[2]);
    bool ok = save(out / "module", "effects.mod", module_of_effects()) &&
              save(out / "module", "vompa_start.mod", read_start(data / "vompa.mod", 12 * 1024));
    ok = ok && save(out / "chin", "chin_start", read_start(data / "chin", 2048));
    Bytes grey, bright;
    for (int i = 0; i < 768; ++i) grey.push_back(static_cast<std::uint8_t>(i / 3 / 4));
    for (int i = 0; i < 768; ++i)
        bright.push_back(static_cast<std::uint8_t>(i % 3 == 0 ? 0xC0 | (i % 64) : 20 + i % 40));
    ok = ok && save(out / "chin", "grey", picture_of(grey)) && save(out / "chin", "bright", picture_of(bright));
    const char* settings[] = {"240,1,1,5",  "220,3,3,11", "260,5,5,7", "210,1,1,2", "250,1,1,12",
                              "240,1,1,15", "",           "240",       "16,1,1,5"};
    int n = 0;
    for (const char* s : settings) ok = ok && save(out / "ultrasnd", "setting" + std::to_string(n++), text(s));
    ok = ok && save(out / "card_ports", "start_music", card_start_script());
    ok = ok && save(out / "pc_ports", "frame_timer", frame_timer_script());
    if (!ok) std::fprintf(stderr, "cannot write the corpus in %s\n", out.c_str());
    return ok ? 0 : 1;
}
