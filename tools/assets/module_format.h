// The four-channel module layout ("M.K."): 31 sample records, the order list, 64-row
// patterns of 4-byte cells, then the signed 8-bit sample data. Big-endian words.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/assets/asset.h"

constexpr int module_channels = 4;
constexpr int module_rows = 64;
constexpr int module_sample_slots = 31;

struct ModuleCell {
    std::uint16_t period = 0;  // 0: no note
    std::uint8_t sample = 0;   // 1..31, 0: none
    std::uint8_t effect = 0;   // 0..15
    std::uint8_t param = 0;
};

using ModulePattern = std::array<std::array<ModuleCell, module_channels>, module_rows>;

struct ModuleSample {
    std::string name;               // up to 22 characters
    std::vector<std::int8_t> data;  // even length, at most 65534 bytes
    std::uint8_t volume = 64;
    std::uint8_t finetune = 0;
    std::uint32_t loop_start = 0;   // bytes, even
    std::uint32_t loop_length = 0;  // bytes, even; 0 or 2: no loop
};

struct Module {
    std::string title;                  // up to 20 characters
    std::vector<ModuleSample> samples;  // sample 1 first; at most 31
    std::vector<ModulePattern> patterns;
    std::vector<std::uint8_t> order;  // pattern numbers, 1..128 entries
    std::uint8_t restart_position = 0;
};

// Lays the module out as a file. Throws std::runtime_error on a value the layout cannot hold.
Bytes write_module(const Module& module);
