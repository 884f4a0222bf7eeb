// The window host's picture (the main thread only): a resizable SDL2 window showing the
// screen at 4:3, letterboxed, enlarged sharply in software, with the host's own drawing
// (the timeline) over it at the window's resolution.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "host/screen_rgb.h"
#include "host/sharp_scaler.h"

// Draws over the finished picture: XRGB pixels, `pitch` pixels a row.
using WindowOverlay = std::function<void(std::span<std::uint32_t> pixels, int width, int height, int pitch)>;

class VideoWindow {
public:
    VideoWindow() = default;
    ~VideoWindow();
    VideoWindow(const VideoWindow&) = delete;
    VideoWindow& operator=(const VideoWindow&) = delete;

    bool is_open() const { return window_ != nullptr; }
    // At `width` x `height` (0: the size that fits the desktop), centred, or full screen.
    bool open(int width, int height, bool fullscreen);
    // Shows a copy of the screen: 64000 pixels and the 768-byte DAC, then the overlay.
    void present(const std::uint8_t* pixels, const std::uint8_t* dac, const WindowOverlay& overlay = {});
    void toggle_fullscreen();
    // What the window shows may have been lost (it was exposed, resized, moved): the next
    // present draws the whole picture again.
    void picture_lost() { scaler_.redraw_all(); }
    void set_title(const std::string& title);
    void size(int& width, int& height) const;

private:
    void show_pointer_as_mode();

    SDL_Window* window_ = nullptr;
    SDL_Surface* picture_ = nullptr;  // the scaled screen and overlay, when the window's own format is not XRGB
    SharpScaler scaler_;
    std::array<std::uint32_t, screen_width * screen_height> source_{};
    std::string title_;
};
