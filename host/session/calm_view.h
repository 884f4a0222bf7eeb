// The calm view: each retrace presented as the tube's phosphor and the eye integrate a
// flicker, the mean in linear light of the last few retraces' pictures. A picture that
// holds still is shown exactly; only what changes from retrace to retrace is softened.
// The exact view stays every host's default; the calm one never touches the show's
// timing or sound, only the pictures a host presents or records.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "host/session/screen_rgb.h"

// The shortest blend that keeps every second of the whole show under the general and red
// flash thresholds, as tools/flash_check measures it: over 2 retraces the intro's dissolve
// still flashes over 32 % of the picture, over 3 over 16 % (a quarter is the limit).
inline constexpr int calm_blend_retraces = 3;

// sRGB's transfer function on 8-bit components, linear light as 0..65535.
std::uint16_t srgb_to_linear(std::uint8_t value);
// The 8-bit sRGB value whose linear light is nearest to `linear` (exact for any value
// srgb_to_linear gives).
std::uint8_t linear_to_srgb(std::uint16_t linear);

class CalmView {
public:
    explicit CalmView(int retraces = calm_blend_retraces, std::size_t components = screen_width * screen_height * 3);

    // Forgets the pictures before (a seek, a new run): the next one is shown as it is.
    void reset();
    // The next retrace's exact RGB picture in, the calm one out (both `components` bytes).
    void present(std::span<const std::uint8_t> exact, std::span<std::uint8_t> calm);

private:
    int retraces_;
    std::vector<std::vector<std::uint16_t>> history_;  // linear light, a ring
    std::vector<std::uint32_t> sum_;
    int held_ = 0;  // pictures in the ring
    int next_ = 0;  // the slot the next picture goes to
};
