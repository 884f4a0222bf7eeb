#include "host/options.h"

#include <charconv>
#include <cstring>

namespace {

bool parse_frame(const std::string& text, std::int64_t& value)
{
    const char* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc{} && p == end && value >= 0;
}

bool parse_size(const std::string& text, int& width, int& height)
{
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    std::int64_t w = 0, h = 0;
    if (!parse_frame(text.substr(0, x), w) || !parse_frame(text.substr(x + 1), h)) return false;
    if (w < 2 || h < 2 || w > 7680 || h > 4320 || w % 2 || h % 2) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

}  // namespace

const char* host_usage()
{
    return "usage: vompa [options]\n"
           "  --headless              run in virtual time, without a window or audio device\n"
           "  --esc-at-frame N        press Esc at retrace N and hold it\n"
           "  --max-frames N          stop after retrace N (exit status 3)\n"
           "  --screenshot N:FILE.png save the screen as shown at retrace N (repeatable)\n"
           "  --trace FILE            one line per retrace: frame mode song_position song_row\n"
           "                          pixels_crc32 dac_crc32\n"
           "  --wav FILE              write the sound card's output as a WAV file\n"
           "  --record FILE.mkv|.mp4  (headless) record the show as a video with its sound\n"
           "  --record-size WxH       the recorded picture's size\n"
           "  --stats                 (window) report the presented frame rate at the end\n"
           "The show is started from the folder that holds \"vompa.mod\" and \"chin\";\n"
           "ULTRASND (for example 240,1,1,5) tells it where the sound card is.\n";
}

std::optional<HostOptions> parse_host_options(int argc, char** argv, std::string& error)
{
    HostOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--headless") o.headless = true;
        else if (arg == "--help" || arg == "-h") o.help = true;
        else if (arg == "--stats") o.stats = true;
        else if (arg == "--esc-at-frame" || arg == "--max-frames") {
            std::int64_t n = 0;
            if (!value(v)) return std::nullopt;
            if (!parse_frame(v, n)) {
                error = arg + " takes a frame number, not \"" + v + "\"";
                return std::nullopt;
            }
            (arg == "--esc-at-frame" ? o.esc_at_frame : o.max_frames) = n;
        } else if (arg == "--screenshot") {
            if (!value(v)) return std::nullopt;
            const auto colon = v.find(':');
            std::int64_t n = 0;
            if (colon == std::string::npos || !parse_frame(v.substr(0, colon), n) || colon + 1 == v.size()) {
                error = "--screenshot takes N:FILE.png, not \"" + v + "\"";
                return std::nullopt;
            }
            o.screenshots.push_back(Screenshot{n, v.substr(colon + 1)});
        } else if (arg == "--trace") {
            if (!value(o.trace_path)) return std::nullopt;
        } else if (arg == "--wav") {
            if (!value(o.wav_path)) return std::nullopt;
        } else if (arg == "--record") {
            if (!value(o.record_path)) return std::nullopt;
        } else if (arg == "--record-size") {
            if (!value(v)) return std::nullopt;
            if (!parse_size(v, o.record_width, o.record_height)) {
                error = "--record-size takes WxH with even sizes, for example 1440x1080, not \"" + v + "\"";
                return std::nullopt;
            }
        } else {
            error = "unknown option \"" + arg + "\"";
            return std::nullopt;
        }
    }
    return o;
}
