#include "host/window/video_window.h"

#include <algorithm>
#include <cstring>

#include "host/window/window_icon.h"
#include "host/window/window_manager.h"
#include "host/window/window_size.h"
#include "support/dac_colour.h"

namespace {

// The 4:3 picture, letterboxed in a w x h window.
SDL_Rect picture_rect(int w, int h)
{
    SDL_Rect r{0, 0, w, h};
    if (w * 3 > h * 4) r.w = h * 4 / 3;
    else r.h = w * 3 / 4;
    r.x = (w - r.w) / 2;
    r.y = (h - r.h) / 2;
    return r;
}

}  // namespace

VideoWindow::~VideoWindow()
{
    if (picture_) SDL_FreeSurface(picture_);
    if (window_) SDL_DestroyWindow(window_);
}

bool VideoWindow::open(int width, int height, bool fullscreen)
{
    // The picture is drawn in software; present it through the window system's own
    // shared-memory framebuffer rather than through a 3D renderer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (width == 0) {
        SDL_Rect usable{0, 0, 960 + 16, 720 + 64};
        SDL_GetDisplayUsableBounds(0, &usable);
        fitting_window_size(usable.w, usable.h, width, height);
    }
    // Opened as a window first: leaving full screen goes back to it.
    window_ = SDL_CreateWindow(title_.empty() ? "vompa" : title_.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_RESIZABLE);
    if (!window_) return false;
    set_window_icon(window_);
    if (fullscreen) toggle_fullscreen();
    show_pointer_as_mode();
    return true;
}

void VideoWindow::set_title(const std::string& title)
{
    if (title == title_) return;
    title_ = title;
    if (window_) SDL_SetWindowTitle(window_, title_.c_str());
}

void VideoWindow::size(int& width, int& height) const
{
    width = height = 0;
    if (window_) SDL_GetWindowSize(window_, &width, &height);
}

bool VideoWindow::is_fullscreen() const
{
    return window_ && (own_fullscreen_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0);
}

void VideoWindow::show_pointer(bool shown)
{
    if (shown == pointer_wanted_) return;
    pointer_wanted_ = shown;
    if (window_) show_pointer_as_mode();
}

// The pointer only gets in the way of a picture that fills the screen.
void VideoWindow::show_pointer_as_mode()
{
    SDL_ShowCursor(is_fullscreen() && !pointer_wanted_ ? SDL_DISABLE : SDL_ENABLE);
}

bool VideoWindow::take_picture(const std::uint8_t* pixels, const std::uint8_t* dac)
{
    const bool whole = !taken_ || std::memcmp(dac, dac_.data(), dac_.size()) != 0;
    taken_ = true;
    if (whole) {
        std::memcpy(dac_.data(), dac, dac_.size());
        for (std::size_t i = 0; i < colours_.size(); ++i)
            colours_[i] = (static_cast<std::uint32_t>(dac_to_8bit(dac[i * 3])) << 16) |
                          (static_cast<std::uint32_t>(dac_to_8bit(dac[i * 3 + 1])) << 8) | dac_to_8bit(dac[i * 3 + 2]);
    }
    bool any = false;
    for (std::size_t y = 0; y < screen_height; ++y) {
        const std::size_t offset = y * screen_width;
        const std::uint8_t* row = pixels + offset;
        std::uint8_t* kept = pixels_.data() + offset;
        changed_[y] = whole || std::memcmp(row, kept, screen_width) != 0;
        if (!changed_[y]) continue;
        any = true;
        std::memcpy(kept, row, screen_width);
        for (std::size_t x = 0; x < screen_width; ++x) source_[offset + x] = colours_[row[x]];
    }
    return any;
}

// Scales the screen into the window's surface (drawn in software: a whole-factor
// enlargement fitted smoothly, see SharpScaler) and shows it.
void VideoWindow::present(const std::uint8_t* pixels, const std::uint8_t* dac, const WindowOverlay& overlay)
{
    draw(take_picture(pixels, dac), overlay);
}

void VideoWindow::present_rgb(const ScreenRgb& rgb, const WindowOverlay& overlay) { draw(take_rgb(rgb), overlay); }

