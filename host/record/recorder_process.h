// The encoder as a child process fed over pipes.
//
// Each pipe has a writer thread of its own with a queue in front of it: the show never
// waits on the audio pipe, and waits on the video pipe only when the encoder is a number
// of frames behind. The encoder reads its two inputs at its own pace (it interleaves them
// by time), so with both drained independently neither can stall the other.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace recording {

class PipeWriter {
public:
    // Takes over `fd`; push() waits while more than `max_queued_bytes` are queued.
    PipeWriter(int fd, std::size_t max_queued_bytes);
    ~PipeWriter();
    PipeWriter(const PipeWriter&) = delete;
    PipeWriter& operator=(const PipeWriter&) = delete;

    // Queues a chunk; false once a write has failed (the reader went away).
    bool push(std::vector<std::uint8_t>&& chunk);
    // A used buffer to fill next (empty when none is spare).
    std::vector<std::uint8_t> spare();
    // Writes what is queued, closes the pipe; false if any write failed.
    bool close();
    bool failed();

private:
    void run();

    int fd_;
    std::size_t max_queued_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<std::vector<std::uint8_t>> queue_;
    std::vector<std::vector<std::uint8_t>> spares_;
    std::size_t queued_bytes_ = 0;
    bool closing_ = false;
    bool failed_ = false;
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
    // status (128 + signal when killed).
    int finish();
    // Stops the process at once (an abandoned recording).
    void abandon();
    // The end of what the process wrote to standard error.
    std::string messages();

private:
    void collect_messages(int fd);

    pid_t pid_ = -1;
    std::unique_ptr<PipeWriter> video_, audio_;
    std::thread message_reader_;
    std::mutex message_lock_;
    std::string messages_;
};

}  // namespace recording
