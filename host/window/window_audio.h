// The window host's sound device, fed from the machine's thread only: opened at the first
// sound the card makes, at the card's rate, and paced by an AudioPacer. Volume, muting and
// fast-forward are set from the window's thread.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "host/session/audio_pacer.h"

class WindowAudio {
public:
    // `device`: a name from list_audio_devices, or empty for the system's default.
    explicit WindowAudio(std::string device = {}) : device_name_(std::move(device)) {}
    ~WindowAudio();
    WindowAudio(const WindowAudio&) = delete;
    WindowAudio& operator=(const WindowAudio&) = delete;

    // ---- The machine's thread -------------------------------------------------------
    // The card's interleaved stereo output since the last call.
    void play(std::span<const std::int16_t> samples);
    // A seek: what is queued belongs to another moment. The sound of the next run begins
    // with its first sample.
    void clear();
    // While paused the device stands with its queue, and what the card makes (a step) is
    // dropped; `dropped`: on going on, the queue no longer fits the picture either.
    void pause(bool paused, bool dropped = false);
    // How far the sound being heard lags the card's output, in seconds (what is queued and
    // in the device's buffer); nothing before the first sound of a run.
    std::optional<double> lag_seconds() const;

    // ---- The window's thread --------------------------------------------------------
    void set_volume(int percent) { volume_percent_ = percent; }
    void set_muted(bool muted) { muted_ = muted; }
    void set_fast(bool fast) { fast_ = fast; }

private:
    void open();

    std::string device_name_;
    bool tried_ = false;
    // Why the device could not be opened, said once the show is under way: a show that
    // stops during its start-up (a file missing) never gets to its sound.
    std::string unopened_note_;
    bool paused_ = false;
    SDL_AudioDeviceID device_ = 0;
    std::uint32_t device_buffer_frames_ = 0;
    std::uint32_t rate_ = 0;
    std::optional<AudioPacer> pacer_;
    std::vector<std::int16_t> scaled_;
    std::int64_t card_frames_ = 0;  // handed over since the last clear
    bool was_fast_ = false;
    std::atomic<int> volume_percent_{100};
    std::atomic<bool> muted_{false}, fast_{false};
};

// The names --audio-device takes (SDL's playback devices).
void print_audio_devices();
