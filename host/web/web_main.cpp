// The program in WebAssembly. In a browser page it runs the show in real time in the page
// (page_host.cpp); under Node, with --headless, it runs it in virtual time exactly as the
// native headless host does (trace, screenshots, WAV, --start-at, --list-parts), so the
// two can be compared. Both come through the native program's front door.
#include <cstdlib>

#include "host/headless/headless.h"
#include "host/session/front_door.h"
#include "host/web/page_host.h"

int main(int argc, char** argv)
{
    const HostTable hosts{"the WebAssembly build", run_headless, nullptr, run_page, false};
    // The page's run returns to the browser at every wait, so main's own return would
    // come too late to carry the status: leave through exit, as the other hosts' callers do.
    std::exit(run_program(argc, argv, hosts));
}
