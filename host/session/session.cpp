#include "host/session/session.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "host/session/card_setting.h"
#include "host/session/console.h"
#include "host/session/screen_rgb.h"
#include "music/music.h"
#include "pc/firmware/firmware.h"
#include "show/show_main.h"
#include "show/show_state.h"
#include "support/crc32.h"
#include "support/png.h"
#include "support/wav.h"

namespace {

volatile std::sig_atomic_t signal_seen = 0;
void on_stop_signal(int number) { signal_seen = number; }

class Services {
public:
    Services(const HostOptions& options, pc::TimeMode mode, HostHooks& hooks)
        : options_(options), mode_(mode), hooks_(hooks), started_(hooks.start_frame == 0)
    {
    }

    // The exit status when an output cannot be opened, else 0.
    int open()
    {
        if (!options_.trace_path.empty()) {
            trace_ = std::fopen(options_.trace_path.c_str(), "w");
            if (!trace_) {
                complain("cannot write the trace file", options_.trace_path);
                return 1;
            }
        }
        if (!options_.wav_path.empty()) {
            // Without a card the file stays silent, at the rate a card would start with.
            const std::optional<pc::Gf1>& card = pc::machine().gf1;
            const std::uint32_t rate = card ? card->rate_hz() : pc::Gf1::start_rate_hz;
            if (!wav_.open(options_.wav_path, rate)) {
                // The length is known only at the end, and the header that holds it comes first.
                if (wav_.not_rewindable()) {
                    complain("--wav needs a file, not a pipe or a terminal (its header is completed at the end):",
                             options_.wav_path);
                    return 2;
                }
                complain("cannot write the WAV file", options_.wav_path);
                return 1;
            }
        }
        if (!hooks_.quiet) card_notice_ = card_setting_notice(card_setting_for(options_));
        settle_card_output(0);
        return 0;
    }

    // Whether anyone takes the card's sound: a WAV file or the host (a window, a page, a
    // recording). The trace, the screenshots and the other hooks look at pictures only.
    bool sound_taken() const { return !options_.wav_path.empty() || static_cast<bool>(hooks_.on_audio); }

    // After retrace `frame` (0: before the first): whether the card is to make its samples
    // until the next one, or only to move its voices on. What it makes before the run's
    // start moment is dropped, less `sound_lead` (under a retrace): making them from two
    // retraces before the start leaves a whole retrace to spare.
    void settle_card_output(std::int64_t frame)
    {
        if (std::optional<pc::Gf1>& card = pc::machine().gf1)
            card->output_wanted = sound_taken() && frame + 2 >= hooks_.start_frame;
    }

    void retrace(std::int64_t frame)
    {
        last_frame_ = frame;
        if (hooks_.on_every_retrace) hooks_.on_every_retrace(frame);
        pull_audio(frame == hooks_.start_frame);
        settle_card_output(frame);
        if (frame == hooks_.start_frame) start(frame);
        const pc::Vga& vga = pc::machine().vga;
        // Said once the show is under way, after its start-up text.
        if (!card_notice_.empty() && show_under_way()) {
            host_line("%s", card_notice_.c_str());
            card_notice_.clear();
        }
        if (trace_ && started_) {
            const std::uint32_t pixels = crc32(std::span(vga.vram.data(), 64000));
            const std::uint32_t dac = crc32(vga.dac);
            std::fprintf(trace_, "%lld %u %u %u %08x %08x\n", static_cast<long long>(frame), vga.mode,
                         song_position.raw(), song_row.raw(), pixels, dac);
        }
        for (const Screenshot& s : options_.screenshots) {
            if (s.frame != frame || !started_) continue;
            ScreenRgb rgb;
            current_screen_rgb(rgb);
            errno = 0;
            if (!write_png(s.path, screen_width, screen_height, rgb))
                failures_.push_back("could not write the screenshot of retrace " + std::to_string(frame) + " to \"" +
                                    s.path + "\"" + (errno ? std::string(": ") + std::strerror(errno) : ""));
        }
        if (options_.esc_at_frame && *options_.esc_at_frame == frame) pc::queue_key(pc::machine().now, 0x01);
        if (started_ && hooks_.on_retrace) hooks_.on_retrace(frame);
        if (const int number = stop_signal()) throw HostStop{128 + number};
        if (options_.max_frames && frame >= *options_.max_frames) {
            host_line("stopped at frame %lld (--max-frames)", static_cast<long long>(frame));
            throw HostStop{3};
        }
    }

