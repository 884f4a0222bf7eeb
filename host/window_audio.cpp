#include "host/window_audio.h"

#include <cstdio>

#include "pc/machine.h"

WindowAudio::~WindowAudio()
{
    if (device_) SDL_CloseAudioDevice(device_);
}

void WindowAudio::open()
{
    if (!pc::machine().gf1) return;
    const std::uint32_t rate = pc::machine().gf1->rate_hz();
    SDL_AudioSpec want{}, have{};
    want.freq = static_cast<int>(rate);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 512;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
        std::fprintf(stderr, "vompa: no audio device (%s); the show goes on without sound\n", SDL_GetError());
        return;
    }
    pacer_.emplace(rate);
    SDL_PauseAudioDevice(device_, 0);
}

void WindowAudio::play(std::span<const std::int16_t> samples)
{
    if (!tried_) {
        tried_ = true;
        open();
    }
    if (!device_) return;
    constexpr std::uint32_t bytes_per_frame = 2 * sizeof(std::int16_t);
    const PacedAudio paced = pacer_->pace(samples, SDL_GetQueuedAudioSize(device_) / bytes_per_frame);
    if (paced.clear_queue) SDL_ClearQueuedAudio(device_);
    if (!paced.samples.empty())
        SDL_QueueAudio(device_, paced.samples.data(), static_cast<std::uint32_t>(paced.samples.size_bytes()));
}
