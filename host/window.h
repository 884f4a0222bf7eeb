#pragma once
#include "host/options.h"
// Real time, an SDL2 window with sound.
int run_window(const HostOptions& options);
