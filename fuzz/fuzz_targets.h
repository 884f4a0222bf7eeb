// The fuzz targets' entries: each takes one input, runs it through the project's own code
// on a fresh machine and returns 0; a broken rule aborts with a message. libFuzzer calls
// them from fuzz/main.cpp; the tests replay the stored inputs through the same functions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The module file through the loader, then a few hundred ticks of the sequencer.
int fuzz_module(const std::uint8_t* data, std::size_t size);
// The picture file through the picture scene for a few frames.
int fuzz_chin(const std::uint8_t* data, std::size_t size);
// ULTRASND through the card's fitting, detection and start of the music.
int fuzz_ultrasnd(const std::uint8_t* data, std::size_t size);
// A sequence of port accesses and waits to the sound card.
int fuzz_card_ports(const std::uint8_t* data, std::size_t size);
// A sequence of port accesses, keys and waits to the PC's timer, interrupt controllers,
// VGA and keyboard.
int fuzz_pc_ports(const std::uint8_t* data, std::size_t size);

struct FuzzTarget {
    std::string_view name;  // also the folder of its inputs: fuzz/corpus/NAME, fuzz/regressions/NAME
    int (*entry)(const std::uint8_t*, std::size_t);
};

inline constexpr std::array<FuzzTarget, 5> fuzz_targets = {{
    {"module", fuzz_module},
    {"chin", fuzz_chin},
    {"ultrasnd", fuzz_ultrasnd},
    {"card_ports", fuzz_card_ports},
    {"pc_ports", fuzz_pc_ports},
}};
