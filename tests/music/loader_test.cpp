// The loader: sample records, loop shortening, pattern count and the upload to card memory,
// for well-formed and for damaged files.
#include <algorithm>

#include "music/module.h"
#include "music/music.h"
#include "tests/music/player_fixture.h"
#include "tests/support/machine_fixture.h"

namespace {

using LoaderTest = PlayerTest;

TEST_F(LoaderTest, ShortSamplesTakeNoCardMemoryAndLaterSamplesFindTheirData)
{
    ModuleBuilder m;
    m.sample(1, {.words = 0}).sample(2, {.words = 1}).sample(3, {.words = 2}).sample(4, {.words = 10});
    load(m);
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(song.sample_table[n].length, 0) << "sample " << n + 1;
        EXPECT_EQ(song.sample_table[n].card_address, 0u) << "sample " << n + 1;
    }
    EXPECT_EQ(song.sample_table[3].length, 20);
    EXPECT_EQ(song.sample_table[3].card_address, 0u);
    EXPECT_EQ(song.card_memory_top, 20u);
    for (std::uint32_t i = 0; i < 20; ++i) ASSERT_EQ(peek_card(i), sample_byte(4, i)) << i;
}

TEST_F(LoaderTest, SamplesLieBackToBackAndKeepTheirStoredFields)
{
    ModuleBuilder m;
    m.sample(1, {.words = 5, .finetune = 3, .volume = 64}).sample(2, {.words = 7, .finetune = 9, .volume = 20});
    load(m);
    EXPECT_EQ(song.sample_table[0].volume, 64) << "limited only when played";
    EXPECT_EQ(song.sample_table[0].finetune, 3);
    EXPECT_EQ(song.sample_table[1].card_address, 10u);
    EXPECT_EQ(song.sample_table[1].length, 14);
    EXPECT_EQ(song.sample_table[1].finetune, 9);
    EXPECT_EQ(song.sample_table[1].volume, 20);
    for (std::uint32_t i = 0; i < 14; ++i) ASSERT_EQ(peek_card(10 + i), sample_byte(2, i)) << i;
}

struct LoopCase {
    std::uint16_t words, loop_start_words, loop_length_words;
    std::uint16_t loop_start, loop_length;
};

class LoopShortening : public PlayerTest, public testing::WithParamInterface<LoopCase> {};

TEST_P(LoopShortening, TheLoopEndsAtTheSampleEndAtTheLatest)
{
    const LoopCase c = GetParam();
    ModuleBuilder m;
    m.sample(1, {.words = c.words, .loop_start_words = c.loop_start_words, .loop_length_words = c.loop_length_words});
    load(m);
    EXPECT_EQ(song.sample_table[0].loop_start, c.loop_start);
    EXPECT_EQ(song.sample_table[0].loop_length, c.loop_length);
}

INSTANTIATE_TEST_SUITE_P(Loops, LoopShortening,
                         testing::Values(LoopCase{125, 50, 100, 100, 150},  // 250 bytes, loop 100 + 200
                                         LoopCase{125, 50, 25, 100, 50},    // fits: unchanged
                                         LoopCase{125, 100, 26, 200, 50},   // one word past the end: ends there
                                         LoopCase{125, 0, 1, 0, 2},         // one word stays 2 bytes
                                         LoopCase{125, 200, 10, 250, 0},    // starts beyond the end: no loop
                                         LoopCase{2, 0, 5, 0, 0},           // empty sample
                                         LoopCase{32767, 32000, 32000, 64000, 1534}));

TEST_F(LoaderTest, OrderEntriesBeyondTheSongLengthCountForThePatterns)
{
    ModuleBuilder m;
    m.song({0, 1, 5}, 2).cell(5, 0, 0, 428, 1).sample(1, {.words = 4});
    load(m);
    EXPECT_EQ(song.pattern_data.size(), 6u * 1024);
    EXPECT_EQ(song.pattern_data[5 * 1024 + 1], 428 & 0xFF);
    for (std::uint32_t i = 0; i < 8; ++i) ASSERT_EQ(peek_card(i), sample_byte(1, i)) << "data after six patterns";
}

TEST_F(LoaderTest, AnOrderEntryOf255GivesAll256Patterns)
{
    ModuleBuilder m;
    m.song({255}, 1).sample(1, {.words = 4});
    load(m);
    EXPECT_EQ(song.pattern_data.size(), 256u * 1024);
    EXPECT_EQ(peek_card(0), sample_byte(1, 0));
}

TEST_F(LoaderTest, TheUploadRewritesTheHighAddressBitsAtEach64KBoundary)
{
    ModuleBuilder m;
    m.sample(1, {.words = 20000}).sample(2, {.words = 20000}).sample(3, {.words = 20000}).sample(4, {.words = 20000});
    const std::vector<std::uint8_t> file = m.bytes();
    write_module(file);
    BusRecorder bus;
    ASSERT_TRUE(load_module());
    // The high bits (register 44h) go once per sample and once more where a sample crosses
    // 64 KB: sample 2 crosses at 65536, sample 4 at 131072.
    std::vector<std::uint16_t> high_bits;
    const auto w = bus.writes();
    for (std::size_t i = 0; i + 1 < w.size(); ++i)
        if (w[i] == std::pair<std::uint16_t, std::uint16_t>{base + 0x103, 0x44}) high_bits.push_back(w[i + 1].second);
    EXPECT_EQ(high_bits, (std::vector<std::uint16_t>{0, 0, 1, 1, 1, 2}));
    EXPECT_EQ(song.sample_table[3].card_address, 120000u);
    for (std::uint32_t a : {65535u, 65536u, 131071u, 131072u}) {
        const std::uint32_t n = a / 40000;
        EXPECT_EQ(peek_card(a), sample_byte(static_cast<int>(n + 1), a - 40000 * n)) << a;
    }
    EXPECT_EQ(card_settings.last_selected_register, 0x43);
}

