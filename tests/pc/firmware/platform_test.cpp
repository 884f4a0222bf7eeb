#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"
#include "tests/support/machine_fixture.h"

namespace {

std::uintptr_t address(const std::uint8_t* p) { return reinterpret_cast<std::uintptr_t>(p); }

TEST(Pools, AllocationsAreConsecutiveAndFailAtTheLimit)
{
    boot_test_machine(pc::PoolSizes{4096, 200 * 1024});
    std::uint8_t *a = nullptr, *b = nullptr, *c = nullptr;
    ASSERT_TRUE(high_alloc(100, a));
    ASSERT_TRUE(high_alloc(28, b));
    EXPECT_EQ(b, a + 100);
    EXPECT_EQ(get_high_pool_top(), b + 28);
    EXPECT_FALSE(high_alloc(200 * 1024, c)) << "past the limit";
    EXPECT_EQ(get_high_pool_top(), b + 28) << "a failure takes nothing";
    ASSERT_TRUE(low_alloc(4000, c));
    EXPECT_FALSE(low_alloc(97, c));
    std::uint8_t* d = nullptr;
    ASSERT_TRUE(any_alloc(97, d)) << "falls back to extended memory";
    EXPECT_EQ(d, b + 28);
}

TEST(Pools, WritingBackTheTopReleasesWhatCameAfter)
{
    boot_test_machine();
    std::uint8_t* first = nullptr;
    ASSERT_TRUE(high_alloc(10, first));
    std::uint8_t* saved = get_high_pool_top();
    std::uint8_t* later = nullptr;
    ASSERT_TRUE(high_alloc(5000, later));
    set_high_pool_top(saved);
    std::uint8_t* again = nullptr;
    ASSERT_TRUE(high_alloc(1, again));
    EXPECT_EQ(again, later);
}

TEST(Pools, SixtyFourKilobyteAlignmentAlwaysRaisesTheStart)
{
    boot_test_machine();
    std::uint8_t* block = nullptr;
    ASSERT_TRUE(high_alloc(131072, block));
    EXPECT_EQ(address(block) % 65536, 0u) << "the pool itself starts aligned";
    std::uint8_t* table = align_to_64k(block);
    EXPECT_EQ(table, block + 65536) << "raised even when already aligned";
    std::uint8_t* odd = nullptr;
    ASSERT_TRUE(high_alloc(1, odd));
    EXPECT_EQ(address(align_to_64k(odd)) % 65536, 0u);
    EXPECT_GT(align_to_64k(odd), odd);
    EXPECT_LE(align_to_64k(odd), odd + 65536);
}

TEST(Pools, ConventionalMemoryHasRealModeAddresses)
{
    boot_test_machine();
    std::uint8_t* block = nullptr;
    ASSERT_TRUE(low_alloc(16, block));
    std::uint16_t segment = 0, offset = 0;
    ASSERT_TRUE(to_real_mode_address(block, segment, offset));
    EXPECT_EQ(real_mode_pointer(segment, offset), block);
    EXPECT_GE(segment, 0x2000);
    std::uint8_t* high = nullptr;
    ASSERT_TRUE(high_alloc(16, high));
    EXPECT_FALSE(to_real_mode_address(high, segment, offset));
}

class Files : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directory(outer_.path() + "/dos");
        std::filesystem::current_path(outer_.path() + "/dos");
        boot_test_machine();
        ASSERT_TRUE(low_alloc(transfer_buffer_size, transfer_buffer));
    }
    void TearDown() override { std::filesystem::current_path(previous_); }
    static void write(const std::string& name, const std::string& bytes)
    {
        std::ofstream(name, std::ios::binary) << bytes;
    }
    // DOS's current folder lies inside a scratch folder of the test's own, so that what a
    // test writes beside it ("../outside") goes with it.
    const ScratchFolder outer_;
    const std::filesystem::path previous_ = std::filesystem::current_path();
};

TEST_F(Files, NamesMatchWithoutRegardToCaseAndOnlyInTheCurrentFolder)
{
    write("VOMPA.MOD", "x");
    write("../outside", "y");
    std::uint16_t handle = 0;
    EXPECT_TRUE(file_open("vompa.mod", handle));
    file_close(handle);
    EXPECT_TRUE(file_open("Vompa.Mod", handle));
    file_close(handle);
    for (const char* name : {"missing", "../outside", "./VOMPA.MOD", "sub\\x", "c:vompa.mod", "", "."})
        EXPECT_FALSE(file_open(name, handle)) << name;
}

TEST_F(Files, ReadsPassThroughTheTransferBufferToAnyMemory)
{
    std::string bytes(10000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 256);
    write("chin", bytes);
    std::uint16_t handle = 0;
    ASSERT_TRUE(file_open("chin", handle));
    std::uint32_t size = 0;
    ASSERT_TRUE(file_size(handle, size));
    EXPECT_EQ(size, 10000u);
    std::uint8_t* destination = nullptr;
    ASSERT_TRUE(high_alloc(20000, destination));
    std::uint32_t got = 0;
    ASSERT_TRUE(file_read(handle, destination, 3, got));
    EXPECT_EQ(got, 3u);
    ASSERT_TRUE(file_size(handle, size)) << "asking the size leaves the position";
    ASSERT_TRUE(file_read(handle, destination + 3, 20000, got));
    EXPECT_EQ(got, 9997u) << "fewer at the end of the file";
    EXPECT_EQ(std::memcmp(destination, bytes.data(), bytes.size()), 0);
    ASSERT_TRUE(file_read(handle, destination, 10, got));
    EXPECT_EQ(got, 0u);
    file_close(handle);
}

