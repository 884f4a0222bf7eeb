#include "tests/support/machine_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

#include "show/show_state.h"

namespace {
std::string console;
}

void boot_test_machine(pc::PoolSizes sizes)
{
    pc::machine_reset(pc::TimeMode::virtual_time);
    pc::firmware_reset(sizes);
    reset_show_state();
    console.clear();
    pc::set_console_output([](std::string_view text) { console.append(text); });
}

const std::string& console_text() { return console; }

std::vector<std::pair<std::uint16_t, std::uint16_t>> BusRecorder::writes() const
{
    std::vector<std::pair<std::uint16_t, std::uint16_t>> w;
    for (const pc::BusAccess& a : accesses)
        if (a.write) w.emplace_back(a.port, a.value);
    return w;
}

std::string on_display() { return "sh " VOMPA_SOURCE_DIR "/tests/support/on_display.sh"; }

int run_command(const std::string& command, std::string& output)
{
    output.clear();
    std::FILE* p = popen(command.c_str(), "r");
    if (!p) return -1;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) output.append(buffer, n);
    const int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int run_real_time_command(const std::string& command, std::string& output, RealTimeRun how)
{
    // A lock on /tmp itself, the one folder every run on the machine shares (and that no
    // run has to make or leave behind): shared by the runs that go side by side, taken
    // whole by the one that runs alone. The command runs with the lock's descriptor
    // closed: a child that outlives it (an X server left behind by a killed run) must not
    // hold the lock for every later run.
    const std::string lock = how == RealTimeRun::alone ? "flock -x 9" : "flock -s 9";
    return run_command("{ " + lock + "; { " + command + "; } 9<&-; } 9</tmp", output);
}

ScratchFolder::ScratchFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "vompa-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder could be made: " + pattern);
    path_ = pattern;
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

ScratchFolder::ScratchFolder(ScratchFolder&& other) noexcept : path_(std::exchange(other.path_, {})) {}

void ScratchFolder::write(const std::string& name, const std::string& bytes) const
{
    std::ofstream(path_ + "/" + name, std::ios::binary) << bytes;
}

ScratchFolder make_show_folder()
{
    ScratchFolder folder;
    for (const char* name : {"vompa.mod", "chin"}) {
        std::ifstream in(std::string(VOMPA_SOURCE_DIR) + "/data/" + name, std::ios::binary);
        if (in) std::ofstream(folder.path() + "/" + name, std::ios::binary) << in.rdbuf();
    }
    return folder;
}

std::string read_file(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

TemporaryFolder::TemporaryFolder() : previous_(std::filesystem::current_path().string())
{
    std::filesystem::current_path(folder_.path());
}

TemporaryFolder::~TemporaryFolder() { std::filesystem::current_path(previous_); }

ScopedVariable::ScopedVariable(const char* name, const char* value) : name_(name)
{
    if (const char* previous = std::getenv(name)) previous_ = previous;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
}

ScopedVariable::~ScopedVariable()
{
    if (previous_) setenv(name_.c_str(), previous_->c_str(), 1);
    else unsetenv(name_.c_str());
}
