// What the fuzz targets share: a fresh machine for each input, a private folder for the
// files the show reads, a bound on interrupt delivery, and the check that reports a
// broken rule.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace fuzz {

// A fresh machine in virtual time, its firmware with small pools, console output
// discarded, the show's variables at their start values, and the file layer's transfer
// buffer. The current folder is the targets' own (made once per process) while alive.
class FreshMachine {
public:
    FreshMachine();
    ~FreshMachine();
    FreshMachine(const FreshMachine&) = delete;
    FreshMachine& operator=(const FreshMachine&) = delete;
    // Writes a file into the current folder.
    void write_file(const char* name, std::span<const std::uint8_t> bytes) const;

private:
    int previous_folder_ = -1;
};

// Thrown out of interrupt delivery when it nests deeper than any handler of the show
// would, or runs on without end: the show would overflow its stack or never get back.
struct Runaway {
    const char* what;
};
// From now until the next FreshMachine, every interrupt goes through the bound.
void bound_interrupt_delivery(int deepest, long most_deliveries);

// Aborts with `what` when `holds` is false.
void check(bool holds, std::string_view what);

// Reads the input from its start, giving 0 once it is used up. Take each operand in a
// statement of its own: the order in which a call's arguments are read is not defined.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool done() const { return at_ >= size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::uint16_t word()
    {
        const std::uint8_t low = byte();
        return static_cast<std::uint16_t>(low | byte() << 8);
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

}  // namespace fuzz
