// ULTRASND as the program meets it: the host fits the card its first number names, the
// show finds the variable, loads a small module, starts the music and runs for a while
// with its interrupt handlers, then stops the music.
#include <array>
#include <cstdlib>
#include <optional>
#include <string>

#include "core/frame_timer.h"
#include "fuzz/fuzz_targets.h"
#include "fuzz/harness.h"
#include "host/session/card_setting.h"
#include "host/session/session.h"
#include "music/card.h"
#include "music/module.h"
#include "music/music.h"
#include "pc/gf1.h"
#include "pc/machine.h"

namespace {

constexpr std::int64_t frames_run = 30;  // about six card ticks at the start-up rate

// One silent pattern, played once: header, order list, the "M.K." tag, the pattern.
std::array<std::uint8_t, module_header_size + pattern_bytes> small_module()
{
    std::array<std::uint8_t, module_header_size + pattern_bytes> file{};
    file[950] = 1;  // song length
    file[1080] = 'M';
    file[1081] = '.';
    file[1082] = 'K';
    file[1083] = '.';
    return file;
}

// Sets the variable for the life of the object, then puts back what was there.
class EnvironmentSetting {
public:
    EnvironmentSetting(const char* name, const std::string& value) : name_(name)
    {
        if (const char* old = std::getenv(name)) previous_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~EnvironmentSetting()
    {
        if (previous_) setenv(name_, previous_->c_str(), 1);
        else unsetenv(name_);
    }
    EnvironmentSetting(const EnvironmentSetting&) = delete;
    EnvironmentSetting& operator=(const EnvironmentSetting&) = delete;

private:
    const char* name_;
    std::optional<std::string> previous_;
};

// Whether the show, addressing the card at `base`, reaches one of the PC's own devices.
bool card_ports_reach_pc_devices(std::uint16_t base)
{
    const pc::Machine& m = pc::machine();
    for (std::uint16_t offset = 0; offset <= 0x107; offset = offset == 0x0F ? 0x100 : offset + 1) {
        const auto port = static_cast<std::uint16_t>(base + offset);
        if (m.vga.handles(port) || m.pit.handles(port) || m.pic.handles(port) || m.keyboard.handles(port)) return true;
    }
    return false;
}

}  // namespace

int fuzz_ultrasnd(const std::uint8_t* data, std::size_t size)
{
    using fuzz::check;
    const std::string setting(reinterpret_cast<const char*>(data), size);
    const EnvironmentSetting variable("ULTRASND", setting.substr(0, setting.find('\0')));
    fuzz::FreshMachine machine;     // takes the environment block as it is now
    fit_sound_card(HostOptions{});  // the environment's setting
    const auto module = small_module();
    machine.write_file("vompa.mod", module);
    fuzz::bound_interrupt_delivery(32, 200'000);
    try {
        check(detect_sound_card(), "the variable is found");
        install_keyboard_handler();
        check(load_module(), "the small module loads");
        start_music();
        reset_channels();
        install_frame_timer();
        const pc::Time until = pc::machine().now + frames_run * pc::ticks_per_frame;
        while (pc::machine().now < until) pc::idle_until_next_event();
    } catch (const fuzz::Runaway& runaway) {
        // A setting that makes the show drive the PC's own timer or interrupt controllers
        // as if they were the card: a known fault of such settings, not of the card.
        check(card_ports_reach_pc_devices(card_settings.card_base_port), runaway.what);
        return 0;
    }
    // With a card where the show looks for it, on a line the card can raise, the music runs.
    const std::uint16_t irq = card_settings.card_irq;
    const bool card_answers = pc::machine().gf1 && !card_ports_reach_pc_devices(card_settings.card_base_port);
    if (card_answers && irq < irq_latch_table.size() && irq_latch_table[irq] != 0)
        check(song_position.raw() >= 1, "the music started");
    stop_music();
    return 0;
}
