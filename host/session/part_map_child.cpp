#include "host/session/part_map_child.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "pc/machine.h"

namespace {

// Whole numbers, native order (the child is this very program): the flags, the hold,
// the last retrace, the status, the number of starts, then the starts.
constexpr std::size_t fields_before_starts = 6;

void write_all(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

std::string encode_part_map(const PartMap& map)
{
    std::string bytes;
    const auto put = [&bytes](std::int64_t v) { bytes.append(reinterpret_cast<const char*>(&v), sizeof v); };
    put(map.with_card);
    put(map.ended);
    put(map.hold_frame);
    put(map.last_frame);
    put(map.status);
    put(static_cast<std::int64_t>(map.starts.size()));
    for (const std::int64_t s : map.starts) put(s);
    return bytes;
}

std::optional<PartMap> decode_part_map(const std::string& bytes)
{
    if (bytes.size() % sizeof(std::int64_t) != 0 || bytes.size() < fields_before_starts * sizeof(std::int64_t))
        return std::nullopt;
    std::vector<std::int64_t> v(bytes.size() / sizeof(std::int64_t));
    std::memcpy(v.data(), bytes.data(), bytes.size());
    if (v[5] < 0 || v.size() != fields_before_starts + static_cast<std::size_t>(v[5])) return std::nullopt;
    PartMap map;
    map.with_card = v[0] != 0;
    map.ended = v[1] != 0;
    map.hold_frame = v[2];
    map.last_frame = v[3];
    map.status = static_cast<int>(v[4]);
    map.starts.assign(v.begin() + fields_before_starts, v.end());
    return map;
}

PartMapChild::~PartMapChild()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (from_child_ >= 0) ::close(from_child_);
}

bool PartMapChild::start(const HostOptions& options, bool previews)
{
    int fds[2];
    if (::pipe(fds) != 0) return false;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (pid == 0) {
        // Only this thread goes on in the child: it runs the show on its own copy of the
        // machine and leaves without touching what the other threads own (the window,
        // the sound device, the standard streams). It takes none of their locks either:
        // the mapping run is quiet (no console, no host lines), and malloc's locks are
        // reset in a forked child.
        ::close(fds[0]);
        PreviewStore store;
        const auto keep = [&store](std::int64_t frame) {
            const pc::Vga& vga = pc::machine().vga;
            store.add(frame, std::span(vga.vram.data(), PreviewStore::pixel_bytes), vga.dac);
        };
        const std::string map =
            encode_part_map(previews ? map_show_parts(options, std::nullopt, keep) : map_show_parts(options));
        const std::uint64_t map_size = map.size();
        write_all(fds[1], std::string(reinterpret_cast<const char*>(&map_size), sizeof map_size) + map);
        if (previews) write_all(fds[1], store.encode());
        ::_exit(0);
    }
    ::close(fds[1]);
    ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    pid_ = pid;
    from_child_ = fds[0];
    return true;
}

std::optional<PartMap> PartMapChild::poll(bool& failed)
{
    failed = false;
    if (from_child_ < 0) return std::nullopt;
    std::array<char, 65536> buffer;
    for (;;) {
        const ssize_t n = ::read(from_child_, buffer.data(), buffer.size());
        if (n > 0) {
            received_.append(buffer.data(), static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;  // nothing more yet
        break;                           // the child has finished
    }
    ::close(from_child_);
    from_child_ = -1;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    std::optional<PartMap> map;
    std::uint64_t map_size = 0;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && received_.size() >= sizeof map_size) {
        std::memcpy(&map_size, received_.data(), sizeof map_size);
        const std::string_view rest = std::string_view(received_).substr(sizeof map_size);
        if (map_size <= rest.size()) {
            map = decode_part_map(std::string(rest.substr(0, map_size)));
            if (map_size < rest.size()) previews_ = PreviewStore::decode(rest.substr(map_size));
        }
    }
    received_.clear();
    received_.shrink_to_fit();
    failed = !map;
    return map;
}
