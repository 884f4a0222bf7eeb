// The window host's sound device, fed from the machine's thread only: opened at the first
// sound the card makes, at the card's rate, and paced by an AudioPacer.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <span>

#include "host/audio_pacer.h"

class WindowAudio {
public:
    WindowAudio() = default;
    ~WindowAudio();
    WindowAudio(const WindowAudio&) = delete;
    WindowAudio& operator=(const WindowAudio&) = delete;

    // The card's interleaved stereo output since the last call.
    void play(std::span<const std::int16_t> samples);

private:
    void open();

    bool tried_ = false;
    SDL_AudioDeviceID device_ = 0;
    std::optional<AudioPacer> pacer_;
};
