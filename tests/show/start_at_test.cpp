// --start-at against the stored whole show (tests/show/golden): started at any part or
// moment, the headless run's trace and sound are exactly the tail of the whole run's.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/session/session.h"
#include "host/session/show_parts.h"
#include "host/session/start_at.h"
#include "music/music.h"
#include "pc/firmware/firmware.h"
#include "pc/machine.h"
#include "support/crc32.h"
#include "support/gzip_file.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/show_trace.h"
#include "tests/support/sound_summary.h"

namespace {

const std::string golden = std::string(VOMPA_SOURCE_DIR) + "/tests/show/golden/";

// The lines of `text` from line `first` (1-based) on.
std::string lines_from(const std::string& text, std::int64_t first)
{
    std::size_t at = 0;
    for (std::int64_t line = 1; line < first && at != std::string::npos; ++line) {
        at = text.find('\n', at);
        if (at != std::string::npos) ++at;
    }
    return at == std::string::npos ? std::string() : text.substr(at);
}

std::uint64_t stored_sound_frames(const std::string& summary)
{
    const auto at = summary.rfind("frames ");
    return at == std::string::npos ? 0 : std::stoull(summary.substr(at + 7));
}

// The stored per-second lines from `second` on, with the closing frame count.
std::string stored_seconds_from(const std::string& summary, std::uint64_t second)
{
    std::istringstream in(summary);
    std::string line, kept;
    while (std::getline(in, line))
        if (line.starts_with("frames ") || std::stoull(line) >= second) kept += line + "\n";
    return kept;
}

std::int64_t stored_part_start(const std::string& name)
{
    std::istringstream in(read_file(golden + "parts.txt"));
    std::string line;
    while (std::getline(in, line))
        if (line.starts_with(name + ":")) return std::stoll(line.substr(name.size() + 1));
    return -1;
}

struct TailRun {
    std::int64_t start = 0;
    std::string trace;
    std::vector<std::int16_t> sound;
};

// `lead`: how much sooner than the start the sound handed on begins, as a recording asks.
TailRun run_from(const char* when, const char* card, pc::Time lead = 0)
{
    // The show reads its files in the current folder.
    const TemporaryFolder folder;
    for (const char* name : {"vompa.mod", "chin"})
        folder.write(name, read_file(std::string(VOMPA_SOURCE_DIR) + "/data/" + name));
    const ScopedVariable setting("ULTRASND", card);
    auto console = pc::set_console_output([](std::string_view) {});
    HostOptions options;
    options.headless = true;
    options.start_at = when;
    options.trace_path = folder.path() + "/trace.txt";
    options.max_frames = 20000;
    options.no_card = !card;
    if (!card) options.esc_at_frame = 3400;  // as the stored run without the card
    TailRun run;
    HostHooks hooks;
    const bool found = start_frame_for(options, run.start);
    hooks.start_frame = run.start;
    hooks.sound_lead = lead;
    hooks.on_audio = [&run](std::span<const std::int16_t> s) { run.sound.insert(run.sound.end(), s.begin(), s.end()); };
    if (found) run_session(options, pc::TimeMode::virtual_time, hooks);
    pc::set_console_output(std::move(console));
    run.trace = read_file(options.trace_path);
    return run;
}

// A run from the show's start with the card, headless in virtual time, up to `max_frames`.
void run_whole_show(HostHooks& hooks, std::optional<std::int64_t> max_frames = std::nullopt)
{
    const TemporaryFolder folder;
    for (const char* name : {"vompa.mod", "chin"})
        folder.write(name, read_file(std::string(VOMPA_SOURCE_DIR) + "/data/" + name));
    const ScopedVariable setting("ULTRASND", "240,1,1,5");
    auto console = pc::set_console_output([](std::string_view) {});
    HostOptions options;
    options.headless = true;
    options.max_frames = max_frames;
    run_session(options, pc::TimeMode::virtual_time, hooks);
    pc::set_console_output(std::move(console));
}

// The sound the card has made when retrace `frame` begins, in a whole run.
std::vector<std::int16_t> whole_run_sound_before(std::int64_t frame)
{
    std::vector<std::int16_t> made;
    HostHooks hooks;
    hooks.on_audio = [&made](std::span<const std::int16_t> s) { made.insert(made.end(), s.begin(), s.end()); };
    run_whole_show(hooks, frame);
    return made;
}

class StartAt : public testing::TestWithParam<std::string> {};

TEST_P(StartAt, TraceAndSoundAreTheTailOfTheWholeShow)
{
    const std::string when = GetParam();
    const TailRun run = run_from(when.c_str(), "240,1,1,5");
    ASSERT_GT(run.start, 0) << when;
    if (part_index(when)) {
        EXPECT_EQ(run.start, stored_part_start(when)) << "where the part begins, as parts.txt has it";
    }

    std::string stored_trace;
    ASSERT_TRUE(read_gzip_file(golden + "with_card_trace.txt.gz", stored_trace));
    const std::string tail = lines_from(stored_trace, run.start);
    ASSERT_FALSE(tail.empty());
    EXPECT_TRUE(run.trace == tail) << "the trace from retrace " << run.start
                                   << " on differs from the stored one (first line "
                                   << run.trace.substr(0, run.trace.find('\n')) << ")";

    // The tail's sound begins with the sample of that moment: as many frames before the
    // whole show's end as it holds. Its first whole second on must be as stored.
    const std::string stored_sound = read_file(golden + "with_card_sound.txt");
    const std::uint64_t whole = stored_sound_frames(stored_sound), frames = run.sound.size() / 2;
    ASSERT_LT(frames, whole);
    SoundSummary summary;
    const std::uint32_t rate = pc::Gf1::start_rate_hz;
    summary.begin_at(whole - frames, rate);
    summary.add(run.sound);
    // It begins with the first sample after that retrace began.
    EXPECT_EQ(whole - frames, whole_run_sound_before(run.start).size() / 2) << "the first sample frame of the tail";
    const std::uint64_t first_whole_second = (whole - frames + rate - 1) / rate;
    EXPECT_EQ(summary.finish(), stored_seconds_from(stored_sound, first_whole_second))
        << "the sound from " << when << " (sample frame " << whole - frames << " of the whole show)";
}

// Every part, and three moments inside parts: in the intro's dissolve, in the figure, in
// the end scene.
INSTANTIATE_TEST_SUITE_P(EveryPartAndThreeMoments, StartAt,
                         testing::Values("intro", "prism", "page 1", "landscape", "page 2", "figure", "picture",
                                         "page 3", "credits", "end", "0:07.25", "f4242", "128.5s"),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name;
                             for (const char c : std::string(info.param))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// Twenty moments at random (a fixed seed), two in each part of the show as parts.txt has
// them, as retraces: wherever a seek lands, the pictures left out before it change
// nothing after it.
std::vector<std::string> random_moments()
{
    std::vector<std::int64_t> starts;
    std::istringstream in(read_file(golden + "parts.txt"));
    for (std::string line; std::getline(in, line);)
        if (!line.starts_with("#")) starts.push_back(std::stoll(line.substr(line.find(':') + 1)));
    starts.push_back(10443);      // the last retrace of the show
    std::minstd_rand engine(29);  // the engine's sequence is the same in every library
    std::vector<std::string> moments;
    for (std::size_t part = 0; part + 1 < starts.size(); ++part)
        for (int i = 0; i < 2; ++i) {
            const auto length = static_cast<std::uint64_t>(starts[part + 1] - starts[part]);
            moments.push_back("f" + std::to_string(starts[part] + static_cast<std::int64_t>(engine() % length)));
        }
    return moments;
}

INSTANTIATE_TEST_SUITE_P(TwentyMoments, StartAt, testing::ValuesIn(random_moments()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

// A run whose pictures nobody sees draws none of its effects, yet every retrace keeps the
// whole show's screen mode, song position and row and palette: the emulated time does not
// depend on what is drawn.
TEST(StartAtRunUp, UndrawnRetracesKeepTheWholeShowsTimeAndPalette)
{
    std::string columns;
    std::int64_t differing_pixels = 0;
    std::string stored;
    ASSERT_TRUE(read_gzip_file(golden + "with_card_trace.txt.gz", stored));
    const std::vector<TraceLine> lines = parse_trace(stored);
    HostHooks hooks;
    hooks.pictures_unseen = true;
    hooks.on_retrace = [&](std::int64_t frame) {
        const pc::Vga& vga = pc::machine().vga;
        char line[96];
        std::snprintf(line, sizeof line, "%lld %u %u %u %08x\n", static_cast<long long>(frame), vga.mode,
                      song_position.raw(), song_row.raw(), crc32(vga.dac));
        columns += line;
        const auto at = static_cast<std::size_t>(frame - 1);
        if (at < lines.size() && lines[at].pixels != crc32(std::span(vga.vram.data(), 64000))) ++differing_pixels;
    };
    run_whole_show(hooks);
    std::string expected;
    std::istringstream in(stored);
    for (std::string line; std::getline(in, line);) {
        // Every column but the pixels' checksum.
        const auto pixels = line.rfind(' ', line.rfind(' ') - 1);
        expected += line.substr(0, pixels) + line.substr(line.rfind(' ')) + "\n";
    }
    EXPECT_TRUE(columns == expected) << "the retraces' time, song and palette differ from the stored run";
    EXPECT_GT(differing_pixels, 5000) << "the effects were left out";
}

// Begun sooner than the start by less than a retrace, the sound handed on is the whole
// run's from that moment: the card makes it although it makes none earlier in the run.
TEST(StartAtWithALead, TheSoundFromTheLeadOnIsTheWholeRunsSound)
{
    const pc::Time lead = pc::Vga::retrace_start(1);
    const TailRun led = run_from("f1000", "240,1,1,5", lead);
    const TailRun plain = run_from("f1000", "240,1,1,5");
    ASSERT_GT(led.sound.size(), plain.sound.size());
    const std::size_t lead_values = led.sound.size() - plain.sound.size();
    EXPECT_NEAR(static_cast<double>(lead_values / 2),
                static_cast<double>(lead) * pc::Gf1::start_rate_hz / pc::master_hz, 1.0);
    EXPECT_TRUE(std::equal(plain.sound.begin(), plain.sound.end(), led.sound.begin() + static_cast<long>(lead_values)))
        << "after the lead, the sound of a run without one";
    const std::vector<std::int16_t> whole = whole_run_sound_before(1000);
    ASSERT_GE(whole.size(), lead_values);
    const std::vector<std::int16_t> lead_sound(led.sound.begin(), led.sound.begin() + static_cast<long>(lead_values));
    EXPECT_TRUE(std::equal(lead_sound.begin(), lead_sound.end(), whole.end() - static_cast<long>(lead_values)))
        << "the lead is the end of the whole run's sound up to the start";
    EXPECT_TRUE(std::any_of(lead_sound.begin(), lead_sound.end(), [](std::int16_t v) { return v != 0; }))
        << "the lead is not silence";
}

TEST(StartAtWithoutTheCard, AMomentAfterTheHoldStartsAtTheHold)
{
    std::string stored;
    ASSERT_TRUE(read_gzip_file(golden + "without_card_trace.txt.gz", stored));
    const TailRun picture = run_from("picture", nullptr);
    const TailRun late = run_from("2:00", nullptr);
    EXPECT_EQ(picture.start, late.start);
    EXPECT_TRUE(picture.trace == lines_from(stored, picture.start));
    EXPECT_TRUE(picture.sound.empty());
    // The hold begins where the page last changes: from there on the picture stands.
    const std::vector<TraceLine> lines = parse_trace(stored);
    ASSERT_GT(picture.start, 1);
    ASSERT_LT(picture.start, static_cast<std::int64_t>(lines.size()));
    const auto at = static_cast<std::size_t>(picture.start - 1);
    EXPECT_NE(lines[at - 1].pixels, lines[at].pixels);
    for (std::size_t i = at; i < lines.size(); ++i)
        ASSERT_EQ(lines[i].pixels, lines[at].pixels) << "retrace " << lines[i].frame;
    // Before the hold a moment is reached as asked.
    EXPECT_EQ(run_from("f2000", nullptr).start, 2000);
}

}  // namespace
