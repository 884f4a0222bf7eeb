// DOS and BIOS services: the console, files of the current directory, the environment,
// the video mode set and the exit.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "pc/firmware/internal.h"
#include "pc/machine.h"
#include "platform/platform.h"

extern char** environ;

// The show's two pointers are the firmware's, in the machine: a reset puts them back.
constinit std::uint8_t*& video_memory = pc::machine().firmware.video_memory;
constinit std::uint8_t*& transfer_buffer = pc::machine().firmware.transfer_buffer;

namespace pc {
namespace {

// Where console text goes is the host's wiring, not the firmware's state: it outlives
// every reset of the machine (hosts and tests set it once, before the runs they make).
std::function<void(std::string_view)> console = [](std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
};

constexpr int first_file_handle = 5;  // 0..4 are DOS's standard devices

FirmwareState& state() { return machine().firmware; }

void write_console(std::string_view text) { console(text); }

// DOS names are case-insensitive: find the directory entry that matches, if any.
bool find_in_current_directory(const std::string& name, std::string& found)
{
    if (name.empty() || name.find_first_of("/\\:") != std::string::npos || name == "." || name == "..") return false;
    DIR* dir = opendir(".");
    if (!dir) return false;
    bool ok = false;
    while (dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, name.c_str()) == 0) {
            found = entry->d_name;
            ok = true;
            if (found == name) break;  // an exact match wins over a case-folded one
        }
    }
    closedir(dir);
    return ok;
}

// DOS positions and lengths are 32-bit numbers.
constexpr off_t largest_dos_position = 0xFFFF'FFFF;

// Only a regular file opens, and only one whose length DOS can express. The open does not
// wait: a named pipe would otherwise block until some writer came, and is refused like
// every other kind of file (folders, devices, sockets).
std::FILE* open_regular_file(const std::string& name)
{
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > largest_dos_position ||
        fcntl(fd, F_SETFL, 0) != 0) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* f = fdopen(fd, "rb");
    if (!f) ::close(fd);
    return f;
}

OpenFile* slot_of(std::uint16_t handle)
{
    auto& files = state().open_files;
    const int slot = handle - first_file_handle;
    return slot >= 0 && slot < static_cast<int>(files.size()) ? &files[slot] : nullptr;
}

std::FILE* file_of(std::uint16_t handle)
{
    const OpenFile* slot = slot_of(handle);
    return slot ? slot->get() : nullptr;
}

void close_all_files()
{
    for (OpenFile& f : state().open_files) f.reset();
}

void fail(RealModeRegisters& regs, std::uint16_t code)
{
    regs.carry = true;
    regs.ax = code;
}

std::string string_at(std::uint16_t segment, std::uint16_t offset)
{
    std::string s;
    for (std::uint32_t i = 0; i < 128; ++i) {
        const std::uint8_t* p = real_mode_pointer(segment, static_cast<std::uint16_t>(offset + i));
        if (!p || *p == 0) break;
        s.push_back(static_cast<char>(*p));
    }
    return s;
}

void dos_service(RealModeRegisters& regs)
{
    regs.carry = false;
    switch (regs.ax >> 8) {
    case 0x02: {  // character output
        const char c = static_cast<char>(regs.dx & 0xFF);
        write_console(std::string_view(&c, 1));
        break;
    }
    case 0x09: {  // "$"-terminated string output
        std::string text;
        for (std::uint32_t i = 0; i < 65536; ++i) {
            const std::uint8_t* p = real_mode_pointer(regs.ds, static_cast<std::uint16_t>(regs.dx + i));
            if (!p || *p == '$') break;
            text.push_back(static_cast<char>(*p));
        }
        write_console(text);
        break;
    }
    case 0x3D: {  // open an existing file
        std::string host_name;
        if (!find_in_current_directory(string_at(regs.ds, regs.dx), host_name)) return fail(regs, 2);
        OpenFile f(open_regular_file(host_name));
        if (!f) return fail(regs, 5);  // access denied
        auto& files = state().open_files;
        for (std::size_t slot = 0; slot < files.size(); ++slot) {
            if (!files[slot]) {
                files[slot] = std::move(f);
                regs.ax = static_cast<std::uint16_t>(first_file_handle + slot);
                return;
            }
        }
        return fail(regs, 4);
    }
    case 0x3E: {  // close
        OpenFile* slot = slot_of(regs.bx);
        if (!slot || !*slot) return fail(regs, 6);
        slot->reset();
        break;
    }
    case 0x3F: {  // read CX bytes to DS:DX
        std::FILE* f = file_of(regs.bx);
        if (!f) return fail(regs, 6);
        // The buffer runs on from the linear address DS:DX; the call knows only two errors
        // (05h access denied, 06h invalid handle), so one that does not fit below A0000h is
        // refused whole as access denied.
        std::uint8_t* to = real_mode_buffer(regs.ds, regs.dx, regs.cx);
        if (!to) return fail(regs, 5);
        const std::size_t n = std::fread(to, 1, regs.cx, f);
        if (n < regs.cx && std::ferror(f)) return fail(regs, 5);
        regs.ax = static_cast<std::uint16_t>(n);
        break;
    }
    case 0x42: {  // seek: AL origin, CX:DX offset; DX:AX the new position
        std::FILE* f = file_of(regs.bx);
        if (!f) return fail(regs, 6);
        // From the start the offset is unsigned; from here or the end it may be negative.
        const std::uint32_t raw = (static_cast<std::uint32_t>(regs.cx) << 16) | regs.dx;
        const std::uint8_t origin = regs.ax & 0xFF;
        if (origin > 2) return fail(regs, 1);
        off_t from = 0;
        if (origin == 1) from = ftello(f);
        else if (origin == 2) {
            struct stat status {};
            from = fstat(fileno(f), &status) == 0 ? status.st_size : -1;
        }
        if (from < 0) return fail(regs, 25);
        const off_t position = from + (origin == 0 ? off_t{raw} : off_t{static_cast<std::int32_t>(raw)});
        // A position DX:AX cannot hold fails, and the file stays where it was.
        if (position < 0 || position > largest_dos_position || fseeko(f, position, SEEK_SET) != 0)
            return fail(regs, 25);
        regs.ax = static_cast<std::uint16_t>(position & 0xFFFF);
        regs.dx = static_cast<std::uint16_t>(position >> 16);
        break;
    }
    case 0x4C: exit_to_dos(static_cast<std::uint8_t>(regs.ax & 0xFF));
    default: fail(regs, 1); break;
    }
}

