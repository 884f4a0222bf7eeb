#include "support/wav.h"

#include <array>
#include <bit>
#include <sys/stat.h>
#include <unistd.h>

namespace {
void put16(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::uint8_t* p, std::uint32_t v)
{
    put16(p, v & 0xFFFF);
    put16(p + 2, v >> 16);
}
std::array<std::uint8_t, 44> header(std::uint32_t rate, std::uint32_t data_bytes)
{
    std::array<std::uint8_t, 44> h{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    put32(&h[4], 36 + data_bytes);
    put32(&h[16], 16);
    put16(&h[20], 1);  // PCM
    put16(&h[22], 2);  // stereo
    put32(&h[24], rate);
    put32(&h[28], rate * 4);  // bytes per second
    put16(&h[32], 4);         // bytes per frame
    put16(&h[34], 16);        // bits per sample
    h[36] = 'd';
    h[37] = 'a';
    h[38] = 't';
    h[39] = 'a';
    put32(&h[40], data_bytes);
    return h;
}
}  // namespace

bool WavWriter::open(const std::string& path, std::uint32_t sample_rate)
{
    close();
    // A named pipe or socket is refused before opening: opening a pipe waits for a reader.
    struct stat status {};
    not_rewindable_ = stat(path.c_str(), &status) == 0 && (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode));
    if (not_rewindable_) return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    return file && open(file, sample_rate);
}

bool WavWriter::open(std::FILE* file, std::uint32_t sample_rate)
{
    close();
    not_rewindable_ = false;
    file_ = file;
    // What is already open as a pipe (/dev/stdout into one) or a terminal cannot seek.
    if (lseek(fileno(file_), 0, SEEK_CUR) < 0) {
        not_rewindable_ = true;
        std::fclose(file_);
        file_ = nullptr;
        return false;
    }
    // A render writes tens of megabytes: in large blocks the system calls cost little.
    stream_buffer_.resize(256 * 1024);
    std::setvbuf(file_, stream_buffer_.data(), _IOFBF, stream_buffer_.size());
    rate_ = sample_rate;
    data_bytes_ = 0;
    failed_ = false;
    const auto h = header(sample_rate, 0);
    failed_ = std::fwrite(h.data(), 1, h.size(), file_) != h.size();
    return !failed_;
}

void WavWriter::write(std::span<const std::int16_t> samples)
{
    if (!file_) return;
    if constexpr (std::endian::native == std::endian::little) {
        // The samples in memory are already the file's little-endian 16-bit words.
        const std::size_t bytes = samples.size_bytes();
        failed_ |= std::fwrite(samples.data(), 1, bytes, file_) != bytes;
        data_bytes_ += bytes;
        return;
    }
    std::array<std::uint8_t, 4096> buffer;
    std::size_t used = 0;
    for (const std::int16_t s : samples) {
        put16(&buffer[used], static_cast<std::uint16_t>(s));
        used += 2;
        if (used == buffer.size()) {
            failed_ |= std::fwrite(buffer.data(), 1, used, file_) != used;
            used = 0;
        }
    }
    failed_ |= std::fwrite(buffer.data(), 1, used, file_) != used;
    data_bytes_ += samples.size() * 2;
}

bool WavWriter::close()
{
    if (!file_) return !failed_;
    const auto h = header(rate_, static_cast<std::uint32_t>(data_bytes_));
    failed_ |= std::fseek(file_, 0, SEEK_SET) != 0;
    failed_ |= std::fwrite(h.data(), 1, h.size(), file_) != h.size();
    failed_ |= std::fclose(file_) != 0;
    file_ = nullptr;
    return !failed_;
}
