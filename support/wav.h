// Streams 16-bit stereo PCM into a WAV file; the header's sizes are filled in at close,
// so the file must be one that can be rewound: a pipe, socket or terminal is refused.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

class WavWriter {
public:
    WavWriter() = default;
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;
    ~WavWriter() { close(); }

    // False when the file cannot be created, or is refused because it cannot be rewound
    // (then not_rewindable() is true, and a named pipe is refused without opening it).
    bool open(const std::string& path, std::uint32_t sample_rate);
    // The same on a stream already open, which the writer takes over (and closes).
    bool open(std::FILE* file, std::uint32_t sample_rate);
    bool not_rewindable() const { return not_rewindable_; }
    void write(std::span<const std::int16_t> interleaved_stereo);
    bool close();
    bool is_open() const { return file_ != nullptr; }
    std::uint64_t frames_written() const { return data_bytes_ / 4; }

private:
    std::FILE* file_ = nullptr;
    std::vector<char> stream_buffer_;  // the stream's own buffer, larger than the default
    std::uint64_t data_bytes_ = 0;
    std::uint32_t rate_ = 0;
    bool failed_ = false;
    bool not_rewindable_ = false;
};
