// flash_check: whether the show's pictures stay under the general and red flash thresholds
// (WCAG 2.1 success criterion 2.3.1, ITU-R BT.1702; tools/flash/flash_analysis.h has the
// rules as counted here).
//
//   flash_check [--data DIR] [--calm]     runs the show headless from its first retrace,
//                                         the card fitted as ULTRASND says (240,1,1,5
//                                         when it is not set), and checks every retrace
//   flash_check [--data DIR] FILE         decodes a video through ffmpeg and checks its
//                                         pictures at the file's frame rate; where the
//                                         show's files are found, its seconds are named
//                                         by the parts of a run from the show's start
//
// Prints a line per second of show time (flashes, red flashes, the share of the picture
// flashing more than three times, the part of the show), the worst second and a verdict.
// Exit status: 0 under the threshold, 1 above it, 2 when nothing could be checked. A line
// also counts the seconds in which any patch of the picture flashes more than three times
// (the calm view keeps that at none).
// With --calm it also prints, for each part, how far the calm pictures are from the exact
// ones (the mean absolute difference per 8-bit channel).
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/session/calm_view.h"
#include "host/session/data_folder.h"
#include "host/session/options.h"
#include "host/session/part_map.h"
#include "host/session/screen_rgb.h"
#include "host/session/session.h"
#include "host/session/show_parts.h"
#include "host/session/show_time.h"
#include "pc/firmware/firmware.h"
#include "tools/flash/flash_analysis.h"

namespace {

struct Arguments {
    std::string data_dir;
    std::string file;
    bool calm = false;
    int calm_retraces = calm_blend_retraces;
};

constexpr const char* usage = "usage: flash_check [--data DIR] [--calm]   check the show, run headless\n"
                              "       flash_check [--data DIR] FILE       check a video file (decoded by ffmpeg)\n";

std::optional<Arguments> parse(int argc, char** argv)
{
    Arguments a;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--calm") a.calm = true;
        else if (arg == "--data" && i + 1 < argc) a.data_dir = argv[++i];
        else if (arg == "--calm-retraces" && i + 1 < argc) {  // for measuring other blends
            a.calm_retraces = std::atoi(argv[++i]);
            if (a.calm_retraces < 1 || a.calm_retraces > 64) return std::nullopt;
            a.calm = true;
        } else if (arg == "-h" || arg == "--help") {
            std::fputs(usage, stdout);
            std::exit(0);
        } else if (!arg.empty() && arg[0] != '-' && a.file.empty()) a.file = arg;
        else return std::nullopt;
    }
    if (!a.file.empty() && a.calm) return std::nullopt;
    return a;
}

double show_rate() { return 70000.0 / (retrace_seconds(70001) - retrace_seconds(1)); }

// The parts a second of the show passes through ("intro", "intro/prism"), by the pictures'
// retraces (picture 0 is retrace 1).
class PartsBySecond {
public:
    void note(std::int64_t second, std::optional<std::size_t> part)
    {
        if (!part) return;
        if (static_cast<std::int64_t>(parts_.size()) <= second) parts_.resize(static_cast<std::size_t>(second) + 1);
        auto& list = parts_[static_cast<std::size_t>(second)];
        if (list.empty() || list.back() != *part) list.push_back(*part);
    }
    std::string of(std::int64_t second) const
    {
        if (second >= static_cast<std::int64_t>(parts_.size()) || parts_[static_cast<std::size_t>(second)].empty())
            return "-";
        std::string text;
        for (const std::size_t p : parts_[static_cast<std::size_t>(second)]) {
            if (!text.empty()) text += '/';
            text += show_part_names[p];
        }
        return text;
    }

private:
    std::vector<std::vector<std::size_t>> parts_;
};

