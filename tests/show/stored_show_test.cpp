// The whole show, headless, against its stored outputs in tests/show/golden: every
// retrace's picture and palette, every second of the card's sound, and one picture of
// each part of the show. Any change to a pixel, a palette entry or a sample fails here.
//
// The stored files change only on purpose (a deliberate change to a picture, the module
// or the card): scripts/regenerate_golden.sh writes them anew; look at the diff and the
// pictures before committing it.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/session/session.h"
#include "pc/firmware/firmware.h"
#include "pc/machine.h"
#include "support/crc32.h"
#include "support/gzip_file.h"
#include "support/png.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/show_trace.h"
#include "tests/support/sound_summary.h"

namespace {

const std::string golden = std::string(VOMPA_SOURCE_DIR) + "/tests/show/golden/";
const std::string actual_dir = VOMPA_TEST_OUTPUT_DIR;
constexpr const char* regenerate = "scripts/regenerate_golden.sh";

// Set by the regeneration script: the runs write the stored files instead of comparing.
bool regenerating() { return std::getenv("VOMPA_REGENERATE_GOLDEN") != nullptr; }

// Without the card the show holds at the page before the figure: Esc a few hundred
// retraces into that hold.
constexpr std::int64_t silent_esc_frame = 3400;

struct ShowRun {
    int status = -1;
    unsigned mode_at_exit = 0;
    std::string console;
    std::string trace;
    std::string sound;
    bool card_made_samples = false;          // whether the card was making its output at the end
    std::vector<std::uint32_t> card_voices;  // at every retrace, a CRC of the card's 32 voices
};

// `listening`: the sound is taken (and summed up); without, nobody takes it.
ShowRun run_show(bool with_card, std::optional<std::int64_t> esc_at_frame, const std::vector<Screenshot>& shots = {},
                 bool listening = true)
{
    TemporaryFolder folder;
    for (const char* name : {"vompa.mod", "chin"})
        folder.write(name, read_file(std::string(VOMPA_SOURCE_DIR) + "/data/" + name));
    if (with_card) setenv("ULTRASND", "240,1,1,5", 1);
    else unsetenv("ULTRASND");
    ShowRun run;
    pc::set_console_output([&run](std::string_view text) { run.console.append(text); });
    HostOptions options;
    options.headless = true;
    options.trace_path = folder.path() + "/trace.txt";
    options.esc_at_frame = esc_at_frame;
    options.max_frames = 20000;
    options.no_card = !with_card;
    options.screenshots = shots;
    SoundSummary sound;
    HostHooks hooks;
    bool rate_known = false;
    if (listening)
        hooks.on_audio = [&](std::span<const std::int16_t> samples) {
            if (!rate_known) sound.set_rate(pc::machine().gf1->rate_hz());
            rate_known = true;
            sound.add(samples);
        };
    hooks.on_retrace = [&run](std::int64_t) {
        if (const std::optional<pc::Gf1>& card = pc::machine().gf1)
            run.card_voices.push_back(
                crc32(std::span(reinterpret_cast<const std::uint8_t*>(card->voices.data()), sizeof card->voices)));
    };
    hooks.on_exit = [&run] {
        run.mode_at_exit = pc::machine().vga.mode;
        run.card_made_samples = pc::machine().gf1 && pc::machine().gf1->output_wanted;
    };
    run.status = run_session(options, pc::TimeMode::virtual_time, hooks);
    unsetenv("ULTRASND");
    run.trace = read_file(options.trace_path);
    run.sound = sound.finish();
    return run;
}

std::string summary(const ShowRun& run)
{
    std::ostringstream s;
    s << "status " << run.status << "\nmode at exit " << run.mode_at_exit << "\nconsole \"";
    for (const char c : run.console) {
        if (c == '\r') s << "\\r";
        else if (c == '\n') s << "\\n";
        else s << c;
    }
    s << "\"\n";
    return s.str();
}

// The retrace whose picture is stored for each part: the middle of an effect, the end of
// a page or of the intro, when the text stands complete.
std::int64_t picture_frame(const std::vector<PartStart>& parts, std::size_t i, std::int64_t last_frame)
{
    const std::int64_t first = parts[i].first_frame;
    const std::int64_t end = i + 1 < parts.size() ? parts[i + 1].first_frame - 1 : last_frame;
    const std::string& name = parts[i].name;
    const bool complete_at_end = name == "intro" || name.starts_with("page") || name == "credits";
    return complete_at_end ? end : first + (end - first) / 2;
}

std::string picture_name(const std::string& part)
{
    std::string name = part;
    for (char& c : name)
        if (c == ' ') c = '-';
    return name + ".png";
}

struct StoredPart {
    std::string name;
    std::int64_t first_frame, picture_frame;
};

std::vector<StoredPart> read_parts(const std::string& text)
{
    std::vector<StoredPart> parts;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t colon = line.find(':');
        if (line.starts_with("#") || colon == std::string::npos) continue;
        StoredPart p{line.substr(0, colon), 0, 0};
        std::istringstream numbers(line.substr(colon + 1));
        numbers >> p.first_frame >> p.picture_frame;
        parts.push_back(p);
    }
    return parts;
}

