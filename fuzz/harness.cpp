#include "fuzz/harness.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

#include "core/memory.h"
#include "pc/firmware/firmware.h"
#include "pc/gf1.h"
#include "pc/machine.h"
#include "platform/platform.h"
#include "show/show_main.h"
#include "show/show_state.h"

namespace fuzz {
namespace {

// One folder for the process's life, removed at its exit (the name is a plain array, so
// that it outlives the exit handler).
const char* work_folder()
{
    static char folder[] = "/tmp/vompa-fuzz-XXXXXX";
    static const bool made = [] {
        check(mkdtemp(folder) != nullptr, "a folder of its own in /tmp");
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(folder, error);
        });
        return true;
    }();
    return made ? folder : nullptr;
}

void (*firmware_dispatch)(int line) = nullptr;
int deepest_nesting = 0;
long deliveries_left = 0;

void bounded_dispatch(int line)
{
    if (pc::machine().interrupt_depth > deepest_nesting) throw Runaway{"interrupts nested without end"};
    if (--deliveries_left < 0) throw Runaway{"interrupts delivered without end"};
    firmware_dispatch(line);
}

}  // namespace

FreshMachine::FreshMachine()
{
    previous_folder_ = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    check(chdir(work_folder()) == 0, "the targets' folder is the current one");
    pc::machine_reset(pc::TimeMode::virtual_time);
    // Small pools: each input gets them fresh, and the targets need a few megabytes.
    pc::firmware_reset(pc::PoolSizes{256 * 1024, 4 * 1024 * 1024});
    pc::set_console_output([](std::string_view) {});
    reset_show_state();
    transfer_buffer = low_alloc_or_exit(transfer_buffer_size);
}

FreshMachine::~FreshMachine()
{
    if (previous_folder_ >= 0) {
        if (fchdir(previous_folder_) != 0) std::perror("fuzz: back to the previous folder");
        close(previous_folder_);
    }
}

void FreshMachine::write_file(const char* name, std::span<const std::uint8_t> bytes) const
{
    std::FILE* f = std::fopen(name, "wb");
    check(f != nullptr, "the input's file can be written");
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    check(std::fclose(f) == 0 && written, "the input's file is written whole");
}

void bound_interrupt_delivery(int deepest, long most_deliveries)
{
    pc::Machine& m = pc::machine();
    if (m.dispatch_interrupt != bounded_dispatch) firmware_dispatch = m.dispatch_interrupt;
    m.dispatch_interrupt = bounded_dispatch;
    deepest_nesting = deepest;
    deliveries_left = most_deliveries;
}

void check(bool holds, std::string_view what)
{
    if (holds) return;
    std::fprintf(stderr, "fuzz: broken: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

}  // namespace fuzz