int report(const flash::FlashAnalyser& analyser, const PartsBySecond& parts)
{
    std::printf("%7s %8s %5s %6s %6s  %s\n", "second", "flashes", "red", "area", "red", "part");
    const flash::FlashSecond* worst = nullptr;
    std::set<std::string> parts_over;
    int seconds_over = 0;
    for (const flash::FlashSecond& s : analyser.seconds()) {
        const bool over = s.over_threshold();
        std::printf("%4lld:%02lld %8.1f %5.1f %6.3f %6.3f  %s%s\n", static_cast<long long>(s.second / 60),
                    static_cast<long long>(s.second % 60), s.general_flashes, s.red_flashes, s.general_area, s.red_area,
                    parts.of(s.second).c_str(), over ? "  ABOVE THE THRESHOLD" : "");
        if (over) {
            ++seconds_over;
            parts_over.insert(parts.of(s.second));
        }
        const auto weight = [](const flash::FlashSecond& x) {
            return std::max(x.general_area, x.red_area) * 1000 + std::max(x.general_flashes, x.red_flashes);
        };
        if (!worst || weight(s) > weight(*worst)) worst = &s;
    }
    if (!worst) {
        std::fprintf(stderr, "flash_check: there were no pictures to check\n");
        return 2;
    }
    std::printf("%lld pictures at %.3f a second\n", static_cast<long long>(analyser.pictures()), analyser.rate());
    std::printf("worst second: %lld:%02lld (%s), %.1f flashes and %.1f red flashes, %.1f %% of the picture above "
                "three flashes (%.1f %% red)\n",
                static_cast<long long>(worst->second / 60), static_cast<long long>(worst->second % 60),
                parts.of(worst->second).c_str(), worst->general_flashes, worst->red_flashes, worst->general_area * 100,
                worst->red_area * 100);
    // The stricter reading: any area, down to `counted_area` of the picture (WCAG's quarter
    // of a 10-degree field is smaller than a quarter of the picture).
    int seconds_flashing = 0;
    std::set<std::string> parts_flashing;
    for (const flash::FlashSecond& s : analyser.seconds())
        if (s.general_flashes > 3 || s.red_flashes > 3) {
            ++seconds_flashing;
            parts_flashing.insert(parts.of(s.second));
        }
    std::string flashing;
    for (const std::string& p : parts_flashing) flashing += (flashing.empty() ? " (" : ", ") + p;
    std::printf("at any area: %d second%s with more than three flashes%s\n", seconds_flashing,
                seconds_flashing == 1 ? "" : "s", flashing.empty() ? "" : (flashing + ")").c_str());
    if (seconds_over == 0) {
        std::printf("verdict: under the flash threshold in every second\n");
        return 0;
    }
    std::string names;
    for (const std::string& p : parts_over) names += (names.empty() ? "" : ", ") + p;
    std::printf("verdict: above the flash threshold in %d second%s (%s)\n", seconds_over, seconds_over == 1 ? "" : "s",
                names.c_str());
    return 1;
}

// How far the calm pictures are from the exact ones, per part.
struct Difference {
    std::array<double, show_part_names.size()> sum{};
    std::array<std::int64_t, show_part_names.size()> pictures{};
    void add(std::size_t part, const ScreenRgb& exact, const ScreenRgb& calm)
    {
        std::int64_t total = 0;
        for (std::size_t i = 0; i < exact.size(); ++i) total += std::abs(int{exact[i]} - int{calm[i]});
        sum[part] += static_cast<double>(total) / static_cast<double>(exact.size());
        ++pictures[part];
    }
    void print(int retraces) const
    {
        std::printf("the calm view (%d retraces) against the exact pictures, mean absolute difference per channel:\n",
                    retraces);
        for (std::size_t p = 0; p < show_part_names.size(); ++p)
            if (pictures[p])
                std::printf("  %-10s %8.4f  (%lld retraces)\n", std::string(show_part_names[p]).c_str(),
                            sum[p] / static_cast<double>(pictures[p]), static_cast<long long>(pictures[p]));
    }
};

int check_show(const Arguments& a)
{
    if (!std::getenv("ULTRASND")) setenv("ULTRASND", "240,1,1,5", 1);
    HostOptions options;
    options.headless = true;
    options.data_dir = a.data_dir;
    if (std::string error; !enter_data_folder(options, error)) {
        std::fprintf(stderr, "flash_check: %s\n", error.c_str());
        return 2;
    }
    flash::FlashAnalyser analyser(screen_width, screen_height, show_rate());
    PartsBySecond parts;
    PartFollower follower;
    CalmView calm(a.calm_retraces);
    Difference difference;
    ScreenRgb exact{}, shown{};
    HostHooks hooks;
    hooks.quiet = true;
    hooks.on_retrace = [&](std::int64_t) {
        current_screen_rgb(exact);
        if (a.calm) calm.present(exact, shown);
        const ScreenRgb& picture = a.calm ? shown : exact;
        const auto second =
            static_cast<std::int64_t>(std::floor(static_cast<double>(analyser.pictures()) / analyser.rate()));
        const std::optional<std::size_t> part = part_at(follower.starts(), analyser.pictures() + 1);
        parts.note(second, part);
        if (a.calm && part) difference.add(*part, exact, shown);
        analyser.add_picture(picture);
    };
    hooks.on_every_retrace = [&](std::int64_t frame) { follower.see(frame); };
    // The show's own console text says nothing here.
    pc::set_console_output([](std::string_view) {});
    const int status = run_session(options, pc::TimeMode::virtual_time, hooks);
    if (status != 0) {
        std::fprintf(stderr,
                     "flash_check: the show ended with status %d (is its data in the current folder? --data DIR)\n",
                     status);
        return 2;
    }
    std::printf("the show with the card at ULTRASND=%s, %s view\n", std::getenv("ULTRASND"), a.calm ? "calm" : "exact");
    const int verdict = report(analyser, parts);
    if (a.calm) difference.print(a.calm_retraces);
    return verdict;
}

