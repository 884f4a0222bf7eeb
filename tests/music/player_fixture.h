// Tiny modules written cell by cell, loaded through the real loader onto a card on a
// fresh machine, and played one card interrupt at a time.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "music/channels.h"

struct TestSample {
    std::uint16_t words = 0;  // stored length in words
    std::uint8_t finetune = 0;
    std::uint8_t volume = 64;
    std::uint16_t loop_start_words = 0;
    std::uint16_t loop_length_words = 0;
};

// A module image in the four-channel layout, built field by field.
class ModuleBuilder {
public:
    ModuleBuilder();
    // The order list (every other entry 0) and its length.
    ModuleBuilder& song(std::vector<std::uint8_t> orders, std::uint8_t length, std::uint8_t restart = 0);
    // Sample 1..31; its data bytes are sample_byte(number, i).
    ModuleBuilder& sample(int number, TestSample s);
    ModuleBuilder& cell(int pattern, int row, int channel, std::uint16_t period, std::uint8_t sample,
                        std::uint8_t effect = 0, std::uint8_t param = 0);
    // The file: header, as many patterns as the order list asks for, then the sample data.
    std::vector<std::uint8_t> bytes() const;

    std::vector<std::uint8_t> header;

private:
    std::vector<std::vector<std::uint8_t>> patterns_;
};

// Four samples most tests use. 1: 2000 bytes at card address 0, volume 40, no loop.
// 2: 1000 bytes at 2000, volume 64, looping from 200 for 400 bytes. 3: empty, volume 30.
// 4: 200 bytes, volume 10, finetune 8 (-8).
ModuleBuilder with_samples();

// The data byte i of sample `number` as the builder writes it.
std::uint8_t sample_byte(int number, std::uint32_t i);

class PlayerTest : public testing::Test {
protected:
    static constexpr std::uint16_t base = 0x240;

    void SetUp() override;
    void TearDown() override;

    // Writes the file as "vompa.mod" into the test's own folder.
    void write_module(const std::vector<std::uint8_t>& file);
    // Writes and loads it; the load must succeed.
    void load(const ModuleBuilder& module);
    // The card's start, its interrupt line kept masked so that the test alone drives ticks.
    void start();
    // One card interrupt, as the card's timer would raise it.
    void tick();
    void ticks(int n);

    std::uint8_t peek_card(std::uint32_t address);
    ChannelState& channel(int n) { return channels[static_cast<std::size_t>(n)]; }

    std::string folder;
    std::string previous_folder;
};

// The card writes a test expects, built from the register meanings alone.
class CardWrites {
public:
    explicit CardWrites(std::uint16_t base) : base_(base) {}
    CardWrites& voice(std::uint8_t n);
    CardWrites& reg8(std::uint8_t r, std::uint8_t value);
    CardWrites& reg16(std::uint8_t r, std::uint16_t value);
    // A card address into a high/low register pair with fraction 0.
    CardWrites& address(std::uint8_t high_reg, std::uint32_t address);
    // Ramp between two volume words, as the player runs it.
    CardWrites& ramp(std::uint16_t from, std::uint16_t to);
    CardWrites& volume(std::uint16_t previous_word, std::uint16_t word);
    std::vector<std::pair<std::uint16_t, std::uint16_t>> list;

private:
    std::uint16_t base_;
};

// The writes to the card's voice and register ports among all recorded writes.
std::vector<std::pair<std::uint16_t, std::uint16_t>>
voice_port_writes(const std::vector<std::pair<std::uint16_t, std::uint16_t>>& writes, std::uint16_t base);
