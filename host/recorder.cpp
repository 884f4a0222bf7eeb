#include "host/recorder.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "pc/machine.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* encoder_program = "ffmpeg";
// With a card fitted its output is trusted; silence fills in only when it falls this many
// stereo samples behind the picture (a card that renders nothing). Without a card the
// track is silence.
constexpr std::int64_t card_slack_samples = 256;
constexpr double plain_line_every_seconds = 10.0;
constexpr auto terminal_update = std::chrono::milliseconds(100);

std::string clock_text(double seconds)
{
    const auto whole = static_cast<long long>(seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%04.1f", whole / 60, seconds - static_cast<double>(whole / 60 * 60));
    return text;
}

// The first frame that ends at or after `seconds` of show.
std::int64_t first_frame_after(double seconds)
{
    return static_cast<std::int64_t>(
        std::ceil(seconds * recording::frame_rate_numerator / recording::frame_rate_denominator));
}

}  // namespace

int Recorder::open(const HostOptions& options)
{
    final_path_ = options.record_path;
    const auto container = recording::container_for(final_path_);
    if (!container) {
        std::fprintf(stderr, "vompa: --record writes a .mkv or .mp4 file, not \"%s\"\n", final_path_.c_str());
        return 2;
    }
    plan_.container = *container;
    recording::default_size(plan_.container, plan_.width, plan_.height);
    if (options.record_width > 0) {
        plan_.width = options.record_width;
        plan_.height = options.record_height;
    }
    plan_.output_path = final_path_ + ".part";
    if (options.max_frames) stop_frame_ = *options.max_frames;

    std::string error;
    if (!encoder_.start(encoder_program, recording::encoder_arguments(plan_), plan_.video_fd, plan_.audio_fd,
                        error)) {
        std::fprintf(stderr,
                     "vompa: %s\n"
                     "vompa: recording needs ffmpeg (scripts/setup.sh installs it); nothing written to \"%s\"\n",
                     error.c_str(), final_path_.c_str());
        return 1;
    }
    card_fitted_ = pc::machine().gf1.has_value();
    terminal_ = isatty(STDERR_FILENO) != 0;
    started_ = Clock::now();
    last_progress_ = started_ - terminal_update;
    next_plain_line_frame_ = first_frame_after(plain_line_every_seconds);
    running_ = true;
    return 0;
}

void Recorder::frame(std::int64_t)
{
    // The sound delivered so far reaches this retrace, the end of the frames written.
    const std::int64_t due = recording::audio_frames_for_video(frames_written_);
    if (audio_frames_written_ + (card_fitted_ ? card_slack_samples : 0) < due) pad_audio_to(due);

    current_screen_rgb(rgb_);
    std::vector<std::uint8_t> picture = encoder_.video().spare();
    picture.assign(rgb_.begin(), rgb_.end());
    if (!encoder_.video().push(std::move(picture)) || encoder_.audio().failed()) {
        failed_ = true;
        end_progress_line();
        throw HostStop{1};
    }
    ++frames_written_;
    report_progress();
    // The session announces the stop on a line of its own.
    if (frames_written_ == stop_frame_) end_progress_line();
}

void Recorder::audio(std::span<const std::int16_t> samples)
{
    // What the card made before the first retrace lies before the first frame.
    if (frames_written_ == 0) return;
    const std::optional<pc::Gf1>& card = pc::machine().gf1;
    if (!rate_warned_ && card &&
        card->rate_numerator() != recording::audio_rate * std::int64_t{card->rate_denominator()}) {
        rate_warned_ = true;
        std::fprintf(stderr, "%svompa: the card runs at %u/%u Hz, not %lld Hz: the recorded sound is off pitch\n",
                     progress_line_open_ ? "\n" : "", card->rate_numerator(), card->rate_denominator(),
                     static_cast<long long>(recording::audio_rate));
        progress_line_open_ = false;
    }
    push_audio_bytes(samples.data(), samples.size_bytes());
    audio_frames_written_ += static_cast<std::int64_t>(samples.size() / 2);
}

