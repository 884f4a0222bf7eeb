// A fresh machine and firmware for a test, with helpers to watch the bus.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pc/firmware/firmware.h"
#include "pc/machine.h"

// Resets the machine (virtual time, no sound card fitted), the firmware and the show's
// state; console output is collected.
void boot_test_machine(pc::PoolSizes sizes = {});
// What the firmware wrote to the console since boot.
const std::string& console_text();

// Records every port access while alive.
class BusRecorder {
public:
    BusRecorder() { pc::machine().bus_tap = &accesses; }
    ~BusRecorder() { pc::machine().bus_tap = nullptr; }
    BusRecorder(const BusRecorder&) = delete;
    BusRecorder& operator=(const BusRecorder&) = delete;
    // Only the writes, as (port, value) pairs.
    std::vector<std::pair<std::uint16_t, std::uint16_t>> writes() const;
    std::vector<pc::BusAccess> accesses;
};

// The start of a command line that runs a command on a virtual X display of its own
// (tests/support/on_display.sh; `-s "server arguments"` may follow): the server picks a
// free number itself, and is gone, lock file and socket, when the command line ends.
std::string on_display();
// Runs a command line in a shell; returns its exit status and collects standard output.
int run_command(const std::string& command, std::string& output);
// Runs a command that drives or measures the window host in real time. Such runs go side
// by side, each on a display of its own; the one that compares the window's timing
// closely with virtual time runs alone, with none of the others on the machine meanwhile.
enum class RealTimeRun { side_by_side, alone };
int run_real_time_command(const std::string& command, std::string& output, RealTimeRun how = RealTimeRun::side_by_side);
// Reads a whole file.
std::string read_file(const std::string& path);

// A fresh, empty folder in the temporary directory ($TMPDIR, else /tmp), removed with all
// it holds when the object goes: at the end of the test, also when the test fails.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(ScratchFolder&& other) noexcept;
    ScratchFolder& operator=(ScratchFolder&&) = delete;
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return path_; }
    void write(const std::string& name, const std::string& bytes) const;

private:
    std::string path_;
};

// A scratch folder holding the show's two files, "vompa.mod" and "chin", from data/.
ScratchFolder make_show_folder();

// A scratch folder that is the current one for the life of the object; then the folder
// before it is current again, and the scratch folder goes.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    void write(const std::string& name, const std::string& bytes) const { folder_.write(name, bytes); }
    const std::string& path() const { return folder_.path(); }

private:
    ScratchFolder folder_;
    std::string previous_;
};

// Sets an environment variable (nullptr: removes it) for the life of the object, then
// puts back what was there before.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value);
    ~ScopedVariable();
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};
