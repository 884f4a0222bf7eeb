// A build without SDL2 has only the headless host.
#include <cstdio>

#include "host/window/window.h"

int run_window(const HostOptions&)
{
    std::fprintf(stderr, "vompa: this build has no window host; run it with --headless\n");
    return 1;
}
