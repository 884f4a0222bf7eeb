// The window's icon, drawn from the show's own logo.
#pragma once

#include <SDL.h>

void set_window_icon(SDL_Window* window);