TEST_F(LoaderTest, PokesWriteTheAddressOncePerByteAndTheHighBitsAtTheStartAndAt64K)
{
    const std::array<std::uint8_t, 3> bytes = {0x11, 0x22, 0x33};
    BusRecorder bus;
    poke_card_memory(0x2FFFE, bytes.data(), 3);
    const std::vector<std::pair<std::uint16_t, std::uint16_t>> expected = {
        {base + 0x103, 0x44},   {base + 0x105, 0x02}, {base + 0x103, 0x43},  // high bits, then the low register
        {base + 0x104, 0xFFFE}, {base + 0x107, 0x11}, {base + 0x104, 0xFFFF}, {base + 0x107, 0x22},
        {base + 0x103, 0x44},   {base + 0x105, 0x03}, {base + 0x103, 0x43},  // past 64 KB: high bits again
        {base + 0x104, 0x0000}, {base + 0x107, 0x33},
    };
    EXPECT_EQ(voice_port_writes(bus.writes(), base), expected);
    EXPECT_EQ(card_settings.last_selected_register, 0x43);
    for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(peek_card(0x2FFFE + i), bytes[i]);
}

TEST_F(LoaderTest, PansTheFourVoices)
{
    ModuleBuilder m;
    write_module(m.bytes());
    BusRecorder bus;
    ASSERT_TRUE(load_module());
    const auto w = voice_port_writes(bus.writes(), base);
    CardWrites expected(base);
    for (std::uint8_t v = 0; v < 4; ++v) expected.voice(v).reg8(0x0C, v == 0 || v == 3 ? 6 : 8);
    ASSERT_GE(w.size(), expected.list.size());
    EXPECT_EQ(std::vector(w.end() - static_cast<std::ptrdiff_t>(expected.list.size()), w.end()), expected.list);
}

// ---- damaged files ----------------------------------------------------------------------

TEST_F(LoaderTest, NoFileOrOneShorterThanTheHeaderLoadsNothing)
{
    EXPECT_FALSE(load_module()) << "no file";
    for (std::size_t size : {0u, 1u, 1083u}) {
        write_module(std::vector<std::uint8_t>(size, 1));
        EXPECT_FALSE(load_module()) << size;
    }
}

TEST_F(LoaderTest, PatternsAndSamplesTheFileLacksCountAsZero)
{
    ModuleBuilder m;
    m.song({0, 1}, 2).cell(0, 0, 0, 428, 1).cell(1, 63, 3, 214, 1).sample(1, {.words = 100}).sample(2, {.words = 100});
    std::vector<std::uint8_t> file = m.bytes();
    // Cut inside pattern 1: its last rows and all sample data are missing.
    file.resize(1084 + 1024 + 512);
    write_module(file);
    ASSERT_TRUE(load_module());
    EXPECT_EQ(song.pattern_data.size(), 2048u);
    EXPECT_EQ(song.pattern_data[1], 428 & 0xFF);
    EXPECT_TRUE(std::all_of(song.pattern_data.begin() + 1024 + 512, song.pattern_data.end(),
                            [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(song.sample_table[1].card_address, 200u) << "the samples keep their stored lengths";
    for (std::uint32_t a : {0u, 199u, 200u, 399u}) EXPECT_EQ(peek_card(a), 0) << a;
}

TEST_F(LoaderTest, ASampleCutShortGetsZerosForItsMissingBytes)
{
    ModuleBuilder m;
    m.sample(1, {.words = 50}).sample(2, {.words = 50});
    std::vector<std::uint8_t> file = m.bytes();
    file.resize(1084 + 1024 + 100 + 30);
    write_module(file);
    ASSERT_TRUE(load_module());
    EXPECT_EQ(peek_card(29), sample_byte(1, 29));
    EXPECT_EQ(peek_card(100 + 29), sample_byte(2, 29));
    EXPECT_EQ(peek_card(100 + 30), 0);
}

TEST_F(LoaderTest, SamplesThatWouldNotFitTheCardStaySilent)
{
    // Seventeen samples of 65534 bytes fill 1,114,078 bytes: the seventeenth is left out,
    // a small one after it still fits.
    ModuleBuilder m;
    for (int n = 1; n <= 17; ++n) m.sample(n, {.words = 32767, .loop_start_words = 0, .loop_length_words = 100});
    m.sample(18, {.words = 8});
    load(m);
    EXPECT_EQ(song.sample_table[15].card_address, 15u * 65534);
    EXPECT_EQ(song.sample_table[16].length, 0);
    EXPECT_EQ(song.sample_table[16].card_address, 0u);
    EXPECT_EQ(song.sample_table[16].loop_length, 0);
    EXPECT_EQ(song.sample_table[17].card_address, 16u * 65534);
    EXPECT_EQ(peek_card(16 * 65534 + 3), sample_byte(18, 3));
}

}  // namespace
