// The window's icon: the program's own, made by the asset generator.
#pragma once

#include <SDL.h>

void set_window_icon(SDL_Window* window);
