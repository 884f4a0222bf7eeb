// The one way into the program, for every build: the command line read by one parser, the
// options a build's hosts cannot serve refused with the same message everywhere, the data
// folder entered, then the host the options ask for.
#pragma once

#include "host/session/options.h"

// The hosts a build has. A missing one (nullptr) refuses the options that need it.
struct HostTable {
    const char* build_name;                  // in refusals: "the WebAssembly build"
    int (*headless)(const HostOptions&);     // virtual time, no window
    int (*record)(const HostOptions&);       // --record (headless)
    int (*interactive)(const HostOptions&);  // real time: the window or the page
    bool takes_window_options;               // --fullscreen, --window, --audio-device, --stats, ...
};

// What main does with argc and argv; returns the process's exit status.
int run_program(int argc, char** argv, const HostTable& hosts);