struct PipeCloser {
    void operator()(std::FILE* f) const { pclose(f); }
};

std::string quoted(const std::string& text)
{
    std::string q = "'";
    for (const char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::optional<double> file_rate(const std::string& file)
{
    const std::string command =
        "ffprobe -v error -select_streams v:0 -show_entries stream=avg_frame_rate -of csv=p=0 " + quoted(file) +
        " 2>/dev/null";
    const std::unique_ptr<std::FILE, PipeCloser> pipe(popen(command.c_str(), "r"));
    if (!pipe) return std::nullopt;
    char line[128] = {};
    if (!std::fgets(line, sizeof line, pipe.get())) return std::nullopt;
    long long num = 0, den = 1;
    if (std::sscanf(line, "%lld/%lld", &num, &den) < 1 || num <= 0 || den <= 0) return std::nullopt;
    return static_cast<double>(num) / static_cast<double>(den);
}

// The parts each second of a recording from the show's start shows, from a silent run of
// the show (nothing when its files are not found).
PartsBySecond parts_of_a_recording(const Arguments& a, std::int64_t seconds)
{
    PartsBySecond parts;
    HostOptions options;
    options.headless = true;
    options.data_dir = a.data_dir;
    if (std::string error; !enter_data_folder(options, error)) return parts;
    if (!std::getenv("ULTRASND")) setenv("ULTRASND", "240,1,1,5", 1);
    const std::function<void(std::string_view)> console = pc::set_console_output([](std::string_view) {});
    const PartMap map = map_show_parts(options);
    pc::set_console_output(console);
    for (std::int64_t s = 0; s < seconds; ++s)
        for (std::int64_t f = retrace_at_seconds(static_cast<double>(s));
             f < retrace_at_seconds(static_cast<double>(s + 1)); ++f)
            parts.note(s, part_at(map.starts, std::max<std::int64_t>(f, 1)));
    return parts;
}

int check_file(const Arguments& a)
{
    // Shares of the picture are what the rules judge: any size decodes to the same grid.
    constexpr int width = 320, height = 240;
    const std::optional<double> rate = file_rate(a.file);
    if (!rate) {
        std::fprintf(stderr, "flash_check: cannot read the frame rate of %s (is it a video? is ffprobe installed?)\n",
                     a.file.c_str());
        return 2;
    }
    if (*rate > 127) {
        std::fprintf(stderr, "flash_check: %s runs at %.1f frames a second; at most 127 are checked\n", a.file.c_str(),
                     *rate);
        return 2;
    }
    const std::string command = "ffmpeg -v error -nostdin -i " + quoted(a.file) +
                                " -map 0:v:0 -vf scale=" + std::to_string(width) + ":" + std::to_string(height) +
                                ":flags=area -pix_fmt rgb24 -f rawvideo -";
    const std::unique_ptr<std::FILE, PipeCloser> pipe(popen(command.c_str(), "r"));
    if (!pipe) {
        std::fprintf(stderr, "flash_check: cannot start ffmpeg: %s\n", std::strerror(errno));
        return 2;
    }
    flash::FlashAnalyser analyser(width, height, *rate);
    std::vector<std::uint8_t> picture(static_cast<std::size_t>(width) * height * 3);
    while (std::fread(picture.data(), 1, picture.size(), pipe.get()) == picture.size()) analyser.add_picture(picture);
    std::printf("%s\n", a.file.c_str());
    return report(analyser, parts_of_a_recording(a, static_cast<std::int64_t>(analyser.seconds().size())));
}

}  // namespace

int main(int argc, char** argv)
{
    const std::optional<Arguments> a = parse(argc, argv);
    if (!a) {
        std::fputs(usage, stderr);
        return 2;
    }
    return a->file.empty() ? check_show(*a) : check_file(*a);
}
