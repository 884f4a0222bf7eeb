#pragma once
#include "host/options.h"
// Virtual time, no window, no audio device.
int run_headless(const HostOptions& options);
