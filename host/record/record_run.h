#pragma once
#include "host/session/options.h"
// --record: the headless run, its pictures and sound encoded into a video file.
int run_recording(const HostOptions& options);
