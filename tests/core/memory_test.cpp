// The three memory requests that end the program when their pool cannot meet them: which
// pool each takes from, and that a refusal is the out-of-memory exit.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/memory.h"
#include "pc/firmware/firmware.h"
#include "platform/platform.h"
#include "show/show_state.h"
#include "tests/support/machine_fixture.h"

namespace {

enum class From { conventional, extended, exit };

struct MemoryCase {
    const char* name;
    std::uint8_t* (*request)(std::uint32_t);
    pc::PoolSizes pools;
    std::uint32_t size;
    From expected;
};

void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.name; }

constexpr std::uint32_t request_size = 64 * 1024;
constexpr pc::PoolSizes both_have_room{512 * 1024, 1024 * 1024};
constexpr pc::PoolSizes only_extended_has_room{16 * 1024, 1024 * 1024};
constexpr pc::PoolSizes only_conventional_has_room{512 * 1024, 16 * 1024};
constexpr pc::PoolSizes neither_has_room{16 * 1024, 16 * 1024};

class Memory : public testing::TestWithParam<MemoryCase> {
protected:
    void SetUp() override { reset_show_state(); }
    void TearDown() override { reset_show_state(); }
};

TEST_P(Memory, TakesFromItsPoolOrEndsTheProgram)
{
    const MemoryCase& c = GetParam();
    boot_test_machine(c.pools);
    std::optional<From> from;
    try {
        std::uint8_t* const block = c.request(c.size);
        std::uint16_t segment = 0, offset = 0;
        from = to_real_mode_address(block, segment, offset) ? From::conventional : From::extended;
    } catch (const pc::DosExit& e) {
        EXPECT_EQ(e.status, 1);
        from = From::exit;
    }
    EXPECT_EQ(from, c.expected);
    const bool message = console_text() == "Couldn't allocate memory for the program!";
    EXPECT_EQ(message, c.expected == From::exit);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, Memory,
    testing::Values(
        MemoryCase{"LowFromConventional", low_alloc_or_exit, both_have_room, request_size, From::conventional},
        MemoryCase{"LowNeverFromExtended", low_alloc_or_exit, only_extended_has_room, request_size, From::exit},
        MemoryCase{"HighFromExtended", high_alloc_or_exit, both_have_room, request_size, From::extended},
        MemoryCase{"HighNeverFromConventional", high_alloc_or_exit, only_conventional_has_room, request_size,
                   From::exit},
        MemoryCase{"AnyFromConventionalFirst", any_alloc_or_exit, both_have_room, request_size, From::conventional},
        MemoryCase{"AnyThenFromExtended", any_alloc_or_exit, only_extended_has_room, request_size, From::extended},
        MemoryCase{"AnyEndsWhenNeitherHasRoom", any_alloc_or_exit, neither_has_room, request_size, From::exit}),
    [](const testing::TestParamInfo<MemoryCase>& info) { return std::string(info.param.name); });

}  // namespace
