#include "host/record/recorder_format.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <numeric>

namespace recording {

namespace {

bool ends_with_nocase(const std::string& text, const std::string& suffix)
{
    if (text.size() < suffix.size()) return false;
    return std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                      [](char wanted, char c) { return std::tolower(static_cast<unsigned char>(c)) == wanted; });
}

std::string fraction(std::int64_t numerator, std::int64_t denominator)
{
    return std::to_string(numerator) + "/" + std::to_string(denominator);
}

}  // namespace

std::optional<Container> container_for(const std::string& path)
{
    if (ends_with_nocase(path, ".mkv")) return Container::matroska;
    if (ends_with_nocase(path, ".mp4")) return Container::mp4;
    return std::nullopt;
}

void default_size(Container container, int& width, int& height)
{
    width = container == Container::matroska ? native_width : native_width * 5;
    height = container == Container::matroska ? native_height : native_height * 6;
}

void sample_aspect(int width, int height, std::int64_t& numerator, std::int64_t& denominator)
{
    numerator = 4 * static_cast<std::int64_t>(height);
    denominator = 3 * static_cast<std::int64_t>(width);
    const std::int64_t g = std::gcd(numerator, denominator);
    numerator /= g;
    denominator /= g;
}

std::vector<std::string> encoder_arguments(const Plan& plan)
{
    const bool little = std::endian::native == std::endian::little;
    // Both inputs are fully described here, so the encoder must not read ahead to probe
    // them: while it opens one input it reads nothing from the other, and seconds of
    // probing on one pipe would stall the show on the other.
    const std::vector<std::string> no_probing = {"-probesize",         "32", "-analyzeduration", "0",
                                                 "-thread_queue_size", "64"};
    // One picture per retrace at the retrace rate, or the chosen whole rate.
    const std::int64_t rate_numerator = plan.rate ? plan.rate : frame_rate_numerator;
    const std::int64_t rate_denominator = plan.rate ? 1 : frame_rate_denominator;
    std::vector<std::string> a = {"-hide_banner", "-nostdin", "-loglevel", "error", "-y"};
    a.insert(a.end(), no_probing.begin(), no_probing.end());
    a.insert(a.end(), {// video: one raw RGB picture of the screen per retrace
                       "-f", "rawvideo", "-pixel_format", "rgb24", "-video_size",
                       std::to_string(native_width) + "x" + std::to_string(native_height), "-framerate",
                       fraction(rate_numerator, rate_denominator), "-i", "pipe:" + std::to_string(plan.video_fd)});
    a.insert(a.end(), no_probing.begin(), no_probing.end());
    a.insert(a.end(), {// audio: the card's interleaved 16-bit stereo
                       "-f", little ? "s16le" : "s16be", "-ar", std::to_string(audio_rate), "-ac", "2", "-i",
                       "pipe:" + std::to_string(plan.audio_fd), "-map", "0:v", "-map", "1:a"});

    std::int64_t sar_num = 0, sar_den = 0;
    sample_aspect(plan.width, plan.height, sar_num, sar_den);
    const std::string size = std::to_string(plan.width) + ":" + std::to_string(plan.height);
    std::string filter;
    if (plan.container == Container::mp4) {
        // H.264 carries YUV: convert at the native size with the HD matrix (and say so
        // below, so players do not guess), enlarge with every sample nearest, then take
        // the half-size colour planes as averages of the blocks they cover rather than
        // one pixel of each, which would smear colours at the blocks' edges.
        filter = "scale=flags=neighbor:out_color_matrix=bt709:out_range=tv,format=yuv444p,"
                 "scale=" +
                 size + ":flags=neighbor,format=yuv444p,scale=flags=area,format=yuv420p,";
    } else if (plan.width != native_width || plan.height != native_height) {
        filter = "scale=" + size + ":flags=neighbor,";
    }
    filter += "setsar=" + fraction(sar_num, sar_den);
    a.insert(a.end(), {"-vf", filter});

    if (plan.container == Container::matroska) {
        // Lossless: FFV1 keeps the RGB pixels exactly. The range coder with the large
        // context model, carried over one second of frames, makes the file a third
        // smaller than the defaults at the same speed; slices spread it over the cores.
        a.insert(a.end(), {"-c:v", "ffv1", "-level", "3", "-coder", "1", "-context", "1", "-g", "70", "-slices", "16",
                           "-slicecrc", "1", "-c:a", "flac", "-f", "matroska"});
    } else {
        // The time scale of the video track is the frame rate's own numerator in lowest
        // terms, so every frame's time is exact.
        const std::int64_t g = std::gcd(rate_numerator, rate_denominator);
        a.insert(a.end(), {"-c:v",
                           "libx264",
                           "-preset",
                           "veryfast",
                           "-crf",
                           "18",
                           "-pix_fmt",
                           "yuv420p",
                           "-colorspace",
                           "bt709",
                           "-color_primaries",
                           "bt709",
                           "-color_trc",
                           "bt709",
                           "-color_range",
                           "tv",
                           "-video_track_timescale",
                           std::to_string(rate_numerator / g),
                           "-c:a",
                           "aac",
                           "-b:a",
                           "192k",
                           "-movflags",
                           "+faststart",
                           "-f",
                           "mp4"});
    }
    a.push_back("file:" + plan.output_path);
    return a;
}

}  // namespace recording