std::vector<std::uint8_t> chin_palette()
{
    const std::string chin = read_file(std::string(VOMPA_SOURCE_DIR) + "/data/chin");
    std::vector<std::uint8_t> palette(chin.begin() + 10, chin.begin() + 778);
    for (std::uint8_t& c : palette) c &= 63;
    return palette;
}

// The first line where two texts differ (1-based), or 0 when they are equal.
std::size_t first_differing_line(const std::string& a, const std::string& b, std::string& line_a, std::string& line_b)
{
    std::istringstream sa(a), sb(b);
    for (std::size_t n = 1;; ++n) {
        const bool more_a = static_cast<bool>(std::getline(sa, line_a));
        const bool more_b = static_cast<bool>(std::getline(sb, line_b));
        if (!more_a) line_a = "(the end)";
        if (!more_b) line_b = "(the end)";
        if (!more_a && !more_b) return 0;
        if (!more_a || !more_b || line_a != line_b) return n;
    }
}

std::string stored_text(const std::string& name)
{
    std::string text;
    if (name.ends_with(".gz")) {
        if (!read_gzip_file(golden + name, text)) return {};
    } else {
        text = read_file(golden + name);
    }
    return text;
}

void write_stored(const std::string& name, const std::string& text)
{
    const bool ok = name.ends_with(".gz") ? write_gzip_file(golden + name, text)
                                          : static_cast<bool>(std::ofstream(golden + name, std::ios::binary) << text);
    ASSERT_TRUE(ok) << "cannot write " << golden + name;
}

// Where a fresh picture that differs is kept, beside the build.
std::string actual_picture_path(bool with_card, std::int64_t frame, const std::string& part)
{
    std::string name = picture_name(part);
    name.insert(name.size() - 4, "-ACTUAL");
    return actual_dir + "/" + (with_card ? "with-card" : "without-card") + "-retrace-" + std::to_string(frame) + "-" +
           name;
}

// Runs the show again up to `frame` and keeps its screenshot beside the build.
std::string keep_actual_picture(bool with_card, std::optional<std::int64_t> esc, std::int64_t frame,
                                const std::string& part, bool listening)
{
    const std::string path = actual_picture_path(with_card, frame, part);
    run_show(with_card, esc, {{frame, path}}, listening);
    return path;
}

// Compares a fresh run's trace with the stored one; on a difference names the retrace,
// its part and the picture of it that was kept.
void expect_trace_as_stored(const ShowRun& run, bool with_card, std::optional<std::int64_t> esc,
                            const std::string& stored_name, bool listening = true)
{
    const std::string stored = stored_text(stored_name);
    ASSERT_FALSE(stored.empty()) << "no stored trace " << golden + stored_name;
    std::string fresh_line, stored_line;
    const std::size_t line = first_differing_line(run.trace, stored, fresh_line, stored_line);
    if (line == 0) return;
    const std::vector<TraceLine> fresh = parse_trace(fresh_line);
    const std::vector<TraceLine> old = parse_trace(stored_line);
    const std::int64_t frame = !fresh.empty() ? fresh.front().frame : !old.empty() ? old.front().frame : 0;
    const std::string part = part_of(find_parts(parse_trace(stored), chin_palette().data()), frame);
    const std::string picture = keep_actual_picture(with_card, esc, frame, part, listening);
    const bool part_pictured = std::filesystem::exists(golden + picture_name(part));
    ADD_FAILURE() << "the show " << (with_card ? "with" : "without") << " the card differs from " << stored_name
                  << " at retrace " << frame << ", in the part \"" << part << "\"\n  stored: " << stored_line
                  << "\n  fresh:  " << fresh_line << "\n  the fresh picture of that retrace: " << picture
                  << (part_pictured ? "\n  the stored picture of that part: " + golden + picture_name(part) : "")
                  << "\n  if the change is deliberate: " << regenerate
                  << ", then look at the diff before committing it";
}

