// The window host in real time against the headless host in virtual time, over the first
// ten seconds of the show with the card: the same pictures at the same retraces, and the
// same sound (scripts/compare_window_headless.sh prints these figures for the whole show).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/machine_fixture.h"

namespace {

constexpr int frames = 700;  // ten seconds

// The retrace at which each picture (screen and palette checksums) first appears.
std::map<std::string, long long> first_appearances(const std::string& trace)
{
    std::map<std::string, long long> first;
    std::istringstream lines(trace);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        long long frame = 0;
        std::string mode, position, row, pixels, dac;
        if (fields >> frame >> mode >> position >> row >> pixels >> dac) first.emplace(pixels + dac, frame);
    }
    return first;
}

struct Sound {
    std::uint32_t rate = 0;
    std::vector<std::int16_t> samples;  // interleaved stereo
};

Sound read_wav(const std::string& path)
{
    const std::string bytes = read_file(path);
    Sound s;
    if (bytes.size() < 44 || bytes.compare(36, 4, "data") != 0) return s;
    const auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[i])); };
    s.rate = byte(24) | byte(25) << 8 | byte(26) << 16 | byte(27) << 24;
    for (std::size_t i = 44; i + 1 < bytes.size(); i += 2)
        s.samples.push_back(static_cast<std::int16_t>(byte(i) | byte(i + 1) << 8));
    return s;
}

// Steps of more than 8000 between neighbouring frames of a channel; neighbouring frames
// that both step count once.
int large_steps(const std::vector<std::int16_t>& s)
{
    int count = 0;
    std::size_t last = 0;
    for (std::size_t i = 2; i < s.size(); ++i) {
        if (std::abs(s[i] - s[i - 2]) <= 8000) continue;
        if (count == 0 || i / 2 > last + 1) ++count;
        last = i / 2;
    }
    return count;
}

std::size_t first_sound(const std::vector<std::int16_t>& s)
{
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i]) return i / 2;
    return s.size() / 2;
}

double correlation(const std::int16_t* a, const std::int16_t* b, std::size_t n)
{
    double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    for (std::size_t i = 0; i < n; ++i) {
        sa += a[i];
        sb += b[i];
        saa += double(a[i]) * a[i];
        sbb += double(b[i]) * b[i];
        sab += double(a[i]) * b[i];
    }
    const double va = saa - sa * sa / double(n), vb = sbb - sb * sb / double(n);
    if (va <= 0 || vb <= 0) return va == vb ? 1.0 : 0.0;
    return (sab - sa * sb / double(n)) / std::sqrt(va * vb);
}

TEST(WindowTiming, TheWindowShowsAndSoundsWhatTheHeadlessHostDoes)
{
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
    const ScratchFolder scratch = make_show_folder();
    const std::string& dir = scratch.path();
    const std::string limit = " --max-frames " + std::to_string(frames);
    std::string out;
    run_command("cd " + dir + " && ULTRASND=240,1,1,5 " VOMPA_BINARY " --headless --trace h.txt --wav h.wav" + limit +
                    " >/dev/null 2>&1",
                out);
    run_real_time_command("cd " + dir + " && ULTRASND=240,1,1,5 SDL_AUDIODRIVER=dummy " + on_display() +
                              " -s '-screen 0 1280x1024x24' " VOMPA_BINARY " --trace w.txt --wav w.wav" + limit +
                              " >/dev/null 2>&1",
                          out, RealTimeRun::alone);

    const auto headless = first_appearances(read_file(dir + "/h.txt"));
    const auto window = first_appearances(read_file(dir + "/w.txt"));
    ASSERT_GT(headless.size(), 20u) << "the intro and the prism's first pictures";
    for (const auto& [picture, frame] : headless) {
        const auto shown = window.find(picture);
        ASSERT_NE(shown, window.end()) << "picture first shown headless at retrace " << frame;
        EXPECT_LE(std::abs(shown->second - frame), 1) << "picture first shown headless at retrace " << frame;
    }

    const Sound h = read_wav(dir + "/h.wav"), w = read_wav(dir + "/w.wav");
    ASSERT_GT(h.rate, 0u);
    ASSERT_EQ(h.rate, w.rate);
    EXPECT_LE(std::abs(large_steps(h.samples) - large_steps(w.samples)), 2);
    const std::size_t h0 = first_sound(h.samples), w0 = first_sound(w.samples);
    const std::size_t seconds = (std::min(h.samples.size() / 2 - h0, w.samples.size() / 2 - w0)) / h.rate;
    ASSERT_GE(seconds, 8u);
    for (std::size_t s = 0; s < seconds; ++s) {
        const std::size_t n = 2 * std::size_t{h.rate};
        EXPECT_GE(correlation(&h.samples[2 * h0 + s * n], &w.samples[2 * w0 + s * n], n), 0.99)
            << "second " << s << " after the first sample";
    }
}

}  // namespace

namespace {

// The window host's run from retrace 1220 while it loses the processor again and again (20
// ms stopped in every 50, as a loaded machine takes it away), against the headless run:
// the same trace and the same WAV file, byte for byte. Each time the window's machine
// wakes far behind the wall clock.
TEST(WindowTiming, UnderLoadTheWindowsTraceAndSoundAreTheHeadlessOnesExactly)
{
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
    const ScratchFolder folder = make_show_folder();
    const std::string& dir = folder.path();
    const std::string run = " --start-at f1220 --max-frames 1640 --trace {k}.txt --wav {k}.wav >/dev/null 2>&1";
    const auto with = [&run](const char* kind) {
        std::string text = run;
        for (std::size_t at; (at = text.find("{k}")) != std::string::npos;) text.replace(at, 3, kind);
        return text;
    };
    std::string out;
    run_command("cd " + dir + " && ULTRASND=240,1,1,5 " VOMPA_BINARY " --headless" + with("h"), out);
    std::ofstream(dir + "/loaded.sh") << "ULTRASND=240,1,1,5 SDL_AUDIODRIVER=dummy " VOMPA_BINARY << with("w")
                                      << " &\np=$!\nsleep 1\n"
                                      << "while kill -STOP $p 2>/dev/null; do sleep 0.02; kill -CONT $p; sleep 0.03; "
                                         "done\nwait $p\n";
    run_real_time_command(
        "cd " + dir + " && " + on_display() + " -s '-screen 0 1280x1024x24' timeout -s KILL 120 sh loaded.sh", out);
    const std::string h_trace = read_file(dir + "/h.txt"), w_trace = read_file(dir + "/w.txt");
    ASSERT_FALSE(h_trace.empty());
    EXPECT_TRUE(w_trace == h_trace) << "the window's trace is the headless one";
    const std::string h_wav = read_file(dir + "/h.wav"), w_wav = read_file(dir + "/w.wav");
    ASSERT_GT(h_wav.size(), 44u);
    EXPECT_EQ(w_wav.size(), h_wav.size());
    if (w_wav != h_wav && w_wav.size() == h_wav.size()) {
        std::size_t first = 44;
        while (w_wav[first] == h_wav[first]) ++first;
        ADD_FAILURE() << "the sound differs from sample frame " << (first - 44) / 4;
    }
}

}  // namespace
