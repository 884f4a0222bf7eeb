// The card's output as `--wav` stores it (16-bit little-endian, left then right), summed
// up as the CRC-32 of each whole or last partial second and the number of sample frames:
// the form of tests/show/golden/with_card_sound.txt.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <sstream>
#include <string>

#include "support/crc32.h"

class SoundSummary {
public:
    // The output of a run served from a later moment: its first sample frame is frame
    // `first_frame` of a whole run. The second it begins in is left out unless it begins
    // at its start; the seconds after it keep their whole-run numbers.
    void begin_at(std::uint64_t first_frame, std::uint32_t rate)
    {
        set_rate(rate);
        values_ = first_frame * 2;
        second_ = first_frame / rate_;
        skip_partial_ = first_frame % rate_ != 0;
    }
    void set_rate(std::uint32_t rate) { rate_ = rate ? rate : 1; }
    void add(std::span<const std::int16_t> samples)
    {
        for (const std::int16_t s : samples) {
            const auto u = static_cast<std::uint16_t>(s);
            const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(u & 0xFF), static_cast<std::uint8_t>(u >> 8)};
            crc_ = crc32(bytes, crc_);
            if (++values_ % 2 == 0 && (values_ / 2) % rate_ == 0) close_second();
        }
    }
    std::string finish()
    {
        if ((values_ / 2) % rate_ != 0) close_second();
        return text_.str() + "frames " + std::to_string(values_ / 2) + "\n";
    }

private:
    void close_second()
    {
        char line[32];
        std::snprintf(line, sizeof line, "%llu %08x\n", static_cast<unsigned long long>(second_++), crc_);
        if (!skip_partial_) text_ << line;
        skip_partial_ = false;
        crc_ = 0;
    }
    std::uint64_t rate_ = 1, values_ = 0, second_ = 0;
    std::uint32_t crc_ = 0;
    bool skip_partial_ = false;
    std::ostringstream text_;
};
