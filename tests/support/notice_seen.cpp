// The window's first start notice waits for a key: every program a test starts finds it
// seen already, in a state folder of the test program's own (removed at its end). The
// tests of the notice itself give their runs a fresh home.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/window/notice_marker.h"

namespace {

// Made here rather than as a ScratchFolder: a forked child's exit must not remove it.
std::string make_state_folder()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/vompa-state-XXXXXX";
    if (!mkdtemp(path.data())) std::abort();
    return path;
}

struct NoticeSeen {
    NoticeSeen() : owner(getpid()), folder(make_state_folder())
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
