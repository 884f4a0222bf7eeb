#include "host/record/recorder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "host/session/card_setting.h"
#include "host/session/console.h"
#include "host/session/machine_view.h"
#include "host/session/show_length.h"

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

// Wall time, rounded up to whole seconds: "0:07", "12:30".
std::string minutes_text(double seconds)
{
    const auto whole = static_cast<long long>(std::ceil(std::max(seconds, 0.0)));
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    return text;
}

std::string size_text(std::int64_t bytes)
{
    char text[32];
    if (bytes < 1'000'000) std::snprintf(text, sizeof text, "%lld KB", static_cast<long long>(bytes / 1000));
    else std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
    return text;
}

std::int64_t file_size(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? static_cast<std::int64_t>(info.st_size) : 0;
}

bool exists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

double seconds_of(std::int64_t retraces)
{
    return static_cast<double>(retraces) * recording::frame_rate_denominator / recording::frame_rate_numerator;
}

// The first retrace that ends at or after `seconds` of show.
std::int64_t first_frame_after(double seconds)
{
    return static_cast<std::int64_t>(
        std::ceil(seconds * recording::frame_rate_numerator / recording::frame_rate_denominator));
}

}  // namespace

std::int64_t recording_end(const HostOptions& options, const CardSetting& card)
{
    std::int64_t end = card.given && card.port_usable && card.line_usable ? show_last_retrace_with_card : 0;
    for (const std::optional<std::int64_t>& limit : {options.max_frames, options.esc_at_frame})
        if (limit && (end == 0 || *limit < end)) end = *limit;
    return end;
}

int Recorder::open(const HostOptions& options)
{
    final_path_ = options.record_path;
    const auto container = recording::container_for(final_path_);
    if (!container) {
        host_line("--record writes a .mkv or .mp4 file, not \"%s\"", final_path_.c_str());
        return 2;
    }
    plan_.container = *container;
    recording::default_size(plan_.container, plan_.width, plan_.height);
    if (options.record_width > 0) {
        plan_.width = options.record_width;
        plan_.height = options.record_height;
    }
    plan_.rate = options.record_rate;
    plan_.output_path = final_path_ + ".part";
    if (!options.force) {
        if (exists(final_path_)) {
            host_line("\"%s\" exists; --force replaces it (nothing recorded)", final_path_.c_str());
            return 1;
        }
        if (exists(plan_.output_path)) {
            host_line("\"%s\" exists (perhaps a recording under way); --force replaces it (nothing recorded)",
                      plan_.output_path.c_str());
            return 1;
        }
    }
    if (options.max_frames) stop_frame_ = *options.max_frames;
    if (options.calm) calm_.emplace();
    end_retrace_ = recording_end(options, card_setting_for(options));

    std::string error;
    if (!encoder_.start(encoder_program, recording::encoder_arguments(plan_), plan_.video_fd, plan_.audio_fd, error)) {
        host_line("%s", error.c_str());
        host_line("recording needs ffmpeg (scripts/setup.sh installs it); nothing written to \"%s\"",
                  final_path_.c_str());
        return 1;
    }
    card_fitted_ = card_rate_hz().has_value();
    terminal_ = isatty(STDERR_FILENO) != 0;
    started_ = Clock::now();
    last_progress_ = started_;
    next_plain_line_frame_ = first_frame_after(plain_line_every_seconds);
    running_ = true;
    return 0;
}

void Recorder::frame(std::int64_t)
{
    // The sound delivered so far reaches this retrace, the end of those before it.
    const std::int64_t due = recording::audio_frames_for_video(retraces_);
    if (audio_frames_written_ + (card_fitted_ ? card_slack_samples : 0) < due) pad_audio_to(due);
    ++retraces_;
    if (calm_) {
        current_screen_rgb(rgb_);
        calm_->present(rgb_, calm_rgb_);
    }

    if (plan_.rate == 0) push_frame();
    else
        while (recording::retrace_shown_by_output_frame(frames_written_, plan_.rate) == retraces_) push_frame();
    report_progress();
    // The session announces the stop on a line of its own.
    if (retraces_ == stop_frame_) end_progress_line();
}

void Recorder::push_frame()
{
    if (!calm_) current_screen_rgb(rgb_);
    const ScreenRgb& shown = calm_ ? calm_rgb_ : rgb_;
    std::vector<std::uint8_t> picture = encoder_.video().spare();
    picture.assign(shown.begin(), shown.end());
    if (!encoder_.video().push(std::move(picture), interrupt_signalled) || encoder_.audio().failed()) {
        end_progress_line();
        // A stop signal ends the wait for a slow or stopped encoder; the file is then
        // finished if the encoder still can.
        if (const int number = stop_signal()) throw HostStop{128 + number};
        failed_ = true;
        throw HostStop{1};
    }
    ++frames_written_;
}