void video_service(RealModeRegisters& regs)
{
    if ((regs.ax >> 8) == 0x00) machine().vga.set_mode(static_cast<std::uint8_t>(regs.ax & 0xFF));
}

}  // namespace

std::function<void(std::string_view)> set_console_output(std::function<void(std::string_view)> sink)
{
    return std::exchange(console, std::move(sink));
}

void reset_dos()
{
    Machine& m = machine();
    FirmwareState& s = m.firmware;
    close_all_files();
    s.environment.clear();
    for (char** e = environ; e && *e; ++e) {
        s.environment.append(*e);
        s.environment.push_back('\0');
    }
    s.environment.push_back('\0');
    s.video_memory = m.vga.vram.data();
    s.transfer_buffer = nullptr;
}

void set_environment_variable(std::string_view name, std::optional<std::string_view> value)
{
    std::string& environment = machine().firmware.environment;
    std::string kept;
    for (std::size_t at = 0; at < environment.size() && environment[at] != '\0';) {
        const std::size_t end = environment.find('\0', at);
        const std::string_view entry(environment.data() + at, end - at);
        if (!(entry.starts_with(name) && entry.size() > name.size() && entry[name.size()] == '=')) {
            kept.append(entry);
            kept.push_back('\0');
        }
        at = end + 1;
    }
    if (value) {
        kept.append(name);
        kept.push_back('=');
        kept.append(*value);
        kept.push_back('\0');
    }
    kept.push_back('\0');
    environment = std::move(kept);
}

void firmware_reset(PoolSizes sizes)
{
    reset_memory(sizes);
    reset_interrupts();
    reset_dos();
    set_first_seen_retrace(0);
}

}  // namespace pc

void real_mode_int(std::uint8_t number, RealModeRegisters& regs)
{
    pc::enter_real_mode();
    if (number == 0x21) pc::dos_service(regs);
    else if (number == 0x10) pc::video_service(regs);
    pc::leave_real_mode();
}

void print_text(const char* text)
{
    const std::size_t length = std::strcspn(text, "$");
    pc::enter_real_mode();
    pc::write_console(std::string_view(text, length));
    pc::leave_real_mode();
}

const char* environment_block() { return pc::state().environment.c_str(); }

bool file_open(const char* name, std::uint16_t& handle)
{
    if (!transfer_buffer) return false;
    const std::size_t length = std::strlen(name);
    if (length + 1 > transfer_buffer_size) return false;
    std::memcpy(transfer_buffer, name, length + 1);
    RealModeRegisters regs;
    regs.ax = 0x3D00;
    to_real_mode_address(transfer_buffer, regs.ds, regs.dx);
    real_mode_int(0x21, regs);
    if (regs.carry) return false;
    handle = regs.ax;
    return true;
}

bool file_size(std::uint16_t handle, std::uint32_t& size)
{
    RealModeRegisters regs;
    regs.ax = 0x4201;  // where are we now?
    regs.bx = handle;
    real_mode_int(0x21, regs);
    if (regs.carry) return false;
    const std::uint16_t here_low = regs.ax, here_high = regs.dx;
    regs = RealModeRegisters{};
    regs.ax = 0x4202;  // to the end
    regs.bx = handle;
    real_mode_int(0x21, regs);
    if (regs.carry) return false;
    size = (static_cast<std::uint32_t>(regs.dx) << 16) | regs.ax;
    regs = RealModeRegisters{};
    regs.ax = 0x4200;  // and back
    regs.bx = handle;
    regs.cx = here_high;
    regs.dx = here_low;
    real_mode_int(0x21, regs);
    return !regs.carry;
}

bool file_read(std::uint16_t handle, std::uint8_t* destination, std::uint32_t count, std::uint32_t& bytes_read)
{
    bytes_read = 0;
    if (!transfer_buffer) return false;
    // DOS reads only into conventional memory: everything passes through the transfer
    // buffer in pieces of at most its size.
    while (bytes_read < count) {
        const std::uint32_t piece = std::min(count - bytes_read, transfer_buffer_size);
        RealModeRegisters regs;
        regs.ax = 0x3F00;
        regs.bx = handle;
        regs.cx = static_cast<std::uint16_t>(piece);
        to_real_mode_address(transfer_buffer, regs.ds, regs.dx);
        real_mode_int(0x21, regs);
        if (regs.carry) return false;
        std::memcpy(destination + bytes_read, transfer_buffer, regs.ax);
        bytes_read += regs.ax;
        if (regs.ax < piece) break;  // end of file
    }
    return true;
}

void file_close(std::uint16_t handle)
{
    RealModeRegisters regs;
    regs.ax = 0x3E00;
    regs.bx = handle;
    real_mode_int(0x21, regs);
}

void exit_to_dos(std::uint8_t status)
{
    pc::restore_interrupts_for_exit();
    pc::close_all_files();
    throw pc::DosExit{status};
}
