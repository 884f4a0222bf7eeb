#include "host/session/calm_view.h"

#include <algorithm>
#include <cmath>

namespace {

struct SrgbTables {
    std::array<std::uint16_t, 256> to_linear{};
    std::array<std::uint8_t, 65536> to_srgb{};
};

const SrgbTables& tables()
{
    static const SrgbTables t = [] {
        SrgbTables made;
        for (int i = 0; i < 256; ++i) {
            const double c = i / 255.0;
            const double linear = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
            made.to_linear[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(std::lround(linear * 65535.0));
        }
        // Each linear value to the code nearest to it: from the midpoint between two codes'
        // values upwards, the upper code.
        std::size_t code = 0;
        for (std::uint32_t v = 0; v < 65536; ++v) {
            while (code < 255 && 2 * v >= std::uint32_t{made.to_linear[code]} + made.to_linear[code + 1]) ++code;
            made.to_srgb[v] = static_cast<std::uint8_t>(code);
        }
        return made;
    }();
    return t;
}

}  // namespace

std::uint16_t srgb_to_linear(std::uint8_t value) { return tables().to_linear[value]; }

std::uint8_t linear_to_srgb(std::uint16_t linear) { return tables().to_srgb[linear]; }

CalmView::CalmView(int retraces, std::size_t components)
    : retraces_(std::max(1, retraces)),
      history_(static_cast<std::size_t>(retraces_), std::vector<std::uint16_t>(components)),
      sum_(components)
{
}

void CalmView::reset()
{
    held_ = 0;
    next_ = 0;
    std::fill(sum_.begin(), sum_.end(), 0u);
}

void CalmView::present(std::span<const std::uint8_t> exact, std::span<std::uint8_t> calm)
{
    const SrgbTables& t = tables();
    std::vector<std::uint16_t>& slot = history_[static_cast<std::size_t>(next_)];
    const bool full = held_ == retraces_;
    const std::size_t n = std::min({exact.size(), calm.size(), sum_.size()});
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint16_t linear = t.to_linear[exact[i]];
        sum_[i] = sum_[i] - (full ? slot[i] : 0u) + linear;
        slot[i] = linear;
    }
    if (!full) ++held_;
    next_ = (next_ + 1) % retraces_;

    const auto count = static_cast<std::uint32_t>(held_);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t mean = (sum_[i] + count / 2) / count;
        // A component that held still is its exact value again (no rounding on the way).
        calm[i] = t.to_srgb[mean];
    }
}
