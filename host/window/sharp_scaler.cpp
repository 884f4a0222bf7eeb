#include "host/window/sharp_scaler.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr int source_width = 320, source_height = 200;

std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t weight)
{
    if (weight == 0) return a;
    const std::uint32_t keep = 256 - weight;
    const std::uint32_t rb = (((a & 0xFF00FF) * keep + (b & 0xFF00FF) * weight) >> 8) & 0xFF00FF;
    const std::uint32_t g = (((a & 0x00FF00) * keep + (b & 0x00FF00) * weight) >> 8) & 0x00FF00;
    return rb | g;
}

// A row of mix(a[x], b[x], weight), weight 1..255, worked byte by byte: the same sums,
// since no channel's sum (at most 255 x 256) reaches the next channel in mix's packed
// form, and 16-bit lanes let the compiler work many bytes at once. The top byte of each
// pixel is 0, as mix leaves it.
void mix_rows(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int width, std::uint32_t weight)
{
    const auto keep = static_cast<std::uint16_t>(256 - weight);
    const auto w = static_cast<std::uint16_t>(weight);
    // Bytes may be read and written through unsigned char pointers whatever they hold.
    const auto* pa = reinterpret_cast<const unsigned char*>(a);
    const auto* pb = reinterpret_cast<const unsigned char*>(b);
    auto* po = reinterpret_cast<unsigned char*>(out);
    const auto bytes = 4 * static_cast<std::size_t>(width);
    for (std::size_t i = 0; i < bytes; ++i)
        po[i] = static_cast<unsigned char>(static_cast<std::uint16_t>(pa[i] * keep + pb[i] * w) >> 8);
    for (int x = 0; x < width; ++x) out[x] &= 0x00FFFFFF;
}

}  // namespace

// For each output pixel on one axis: where its centre falls in the whole-factor
// enlargement (factor = the smallest that is at least the output size), and the two
// source pixels and the weight between them there.
std::vector<SharpScaler::Tap> SharpScaler::taps(int out, int in)
{
    const std::int64_t factor = std::max<std::int64_t>(1, (out + in - 1) / in);
    const std::int64_t big = in * factor;
    std::vector<Tap> t(static_cast<std::size_t>(out));
    for (int i = 0; i < out; ++i) {
        // Position in the enlargement, in 1/256 units: (i + 0.5) * big / out - 0.5.
        const std::int64_t pos = std::max<std::int64_t>(0, ((2 * i + 1) * big * 256) / (2 * out) - 128);
        const std::int64_t cell = std::min(pos / 256, big - 1);
        const std::int64_t next = std::min(cell + 1, big - 1);
        const auto first = static_cast<std::uint16_t>(cell / factor);
        const auto second = static_cast<std::uint16_t>(next / factor);
        t[static_cast<std::size_t>(i)] =
            Tap{first, second, static_cast<std::uint16_t>(first == second ? 0 : pos % 256)};
    }
    return t;
}

void SharpScaler::configure(int width, int height)
{
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    columns_ = taps(width, source_width);
    whole_columns_ = std::all_of(columns_.begin(), columns_.end(), [](const Tap& t) { return t.weight == 0; });
    rows_ = taps(height, source_height);
    wide_rows_.assign(static_cast<std::size_t>(width) * source_height, 0);
    redraw_all();
}

void SharpScaler::scale(std::span<const std::uint32_t> source, std::uint32_t* destination, int pitch)
{
    // Most frames change few rows or none (text appearing, a picture held): a row is worked
    // out again only when a source row it comes from has changed, or when nothing of the
    // last picture can be relied on.
    const bool kept = !last_source_.empty() && destination == last_destination_ && pitch == last_pitch_;
    if (last_source_.size() != source.size()) last_source_.assign(source.size(), 0);
    ChangedRows changed{};
    for (int y = 0; y < source_height; ++y) {
        const std::size_t offset = static_cast<std::size_t>(y) * source_width;
        const std::uint32_t* in = source.data() + offset;
        std::uint32_t* last = last_source_.data() + offset;
        if (kept && std::memcmp(in, last, source_width * sizeof(std::uint32_t)) == 0) continue;
        changed[static_cast<std::size_t>(y)] = true;
        std::memcpy(last, in, source_width * sizeof(std::uint32_t));
    }
    kept_ = true;  // whatever was lost, the rows that differ from last_source_ are all drawn
    draw(source, destination, pitch, changed);
}

void SharpScaler::scale(std::span<const std::uint32_t> source, std::uint32_t* destination, int pitch,
                        const ChangedRows& changed)
{
    last_source_.clear();  // not followed here: a self-told scale after this one draws everything
    if (kept_ && destination == last_destination_ && pitch == last_pitch_) {
        draw(source, destination, pitch, changed);
        return;
    }
    ChangedRows all;
    all.fill(true);
    kept_ = true;
    draw(source, destination, pitch, all);
}

void SharpScaler::draw(std::span<const std::uint32_t> source, std::uint32_t* destination, int pitch,
                       const ChangedRows& changed)
{
    for (int y = 0; y < source_height; ++y) {
        if (!changed[static_cast<std::size_t>(y)]) continue;
        const std::uint32_t* in = source.data() + static_cast<std::size_t>(y) * source_width;
        std::uint32_t* out = wide_rows_.data() + static_cast<std::size_t>(y) * width_;
        if (whole_columns_) {
            for (int x = 0; x < width_; ++x) out[x] = in[columns_[static_cast<std::size_t>(x)].first];
            continue;
        }
        for (int x = 0; x < width_; ++x) {
            const Tap& c = columns_[static_cast<std::size_t>(x)];
            out[x] = mix(in[c.first], in[c.second], c.weight);
        }
    }
    last_destination_ = destination;
    last_pitch_ = pitch;
    for (int y = 0; y < height_; ++y) {
        const Tap& r = rows_[static_cast<std::size_t>(y)];
        if (!changed[r.first] && !changed[r.second]) continue;
        const std::uint32_t* a = wide_rows_.data() + static_cast<std::size_t>(r.first) * width_;
        std::uint32_t* out = destination + static_cast<std::size_t>(y) * pitch;
        if (r.weight == 0) {
            std::memcpy(out, a, static_cast<std::size_t>(width_) * sizeof(std::uint32_t));
            continue;
        }
        const std::uint32_t* b = wide_rows_.data() + static_cast<std::size_t>(r.second) * width_;
        mix_rows(a, b, out, width_, r.weight);
    }
}
