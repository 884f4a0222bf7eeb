/*
 * Keeps compressed screens by retrace number and finds them again. frames_ and blob_of_ run in
 * parallel: entry i of the second is the index in blobs_ of the screen for entry i of the first,
 * so several previews can share one blob. frames_ rises strictly, which the binary searches in
 * nearest and picture rely on; add and decode both keep it so.
 */
#include "host/session/preview_store.h"

#include <algorithm>
#include <cstring>

#include "support/deflate.h"

void PreviewStore::add(std::int64_t frame, std::span<const std::uint8_t> pixels, std::span<const std::uint8_t> dac)
{
    // Retraces off the grid and screens that are too short are dropped without a word, as is a
    // retrace not later than the last one kept.
    if (frame % every != 0 || pixels.size() < pixel_bytes || dac.size() < dac_bytes) return;
    if (!frames_.empty() && frame <= frames_.back()) return;
    std::array<std::uint8_t, pixel_bytes + dac_bytes> screen;
    std::copy_n(pixels.begin(), pixel_bytes, screen.begin());
    std::copy_n(dac.begin(), dac_bytes, screen.begin() + pixel_bytes);
    // Only the screen stored last is compared: A, A, B, A makes three blobs and the indexes 0, 0,
    // 1, 2.
    if (blobs_.empty() || screen != last_) {
        blobs_.push_back(deflate_bytes(screen));
        last_ = screen;
    }
    frames_.push_back(frame);
    blob_of_.push_back(static_cast<std::uint32_t>(blobs_.size() - 1));
}

std::optional<std::int64_t> PreviewStore::nearest(std::int64_t frame) const
{
    if (frames_.empty()) return std::nullopt;
    const auto after = std::lower_bound(frames_.begin(), frames_.end(), frame);
    if (after == frames_.begin()) return *after;
    if (after == frames_.end()) return frames_.back();
    // A tie goes to the earlier preview: with 10 and 20 kept, 15 gives 10 and 16 gives 20. A
    // retrace that is itself kept is at distance 0 and wins.
    return frame - *(after - 1) <= *after - frame ? *(after - 1) : *after;
}

bool PreviewStore::picture(std::int64_t frame, std::array<std::uint8_t, pixel_bytes>& pixels,
                           std::array<std::uint8_t, dac_bytes>& dac) const
{
    // Only a retrace that was kept has a picture, so callers take the number from nearest first.
    const auto at = std::lower_bound(frames_.begin(), frames_.end(), frame);
    if (at == frames_.end() || *at != frame) return false;
    std::array<std::uint8_t, pixel_bytes + dac_bytes> screen;
    // Unpacked into a local buffer, so a failure leaves the caller's pixels and dac as they were.
    if (!inflate_bytes(blobs_[blob_of_[static_cast<std::size_t>(at - frames_.begin())]], screen)) return false;
    std::copy_n(screen.begin(), pixel_bytes, pixels.begin());
    std::copy_n(screen.begin() + pixel_bytes, dac_bytes, dac.begin());
    return true;
}

std::size_t PreviewStore::bytes() const
{
    std::size_t n = frames_.size() * (sizeof(std::int64_t) + sizeof(std::uint32_t));
    for (const std::string& b : blobs_) n += b.size();
    return n;
}

namespace {

// The parameter widens each number to 8 bytes, the 32-bit blob indexes too; take and the size
// check in decode count on that.
void put(std::string& out, std::uint64_t v) { out.append(reinterpret_cast<const char*>(&v), sizeof v); }

bool take(std::string_view& in, std::uint64_t& v)
{
    if (in.size() < sizeof v) return false;
    std::memcpy(&v, in.data(), sizeof v);
    in.remove_prefix(sizeof v);
    return true;
}

}  // namespace

// Native order (the child is this very program): the count of blobs, each one's size and
// bytes, then the count of previews and each one's retrace and blob.
std::string PreviewStore::encode() const
{
    std::string out;
    put(out, blobs_.size());
    for (const std::string& b : blobs_) {
        put(out, b.size());
        out += b;
    }
    put(out, frames_.size());
    for (std::size_t i = 0; i < frames_.size(); ++i) {
        put(out, static_cast<std::uint64_t>(frames_[i]));
        put(out, blob_of_[i]);
    }
    return out;
}

std::optional<PreviewStore> PreviewStore::decode(std::string_view in)
{
    PreviewStore store;
    std::uint64_t count = 0, size = 0;
    if (!take(in, count) || count > in.size()) return std::nullopt;
    for (std::uint64_t i = 0; i < count; ++i) {
        if (!take(in, size) || size > in.size()) return std::nullopt;
        store.blobs_.emplace_back(in.substr(0, size));
        in.remove_prefix(size);
    }
    // What is left must be exactly the previews, 16 bytes each: 3 of them need 48 bytes, and
    // trailing bytes are refused.
    if (!take(in, count) || count * 2 * sizeof(std::uint64_t) != in.size()) return std::nullopt;
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint64_t frame = 0, blob = 0;
        take(in, frame);
        take(in, blob);
        const auto f = static_cast<std::int64_t>(frame);
        // picture uses the index without checking it, so one past the blobs is refused here.
        if (blob >= store.blobs_.size() || (!store.frames_.empty() && f <= store.frames_.back())) return std::nullopt;
        store.frames_.push_back(f);
        store.blob_of_.push_back(static_cast<std::uint32_t>(blob));
    }
    return store;
}
