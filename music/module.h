// The loaded module: header, order list, patterns, and where each sample lies on the card.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

constexpr std::size_t module_header_size = 1084;
constexpr std::size_t sample_slots = 31;
constexpr std::size_t order_table_size = 128;
constexpr std::uint32_t pattern_bytes = 1024;  // 64 rows of 16 bytes
constexpr std::uint32_t row_bytes = 16;        // one 4-byte cell per channel
constexpr std::uint16_t rows_per_pattern = 64;
constexpr std::uint32_t card_memory_size = 0x100000;  // the card's 1 MB of sample memory

// The file's first 1084 bytes as stored.
using ModuleHeader = std::array<std::uint8_t, module_header_size>;

struct SampleInfo {
    std::uint32_t card_address = 0;  // 0 for a sample that was not uploaded
    std::uint16_t length = 0;        // bytes; 0 for a sample of 2 words or less
    std::uint8_t volume = 0;         // as stored (0..64)
    std::uint16_t finetune = 0;      // as stored, not masked
    std::uint16_t loop_start = 0;    // bytes
    std::uint16_t loop_length = 0;   // bytes, ends at the sample's end at the latest
};

// The loaded module: what load_module keeps of the file and where the samples went on the
// card. Empty until a module is loaded.
struct Song {
    ModuleHeader module_header{};
    std::uint8_t song_length = 0;
    std::uint8_t restart_position = 0;
    std::array<std::uint8_t, order_table_size> order_table{};
    // All patterns, pattern n from n x 1024 on.
    std::span<std::uint8_t> pattern_data;
    std::array<SampleInfo, sample_slots> sample_table{};
    std::uint32_t card_memory_top = 0;
    std::uint8_t channel_count = 4;
    std::uint16_t master_volume = 50;
};

extern Song song;
// Pan position of each channel's voice (0 far left .. 15 far right).
extern const std::array<std::uint8_t, 4> pan_table;

// Writes `count` bytes into card memory from `card_address` on, taken from `source`;
// bytes beyond the end of `source` go as 0. The high address bits are written at the start
// and again at each 64 KB boundary of card memory.
void poke_card_memory(std::uint32_t card_address, std::span<const std::uint8_t> source, std::uint32_t count);
// The same with `count` bytes at `source`, all of them there.
inline void poke_card_memory(std::uint32_t card_address, const std::uint8_t* source, std::uint32_t count)
{
    poke_card_memory(card_address, std::span<const std::uint8_t>(source, count), count);
}
