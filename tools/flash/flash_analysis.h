// Counts flashes in a sequence of RGB pictures, after the published general flash and red
// flash thresholds (WCAG 2.1 success criterion 2.3.1 "Three Flashes or Below Threshold",
// which follows ITU-R BT.1702 and the broadcast flash guidance):
// - relative luminance L = 0.2126 R + 0.7152 G + 0.0722 B on sRGB-decoded components;
// - a transition is a change of L by 0.1 or more (of the maximum, 1.0) between a local
//   extreme and the next, where the darker state is below 0.80; a flash is a pair of
//   opposing transitions;
// - a red transition is a change of more than 20 in (R - G - B) x 320 (negatives as 0)
//   where a state is saturated red, R / (R + G + B) >= 0.8 (a state that is not
//   saturated red counts as 0);
// - the threshold is broken when, within any one second, an area of more than a quarter of
//   the picture flashes more than three times (more than six transitions).
// The picture is followed as a grid of patches, each by its mean colour in linear light (as
// the eye sees a region): what moves across a patch changes its mean little, what flashes
// over it changes it all. The area of a moment is the share of the picture in patches past
// the limit in the second that ends there.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace flash {

inline constexpr double transition_luminance = 0.1;
inline constexpr double darker_state_below = 0.8;
inline constexpr double red_saturation = 0.8;
inline constexpr double red_transition = 20.0;
inline constexpr int transitions_allowed = 6;  // three flashes in any one second
inline constexpr double area_allowed = 0.25;
// A flash count is reported where at least this share of the picture reaches it (single
// pixels of noise say nothing).
inline constexpr double counted_area = 0.01;
// Patches across and down (fewer where the picture is smaller).
inline constexpr int grid_cells = 5;

// One second of the sequence (pictures [second x rate, (second + 1) x rate)), the worst of
// the one-second windows that end in it.
struct FlashSecond {
    std::int64_t second = 0;
    double general_flashes = 0;  // flashes (half transitions) over at least `counted_area`
    double red_flashes = 0;
    double general_area = 0;  // the share of the picture with more than three flashes
    double red_area = 0;
    bool over_threshold() const { return general_area > area_allowed || red_area > area_allowed; }
};

// Relative luminance and red measure of linear components (0..1) and of 8-bit sRGB ones.
double linear_luminance(double r, double g, double b);
double linear_red_measure(double r, double g, double b);
double relative_luminance(std::uint8_t r, std::uint8_t g, std::uint8_t b);
double red_measure(std::uint8_t r, std::uint8_t g, std::uint8_t b);

class FlashAnalyser {
public:
    // Pictures of `width` x `height` RGB bytes at `pictures_per_second` (at most 127).
    FlashAnalyser(int width, int height, double pictures_per_second);

    void add_picture(std::span<const std::uint8_t> rgb);
    // The seconds so far (the last one perhaps incomplete).
    const std::vector<FlashSecond>& seconds() const { return seconds_; }
    std::int64_t pictures() const { return pictures_; }
    double rate() const { return rate_; }

private:
    // Follows one measure of one pixel from extreme to extreme.
    struct Tracker {
        float low = 0, high = 0;    // before the first transition: the extremes so far
        std::int8_t direction = 0;  // of the last transition; 0: none yet
        bool started = false;
        // Whether `value` completes a transition.
        bool see(float value, float step, bool needs_dark_state);
    };
    struct History {
        std::uint64_t recent = 0, older = 0;  // one bit a picture: a transition completed there
        void push(bool transition);
        int count(int window) const;
    };

    int width_, height_, pixels_;
    double rate_;
    int window_;  // pictures less than a second apart: ceil(rate)
    std::size_t cells_ = 0;
    std::vector<std::uint32_t> cell_of_pixel_;
    std::vector<std::int64_t> cell_pixels_;
    std::vector<Tracker> luminance_, red_;
    std::vector<History> luminance_history_, red_history_;
    std::vector<FlashSecond> seconds_;
    std::int64_t pictures_ = 0;
};

}  // namespace flash
