// The window's first start notice waits for a key: every program a test starts finds it
// seen already, in a state folder of the test program's own (removed at its end). The
// tests of the notice itself give their runs a fresh home.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/window/notice_marker.h"
#include "tests/support/machine_fixture.h"

namespace {

struct NoticeSeen {
    NoticeSeen() : owner(getpid()), folder(make_temp_dir())
    {
        setenv("XDG_STATE_HOME", folder.c_str(), 1);
        mark_notice_seen();
    }
    ~NoticeSeen()
    {
        // Not from a forked child's exit.
        if (getpid() != owner) return;
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    NoticeSeen(const NoticeSeen&) = delete;
    NoticeSeen& operator=(const NoticeSeen&) = delete;
    pid_t owner;
    std::string folder;
};

const NoticeSeen notice_seen;

}  // namespace
