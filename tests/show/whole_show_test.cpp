// The whole show, headless in virtual time, from start-up to the return to DOS: the
// console, the exit status and mode, and when each part begins, read from the trace.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/textures.h"
#include "data/assets.h"
#include "host/session/session.h"
#include "pc/firmware/firmware.h"
#include "pc/machine.h"
#include "screens/screens.h"
#include "support/crc32.h"
#include "tests/support/machine_fixture.h"

namespace {

struct TraceLine {
    std::int64_t frame;
    unsigned mode, position, row;
    std::uint32_t pixels, dac;
};

std::vector<TraceLine> read_trace(const std::string& path)
{
    std::vector<TraceLine> lines;
    std::ifstream in(path);
    TraceLine t{};
    while (in >> t.frame >> t.mode >> t.position >> t.row >> std::hex >> t.pixels >> t.dac >> std::dec)
        lines.push_back(t);
    return lines;
}

std::string data_file(const std::string& name) { return read_file(std::string(VOMPA_SOURCE_DIR) + "/data/" + name); }

std::uint32_t crc_of(const std::uint8_t* bytes) { return crc32(std::span(bytes, 768)); }

struct ShowRun {
    int status = -1;
    unsigned mode_at_exit = 0;
    std::string console;
    std::vector<TraceLine> trace;
};

ShowRun run_whole_show(bool with_card, std::optional<std::int64_t> esc_at_frame = std::nullopt)
{
    TemporaryFolder folder;
    folder.write("vompa.mod", data_file("vompa.mod"));
    folder.write("chin", data_file("chin"));
    const ScopedVariable card("ULTRASND", with_card ? "240,1,1,5" : nullptr);
    boot_test_machine();  // for the console
    ShowRun run;
    HostOptions options;
    options.headless = true;
    options.trace_path = folder.path() + "/trace.txt";
    options.esc_at_frame = esc_at_frame;
    options.max_frames = 20000;
    options.no_card = !with_card;
    HostHooks hooks;
    hooks.on_exit = [&run] { run.mode_at_exit = pc::machine().vga.mode; };
    run.status = run_session(options, pc::TimeMode::virtual_time, hooks);
    run.console = console_text();
    run.trace = read_trace(options.trace_path);
    return run;
}

// The first frame at or after `from` whose line satisfies `holds`, or -1.
template <typename Predicate>
std::int64_t first_frame(const std::vector<TraceLine>& trace, std::int64_t from, Predicate holds)
{
    for (const TraceLine& t : trace)
        if (t.frame >= from && holds(t)) return t.frame;
    return -1;
}

TEST(WholeShow, WithTheCardRunsEverySceneOnItsCueAndEndsByItself)
{
    const ShowRun run = run_whole_show(true);
    EXPECT_EQ(run.console, "klov [.]oooo\r\nLoading module.. \r\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.mode_at_exit, 3u) << "back in text mode";
    ASSERT_FALSE(run.trace.empty());

    const std::string chin = data_file("chin");
    std::vector<std::uint8_t> chin_palette(chin.begin() + 10, chin.begin() + 778);
    for (std::uint8_t& c : chin_palette) c &= 63;
    const std::uint32_t figure_palette = crc_of(textures.palette_b), picture_palette = crc_of(chin_palette.data()),
                        text_palette = crc_of(background_palette), end_palette = crc_of(asset_end_palette.data());

    // The prism runs 878 frames from its entry and the landscape 560, each followed by a
    // text page; the first frame showing a part's palette is at most a frame into it.
    const std::uint32_t effect_palette = crc_of(textures.palette_a);
    const std::int64_t prism = first_frame(run.trace, 0, [&](const TraceLine& t) { return t.dac == effect_palette; });
    const std::int64_t page_1 =
        first_frame(run.trace, prism, [&](const TraceLine& t) { return t.dac == text_palette; });
    const std::int64_t landscape =
        first_frame(run.trace, page_1, [&](const TraceLine& t) { return t.dac == effect_palette; });
    const std::int64_t page_2 =
        first_frame(run.trace, landscape, [&](const TraceLine& t) { return t.dac == text_palette; });
    ASSERT_GT(prism, 0);
    EXPECT_GE(page_1 - prism, 878 - 1);
    EXPECT_LE(page_1 - prism, 878 + 2);
    EXPECT_GE(page_2 - landscape, 560);
    EXPECT_LE(page_2 - landscape, 560 + 2);

    // The figure starts when the music is at position 8 and then at row 35.
    const std::int64_t position_8 = first_frame(run.trace, 0, [](const TraceLine& t) { return t.position >= 8; });
    const std::int64_t cue = first_frame(run.trace, position_8, [](const TraceLine& t) { return t.row >= 35; });
    const std::int64_t figure = first_frame(run.trace, 0, [&](const TraceLine& t) { return t.dac == figure_palette; });
    ASSERT_GT(position_8, page_2) << "the second page was up before the cue";
    EXPECT_GE(figure - cue, 0);
    EXPECT_LE(figure - cue, 1);
    // It lasts until its fade, from frame 1150 over 256 frames, is through.
    const std::int64_t picture =
        first_frame(run.trace, figure, [&](const TraceLine& t) { return t.dac == picture_palette; });
    EXPECT_GE(picture - figure, 1150 + 256 - 1);
    EXPECT_LE(picture - figure, 1150 + 256 + 2);
    // The picture part lasts the 1682 steps of its script; the third text page follows.
    const std::int64_t text_page =
        first_frame(run.trace, picture, [&](const TraceLine& t) { return t.dac == text_palette; });
    EXPECT_GE(text_page - picture, 1682);
    EXPECT_LE(text_page - picture, 1682 + 4);
    // After the credits, the end part waits for position 22, then runs its 3493 steps.
    const std::int64_t position_22 = first_frame(run.trace, 0, [](const TraceLine& t) { return t.position >= 22; });
    const std::int64_t end_part = first_frame(run.trace, 0, [&](const TraceLine& t) { return t.dac == end_palette; });
    ASSERT_GT(position_22, text_page) << "the pages were typed before the cue";
    EXPECT_GE(end_part - position_22, 0);
    EXPECT_LE(end_part - position_22, 1);
    // The first frame that shows the end palette is the first of its 3493.
    const std::int64_t last = run.trace.back().frame;
    EXPECT_GE(last - end_part, 3493 - 1);
    EXPECT_LE(last - end_part, 3493 + 1);
    // The end part's last picture is on the screen until text mode.
    EXPECT_EQ(run.trace.back().mode, 0x13u);
    EXPECT_EQ(run.trace.back().dac, end_palette);
}

TEST(WholeShow, WithoutTheCardHoldsAtTheTextPageBeforeTheFigureUntilEsc)
{
    const std::int64_t esc = 6000;  // well past the frame the music would give the cue
    const ShowRun run = run_whole_show(false, esc);
    EXPECT_EQ(run.console, "GUS environment variable was not found!\r\nklov [.]oooo");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.mode_at_exit, 3u);
    ASSERT_FALSE(run.trace.empty());
    const std::uint32_t figure_palette = crc_of(textures.palette_b), text_palette = crc_of(background_palette);
    EXPECT_TRUE(std::all_of(run.trace.begin(), run.trace.end(), [](const TraceLine& t) { return t.position == 0; }));
    EXPECT_EQ(first_frame(run.trace, 0, [&](const TraceLine& t) { return t.dac == figure_palette; }), -1);
    // The text page stands unchanged for the last thousand frames before Esc.
    const TraceLine& held = run.trace[static_cast<std::size_t>(esc - 1000 - run.trace.front().frame)];
    EXPECT_EQ(held.dac, text_palette);
    for (const TraceLine& t : run.trace)
        if (t.frame >= held.frame && t.frame <= esc) {
            ASSERT_EQ(t.pixels, held.pixels) << "frame " << t.frame;
            ASSERT_EQ(t.dac, held.dac) << "frame " << t.frame;
        }
    EXPECT_LE(run.trace.back().frame, esc + 2);
}

// Each file that cannot be read whole ends start-up with the show's message and status 1,
// before the screen changes mode; whatever kind of file it is, nothing waits.
TEST(WholeShow, WithoutAWholeFileStartUpEndsWithAMessage)
{
    enum class Kind { missing, folder, named_pipe, sparse_5_gb, bytes };
    struct Case {
        const char* file;
        Kind kind;
        std::size_t size;  // Kind::bytes: the first bytes of the file
        int status;
        const char* console;
    };
    const char* const no_picture = "Couldn't load chin!\r\n";
    const char* const no_module = "klov [.]oooo\r\nLoading module.. \r\nCouldn't load vompa.mod!\r\n";
    const Case cases[] = {
        {"chin", Kind::missing, 0, 1, no_picture},
        {"chin", Kind::folder, 0, 1, no_picture},
        {"chin", Kind::named_pipe, 0, 1, no_picture},
        {"chin", Kind::sparse_5_gb, 0, 1, no_picture},
        {"chin", Kind::bytes, 0, 1, no_picture},
        {"chin", Kind::bytes, 64777, 1, no_picture},
        {"chin", Kind::bytes, 64778, 0, "klov [.]oooo\r\nLoading module.. \r\n"},
        {"vompa.mod", Kind::folder, 0, 1, no_module},
        {"vompa.mod", Kind::named_pipe, 0, 1, no_module},
        {"vompa.mod", Kind::sparse_5_gb, 0, 1, no_module},
    };
    for (const Case& c : cases) {
        const ScratchFolder scratch;
        const std::string& dir = scratch.path();
        constexpr const char* kinds[] = {"missing", "a folder", "a named pipe", "a sparse 5 GB file", "bytes"};
        const std::string what = std::string(c.file) + " as " + kinds[static_cast<int>(c.kind)] +
                                 (c.kind == Kind::bytes ? " " + std::to_string(c.size) : "");
        for (const char* name : {"vompa.mod", "chin"})
            if (name != std::string(c.file)) std::ofstream(dir + "/" + name, std::ios::binary) << data_file(name);
        const std::string path = dir + "/" + c.file;
        std::error_code error;
        switch (c.kind) {
        case Kind::missing: break;
        case Kind::folder: std::filesystem::create_directory(path); break;
        case Kind::named_pipe: ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << what; break;
        case Kind::sparse_5_gb:
            std::ofstream(path, std::ios::binary) << data_file(c.file);
            std::filesystem::resize_file(path, std::uintmax_t{5} << 30, error);
            break;
        case Kind::bytes: std::ofstream(path, std::ios::binary) << data_file(c.file).substr(0, c.size); break;
        }
        if (error) {
            std::cout << "[   NOTE   ] no sparse files here: " << what << " not run\n";
            continue;
        }
        std::string out;
        // A run that hangs is stopped and fails with the status of the time-out.
        const int status = run_command("cd " + dir +
                                           " && ULTRASND=240,1,1,5 timeout 60 " VOMPA_BINARY
                                           " --headless --esc-at-frame 100 --trace t.txt 2>/dev/null",
                                       out);
        EXPECT_EQ(status, c.status) << what;
        EXPECT_EQ(out, c.console) << what;
        // A failure leaves before the screen mode changes.
        const std::vector<TraceLine> trace = read_trace(dir + "/t.txt");
        const bool graphics =
            std::any_of(trace.begin(), trace.end(), [](const TraceLine& t) { return t.mode == 0x13; });
        EXPECT_EQ(graphics, c.status == 0) << what;
    }
}

}  // namespace
