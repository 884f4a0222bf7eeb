// Loading "vompa.mod": the header, the order list, the patterns in their own block, and the
// sample data uploaded to the card's memory back to back from address 0.
//
// Every read is bounded by the file: patterns and sample bytes that the file lacks count as
// zero, so a truncated or corrupted module still loads into a defined state.
#include <algorithm>

#include "core/memory.h"
#include "music/card.h"
#include "music/card_ports.h"
#include "music/module.h"
#include "music/music.h"
#include "platform/platform.h"

Song song;
const std::array<std::uint8_t, 4> pan_table = {6, 8, 8, 6};

namespace {

constexpr std::size_t sample_records_at = 20;
constexpr std::size_t sample_record_size = 30;
constexpr std::size_t song_length_at = 950;
constexpr std::size_t restart_position_at = 951;
constexpr std::size_t order_list_at = 952;
constexpr std::uint8_t reg_pan = 0x0C;
// Sample lengths are kept in 16 bits: the longest sample kept is 32767 words.
constexpr std::uint32_t longest_sample = 65534;

std::uint32_t big_endian_word(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(bytes[at] << 8 | bytes[at + 1]);
}

// The part of the file from `at` on (empty when `at` lies beyond its end).
std::span<const std::uint8_t> file_from(std::span<const std::uint8_t> file, std::uint32_t at)
{
    return at < file.size() ? file.subspan(at) : std::span<const std::uint8_t>{};
}

// The whole file in one block, or an empty span when it cannot be read or is shorter than
// the header.
std::span<const std::uint8_t> read_module_file()
{
    std::uint16_t handle = 0;
    if (!file_open("vompa.mod", handle)) return {};
    std::uint32_t size = 0;
    if (!file_size(handle, size) || size < module_header_size) {
        file_close(handle);
        return {};
    }
    std::uint8_t* block = any_alloc_or_exit(size);
    std::uint32_t bytes_read = 0;
    const bool read = file_read(handle, block, size, bytes_read);
    file_close(handle);
    if (!read || bytes_read < module_header_size) return {};
    return {block, bytes_read};
}

void load_patterns(std::span<const std::uint8_t> file, std::uint32_t pattern_count)
{
    const std::uint32_t size = pattern_count * pattern_bytes;
    song.pattern_data = {any_alloc_or_exit(size), size};
    const std::span<const std::uint8_t> stored = file_from(file, module_header_size);
    const std::size_t present = std::min<std::size_t>(stored.size(), size);
    std::copy_n(stored.begin(), present, song.pattern_data.begin());
    std::fill(song.pattern_data.begin() + static_cast<std::ptrdiff_t>(present), song.pattern_data.end(), 0);
}

// Reads sample `index` (0-based) of the header and uploads its data from `read_position`
// on; returns the read position past the sample's stored bytes.
std::uint32_t load_sample(std::span<const std::uint8_t> file, std::size_t index, std::uint32_t read_position)
{
    const std::span<const std::uint8_t> record =
        std::span<const std::uint8_t>(song.module_header)
            .subspan(sample_records_at + sample_record_size * index, sample_record_size);
    const std::uint32_t stored_bytes = 2 * big_endian_word(record, 22);
    SampleInfo& info = song.sample_table[index];
    info = SampleInfo{};
    if (stored_bytes > 4) {
        const std::uint32_t length = std::min(stored_bytes, longest_sample);
        // A sample that would not fit the card's memory is left out and stays silent.
        if (song.card_memory_top + length <= card_memory_size) {
            info.length = static_cast<std::uint16_t>(length);
            info.card_address = song.card_memory_top;
            poke_card_memory(song.card_memory_top, file_from(file, read_position), length);
            song.card_memory_top += length;
        }
    }
    info.finetune = record[24];
    info.volume = record[25];
    // The loop ends at the sample's end at the latest; one starting beyond it is no loop.
    const std::uint32_t loop_start = std::min<std::uint32_t>(2 * big_endian_word(record, 26), info.length);
    std::uint32_t loop_length = 2 * big_endian_word(record, 28);
    if (loop_start + loop_length > info.length) loop_length = info.length - loop_start;
    info.loop_start = static_cast<std::uint16_t>(loop_start);
    info.loop_length = static_cast<std::uint16_t>(loop_length);
    return std::min<std::uint32_t>(read_position + stored_bytes, static_cast<std::uint32_t>(file.size()));
}

}  // namespace

bool load_module()
{
    const std::span<const std::uint8_t> file = read_module_file();
    if (file.empty()) return false;
    song.master_volume = 50;
    song.channel_count = 4;
    reset_card();

    std::copy_n(file.begin(), module_header_size, song.module_header.begin());
    song.song_length = song.module_header[song_length_at];
    song.restart_position = song.module_header[restart_position_at];
    std::copy_n(song.module_header.begin() + order_list_at, order_table_size, song.order_table.begin());

    // Counted beyond 8 bits: an entry of 255 asks for 256 patterns.
    const std::uint32_t pattern_count = *std::max_element(song.order_table.begin(), song.order_table.end()) + 1u;
    load_patterns(file, pattern_count);

    std::uint32_t read_position = std::min<std::uint32_t>(module_header_size + pattern_count * pattern_bytes,
                                                          static_cast<std::uint32_t>(file.size()));
    song.card_memory_top = 0;
    for (std::size_t i = 0; i < sample_slots; ++i) read_position = load_sample(file, i, read_position);

    for (std::uint8_t voice = 0; voice < pan_table.size(); ++voice) {
        card_select_voice(voice);
        card_write_register8(reg_pan, pan_table[voice]);
    }
    return true;
}
