#pragma once

#include "host/session/options.h"

// The browser page's host: the show in real time on the page's main thread, its waits
// handing control back to the page. Without a page (under Node) it says so and returns 2.
int run_page(const HostOptions& options);
