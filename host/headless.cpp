#include "host/headless.h"

#include "host/session.h"

int run_headless(const HostOptions& options)
{
    install_interrupt_signal();
    HostHooks hooks;
    return run_session(options, pc::TimeMode::virtual_time, hooks);
}
