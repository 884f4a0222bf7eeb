// Records the show as it runs in virtual time: every retrace becomes one video frame (or,
// at a chosen output rate, each output frame is the retrace shown at its moment), the
// card's output the sound track, both handed to the encoder as raw streams. The file is
// written under a temporary name next to the final one and renamed only when the encoder
// has finished cleanly; neither name replaces an existing file unless asked to.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "host/record/recorder_format.h"
#include "host/record/recorder_process.h"
#include "host/session/calm_view.h"
#include "host/session/card_setting.h"
#include "host/session/options.h"
#include "host/session/screen_rgb.h"
#include "host/session/session.h"

// The retrace at which the run will end, when that is known (0 when not): the show ends by
// itself when its card plays; a frame limit or Esc ends it sooner (Esc a few retraces
// after it is pressed).
std::int64_t recording_end(const HostOptions& options, const CardSetting& card);

class Recorder {
public:
    Recorder() = default;
    // An unfinished recording (the run ended by an exception) is abandoned and removed.
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Checks the file name, size and that nothing would be replaced, starts the encoder.
    // Returns 0, or the exit status after saying what went wrong on standard error.
    int open(const HostOptions& options);

    // At retrace `number` (1, 2, ...): the screen as it is now. Throws HostStop{1} once
    // the encoder has stopped taking data.
    void frame(std::int64_t number);
    // The card's interleaved stereo output since the last call.
    void audio(std::span<const std::int16_t> samples);

    // Completes the file after the run ended with `show_status`; returns the program's
    // exit status (1 if the recording failed).
    int finish(int show_status);

private:
    void push_frame();
    void pad_audio_to(std::int64_t audio_frames);
    void push_audio_bytes(const void* data, std::size_t bytes);
    void report_progress();
    void end_progress_line();
    double seconds_shown() const;

    recording::EncoderProcess encoder_;
    recording::Plan plan_;
    std::string final_path_;
    std::int64_t retraces_ = 0;        // retraces seen since the first
    std::int64_t frames_written_ = 0;  // output frames
    std::int64_t audio_frames_written_ = 0;
    std::int64_t stop_frame_ = -1;  // --max-frames: where the session will stop us
    std::int64_t end_retrace_ = 0;  // where the run will end, when that is known; else 0
    bool card_fitted_ = false;
    bool failed_ = false;
    bool rate_warned_ = false;
    bool running_ = false;  // the encoder is started and the file not yet finished
    ScreenRgb rgb_{};
    // --calm: every retrace goes through the blend, the output frames take what it shows.
    std::optional<CalmView> calm_;
    ScreenRgb calm_rgb_{};

    bool terminal_ = false;
    bool progress_line_open_ = false;
    std::int64_t next_plain_line_frame_ = 0;
    std::chrono::steady_clock::time_point started_, last_progress_;
};