// The next indexed picture is taken whole: source_ holds RGB now.
bool VideoWindow::take_rgb(const ScreenRgb& rgb)
{
    taken_ = false;
    bool any = false;
    for (std::size_t y = 0; y < screen_height; ++y) {
        bool row_changed = false;
        for (std::size_t x = 0; x < screen_width; ++x) {
            const std::size_t i = y * screen_width + x;
            const std::uint32_t colour =
                (std::uint32_t{rgb[i * 3]} << 16) | (std::uint32_t{rgb[i * 3 + 1]} << 8) | rgb[i * 3 + 2];
            row_changed |= source_[i] != colour;
            source_[i] = colour;
        }
        changed_[y] = row_changed;
        any |= row_changed;
    }
    return any;
}

void VideoWindow::draw(bool changed, const WindowOverlay& overlay)
{
    if (!changed && shown_ && !overlay && !overlay_shown_) return;

    shown_ = false;

    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    const SDL_Rect target = surface ? picture_rect(surface->w, surface->h) : SDL_Rect{};
    if (!surface || target.w < 1 || target.h < 1) {
        scaler_.redraw_all();  // the rows taken now are drawn by the next present
        return;
    }
    scaler_.configure(target.w, target.h);
    // Black bars beside or above and below the picture.
    const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
    const SDL_Rect bars[] = {{0, 0, target.x, surface->h},
                             {target.x + target.w, 0, surface->w - target.x - target.w, surface->h},
                             {0, 0, surface->w, target.y},
                             {0, target.y + target.h, surface->w, surface->h - target.y - target.h}};
    for (const SDL_Rect& bar : bars)
        if (bar.w > 0 && bar.h > 0) SDL_FillRect(surface, &bar, black);
    if (surface->format->format == SDL_PIXELFORMAT_RGB888 || surface->format->format == SDL_PIXELFORMAT_ARGB8888) {
        SDL_LockSurface(surface);
        auto* base = static_cast<std::uint32_t*>(surface->pixels);
        const int pitch = surface->pitch / 4;
        // The scaler redraws only the rows whose source changed; an overlay drawn over the
        // picture is gone from the next frame only when that frame is drawn whole.
        scaler_.scale(source_, base + static_cast<std::ptrdiff_t>(target.y) * pitch + target.x, pitch, changed_);
        if (overlay) {
            overlay(std::span(base, static_cast<std::size_t>(pitch) * static_cast<std::size_t>(surface->h)), surface->w,
                    surface->h, pitch);
            scaler_.redraw_all();
        }
        SDL_UnlockSurface(surface);
    } else {
        // Composed in XRGB at the window's size, then converted as a whole.
        if (!picture_ || picture_->w != surface->w || picture_->h != surface->h) {
            if (picture_) SDL_FreeSurface(picture_);
            picture_ = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_RGB888);
            if (!picture_) {
                scaler_.redraw_all();
                return;
            }
        }
        SDL_FillRect(picture_, nullptr, 0);
        scaler_.redraw_all();  // the picture was just cleared
        auto* base = static_cast<std::uint32_t*>(picture_->pixels);
        const int pitch = picture_->pitch / 4;
        scaler_.scale(source_, base + static_cast<std::ptrdiff_t>(target.y) * pitch + target.x, pitch, changed_);
        if (overlay)
            overlay(std::span(base, static_cast<std::size_t>(pitch) * static_cast<std::size_t>(picture_->h)),
                    picture_->w, picture_->h, pitch);
        SDL_BlitSurface(picture_, nullptr, surface, nullptr);
    }
    SDL_UpdateWindowSurface(window_);
    shown_ = true;
    overlay_shown_ = static_cast<bool>(overlay);
}

void VideoWindow::toggle_fullscreen()
{
    if (!window_) return;
    if (!is_fullscreen()) {
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
        if (window_manager_runs(window_)) {
            SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
        } else {
            // Nobody answers a request for full screen: the window covers its display.
            SDL_Rect display{0, 0, windowed_.w, windowed_.h};
            SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &display);
            own_fullscreen_ = true;
            SDL_SetWindowBordered(window_, SDL_FALSE);
            SDL_SetWindowPosition(window_, display.x, display.y);
            SDL_SetWindowSize(window_, display.w, display.h);
            SDL_RaiseWindow(window_);
        }
    } else {
        if (own_fullscreen_) {
            own_fullscreen_ = false;
            SDL_SetWindowBordered(window_, SDL_TRUE);
        } else {
            SDL_SetWindowFullscreen(window_, 0);
        }
        SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    }
    picture_lost();
    show_pointer_as_mode();
}
