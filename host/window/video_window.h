// The window host's picture (the main thread only): a resizable SDL2 window showing the
// screen at 4:3, letterboxed, enlarged sharply in software, with the host's own drawing
// (the timeline, the help) over it at the window's resolution.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "host/session/screen_rgb.h"
#include "host/window/sharp_scaler.h"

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
    // The same picture as the one shown, with no overlay then or now, is left as it is.
    void present(const std::uint8_t* pixels, const std::uint8_t* dac, const WindowOverlay& overlay = {});
    // The same for a picture in RGB already (the calm view's).
    void present_rgb(const ScreenRgb& rgb, const WindowOverlay& overlay = {});
    // Full screen: the whole picture letterboxed in the display, through the window manager
    // or, where none runs, by covering the display with the window; back to the window's
    // earlier size and place.
    void toggle_fullscreen();
    bool is_fullscreen() const;
    // The pointer, hidden in full screen unless the viewer moves it.
    void show_pointer(bool shown);
    // What the window shows may have been lost (it was exposed, resized, moved): the next
    // present draws the whole picture again.
    void picture_lost()
    {
        scaler_.redraw_all();
        shown_ = false;
    }
    void set_title(const std::string& title);
    void size(int& width, int& height) const;

private:
    void show_pointer_as_mode();

    SDL_Window* window_ = nullptr;
    bool own_fullscreen_ = false;  // made by covering the display, no window manager asked
    bool pointer_wanted_ = false;
    SDL_Rect windowed_{};             // the window's place and size before full screen
    SDL_Surface* picture_ = nullptr;  // the scaled screen and overlay, when the window's own format is not XRGB
    // Converts the rows of `pixels` that differ from the picture taken last (all of them
    // when the DAC differs) into source_, noting them in changed_; false when none did.
    bool take_picture(const std::uint8_t* pixels, const std::uint8_t* dac);
    bool take_rgb(const ScreenRgb& rgb);
    void draw(bool changed, const WindowOverlay& overlay);

    SharpScaler scaler_;
    // The picture taken last: its pixels and DAC, and in XRGB.
    std::array<std::uint8_t, screen_width * screen_height> pixels_{};
    std::array<std::uint8_t, 768> dac_{};
    std::array<std::uint32_t, 256> colours_{};
    std::array<std::uint32_t, screen_width * screen_height> source_{};
    SharpScaler::ChangedRows changed_{};
    bool taken_ = false;
    // Whether the window holds that picture, and an overlay over it.
    bool shown_ = false, overlay_shown_ = false;
    std::string title_;
};
