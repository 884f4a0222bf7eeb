#include "host/session/part_map.h"
#include "host/session/show_time.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

#include "host/session/card_setting.h"
#include "host/session/console.h"
#include "host/session/session.h"
#include "host/session/show_parts.h"
#include "pc/firmware/firmware.h"
#include "pc/machine.h"
#include "show/show_view.h"
#include "support/crc32.h"

namespace {

// Without the card the show holds at a page whose picture then never changes; the pages
// themselves never stand still for half as long while they are typed.
constexpr std::int64_t hold_still_frames = 140;
// A run that finds nothing of the show by then has gone wrong.
constexpr std::int64_t mapping_frame_limit = 40'000;

// The pixels' checksum is worked out only when `need_pixels`. In a page's palette all that
// matters otherwise is whether they are the bare background: a comparison that stops at
// the first difference tells that, and the background's own checksum (else 0) stands for it.
ScreenLook look_of_screen(const PartSignatures& signatures, bool need_pixels)
{
    const pc::Vga& vga = pc::machine().vga;
    ScreenLook look{vga.mode, crc32(vga.dac), 0};
    if (need_pixels) look.pixels_crc = crc32(std::span(vga.vram.data(), 64000));
    else if (signatures.may_be_page(look.dac_crc) &&
             std::memcmp(vga.vram.data(), show_view::bare_background().data(), 64000) == 0)
        look.pixels_crc = signatures.bare_background;
    return look;
}

}  // namespace

std::optional<std::size_t> PartFollower::see(std::int64_t frame, bool need_pixels)
{
    look_ = ScreenLook{};
    if (!show_under_way()) return std::nullopt;
    // The textures' palettes exist once the show is in graphics.
    if (!finder_) finder_.emplace(PartSignatures::of_show());
    if (!finder_->signatures().picture_palette)
        if (const auto palette = show_view::loaded_picture_palette())
            finder_->signatures().set_picture_palette(palette->data());
    look_ = look_of_screen(finder_->signatures(), need_pixels);
    return finder_->see(frame, look_);
}

const std::vector<std::int64_t>& PartFollower::starts() const
{
    static const std::vector<std::int64_t> none;
    return finder_ ? finder_->starts() : none;
}

PartMap map_show_parts(const HostOptions& options, std::optional<std::size_t> until,
                       const std::function<void(std::int64_t frame)>& at_screen)
{
    HostOptions quiet;
    quiet.headless = true;
    quiet.data_dir = options.data_dir;
    quiet.card = options.card;
    quiet.no_card = options.no_card;
    PartMap map;
    PartFollower follower;
    std::int64_t last_change = 0;
    std::uint32_t last_pixels = 0;
    HostHooks hooks;
    hooks.quiet = true;
    // The map reads the palettes and the pages, which are drawn all the same; whoever
    // takes the screens at each retrace sees every picture.
    hooks.pictures_unseen = !at_screen;
    hooks.on_retrace = [&](std::int64_t frame) {
        map.last_frame = frame;
        map.with_card = show_view::card_found();  // as the show found it
        if (frame >= mapping_frame_limit) throw HostStop{0};
        if (!show_under_way()) return;
        if (at_screen) at_screen(frame);
        const bool holding_possible = !map.with_card && follower.starts().size() == figure_part;
        const auto part = follower.see(frame, holding_possible);
        map.starts = follower.starts();
        if (part && until && *part == *until) throw HostStop{0};
        if (!holding_possible) return;
        if (follower.pixels_crc() != last_pixels || part) {
            last_pixels = follower.pixels_crc();
            last_change = frame;
        } else if (frame - last_change >= hold_still_frames) {
            map.hold_frame = last_change;
            throw HostStop{0};
        }
    };
    hooks.on_exit = [&map] { map.ended = true; };
    auto console = pc::set_console_output([](std::string_view) {});
    map.status = run_session(quiet, pc::TimeMode::virtual_time, hooks);
    pc::set_console_output(std::move(console));
    return map;
}

void format_show_time(double seconds, char (&text)[32])
{
    const auto centis = static_cast<long long>(std::lround(seconds * 100));
    std::snprintf(text, sizeof text, "%lld:%02lld.%02lld", centis / 6000, centis / 100 % 60, centis % 100);
}

void print_part_map(const PartMap& map, std::FILE* out)
{
    std::fprintf(out, "%-10s %8s %9s\n", "part", "retrace", "time");
    for (std::size_t i = 0; i < map.starts.size(); ++i) {
        char time[32];
        format_show_time(retrace_seconds(map.starts[i]), time);
        std::fprintf(out, "%-10s %8lld %9s\n", std::string(show_part_names[i]).c_str(),
                     static_cast<long long>(map.starts[i]), time);
    }
    if (map.ended) {
        char time[32];
        format_show_time(retrace_seconds(map.last_frame), time);
        std::fprintf(out, "%-10s %8lld %9s\n", "(the end)", static_cast<long long>(map.last_frame), time);
    }
    if (map.hold_frame) {
        char time[32];
        format_show_time(retrace_seconds(map.hold_frame), time);
        std::fprintf(out, "%-10s %8lld %9s  without the card the show waits here until Esc\n", "(hold)",
                     static_cast<long long>(map.hold_frame), time);
    }
}

int list_parts(const HostOptions& options)
{
    const PartMap map = map_show_parts(options);
    if (map.starts.empty()) {
        host_line("the show did not run, so its parts cannot be listed");
        return map.status ? map.status : 1;
    }
    const std::optional<std::string> card = card_variable_for(options);
    if (card)
        std::printf("the show's parts with the card at ULTRASND=%s (retraces from 1, 70.086 a second):\n",
                    card->c_str());
    else std::printf("the show's parts without the card (retraces from 1, 70.086 a second):\n");
    print_part_map(map, stdout);
    return 0;
}