    // The moment the run is served from; what the card made up to it was dropped.
    void start(std::int64_t frame)
    {
        started_ = true;
        if (mode_ == pc::TimeMode::real_time) pc::set_wall_clock(pc::machine().now);
        if (hooks_.on_start) hooks_.on_start(frame);
    }

    // The card's output up to now; `starting`: at the start moment, which only
    // `sound_lead` of it reaches on_audio.
    void pull_audio(bool starting = false)
    {
        std::optional<pc::Gf1>& card = pc::machine().gf1;
        if (!card) return;
        if (starting && hooks_.sound_lead > 0 && hooks_.on_audio) {
            card->render_to(pc::machine().now - hooks_.sound_lead);
            audio_.clear();
            card->take_output(audio_);
            card->render_to(pc::machine().now);
            audio_.clear();
            card->take_output(audio_);
            if (!audio_.empty()) hooks_.on_audio(audio_);
            return;
        }
        card->render_to(pc::machine().now);
        audio_.clear();
        card->take_output(audio_);
        if (audio_.empty() || !started_) return;
        wav_.write(audio_);
        // Sound from before the first retrace belongs to no frame shown: a show that ends
        // in its start-up gives the hosts none.
        if (hooks_.on_audio && last_frame_ > 0) hooks_.on_audio(audio_);
    }

    // Closes the files and names every output not written; false when there was one.
    bool close()
    {
        if (trace_ && std::fclose(trace_) != 0)
            failures_.push_back("could not finish the trace file \"" + options_.trace_path + "\"");
        trace_ = nullptr;
        if (wav_.is_open() && !wav_.close())
            failures_.push_back("could not finish the WAV file \"" + options_.wav_path + "\"");
        for (const Screenshot& s : options_.screenshots)
            if (s.frame > last_frame_)
                failures_.push_back("no screenshot \"" + s.path + "\": the run ended at retrace " +
                                    std::to_string(last_frame_) + ", before retrace " + std::to_string(s.frame));
            else if (s.frame < hooks_.start_frame)
                failures_.push_back("no screenshot \"" + s.path + "\": the run began at retrace " +
                                    std::to_string(hooks_.start_frame) + " (--start-at), after retrace " +
                                    std::to_string(s.frame));
        for (const std::string& f : failures_) host_line("%s", f.c_str());
        return failures_.empty();
    }

private:
    static void complain(const char* what, const std::string& path) { host_line("%s \"%s\"", what, path.c_str()); }

    const HostOptions& options_;
    pc::TimeMode mode_;
    HostHooks& hooks_;
    bool started_;
    std::FILE* trace_ = nullptr;
    WavWriter wav_;
    std::vector<std::int16_t> audio_;
    std::int64_t last_frame_ = 0;
    std::string card_notice_;
    std::vector<std::string> failures_;
};

}  // namespace

void install_interrupt_signal(bool also_term_and_hangup)
{
    std::signal(SIGINT, on_stop_signal);
    if (also_term_and_hangup) {
        std::signal(SIGTERM, on_stop_signal);
        std::signal(SIGHUP, on_stop_signal);
    }
}
bool interrupt_signalled() { return signal_seen != 0; }
int stop_signal() { return signal_seen; }

bool show_under_way() { return pc::machine().vga.mode == 0x13; }

int run_session(const HostOptions& options, pc::TimeMode mode, HostHooks& hooks, pc::WallClock clock)
{
    pc::machine_reset(hooks.start_frame > 0 ? pc::TimeMode::virtual_time : mode, clock);
    pc::firmware_reset();
    // The show leaves out the drawing only pictures before this retrace would show.
    pc::set_first_seen_retrace(hooks.pictures_unseen ? std::numeric_limits<std::int64_t>::max() : hooks.start_frame);
    reset_show_state();
    fit_sound_card(options);
    Services services(options, mode, hooks);
    if (const int status = services.open(); status != 0) return status;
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
    const bool stopped_by_signal = status > 128;
    if (!services.close() && !stopped_by_signal) status = 1;
    return status;
}
