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

// The shortest blend under which no patch of the picture, however small, flashes more than
// three times in any second of the whole show, as tools/flash_check measures it. Over 3
// retraces the intro's dissolve is under the quarter-of-the-picture limit already (16 % of
// the picture flashes 28 times a second), over 4 it still flashes 22 times a second over
// 8 %: under WCAG's smaller area (a quarter of a 10-degree field) both still fail. Over 5
// nothing flashes.
inline constexpr int calm_blend_retraces = 5;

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
