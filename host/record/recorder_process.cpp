#include "host/record/recorder_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

extern char** environ;

namespace recording {

namespace {

constexpr std::size_t spare_buffers = 8;
constexpr std::size_t kept_message_bytes = 8192;
// Descriptors of ours are kept above those the child is given (0..4).
constexpr int first_private_fd = 10;

// Moves a descriptor above the child's range, close-on-exec.
int lift(int fd)
{
    const int lifted = fcntl(fd, F_DUPFD_CLOEXEC, first_private_fd);
    ::close(fd);
    return lifted;
}

bool make_pipe(int& read_end, int& write_end)
{
    std::array<int, 2> fds{};
    if (pipe2(fds.data(), O_CLOEXEC) != 0) return false;
    read_end = lift(fds[0]);
    write_end = lift(fds[1]);
    return read_end >= 0 && write_end >= 0;
}

void close_if_open(int& fd)
{
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace

namespace {

using Clock = std::chrono::steady_clock;
// How often a wait looks again at whether to give up.
constexpr auto wait_step = std::chrono::milliseconds(50);
// How long the encoder may take to end once its input has ended.
constexpr auto ending_limit = std::chrono::seconds(60);

}  // namespace

PipeWriter::PipeWriter(int fd, std::size_t max_queued_bytes)
    : fd_(fd), max_queued_(max_queued_bytes), thread_([this] { run(); })
{
}

PipeWriter::~PipeWriter()
{
    cancel();
    close();
}

bool PipeWriter::push(std::vector<std::uint8_t>&& chunk, const GiveUp& give_up)
{
    std::unique_lock guard(lock_);
    const auto room = [&] { return failed_ || queue_.empty() || queued_bytes_ + chunk.size() <= max_queued_; };
    while (!room()) {
        changed_.wait_for(guard, wait_step, room);
        if (room()) break;
        const bool stalled = last_taken_ != Clock::time_point{} && Clock::now() - last_taken_ > encoder_stall_limit;
        if ((give_up && give_up()) || stalled) return false;
    }
    if (failed_) return false;
    if (queue_.empty()) last_taken_ = Clock::now();
    queued_bytes_ += chunk.size();
    queue_.push_back(std::move(chunk));
    changed_.notify_all();
    return true;
}

std::vector<std::uint8_t> PipeWriter::spare()
{
    std::lock_guard guard(lock_);
    if (spares_.empty()) return {};
    std::vector<std::uint8_t> buffer = std::move(spares_.back());
    spares_.pop_back();
    return buffer;
}

void PipeWriter::begin_close()
{
    {
        std::lock_guard guard(lock_);
        closing_ = true;
    }
    changed_.notify_all();
}

bool PipeWriter::done()
{
    std::lock_guard guard(lock_);
    return done_;
}

void PipeWriter::cancel()
{
    cancelled_ = true;
    changed_.notify_all();
}

bool PipeWriter::close()
{
    if (thread_.joinable()) {
        begin_close();
        thread_.join();
    }
    std::lock_guard guard(lock_);
    return !failed_;
}

bool PipeWriter::failed()
{
    std::lock_guard guard(lock_);
    return failed_;
}

Clock::time_point PipeWriter::stalled_since()
{
    std::lock_guard guard(lock_);
    return queue_.empty() ? Clock::time_point{} : last_taken_;
}

bool PipeWriter::write_all(const std::vector<std::uint8_t>& chunk)
{
    std::size_t done = 0;
    while (done < chunk.size()) {
        if (cancelled_) return false;
        const ssize_t n = ::write(fd_, chunk.data() + done, chunk.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            std::lock_guard guard(lock_);
            last_taken_ = Clock::now();
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            // The pipe is full: wait for room, looking now and then whether to stop.
            pollfd room{fd_, POLLOUT, 0};
            ::poll(&room, 1, static_cast<int>(wait_step.count()));
            continue;
        }
        return false;
    }
    return true;
}

void PipeWriter::run()
{
    // A write to a pipe whose reader has gone raises SIGPIPE in the writing thread;
    // blocked here, it turns into EPIPE from write() and the recording reports it.
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
    // Never blocked in a write for good: a cancel is seen within a wait step.
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);

    std::unique_lock guard(lock_);
    for (;;) {
        changed_.wait(guard, [&] { return closing_ || cancelled_ || !queue_.empty(); });
        if (queue_.empty() && !cancelled_) break;
        const bool ok = !cancelled_ && [&] {
            const std::vector<std::uint8_t>& chunk = queue_.front();
            guard.unlock();
            const bool written = write_all(chunk);
            guard.lock();
            return written;
        }();
        if (!ok) {
            failed_ = true;
            queue_.clear();
            queued_bytes_ = 0;
            changed_.notify_all();
            break;
        }
        queued_bytes_ -= queue_.front().size();
        if (spares_.size() < spare_buffers) spares_.push_back(std::move(queue_.front()));
        queue_.pop_front();
        changed_.notify_all();
    }
    done_ = true;
    guard.unlock();
    close_if_open(fd_);
    changed_.notify_all();
}

EncoderProcess::~EncoderProcess()
{
    if (pid_ > 0 || message_reader_.joinable()) abandon();
}

bool EncoderProcess::start(const std::string& program, const std::vector<std::string>& arguments, int video_fd,
                           int audio_fd, std::string& error)
{
    int video_read = -1, video_write = -1, audio_read = -1, audio_write = -1, message_read = -1, message_write = -1;
    auto close_all = [&] {
        for (int* fd : {&video_read, &video_write, &audio_read, &audio_write, &message_read, &message_write})
            close_if_open(*fd);
    };
    if (!make_pipe(video_read, video_write) || !make_pipe(audio_read, audio_write) ||
        !make_pipe(message_read, message_write)) {
        error = std::string("cannot make pipes: ") + std::strerror(errno);
        close_all();
        return false;
    }
    // Larger pipes mean fewer hand-overs between the threads; a refusal costs nothing.
    fcntl(video_write, F_SETPIPE_SZ, 1 << 20);
    fcntl(audio_write, F_SETPIPE_SZ, 1 << 18);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, message_write, 2);
    posix_spawn_file_actions_adddup2(&actions, video_read, video_fd);
    posix_spawn_file_actions_adddup2(&actions, audio_read, audio_fd);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 34)
    // Nothing else of ours (or of whoever started us) stays open in the encoder.
    posix_spawn_file_actions_addclosefrom_np(&actions, std::max(video_fd, audio_fd) + 1);
#endif

