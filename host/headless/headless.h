#pragma once
#include "host/session/options.h"
// Virtual time, no window, no audio device.
int run_headless(const HostOptions& options);
