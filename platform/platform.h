// What the show asks of its machine: the DOS extender's memory pools and interrupt
// vectors, DOS and BIOS services, and the PC's I/O ports. The show sees nothing else of
// the platform; pc/firmware implements these on top of the emulated devices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// ---- I/O ports ------------------------------------------------------------------------
// Every port access is a safe point: pending interrupts are delivered there.
std::uint8_t in_port(std::uint16_t port);
std::uint16_t in_port_word(std::uint16_t port);
void out_port(std::uint16_t port, std::uint8_t value);
void out_port_word(std::uint16_t port, std::uint16_t value);

// The processor's interrupt flag (cli / sti).
void disable_interrupts();
void enable_interrupts();

// A safe point outside port I/O: pending interrupts are delivered here.
void interrupt_safe_point();
// Records that the show read `value` at `where` while waiting for something; a run of
// such reads that change nothing lets the machine skip (or sleep) to its next event.
void note_poll(const void* where, std::uint32_t value);

// A variable that interrupt code writes and the show reads. Every read by the show goes
// through read(), a safe point, so a loop waiting on it sees the interrupt's change.
template <typename T>
class InterruptShared {
public:
    constexpr InterruptShared() = default;
    constexpr explicit InterruptShared(T initial) : value_(initial) {}

    // The show's read.
    T read() const
    {
        interrupt_safe_point();
        const T v = value_;
        note_poll(this, static_cast<std::uint32_t>(v));
        return v;
    }
    // The show's atomic exchange (e.g. taking `frame_ticks` against 0). Interrupts are
    // delivered only at safe points, so the read and the write cannot be split.
    T exchange(T replacement)
    {
        interrupt_safe_point();
        const T v = value_;
        value_ = replacement;
        return v;
    }
    // Plain store by the show or by interrupt code.
    void store(T v) { value_ = v; }
    // Interrupt code's own access (it runs with the value stable under it).
    T raw() const { return value_; }

private:
    T value_{};
};

// ---- Interrupt vectors (DOS extender) --------------------------------------------------
using IrqHandler = void (*)();
// A saved real-mode vector; opaque to the show.
struct RealModeVector {
    IrqHandler handler = nullptr;  // nullptr: the system's own handler
};

IrqHandler get_irq_handler(int line);
void set_irq_handler(int line, IrqHandler handler);
RealModeVector hook_real_mode_irq(int line, IrqHandler handler);
void restore_real_mode_irq(int line, RealModeVector saved);
void set_irq_masked(int line, bool masked);

// ---- Memory pools ----------------------------------------------------------------------
// Bump allocators; nothing is freed one by one. Failure is reported as false.
bool low_alloc(std::uint32_t size, std::uint8_t*& block);   // conventional memory
bool high_alloc(std::uint32_t size, std::uint8_t*& block);  // extended memory
bool any_alloc(std::uint32_t size, std::uint8_t*& block);   // low first, then high
// The extended pool's next free address; writing back an earlier value releases
// everything taken after it.
std::uint8_t* get_high_pool_top();
void set_high_pool_top(std::uint8_t* top);
// Start of a table that must lie on a 64 KB boundary inside a 128 KB block: always raised
// to the next multiple of 65536, even when the block is already aligned.
std::uint8_t* align_to_64k(std::uint8_t* block);

// ---- Real-mode services (BIOS and DOS) -------------------------------------------------
struct RealModeRegisters {
    std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, ds = 0, es = 0;
    bool carry = false;
};
// Supported: int 10h AH=00h (mode set 03h / 13h); int 21h AH=02h (character output),
// 09h (string output), 3Dh open, 3Eh close, 3Fh read, 42h seek, 4Ch exit.
// Segments address conventional memory as on a real PC.
void real_mode_int(std::uint8_t number, RealModeRegisters& regs);
// Conventional memory seen as real-mode segment:offset, and back.
std::uint8_t* real_mode_pointer(std::uint16_t segment, std::uint16_t offset);
bool to_real_mode_address(const std::uint8_t* p, std::uint16_t& segment, std::uint16_t& offset);

void print_text(const char* dollar_terminated);

// The screen of mode 13h: 64000 bytes, rows of 320.
extern std::uint8_t*& video_memory;
// How many of the retraces still to come nobody looks at before the first one somebody
// does: 0 when the next retrace's picture is seen. The count only falls, and once it is 0
// every picture is seen. A part may leave out the drawing that no seen retrace reaches;
// everything else it does (its ports, its waits, its state) stays the same.
std::uint32_t unseen_retraces();

// ---- Files -----------------------------------------------------------------------------
// Only files of the current directory; names match without regard to case, as on DOS.
extern std::uint8_t*& transfer_buffer;  // 4096 bytes of conventional memory, set by show_main
constexpr std::uint32_t transfer_buffer_size = 4096;
bool file_open(const char* name, std::uint16_t& handle);
bool file_size(std::uint16_t handle, std::uint32_t& size);
// Reads up to count bytes; bytes_read is less than count at the end of the file.
bool file_read(std::uint16_t handle, std::uint8_t* destination, std::uint32_t count, std::uint32_t& bytes_read);
void file_close(std::uint16_t handle);

// ---- The environment and the way out ---------------------------------------------------
// Zero-terminated strings, ended by an empty one.
const char* environment_block();
// Restores interrupt masks and vectors and returns to DOS with the given status.
[[noreturn]] void exit_to_dos(std::uint8_t status = 0);
