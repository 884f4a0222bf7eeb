#include "tools/flash/flash_analysis.h"

#include "host/session/calm_view.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <stdexcept>

namespace flash {
namespace {

// sRGB decoding, as the calm view blends in linear light.
const std::array<double, 256>& linear_table()
{
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (std::size_t i = 0; i < 256; ++i) t[i] = srgb_to_linear(static_cast<std::uint8_t>(i)) / 65535.0;
        return t;
    }();
    return table;
}

// The share of pixels whose count is over `limit`, and the largest count that at least
// `counted_area` of them reach.
void judge(const std::vector<std::int64_t>& counts_seen, int pixels, int limit, double& area, double& flashes)
{
    std::int64_t over = 0;
    for (std::size_t c = static_cast<std::size_t>(limit) + 1; c < counts_seen.size(); ++c) over += counts_seen[c];
    area = static_cast<double>(over) / pixels;
    std::int64_t reaching = 0;
    flashes = 0;
    for (std::size_t c = counts_seen.size(); c-- > 1;) {
        reaching += counts_seen[c];
        if (static_cast<double>(reaching) >= counted_area * pixels) {
            flashes = static_cast<double>(c) / 2;
            break;
        }
    }
}

}  // namespace

double linear_luminance(double r, double g, double b) { return 0.2126 * r + 0.7152 * g + 0.0722 * b; }

double linear_red_measure(double r, double g, double b)
{
    const double sum = r + g + b;
    if (sum <= 0 || r / sum < red_saturation) return 0;
    return std::max(0.0, r - g - b) * 320.0;
}

double relative_luminance(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    const auto& lin = linear_table();
    return linear_luminance(lin[r], lin[g], lin[b]);
}

double red_measure(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    const auto& lin = linear_table();
    return linear_red_measure(lin[r], lin[g], lin[b]);
}

bool FlashAnalyser::Tracker::see(float value, float step, bool needs_dark_state)
{
    const float dark_limit = needs_dark_state ? static_cast<float>(darker_state_below) : 2e9f;
    if (!started) {
        started = true;
        low = high = value;
        return false;
    }
    if (direction == 0) {
        low = std::min(low, value);
        high = std::max(high, value);
        if (value - low >= step && low < dark_limit) {
            direction = 1;
            high = value;
            return true;
        }
        if (high - value >= step && value < dark_limit) {
            direction = -1;
            low = value;
            return true;
        }
        return false;
    }
    if (direction > 0) {
        if (value > high) high = value;
        else if (high - value >= step && value < dark_limit) {
            direction = -1;
            low = value;
            return true;
        }
        return false;
    }
    if (value < low) low = value;
    else if (value - low >= step && low < dark_limit) {
        direction = 1;
        high = value;
        return true;
    }
    return false;
}

void FlashAnalyser::History::push(bool transition)
{
    older = (older << 1) | (recent >> 63);
    recent = (recent << 1) | (transition ? 1u : 0u);
}

int FlashAnalyser::History::count(int window) const
{
    if (window <= 64) return std::popcount(window == 64 ? recent : recent & ((std::uint64_t{1} << window) - 1));
    return std::popcount(recent) + std::popcount(older & ((std::uint64_t{1} << (window - 64)) - 1));
}

FlashAnalyser::FlashAnalyser(int width, int height, double pictures_per_second)
    : width_(width),
      height_(height),
      pixels_(width * height),
      rate_(pictures_per_second),
      window_(static_cast<int>(std::ceil(pictures_per_second)))
{
    if (width <= 0 || height <= 0 || !(pictures_per_second > 0) || window_ > 127)
        throw std::invalid_argument("flash analysis: picture size or rate out of range");
    const int columns = std::min(width, grid_cells), rows = std::min(height, grid_cells);
    cells_ = static_cast<std::size_t>(columns * rows);
    cell_of_pixel_.resize(static_cast<std::size_t>(pixels_));
    cell_pixels_.assign(cells_, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto cell = static_cast<std::uint32_t>((y * rows / height) * columns + x * columns / width);
            cell_of_pixel_[static_cast<std::size_t>(y * width + x)] = cell;
            ++cell_pixels_[cell];
        }
    luminance_.resize(cells_);
    red_.resize(cells_);
    luminance_history_.resize(cells_);
    red_history_.resize(cells_);
}

void FlashAnalyser::add_picture(std::span<const std::uint8_t> rgb)
{
    if (rgb.size() < static_cast<std::size_t>(pixels_) * 3)
        throw std::invalid_argument("flash analysis: short picture");
    const auto& lin = linear_table();
    std::vector<std::array<double, 3>> mean(cells_);
    for (std::size_t i = 0; i < static_cast<std::size_t>(pixels_); ++i) {
        std::array<double, 3>& m = mean[cell_of_pixel_[i]];
        m[0] += lin[rgb[i * 3]];
        m[1] += lin[rgb[i * 3 + 1]];
        m[2] += lin[rgb[i * 3 + 2]];
    }
    const auto window_counts = static_cast<std::size_t>(window_) + 1;
    std::vector<std::int64_t> general(window_counts), red(window_counts);
    for (std::size_t c = 0; c < cells_; ++c) {
        const double n = cell_pixels_[c];
        const double R = mean[c][0] / n, G = mean[c][1] / n, B = mean[c][2] / n;
        const bool lt = luminance_[c].see(static_cast<float>(linear_luminance(R, G, B)),
                                          static_cast<float>(transition_luminance), true);
        // The change must exceed the red step.
        const bool rt = red_[c].see(static_cast<float>(linear_red_measure(R, G, B)),
                                    std::nextafter(static_cast<float>(red_transition), 1e9f), false);
        luminance_history_[c].push(lt);
        red_history_[c].push(rt);
        general[static_cast<std::size_t>(luminance_history_[c].count(window_))] += cell_pixels_[c];
        red[static_cast<std::size_t>(red_history_[c].count(window_))] += cell_pixels_[c];
    }
    const auto second = static_cast<std::int64_t>(std::floor(static_cast<double>(pictures_) / rate_));
    ++pictures_;
    while (static_cast<std::int64_t>(seconds_.size()) <= second) {
        FlashSecond s;
        s.second = static_cast<std::int64_t>(seconds_.size());
        seconds_.push_back(s);
    }
    FlashSecond& s = seconds_.back();
    double area = 0, flashes = 0;
    judge(general, pixels_, transitions_allowed, area, flashes);
    s.general_area = std::max(s.general_area, area);
    s.general_flashes = std::max(s.general_flashes, flashes);
    judge(red, pixels_, transitions_allowed, area, flashes);
    s.red_area = std::max(s.red_area, area);
    s.red_flashes = std::max(s.red_flashes, flashes);
}

}  // namespace flash
