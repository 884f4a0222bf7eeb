// The committed module loaded through our loader onto a card on a fresh machine, in the
// test's own folder, and played one card interrupt at a time.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/machine_fixture.h"

struct PlayedTick {
    std::int64_t end_us;  // when the next interrupt comes, from the first one
    std::uint16_t song_position, song_row;
    // The card's output until the next interrupt: its largest magnitude, the sum of the
    // squares of its samples (both channels) and how many samples that is.
    int peak;
    double square_sum;
    std::size_t samples;
};

class LoadedModuleTest : public testing::Test {
protected:
    static constexpr std::uint16_t base = 0x240;
    void SetUp() override;
    // Loads the module; false when the loader refuses it.
    bool load();
    // Starts the music and runs `count` interrupts, timing each from the card's timer count
    // (register 47h: 256 - count steps of 320 us) as the player sets it, the machine's clock
    // moved on to each interrupt's time so that the card renders what it plays.
    std::vector<PlayedTick> play(int count);
    std::uint8_t peek_card(std::uint32_t address);

    TemporaryFolder folder;  // the current one while the test runs
};
