// The window host's picture (the main thread only): a resizable SDL2 window showing the
// screen at 4:3, letterboxed, enlarged sharply in software.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>

#include "host/screen_rgb.h"
#include "host/sharp_scaler.h"

class VideoWindow {
public:
    VideoWindow() = default;
    ~VideoWindow();
    VideoWindow(const VideoWindow&) = delete;
    VideoWindow& operator=(const VideoWindow&) = delete;

    bool is_open() const { return window_ != nullptr; }
    bool open();
    // Shows a copy of the screen: 64000 pixels and the 768-byte DAC.
    void present(const std::uint8_t* pixels, const std::uint8_t* dac);
    void toggle_fullscreen();
    // What the window shows may have been lost (it was exposed, resized, moved): the next
    // present draws the whole picture again.
    void picture_lost() { scaler_.redraw_all(); }

private:
    SDL_Window* window_ = nullptr;
    SDL_Surface* picture_ = nullptr;  // the scaled screen, when the window's own format is not XRGB
    SharpScaler scaler_;
    std::array<std::uint32_t, screen_width * screen_height> source_{};
};