void Recorder::pad_audio_to(std::int64_t audio_frames)
{
    if (audio_frames <= audio_frames_written_) return;
    const std::vector<std::int16_t> silence(static_cast<std::size_t>(audio_frames - audio_frames_written_) * 2, 0);
    push_audio_bytes(silence.data(), silence.size() * sizeof(std::int16_t));
    audio_frames_written_ = audio_frames;
}

void Recorder::push_audio_bytes(const void* data, std::size_t bytes)
{
    std::vector<std::uint8_t> chunk(bytes);
    std::memcpy(chunk.data(), data, bytes);
    if (!encoder_.audio().push(std::move(chunk))) failed_ = true;
}

double Recorder::seconds_shown() const
{
    return static_cast<double>(frames_written_) * recording::frame_rate_denominator /
           recording::frame_rate_numerator;
}

void Recorder::report_progress()
{
    const Clock::time_point now = Clock::now();
    if (terminal_) {
        if (now - last_progress_ < terminal_update) return;
    } else {
        if (frames_written_ < next_plain_line_frame_) return;
        next_plain_line_frame_ = first_frame_after(std::floor(seconds_shown() / plain_line_every_seconds + 1) *
                                                   plain_line_every_seconds);
    }
    last_progress_ = now;
    const double wall = std::chrono::duration<double>(now - started_).count();
    std::fprintf(stderr, "%svompa: recording %s  %lld frames  %.1f x real time%s", terminal_ ? "\r" : "",
                 clock_text(seconds_shown()).c_str(), static_cast<long long>(frames_written_),
                 wall > 0 ? seconds_shown() / wall : 0.0, terminal_ ? "\033[K" : "\n");
    if (terminal_) std::fflush(stderr);
    progress_line_open_ = terminal_;
}

void Recorder::end_progress_line()
{
    if (progress_line_open_) std::fputc('\n', stderr);
    progress_line_open_ = false;
}

Recorder::~Recorder()
{
    if (!running_) return;
    encoder_.abandon();
    ::unlink(plan_.output_path.c_str());
}

int Recorder::finish(int show_status)
{
    // The track ends with the last frame: silence for whatever the card has not yet made.
    pad_audio_to(recording::audio_frames_for_video(frames_written_));
    end_progress_line();
    running_ = false;
    const int encoder_status = encoder_.finish();
    const bool pipes_ok = !encoder_.video().failed() && !encoder_.audio().failed();
    if (frames_written_ == 0) {
        std::fprintf(stderr, "vompa: the show ended before its first frame; nothing written to \"%s\"\n",
                     final_path_.c_str());
        ::unlink(plan_.output_path.c_str());
        return show_status != 0 ? show_status : 1;
    }
    if (encoder_status != 0 || !pipes_ok || failed_) {
        std::string messages = encoder_.messages();
        while (!messages.empty() && messages.back() == '\n') messages.pop_back();
        std::fprintf(stderr, "vompa: ffmpeg failed (exit status %d) while recording \"%s\"%s%s\n", encoder_status,
                     final_path_.c_str(), messages.empty() ? "" : ":\n", messages.c_str());
        std::fprintf(stderr, "vompa: nothing written to \"%s\"\n", final_path_.c_str());
        ::unlink(plan_.output_path.c_str());
        return 1;
    }
    if (std::rename(plan_.output_path.c_str(), final_path_.c_str()) != 0) {
        std::fprintf(stderr, "vompa: cannot rename \"%s\" to \"%s\": %s\n", plan_.output_path.c_str(),
                     final_path_.c_str(), std::strerror(errno));
        ::unlink(plan_.output_path.c_str());
        return 1;
    }
    const double wall = std::chrono::duration<double>(Clock::now() - started_).count();
    std::fprintf(stderr, "vompa: recorded %lld frames (%s) with sound to \"%s\" in %.1f s, %.1f x real time\n",
                 static_cast<long long>(frames_written_), clock_text(seconds_shown()).c_str(), final_path_.c_str(),
                 wall, wall > 0 ? seconds_shown() / wall : 0.0);
    return show_status;
}
