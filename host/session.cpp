#include "host/session.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "host/screen_rgb.h"
#include "pc/firmware/firmware.h"
#include "music/music.h"
#include "show/show_main.h"
#include "show/show_state.h"
#include "support/crc32.h"
#include "support/png.h"
#include "support/wav.h"

namespace {

volatile std::sig_atomic_t sigint_seen = 0;
void on_sigint(int) { sigint_seen = 1; }

// The card's jumpers, set as ULTRASND describes them: the base port is the first number,
// read as the show reads it (from the first digit 0..9, hexadecimal, until a non-digit;
// 220h when there is none). Without the variable no card is fitted.
void fit_sound_card()
{
    const char* setting = std::getenv("ULTRASND");
    if (!setting) return;
    const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
    const char* p = setting;
    while (*p && !is_digit(*p)) ++p;
    std::uint32_t port = *p ? 0 : 0x220;
    for (; is_digit(*p); ++p) port = port * 16 + static_cast<std::uint32_t>(*p - '0');
    pc::fit_gf1(static_cast<std::uint16_t>(port));
}

class Services {
public:
    Services(const HostOptions& options, HostHooks& hooks) : options_(options), hooks_(hooks) {}

    bool open()
    {
        if (!options_.trace_path.empty()) {
            trace_ = std::fopen(options_.trace_path.c_str(), "w");
            if (!trace_) return complain("cannot write the trace file", options_.trace_path);
        }
        if (!options_.wav_path.empty()) {
            // Without a card the file stays silent, at the rate a card would start with.
            const std::optional<pc::Gf1>& card = pc::machine().gf1;
            const std::uint32_t rate = card ? card->rate_hz() : pc::Gf1::start_rate_hz;
            if (!wav_.open(options_.wav_path, rate)) return complain("cannot write the WAV file", options_.wav_path);
        }
        return true;
    }

    void retrace(std::int64_t frame)
    {
        pull_audio();
        const pc::Vga& vga = pc::machine().vga;
        if (trace_) {
            const std::uint32_t pixels = crc32(std::span(vga.vram.data(), 64000));
            const std::uint32_t dac = crc32(vga.dac);
            std::fprintf(trace_, "%lld %u %u %u %08x %08x\n", static_cast<long long>(frame), vga.mode,
                         song_position.raw(), song_row.raw(), pixels, dac);
        }
        for (const Screenshot& s : options_.screenshots) {
            if (s.frame != frame) continue;
            ScreenRgb rgb;
            current_screen_rgb(rgb);
            if (!write_png(s.path, screen_width, screen_height, rgb)) complain("cannot write the screenshot", s.path);
        }
        if (options_.esc_at_frame && *options_.esc_at_frame == frame) pc::queue_key(pc::machine().now, 0x01);
        if (hooks_.on_retrace) hooks_.on_retrace(frame);
        if (interrupt_signalled()) throw HostStop{130};
        if (options_.max_frames && frame >= *options_.max_frames) {
            std::fprintf(stderr, "vompa: stopped at frame %lld (--max-frames)\n", static_cast<long long>(frame));
            throw HostStop{3};
        }
    }

    void pull_audio()
    {
        std::optional<pc::Gf1>& card = pc::machine().gf1;
        if (!card) return;
        card->render_to(pc::machine().now);
        audio_.clear();
        card->take_output(audio_);
        if (audio_.empty()) return;
        wav_.write(audio_);
        if (hooks_.on_audio) hooks_.on_audio(audio_);
    }

    bool close()
    {
        bool ok = true;
        if (trace_) ok &= std::fclose(trace_) == 0;
        trace_ = nullptr;
        if (wav_.is_open()) ok &= wav_.close();
        return ok;
    }

private:
    bool complain(const char* what, const std::string& path)
    {
        std::fprintf(stderr, "vompa: %s \"%s\"\n", what, path.c_str());
        return false;
    }

    const HostOptions& options_;
    HostHooks& hooks_;
    std::FILE* trace_ = nullptr;
    WavWriter wav_;
    std::vector<std::int16_t> audio_;
};

}  // namespace

void install_interrupt_signal() { std::signal(SIGINT, on_sigint); }
bool interrupt_signalled() { return sigint_seen != 0; }

int run_session(const HostOptions& options, pc::TimeMode mode, HostHooks& hooks)
{
    pc::machine_reset(mode);
    pc::firmware_reset();
    reset_show_state();
    fit_sound_card();
    Services services(options, hooks);
    if (!services.open()) return 1;
    pc::machine().on_retrace = [&services](std::int64_t frame) { services.retrace(frame); };

    int status = 0;
    try {
        show_main();
    } catch (const pc::DosExit& e) {
        status = e.status;
        services.pull_audio();
        if (hooks.on_exit) hooks.on_exit();
    } catch (const HostStop& s) {
        status = s.status;
    }
    pc::machine().on_retrace = nullptr;
    if (!services.close()) {
        std::fprintf(stderr, "vompa: could not finish writing the output files\n");
        if (status == 0) status = 1;
    }
    return status;
}