// Only a regular file whose length DOS can hold in 32 bits opens; the open never waits
// (a named pipe without a writer would block it for ever).
TEST_F(Files, OnlyRegularFilesOfADosLengthOpen)
{
    constexpr off_t largest = 0xFFFF'FFFF;
    struct Case {
        const char* what;
        bool (*make)(const char* name);
        bool opens;
    };
    const Case cases[] = {
        {"a regular file",
         [](const char* n) {
             write(n, "x");
             return true;
         },
         true},
        {"a link to a regular file",
         [](const char* n) {
             write("target", "x");
             return symlink("target", n) == 0;
         },
         true},
        {"a folder", [](const char* n) { return mkdir(n, 0755) == 0; }, false},
        {"a named pipe", [](const char* n) { return mkfifo(n, 0644) == 0; }, false},
        {"a link to a device", [](const char* n) { return symlink("/dev/zero", n) == 0; }, false},
        {"a link to a named pipe", [](const char* n) { return mkfifo("pipe", 0644) == 0 && symlink("pipe", n) == 0; },
         false},
        // Sparse files: they take no room on the disk.
        {"4 GB less a byte",
         [](const char* n) {
             write(n, "");
             return truncate(n, largest) == 0;
         },
         true},
        {"4 GB",
         [](const char* n) {
             write(n, "");
             return truncate(n, largest + 1) == 0;
         },
         false},
    };
    int number = 0;
    for (const Case& c : cases) {
        const std::string name = "file" + std::to_string(number++);
        ASSERT_EQ(mkdir(name.c_str(), 0755), 0);  // a fresh folder for each case
        ASSERT_EQ(chdir(name.c_str()), 0);
        if (!c.make("chin")) {
            ASSERT_EQ(chdir(".."), 0);
            GTEST_SKIP() << "cannot make " << c.what << " here";
        }
        std::uint16_t handle = 0;
        EXPECT_EQ(file_open("chin", handle), c.opens) << c.what;
        if (c.opens) file_close(handle);
        ASSERT_EQ(chdir(".."), 0);
    }
}

