// The encoder as a child process fed over pipes.
//
// Each pipe has a writer thread of its own with a queue in front of it: the show never
// waits on the audio pipe, and waits on the video pipe only when the encoder is a number
// of frames behind. The encoder reads its two inputs at its own pace (it interleaves them
// by time), so with both drained independently neither can stall the other.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace recording {

// Asked while a wait goes on: true to give the wait up (a stop signal came).
using GiveUp = std::function<bool()>;

// How long the encoder may take no data at all, while data waits for it, before it is
// taken to have hung (stopped, or blocked on a full disk).
constexpr std::chrono::seconds encoder_stall_limit{30};

class PipeWriter {
public:
    // Takes over `fd`; push() waits while more than `max_queued_bytes` are queued.
    PipeWriter(int fd, std::size_t max_queued_bytes);
    ~PipeWriter();
    PipeWriter(const PipeWriter&) = delete;
    PipeWriter& operator=(const PipeWriter&) = delete;

    // Queues a chunk; false once a write has failed (the reader went away), the writer was
    // cancelled, `give_up` said so or the reader took nothing for the stall limit.
    bool push(std::vector<std::uint8_t>&& chunk, const GiveUp& give_up = {});
    // A used buffer to fill next (empty when none is spare).
    std::vector<std::uint8_t> spare();
    // Asks the thread to write what is queued and then close the pipe.
    void begin_close();
    // Whether the thread has ended (all written, or failed, or cancelled).
    bool done();
    // Ends the thread's writing at once: what is queued is dropped and the writer fails.
    void cancel();
    // begin_close(), then waits for the thread; false if any write failed.
    bool close();
    bool failed();
    // Since when the reader has taken nothing while data was queued (the epoch when idle).
    std::chrono::steady_clock::time_point stalled_since();

private:
    void run();
    bool write_all(const std::vector<std::uint8_t>& chunk);

    int fd_;
    std::size_t max_queued_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<std::vector<std::uint8_t>> queue_;
    std::vector<std::vector<std::uint8_t>> spares_;
    std::size_t queued_bytes_ = 0;
    bool closing_ = false;
    bool failed_ = false;
    bool done_ = false;
    std::atomic<bool> cancelled_{false};
    std::chrono::steady_clock::time_point last_taken_{};
    std::thread thread_;
};

class EncoderProcess {
public:
    EncoderProcess() = default;
    ~EncoderProcess();
    EncoderProcess(const EncoderProcess&) = delete;
    EncoderProcess& operator=(const EncoderProcess&) = delete;

    // Starts `program` (looked up on PATH) with `arguments`; its descriptors video_fd and
    // audio_fd read from the two pipes, its standard error is collected. On failure
    // returns false with the reason in `error`.
    bool start(const std::string& program, const std::vector<std::string>& arguments, int video_fd, int audio_fd,
               std::string& error);

    PipeWriter& video() { return *video_; }
    PipeWriter& audio() { return *audio_; }

    // Closes both pipes after their queues, waits for the process; returns its exit
    // status (128 + signal when killed). Every wait is bounded: when `give_up` says so,
    // when the process takes no data for `stall_limit` or has not ended a while after its
    // input did, it is killed and `why` says what happened.
    int finish(const GiveUp& give_up, std::chrono::seconds stall_limit, std::string& why);
    // Whether the process has ended (it is then reaped, and finish() returns its status).
    bool ended();
    // Stops the process at once (an abandoned recording).
    void abandon();
    // The end of what the process wrote to standard error.
    std::string messages();

private:
    void collect_messages(int fd);

    int reap(bool wait);

    pid_t pid_ = -1;
    int exit_status_ = -1;   // once reaped
    std::string killed_by_;  // "was ended by Terminated": a signal not of ours ended it
    std::unique_ptr<PipeWriter> video_, audio_;
    std::thread message_reader_;
    std::mutex message_lock_;
    std::string messages_;
};

}  // namespace recording