TEST(StoredShow, WithTheCardEveryRetraceAndEverySecondOfSoundAreAsStored)
{
    if (regenerating()) {
        const ShowRun first = run_show(true, std::nullopt);
        const std::vector<PartStart> found = find_parts(parse_trace(first.trace), chin_palette().data());
        ASSERT_EQ(found.size(), 11u) << "every part of the show is found in the trace";
        const std::int64_t last = parse_trace(first.trace).back().frame;
        std::ostringstream parts;
        parts << "# the show's parts with the card -- name: first retrace, retrace of its stored picture\n";
        std::vector<Screenshot> shots;
        for (std::size_t i = 1; i < found.size(); ++i) {
            const std::int64_t frame = picture_frame(found, i, last);
            parts << found[i].name << ": " << found[i].first_frame << " " << frame << "\n";
            shots.push_back({frame, golden + picture_name(found[i].name)});
        }
        const ShowRun second = run_show(true, std::nullopt, shots);
        ASSERT_EQ(second.trace, first.trace) << "two runs of the show are the same";
        write_stored("with_card_trace.txt.gz", first.trace);
        write_stored("with_card_sound.txt", first.sound);
        write_stored("with_card_summary.txt", summary(first));
        write_stored("parts.txt", parts.str());
        return;
    }
    const std::vector<StoredPart> parts = read_parts(stored_text("parts.txt"));
    ASSERT_EQ(parts.size(), 10u) << "stored part map " << golden << "parts.txt";
    std::vector<Screenshot> shots;
    const ScratchFolder scratch;
    const std::string& dir = scratch.path();
    for (const StoredPart& p : parts) shots.push_back({p.picture_frame, dir + "/" + picture_name(p.name)});
    const ShowRun run = run_show(true, std::nullopt, shots);

    EXPECT_EQ(summary(run), stored_text("with_card_summary.txt")) << "status, mode and console; " << regenerate;
    expect_trace_as_stored(run, true, std::nullopt, "with_card_trace.txt.gz");
    std::string fresh_line, stored_line;
    const std::size_t line =
        first_differing_line(run.sound, stored_text("with_card_sound.txt"), fresh_line, stored_line);
    EXPECT_EQ(line, 0u) << "the card's sound differs from with_card_sound.txt (second, CRC-32) at line " << line
                        << "\n  stored: " << stored_line << "\n  fresh:  " << fresh_line
                        << "\n  if deliberate: " << regenerate;

    for (const StoredPart& p : parts) {
        RgbPicture fresh, stored;
        ASSERT_TRUE(read_png(dir + "/" + picture_name(p.name), fresh)) << p.name;
        ASSERT_TRUE(read_png(golden + picture_name(p.name), stored))
            << "stored picture " << golden + picture_name(p.name);
        if (fresh.rgb != stored.rgb) {
            const std::string kept = actual_picture_path(true, p.picture_frame, p.name);
            std::filesystem::copy_file(dir + "/" + picture_name(p.name), kept,
                                       std::filesystem::copy_options::overwrite_existing);
            ADD_FAILURE() << "the picture of \"" << p.name << "\" at retrace " << p.picture_frame << " differs from "
                          << golden + picture_name(p.name) << "; the fresh one: " << kept
                          << "; if deliberate: " << regenerate;
        }
    }
}

// Nobody takes the sound: the card only moves its voices on. The show, which reads them
// back and counts on the card's timer, must not notice, and at every retrace the voices
// must be as they are when the sound is taken.
TEST(StoredShow, WithTheCardUnheardEveryRetraceIsAsStored)
{
    if (regenerating()) return;
    const ShowRun run = run_show(true, std::nullopt, {}, false);
    EXPECT_FALSE(run.card_made_samples);
    EXPECT_EQ(summary(run), stored_text("with_card_summary.txt")) << "status, mode and console";
    expect_trace_as_stored(run, true, std::nullopt, "with_card_trace.txt.gz", false);
    const ShowRun heard = run_show(true, std::nullopt);
    EXPECT_TRUE(heard.card_made_samples);
    ASSERT_EQ(run.card_voices.size(), heard.card_voices.size());
    for (std::size_t i = 0; i < run.card_voices.size(); ++i)
        ASSERT_EQ(run.card_voices[i], heard.card_voices[i]) << "the card's voices at retrace " << i + 1;
}

TEST(StoredShow, WithoutTheCardTheHoldAndEscAreAsStored)
{
    const ShowRun run = run_show(false, silent_esc_frame);
    if (regenerating()) {
        write_stored("without_card_trace.txt.gz", run.trace);
        write_stored("without_card_summary.txt", summary(run));
        return;
    }
    EXPECT_EQ(summary(run), stored_text("without_card_summary.txt")) << "status, mode and console; " << regenerate;
    expect_trace_as_stored(run, false, silent_esc_frame, "without_card_trace.txt.gz");
}

}  // namespace