// The length 4 GB less a byte is the last position DX:AX can hold: a seek past it fails
// and leaves the position where it was.
TEST_F(Files, SeekPastThirtyTwoBitsFails)
{
    write("chin", "");
    if (truncate("chin", 0xFFFF'FFFF) != 0) GTEST_SKIP() << "no sparse files here";
    std::uint16_t handle = 0;
    ASSERT_TRUE(file_open("chin", handle));
    std::uint32_t size = 0;
    ASSERT_TRUE(file_size(handle, size));
    EXPECT_EQ(size, 0xFFFF'FFFFu);
    const auto seek = [handle](std::uint8_t origin, std::uint32_t offset) {
        RealModeRegisters regs;
        regs.ax = static_cast<std::uint16_t>(0x4200 | origin);
        regs.bx = handle;
        regs.cx = static_cast<std::uint16_t>(offset >> 16);
        regs.dx = static_cast<std::uint16_t>(offset);
        real_mode_int(0x21, regs);
        return regs;
    };
    EXPECT_FALSE(seek(0, 10).carry);
    EXPECT_TRUE(seek(2, 1).carry) << "one past the end";
    EXPECT_TRUE(seek(1, static_cast<std::uint32_t>(-11)).carry) << "before the start";
    const RealModeRegisters here = seek(1, 0);
    EXPECT_FALSE(here.carry);
    EXPECT_EQ(static_cast<std::uint32_t>(here.dx) << 16 | here.ax, 10u) << "the failures did not move it";
    const RealModeRegisters back = seek(2, static_cast<std::uint32_t>(-16));
    EXPECT_FALSE(back.carry);
    EXPECT_EQ(static_cast<std::uint32_t>(back.dx) << 16 | back.ax, 0xFFFF'FFEFu) << "negative from the end";
    EXPECT_TRUE(seek(3, 0).carry) << "no such origin";
    file_close(handle);
}

// A direct read (int 21h, 3Fh) fills CX bytes from the linear address DS:DX on, and all of
// them must lie in conventional memory: a buffer that runs past A0000h is refused whole.
TEST_F(Files, DirectReadMustEndWithinConventionalMemory)
{
    std::string bytes(0x11000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 13 + 1);
    write("chin", bytes);
    struct Case {
        std::uint16_t segment, offset, count;
        bool fits;
    };
    constexpr Case cases[] = {
        {0x9000, 0xFF00, 0x0100, true},   // ends exactly at A0000h
        {0x9FFF, 0x000F, 0x0001, true},   // the last byte
        {0x9000, 0xFF00, 0x0101, false},  // one byte past
        {0x9000, 0xFF00, 0xFFFF, false},  // the 16-bit end offset wraps to FEFFh
        {0xA000, 0x0000, 0x0000, false},  // starts past the end
    };
    constexpr std::uint8_t untouched = 0xEE;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.segment << ":" << c.offset << " + " << c.count);
        for (std::uint16_t o = 0xFF00; o != 0; ++o) *real_mode_pointer(0x9000, o) = untouched;
        std::uint16_t handle = 0;
        ASSERT_TRUE(file_open("chin", handle));
        RealModeRegisters regs;
        regs.ax = 0x3F00;
        regs.bx = handle;
        regs.cx = c.count;
        regs.ds = c.segment;
        regs.dx = c.offset;
        real_mode_int(0x21, regs);
        file_close(handle);
        EXPECT_EQ(regs.carry, !c.fits);
        if (c.fits) {
            ASSERT_EQ(regs.ax, c.count);
            EXPECT_EQ(std::memcmp(real_mode_pointer(c.segment, c.offset), bytes.data(), c.count), 0);
        } else {
            EXPECT_EQ(regs.ax, 0x05) << "access denied";
            int written = 0;
            for (std::uint16_t o = 0xFF00; o != 0; ++o) written += *real_mode_pointer(0x9000, o) != untouched;
            EXPECT_EQ(written, 0) << "nothing is read";
        }
    }
}

TEST(Environment, BlockHoldsTheProcessEnvironmentAsDosStrings)
{
    const ScopedVariable variable("VOMPA_TEST_VARIABLE", "a,b");
    boot_test_machine();
    bool found = false;
    int strings = 0;
    for (const char* p = environment_block(); *p; p += std::strlen(p) + 1) {
        ++strings;
        if (std::strcmp(p, "VOMPA_TEST_VARIABLE=a,b") == 0) found = true;
    }
    EXPECT_TRUE(found);
    EXPECT_GT(strings, 0);
}

void test_handler() {}

TEST(Exit, RestoresMasksAndVectorsAndUnwindsWithTheStatus)
{
    boot_test_machine();
    const std::uint8_t master = in_port(0x21), slave = in_port(0xA1);
    set_irq_handler(0, test_handler);
    hook_real_mode_irq(0, test_handler);
    set_irq_masked(11, false);
    set_irq_masked(1, true);
    try {
        exit_to_dos(7);
        FAIL() << "exit_to_dos returned";
    } catch (const pc::DosExit& e) {
        EXPECT_EQ(e.status, 7);
    }
    EXPECT_EQ(in_port(0x21), master);
    EXPECT_EQ(in_port(0xA1), slave);
    EXPECT_EQ(get_irq_handler(0), nullptr);
    EXPECT_EQ(hook_real_mode_irq(0, nullptr).handler, nullptr);
}

TEST(Console, StringAndCharacterOutputReachTheConsole)
{
    boot_test_machine();
    print_text("klov [.]$ignored");
    RealModeRegisters regs;
    regs.ax = 0x0200;
    regs.dx = 'o';
    real_mode_int(0x21, regs);
    EXPECT_EQ(console_text(), "klov [.]o");
}

TEST(Video, BiosModeSetSwitchesTheScreen)
{
    boot_test_machine();
    video_memory[100] = 5;
    RealModeRegisters regs;
    regs.ax = 0x0013;
    real_mode_int(0x10, regs);
    EXPECT_EQ(pc::machine().vga.mode, 0x13);
    EXPECT_EQ(video_memory[100], 0) << "the mode set clears the screen";
}

}  // namespace

namespace {

int protected_calls = 0, real_mode_calls = 0;
void protected_handler()
{
    ++protected_calls;
    out_port(0x20, 0x20);
}
void real_mode_handler()
{
    ++real_mode_calls;
    out_port(0x20, 0x20);
}

TEST(Interrupts, ThoseArrivingDuringDosCallsTakeTheRealModeVector)
{
    boot_test_machine();
    protected_calls = real_mode_calls = 0;
    ASSERT_TRUE(low_alloc(transfer_buffer_size, transfer_buffer));
    set_irq_handler(0, protected_handler);
    // Not hooked: ticks that fall inside DOS calls go to the system's handler.
    const auto run_dos_calls_for_a_second = [] {
        const pc::Time until = pc::machine().now + pc::master_hz;
        while (pc::machine().now < until) print_text("$");
    };
    run_dos_calls_for_a_second();
    EXPECT_EQ(real_mode_calls, 0);
    const int protected_before = protected_calls;
    const RealModeVector saved = hook_real_mode_irq(0, real_mode_handler);
    EXPECT_EQ(saved.handler, nullptr);
    run_dos_calls_for_a_second();
    EXPECT_GE(real_mode_calls, 17) << "18.2 ticks a second, nearly all inside the calls";
    restore_real_mode_irq(0, saved);
    EXPECT_EQ(hook_real_mode_irq(0, nullptr).handler, nullptr);
    EXPECT_LE(protected_calls - protected_before, 2);
}

}  // namespace
