// Tiny modules (tests/support/module_builder.h) loaded through the real loader onto a card
// on a fresh machine, and played one card interrupt at a time.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "music/sequencer.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/module_builder.h"

class PlayerTest : public testing::Test {
protected:
    static constexpr std::uint16_t base = 0x240;

    void SetUp() override;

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
    ChannelState& channel(int n) { return sequencer.channels[static_cast<std::size_t>(n)]; }

    TemporaryFolder folder;  // the current one while the test runs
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
