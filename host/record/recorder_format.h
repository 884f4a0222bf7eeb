// What a recording is made of: the exact frame rate of the emulated VGA, the audio
// samples that belong to a stretch of frames, the two kinds of file, and the encoder's
// command line for each.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pc/clock.h"

namespace recording {

// One video frame per emulated retrace: the dot clock over the dots of a frame
// (25,175,000 / 359,200, about 70.086 frames per second).
constexpr std::int64_t frame_rate_numerator = pc::vga_dot_hz;
constexpr std::int64_t frame_rate_denominator = pc::dots_per_line * pc::lines_per_frame;

// The card's output rate with the 14 voices the show runs.
constexpr std::int64_t audio_rate = 44'100;

constexpr int native_width = 320;
constexpr int native_height = 200;

// Stereo sample frames that fit into the first `frames` video frames, rounded down.
constexpr std::int64_t audio_frames_for_video(std::int64_t frames)
{
    return static_cast<std::int64_t>(static_cast<__int128>(frames) * frame_rate_denominator * audio_rate /
                                     frame_rate_numerator);
}

// With an output rate of `rate` frames per second (below the retrace rate), output frame
// `index` (from 0, at index / rate seconds) shows the retrace on the screen at that moment:
// retrace n (from 1) is shown from (n - 1) to n retrace periods after the first.
constexpr std::int64_t retrace_shown_by_output_frame(std::int64_t index, std::int64_t rate)
{
    return static_cast<std::int64_t>(static_cast<__int128>(index) * frame_rate_numerator /
                                     (static_cast<__int128>(rate) * frame_rate_denominator)) +
           1;
}

enum class Container { matroska, mp4 };

// The kind of file a name asks for (by its extension, in any case), if it is one we write.
std::optional<Container> container_for(const std::string& path);

struct Plan {
    Container container = Container::matroska;
    int width = native_width;  // of the encoded picture
    int height = native_height;
    int rate = 0;             // output frames per second; 0: one per retrace
    std::string output_path;  // where the encoder writes (the temporary name)
    int video_fd = 3;         // the encoder's descriptors for the two raw streams
    int audio_fd = 4;
};

// The default picture size for a container: the native screen for the lossless master,
// an exact 4:3 frame with whole scale factors (5 x 6) for sharing.
void default_size(Container container, int& width, int& height);

// The sample aspect ratio that shows a width x height picture of the screen at 4:3,
// reduced: 4 * height : 3 * width.
void sample_aspect(int width, int height, std::int64_t& numerator, std::int64_t& denominator);

// The encoder's arguments (without the program's name): raw RGB frames on one
// descriptor, raw 16-bit stereo on the other, in the machine's byte order. The output is
// named with the "file:" protocol, so that no name is taken as an option or another
// protocol.
std::vector<std::string> encoder_arguments(const Plan& plan);

}  // namespace recording
