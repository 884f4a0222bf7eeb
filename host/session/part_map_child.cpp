#include "host/session/part_map_child.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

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

bool PartMapChild::start(const HostOptions& options)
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
        write_all(fds[1], encode_part_map(map_show_parts(options)));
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
    std::array<char, 512> buffer;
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
    const auto map = WIFEXITED(status) && WEXITSTATUS(status) == 0 ? decode_part_map(received_) : std::nullopt;
    failed = !map;
    return map;
}