void Recorder::audio(std::span<const std::int16_t> samples)
{
    // What the card made before the first retrace lies before the first frame.
    if (retraces_ == 0) return;
    const std::optional<ExactRate> rate = card_exact_rate();
    if (!rate_warned_ && rate && rate->numerator != recording::audio_rate * std::int64_t{rate->denominator}) {
        rate_warned_ = true;
        progress_line_open_ = false;
        host_line("the card runs at %u/%u Hz, not %lld Hz: the recorded sound is off pitch", rate->numerator,
                  rate->denominator, static_cast<long long>(recording::audio_rate));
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

double Recorder::seconds_shown() const { return seconds_of(retraces_); }

void Recorder::report_progress()
{
    const Clock::time_point now = Clock::now();
    if (terminal_) {
        if (now - last_progress_ < terminal_update) return;
    } else {
        if (retraces_ < next_plain_line_frame_) return;
        next_plain_line_frame_ =
            first_frame_after(std::floor(seconds_shown() / plain_line_every_seconds + 1) * plain_line_every_seconds);
    }
    last_progress_ = now;
    const double wall = std::chrono::duration<double>(now - started_).count();
    const double speed = wall > 0 ? seconds_shown() / wall : 0.0;
    char speed_text[32];
    std::snprintf(speed_text, sizeof speed_text, "%.1f x real time", speed);

    std::string text = "recording " + clock_text(seconds_shown());
    if (end_retrace_ > 0) {
        const std::int64_t percent = std::min<std::int64_t>(100, retraces_ * 100 / end_retrace_);
        text += " of " + clock_text(seconds_of(end_retrace_)) + "  " + std::to_string(percent) + "%";
    }
    text += "  " + std::to_string(frames_written_) + " frames  " + size_text(file_size(plan_.output_path)) + "  " +
            speed_text;
    if (end_retrace_ > 0 && speed > 0)
        text += "  " + minutes_text(seconds_of(std::max<std::int64_t>(0, end_retrace_ - retraces_)) / speed) + " left";
    if (terminal_) status_line(text);
    else host_line("%s", text.c_str());
    progress_line_open_ = terminal_;
}

void Recorder::end_progress_line()
{
    if (progress_line_open_) end_status_line();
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
    // The track ends with the last retrace: silence for whatever the card has not yet made.
    pad_audio_to(recording::audio_frames_for_video(retraces_));
    end_progress_line();
    running_ = false;
    // A run a signal stopped gives a stalled encoder a moment only; another signal ends
    // the wait at once.
    const bool signalled = show_status > 128;
    const int signals_before = stop_signal_count();
    std::string why;
    const int encoder_status =
        encoder_.finish([signals_before] { return stop_signal_count() > signals_before; },
                        signalled ? std::chrono::seconds(2) : recording::encoder_stall_limit, why);
    const bool pipes_ok = !encoder_.video().failed() && !encoder_.audio().failed();
    if (frames_written_ == 0) {
        host_line("the show ended before its first frame; nothing written to \"%s\"", final_path_.c_str());
        ::unlink(plan_.output_path.c_str());
        return show_status != 0 ? show_status : 1;
    }
    if (encoder_status != 0 || !pipes_ok || failed_ || !why.empty()) {
        std::string messages = encoder_.messages();
        while (!messages.empty() && messages.back() == '\n') messages.pop_back();
        if (why.empty()) why = "failed (exit status " + std::to_string(encoder_status) + ")";
        host_line("ffmpeg %s while recording \"%s\"%s%s", why.c_str(), final_path_.c_str(),
                  messages.empty() ? "" : ":\n", messages.c_str());
        host_line("nothing written to \"%s\"", final_path_.c_str());
        ::unlink(plan_.output_path.c_str());
        return signalled ? show_status : 1;
    }
    const std::int64_t size = file_size(plan_.output_path);
    if (std::rename(plan_.output_path.c_str(), final_path_.c_str()) != 0) {
        host_line("cannot rename \"%s\" to \"%s\": %s", plan_.output_path.c_str(), final_path_.c_str(),
                  std::strerror(errno));
        ::unlink(plan_.output_path.c_str());
        return 1;
    }
    const double wall = std::chrono::duration<double>(Clock::now() - started_).count();
    host_line("recorded %lld frames (%s) with sound to \"%s\" (%s) in %.1f s, %.1f x real time",
              static_cast<long long>(frames_written_), clock_text(seconds_shown()).c_str(), final_path_.c_str(),
              size_text(size).c_str(), wall, wall > 0 ? seconds_shown() / wall : 0.0);
    return show_status;
}
