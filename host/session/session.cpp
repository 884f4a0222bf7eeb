#include "host/session/session.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/session/card_setting.h"
#include "host/session/console.h"
#include "host/session/output_file.h"
#include "host/session/screen_rgb.h"
#include "pc/firmware/firmware.h"
#include "show/show_view.h"
#include "support/crc32.h"
#include "support/png.h"
#include "support/wav.h"

namespace {

class Services {
public:
    Services(const HostOptions& options, pc::TimeMode mode, HostHooks& hooks)
        : options_(options), mode_(mode), hooks_(hooks), started_(hooks.start_frame == 0)
    {
    }

    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;
    ~Services()
    {
        if (trace_) std::fclose(trace_);
    }

    // The exit status when an output is refused (2) or cannot be opened (1), else 0.
    int open()
    {
        // Every output is checked before any is written: a refused one leaves all untouched.
        std::string why;
        if (!options_.trace_path.empty()) why = trace_out_.claim("--trace", options_.trace_path, OutputNeeds::stream);
        if (why.empty() && !options_.wav_path.empty())
            why = wav_out_.claim("--wav", options_.wav_path, OutputNeeds::seeking);
        for (const Screenshot& s : options_.screenshots) {
            if (!why.empty()) break;
            shot_out_.push_back(std::make_unique<OutputFile>());
            why = shot_out_.back()->claim("--screenshot", s.path, OutputNeeds::stream);
        }
        if (!why.empty()) {
            host_line("%s", why.c_str());
            return 2;
        }
        if (trace_out_.claimed()) {
            trace_ = trace_out_.open("w");
            if (!trace_) {
                complain("cannot write the trace file", options_.trace_path);
                return 1;
            }
        }
        if (wav_out_.claimed()) {
            // Without a card the file stays silent, at the rate a card would start with.
            const std::optional<pc::Gf1>& card = pc::machine().gf1;
            const std::uint32_t rate = card ? card->rate_hz() : pc::Gf1::start_rate_hz;
            std::FILE* file = wav_out_.open("wb");
            if (!file || !wav_.open(file, rate)) {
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
            const show_view::SongPosition song = show_view::song_position();
            std::fprintf(trace_, "%lld %u %u %u %08x %08x\n", static_cast<long long>(frame), vga.mode, song.position,
                         song.row, pixels, dac);
        }
        for (std::size_t i = 0; i < options_.screenshots.size(); ++i) {
            const Screenshot& s = options_.screenshots[i];
            if (s.frame != frame || !started_) continue;
            ScreenRgb rgb;
            current_screen_rgb(rgb);
            OutputFile& out = *shot_out_[i];
            errno = 0;
            const std::string name = out.begin();
            if (name.empty() || !write_png(name, screen_width, screen_height, rgb) || !out.commit()) {
                const int reason = errno;
                out.discard();
                failures_.push_back("could not write the screenshot of retrace " + std::to_string(frame) + " to \"" +
                                    s.path + "\"" + (reason ? std::string(": ") + std::strerror(reason) : ""));
            }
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
    // A run that never reached its start moment keeps no trace or WAV file at all.
    bool close()
    {
        if (trace_) {
            errno = 0;
            const bool written = std::ferror(trace_) == 0;
            const bool closed = std::fclose(trace_) == 0;
            trace_ = nullptr;
            if (!started_) trace_out_.discard();
            else if (!(written && closed && trace_out_.commit()))
                failures_.push_back("could not finish the trace file \"" + options_.trace_path + "\"" + reason());
            trace_out_.discard();
        }
        if (wav_.is_open()) {
            errno = 0;
            const bool closed = wav_.close();
            if (!started_) wav_out_.discard();
            else if (!(closed && wav_out_.commit()))
                failures_.push_back("could not finish the WAV file \"" + options_.wav_path + "\"" + reason());
            wav_out_.discard();
        }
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
    static void complain(const char* what, const std::string& path)
    {
        host_line("%s \"%s\"%s", what, path.c_str(), reason().c_str());
    }
    static std::string reason() { return errno ? std::string(": ") + std::strerror(errno) : std::string(); }

    const HostOptions& options_;
    pc::TimeMode mode_;
    HostHooks& hooks_;
    bool started_;
    OutputFile trace_out_, wav_out_;
    std::vector<std::unique_ptr<OutputFile>> shot_out_;  // one for each screenshot, in order
    std::FILE* trace_ = nullptr;
    WavWriter wav_;
    std::vector<std::int16_t> audio_;
    std::int64_t last_frame_ = 0;
    std::string card_notice_;
    std::vector<std::string> failures_;
};

}  // namespace

bool show_under_way() { return pc::machine().vga.mode == 0x13; }

int run_session(const HostOptions& options, pc::TimeMode mode, HostHooks& hooks, pc::WallClock clock)
{
    pc::machine_reset(hooks.start_frame > 0 ? pc::TimeMode::virtual_time : mode, clock);
    pc::firmware_reset();
    // The show leaves out the drawing only pictures before this retrace would show.
    pc::set_first_seen_retrace(hooks.pictures_unseen ? std::numeric_limits<std::int64_t>::max() : hooks.start_frame);
    show_view::reset();
    fit_sound_card(options);
    Services services(options, mode, hooks);
    if (const int status = services.open(); status != 0) return status;
    pc::machine().on_retrace = [&services](std::int64_t frame) { services.retrace(frame); };

    int status = 0;
    try {
        show_view::run();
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
