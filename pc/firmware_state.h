// What the firmware (pc/firmware/) keeps between one call and the next: the extender's
// memory and interrupt vectors, DOS's open files and environment. It is a record of the
// machine, as the devices are, so that a machine reset starts it afresh with them.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "pc/zeroed_memory.h"

namespace pc {

// One of the extender's bump pools.
struct MemoryPool {
    ZeroedBytes storage;           // the high pool's own; the low pool lies in conventional memory
    std::uint8_t* base = nullptr;  // 64 KB aligned
    std::uint8_t* top = nullptr;
    std::uint8_t* limit = nullptr;
    bool operator==(const MemoryPool&) const = default;
};

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using OpenFile = std::unique_ptr<std::FILE, FileCloser>;

struct FirmwareState {
    // Memory: conventional memory from linear address 0 (backed by conventional_storage,
    // aligned to 64 KB), and the two pools.
    ZeroedBytes conventional_storage;
    std::uint8_t* conventional = nullptr;
    MemoryPool low_pool;
    MemoryPool high_pool;

    // Interrupts: the protected-mode handler and the real-mode vector of each hardware line
    // (nullptr: the system's own handler), the masks to restore at the exit, and how many
    // real-mode services are running.
    using Handler = void (*)();
    std::array<Handler, 16> protected_handlers{};
    std::array<Handler, 16> real_mode_vectors{};
    std::uint8_t saved_master_mask = 0;
    std::uint8_t saved_slave_mask = 0;
    int real_mode_depth = 0;

    // DOS: the environment block, the open files (handle 5 is the first), the screen of
    // mode 13h and the show's transfer buffer in conventional memory.
    std::string environment;
    std::array<OpenFile, 16> open_files{};
    std::uint8_t* video_memory = nullptr;
    std::uint8_t* transfer_buffer = nullptr;
    // The first retrace whose picture anybody looks at (a run served from a later one).
    std::int64_t first_seen_retrace = 0;

    bool operator==(const FirmwareState&) const = default;
};

}  // namespace pc
