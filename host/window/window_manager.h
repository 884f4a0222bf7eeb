// Whether a window manager looks after the window: without one (a bare X server, a kiosk)
// nothing answers a request for full screen, and the host makes it itself.
#pragma once

#include <SDL.h>

// True unless the window is on an X display with no window manager of the common
// standard (EWMH: the root window names a live "supporting" window).
bool window_manager_runs(SDL_Window* window);
