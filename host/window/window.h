#pragma once
#include "host/session/options.h"
// Real time, an SDL2 window with sound.
int run_window(const HostOptions& options);