    // Its own process group, so that Ctrl+C at the terminal reaches only us: we finish
    // the file properly instead of the encoder stopping half-way.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults, none;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<std::string> argv_text;
    argv_text.push_back(program);
    argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& s : argv_text) argv.push_back(s.data());
    argv.push_back(nullptr);

    const int spawned = posix_spawnp(&pid_, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        pid_ = -1;
        error = "cannot start " + program + ": " + std::strerror(spawned);
        close_all();
        return false;
    }
    close_if_open(video_read);
    close_if_open(audio_read);
    close_if_open(message_write);

    video_ = std::make_unique<PipeWriter>(video_write, std::size_t{8} << 20);
    // Audio is small (176 KB a second): never make the show wait on it.
    audio_ = std::make_unique<PipeWriter>(audio_write, SIZE_MAX);
    message_reader_ = std::thread([this, message_read] { collect_messages(message_read); });
    return true;
}

void EncoderProcess::collect_messages(int fd)
{
    std::array<char, 4096> buffer;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        std::lock_guard guard(message_lock_);
        messages_.append(buffer.data(), static_cast<std::size_t>(n));
        if (messages_.size() > 2 * kept_message_bytes) messages_.erase(0, messages_.size() - kept_message_bytes);
    }
    ::close(fd);
}

int EncoderProcess::reap(bool wait)
{
    if (pid_ <= 0) return exit_status_;
    int status = 0;
    pid_t got = 0;
    do {
        got = waitpid(pid_, &status, wait ? 0 : WNOHANG);
    } while (got < 0 && errno == EINTR);
    if (got == 0) return -1;
    pid_ = -1;
    exit_status_ = got < 0               ? -1
                   : WIFEXITED(status)   ? WEXITSTATUS(status)
                   : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                         : -1;
    if (got > 0 && WIFSIGNALED(status) && WTERMSIG(status) != SIGKILL)
        killed_by_ = std::string("was ended by ") + sigdescr_np(WTERMSIG(status));
    return exit_status_;
}

bool EncoderProcess::ended() { return pid_ <= 0 || (reap(false), pid_ <= 0); }

int EncoderProcess::finish(const GiveUp& give_up, std::chrono::seconds stall_limit, std::string& why)
{
    if (pid_ <= 0 && !video_) return -1;
    video_->begin_close();
    audio_->begin_close();
    const auto kill_now = [&](const char* reason) {
        if (why.empty()) why = reason;
        if (pid_ > 0) kill(pid_, SIGKILL);
        video_->cancel();
        audio_->cancel();
    };
    // The queues are written out while the encoder takes them...
    while (!(video_->done() && audio_->done())) {
        std::this_thread::sleep_for(wait_step);
        if (give_up && give_up()) kill_now("stopped by a signal before it had finished");
        // Both writers may have finished, and the encoder with them, during the sleep: an
        // encoder that ended is early only while a writer still has data for it.
        else if (ended() && !(video_->done() && audio_->done())) kill_now("ended before it had taken all the data");
        for (PipeWriter* writer : {video_.get(), audio_.get()}) {
            const Clock::time_point since = writer->stalled_since();
            if (since != Clock::time_point{} && Clock::now() - since > stall_limit) kill_now("stopped taking data");
        }
    }
    video_->close();
    audio_->close();
    // ...then it has a while to finish the file.
    const Clock::time_point input_ended = Clock::now();
    while (!ended()) {
        std::this_thread::sleep_for(wait_step);
        if (give_up && give_up()) kill_now("stopped by a signal before it had finished");
        else if (Clock::now() - input_ended > ending_limit) kill_now("did not finish within 60 s of its input's end");
    }
    if (message_reader_.joinable()) message_reader_.join();
    // A signal from outside is the cause whatever else was seen.
    if (!killed_by_.empty()) why = killed_by_;
    return exit_status_;
}

void EncoderProcess::abandon()
{
    if (pid_ > 0) kill(pid_, SIGKILL);
    if (video_) video_->cancel();
    if (audio_) audio_->cancel();
    reap(true);
    if (video_) video_->close();
    if (audio_) audio_->close();
    if (message_reader_.joinable()) message_reader_.join();
}

std::string EncoderProcess::messages()
{
    std::lock_guard guard(message_lock_);
    if (messages_.size() <= kept_message_bytes) return messages_;
    return messages_.substr(messages_.size() - kept_message_bytes);
}

}  // namespace recording
