// The firmware's state is a record of the machine: a machine reset starts it afresh, so
// that one run leaves nothing behind for the next (open files, vectors, pools, pointers).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/support/machine_fixture.h"

namespace {

void some_handler() {}

std::size_t open_descriptors()
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

// What a run saw, in numbers that do not depend on where the host put the memory.
struct Seen {
    bool pools_give = false;
    std::uint16_t low_segment = 0;
    long high_taken = 0;
    std::uint16_t handles[2] = {};
    bool handler_set = false;
    bool vector_hooked = false;
    std::size_t first_variable = 0;
    bool operator==(const Seen&) const = default;
};

// Uses every part of the firmware's state and leaves it dirty: files open, vectors
// hooked, pools taken from, the transfer buffer set, the screen pointer moved.
Seen dirty_run()
{
    Seen seen;
    boot_test_machine();
    std::uint8_t* low = nullptr;
    std::uint8_t* high = nullptr;
    std::uint16_t offset = 0;
    seen.pools_give = low_alloc(transfer_buffer_size, low) && high_alloc(1000, high) &&
                      to_real_mode_address(low, seen.low_segment, offset);
    seen.high_taken = get_high_pool_top() - high;
    transfer_buffer = low;
    for (std::uint16_t& handle : seen.handles)
        if (!file_open("data.bin", handle)) handle = 0;
    seen.handler_set = get_irq_handler(3) != nullptr;
    seen.vector_hooked = hook_real_mode_irq(3, some_handler).handler != nullptr;
    set_irq_handler(3, some_handler);
    seen.first_variable = std::string(environment_block()).size();
    video_memory = low;
    return seen;
}

TEST(FirmwareReset, AMachineResetLeavesTheFirmwareAsAFreshMachineHasIt)
{
    const TemporaryFolder folder;
    folder.write("data.bin", "abc");
    const Seen seen = dirty_run();
    ASSERT_NE(seen.handles[1], 0) << "both files opened";
    const std::size_t descriptors = open_descriptors();

    pc::machine_reset(pc::TimeMode::virtual_time);
    EXPECT_TRUE(pc::machine().firmware == pc::FirmwareState{});
    EXPECT_EQ(open_descriptors(), descriptors - 2) << "the files the run left open are closed";
    EXPECT_EQ(video_memory, nullptr);
    EXPECT_EQ(transfer_buffer, nullptr);
    EXPECT_EQ(get_irq_handler(3), nullptr);
    std::uint8_t* block = nullptr;
    EXPECT_FALSE(high_alloc(1, block)) << "no pools until the firmware boots";
    EXPECT_EQ(real_mode_pointer(0x2000, 0), nullptr);
}

TEST(FirmwareReset, TheSameRunAfterAResetSeesTheSame)
{
    const TemporaryFolder folder;
    folder.write("data.bin", "abc");
    const Seen first = dirty_run();
    EXPECT_TRUE(first.pools_give);
    EXPECT_EQ(first.low_segment, 0x2000);
    EXPECT_EQ(first.high_taken, 1000);
    EXPECT_EQ(first.handles[0], 5) << "the first file handle";
    EXPECT_EQ(first.handles[1], 6);
    EXPECT_FALSE(first.handler_set);
    EXPECT_FALSE(first.vector_hooked);
    EXPECT_GT(first.first_variable, 0u);
    EXPECT_TRUE(dirty_run() == first) << "the first run left nothing for the second";
    EXPECT_EQ(video_memory, transfer_buffer) << "the show's pointers are the machine's";
}

}  // namespace
