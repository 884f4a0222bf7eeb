// The window's calm view: the machine's thread puts every retrace through the blend (so
// that it follows the show's retraces, not the window's presents) and the window thread
// presents what it shows. Switched on and off at any moment (--calm, the key C); the
// show's timing and sound never depend on it.
#pragma once

#include <atomic>
#include <cstdint>

#include "host/session/calm_view.h"
#include "host/session/screen_rgb.h"

class CalmFrames {
public:
    // Either thread.
    void set(bool on) { wanted_ = on; }
    bool on() const { return wanted_; }

    // The machine's thread, at every retrace, under the lock the frames are handed over
    // with: whether the calm picture differs from the one handed over before.
    bool at_retrace();
    // The machine's thread: the pictures before a seek are not blended into those after it.
    void forget() { forget_ = true; }

    // The window thread, under the same lock, with each frame handed over: takes the calm
    // picture when that frame was blended.
    void take()
    {
        showing_ = ready_;
        if (showing_) shown_ = latest_;
    }
    // Whether the window presents the calm picture taken (else the exact one).
    bool showing() const { return showing_; }
    const ScreenRgb& shown() const { return shown_; }

private:
    std::atomic<bool> wanted_{false};
    bool running_ = false;  // the machine's thread: blending
    bool forget_ = false;
    bool ready_ = false;    // the frame handed over last was blended
    bool showing_ = false;  // the window thread's
    CalmView view_;
    ScreenRgb exact_{}, blended_{}, latest_{}, shown_{};
};
