// The pictures a drag along the timeline shows: every 10th retrace's screen (pixels and
// palette), kept compressed, made by the run that maps the show's parts. A preview is the
// exact screen of its retrace, so what a drag shows is what the show shows there.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class PreviewStore {
public:
    static constexpr std::int64_t every = 10;
    static constexpr std::size_t pixel_bytes = 64000, dac_bytes = 768;

    // At retrace `frame` (kept when a multiple of `every`, in order).
    void add(std::int64_t frame, std::span<const std::uint8_t> pixels, std::span<const std::uint8_t> dac);
    bool empty() const { return frames_.empty(); }
    std::size_t size() const { return frames_.size(); }
    // The preview retrace nearest `frame`.
    std::optional<std::int64_t> nearest(std::int64_t frame) const;
    // The screen at preview retrace `frame`; false when there is none.
    bool picture(std::int64_t frame, std::array<std::uint8_t, pixel_bytes>& pixels,
                 std::array<std::uint8_t, dac_bytes>& dac) const;
    // The memory the compressed pictures take.
    std::size_t bytes() const;

    // As the mapping child hands them over, and back.
    std::string encode() const;
    static std::optional<PreviewStore> decode(std::string_view bytes);

private:
    std::vector<std::int64_t> frames_;
    std::vector<std::uint32_t> blob_of_;  // a held picture shares the blob before it
    std::vector<std::string> blobs_;
    std::array<std::uint8_t, pixel_bytes + dac_bytes> last_{};
};
