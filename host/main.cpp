// The native program: the headless host, the recorder and the window host (or, built
// without SDL2, a note that there is none), through the one front door.
#include "host/headless/headless.h"
#include "host/record/record_run.h"
#include "host/session/front_door.h"
#include "host/window/window.h"

int main(int argc, char** argv)
{
    const HostTable hosts{"this build", run_headless, run_recording, run_window, true};
    return run_program(argc, argv, hosts);
}
