/*
 * Passes the card's stereo samples to SDL's audio queue. The first play() makes the one attempt to
 * open the device; after that, play() scales the samples to the volume and lets the pacer decide,
 * from what is still queued, what to add or whether to empty the queue first. While paused or
 * fast, samples are dropped before they reach the pacer. clear() empties the queue and restarts
 * the pacer together.
 */
#include "host/window/window_audio.h"

#include <algorithm>
#include <cstdio>

#include "host/session/console.h"
#include "host/session/machine_view.h"
#include "host/session/session.h"

namespace {

// Two channels of two bytes: 4 bytes a frame, so 2048 queued bytes are 512 frames.
constexpr std::uint32_t bytes_per_frame = 2 * sizeof(std::int16_t);

}  // namespace

WindowAudio::~WindowAudio()
{
    if (device_) SDL_CloseAudioDevice(device_);
}

void WindowAudio::open()
{
    const std::optional<std::uint32_t> rate = card_rate_hz();
    if (!rate) return;
    rate_ = *rate;
    SDL_AudioSpec want{}, have{};
    want.freq = static_cast<int>(rate_);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 512;
    const char* name = device_name_.empty() ? nullptr : device_name_.c_str();
    // With no callback in `want`, SDL plays what is queued. The last 0 allows no changes to the
    // format, so SDL converts where the hardware differs, and rate_ and bytes_per_frame hold for
    // the queue.
    device_ = SDL_OpenAudioDevice(name, 0, &want, &have, 0);
    if (!device_) {
        const std::string quoted = name ? std::string(" \"") + name + "\"" : "";
        unopened_note_ = "cannot open the audio device" + quoted + " (" + SDL_GetError() +
                         "); the show goes on without sound" + (name ? " (vompa --list-audio-devices lists them)" : "");
        return;
    }
    device_buffer_frames_ = have.samples;
    pacer_.emplace(rate_);
    // SDL opens a device paused. A pause() from before this point could only set paused_, so it
    // takes effect here.
    SDL_PauseAudioDevice(device_, paused_ ? 1 : 0);
}

void WindowAudio::play(std::span<const std::int16_t> samples)
{
    if (!tried_) {
        tried_ = true;
        open();
    }
    if (!unopened_note_.empty() && show_under_way()) {
        host_line("%s", unopened_note_.c_str());
        unopened_note_.clear();
    }
    if (!device_ || paused_) return;
    // Fast: nothing is queued and the device runs dry, silent; the queue is primed anew
    // at normal speed.
    if (fast_) {
        if (!was_fast_) clear();
        was_fast_ = true;
        return;
    }
    was_fast_ = false;
    // Read once, so that a change from the window's thread cannot fall inside a chunk. At 50, a
    // sample of 1001 becomes 500.
    const int volume = muted_ ? 0 : volume_percent_.load();
    std::span<const std::int16_t> chunk = samples;
    if (volume != 100) {
        scaled_.resize(samples.size());
        for (std::size_t i = 0; i < samples.size(); ++i)
            scaled_[i] = static_cast<std::int16_t>(samples[i] * volume / 100);
        chunk = scaled_;
    }
    const PacedAudio paced = pacer_->pace(chunk, SDL_GetQueuedAudioSize(device_) / bytes_per_frame);
    if (paced.clear_queue) SDL_ClearQueuedAudio(device_);
    if (paced.samples.empty()) return;
    SDL_QueueAudio(device_, paced.samples.data(), static_cast<std::uint32_t>(paced.samples.size_bytes()));
    // Counts what the card made, not what the pacer returned; lag_seconds() only asks whether it
    // is zero.
    card_frames_ += static_cast<std::int64_t>(samples.size() / 2);
}

void WindowAudio::clear()
{
    if (!device_) return;
    SDL_ClearQueuedAudio(device_);
    pacer_->restart();
    card_frames_ = 0;
}

void WindowAudio::pause(bool paused, bool dropped)
{
    if (paused == paused_) return;
    paused_ = paused;
    if (!device_) return;
    if (!paused && dropped) clear();
    SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

std::optional<double> WindowAudio::lag_seconds() const
{
    if (!device_ || card_frames_ == 0) return std::nullopt;
    // The queue and the buffer the device is playing from (half full on average).
    const double queued =
        static_cast<double>(SDL_GetQueuedAudioSize(device_) / bytes_per_frame) + device_buffer_frames_ / 2.0;
    // At 44100 Hz, 1024 frames queued and a 512-frame buffer give 1280 / 44100, about 0.029 s.
    return queued / rate_;
}

void print_audio_devices()
{
    const int count = SDL_GetNumAudioDevices(0);
    if (count <= 0) {
        std::printf("(no audio device is known by name here; --audio-device cannot choose one)\n");
        return;
    }
    for (int i = 0; i < count; ++i)
        if (const char* name = SDL_GetAudioDeviceName(i, 0)) std::printf("%s\n", name);
}
