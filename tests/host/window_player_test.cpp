// The window as a player, driven under a virtual X display as a new viewer would drive it
// (xdotool): the keys players have, the help overlay, scrubbing with the previews, seeks
// that add up, full screen with and without a window manager, and R's recording.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "host/window/timeline_overlay.h"
#include "support/gzip_file.h"
#include "support/png.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/show_trace.h"

namespace {

bool have_tools() { return std::system("command -v Xvfb xdotool ffmpeg >/dev/null 2>&1") == 0; }
// Asked for apart from the other tools because only the full-screen test uses a window manager.
bool have_openbox() { return std::system("command -v openbox >/dev/null 2>&1") == 0; }

constexpr int window_width = 960, window_height = 720;  // on a 1280 x 1024 display: at 160,152
// Centred: (1280 - 960) / 2 = 160 and (1024 - 720) / 2 = 152. The timeline's layout is in window
// coordinates, while the pointer moves and the grabbed pictures are in the display's, so these are
// added to go from the first to the second and taken off to go back.
constexpr int window_x = 160, window_y = 152;

// How a run ended and what it wrote: err is its standard error, with the seek, pause and scrub
// lines, and out its standard output, where a recording is reported. The status stays -1 until the
// command has run.
struct PlayerRun {
    int status = -1;
    std::string err, out;
};

// Runs `keys` (shell lines; $W is the window) against the window host started with
// `arguments` in `dir`, under a window manager when `with_manager`.
PlayerRun drive(const std::string& dir, const std::string& arguments, const std::string& keys,
                bool with_manager = false)
{
    // The stream is a temporary, so the script is written out and closed at the end of this
    // statement, before the command below runs it. The window manager starts first and gets a
    // second, so that it is there when the window appears. The host's exit status is kept in S,
    // because killing and waiting for the manager would overwrite $?, and the script then exits
    // with it.
    std::ofstream(dir + "/drive.sh")
        << (with_manager ? "openbox >/dev/null 2>&1 & M=$!; sleep 1\n" : "") << VOMPA_BINARY " --stats --window "
        << window_width << "x" << window_height << " " << arguments << " 2>stderr.txt >stdout.txt & P=$!\n"
        << "W=$(timeout 60 xdotool search --sync --onlyvisible --name '^vompa' | head -1)\n"
        << "sleep 2\n"
        << keys << "\nwait $P; S=$?\n"
        << (with_manager ? "kill $M; wait $M\n" : "") << "exit $S\n";
    PlayerRun r;
    std::string ignored;
    // The dummy audio driver lets the host run without a sound device. The timeout ends a script
    // that hangs after 180 seconds, so a host that never quits fails the test instead of blocking
    // it.
    r.status = run_real_time_command("cd " + dir + " && SDL_AUDIODRIVER=dummy " + on_display() +
                                         " -s '-screen 0 1280x1024x24' timeout 180 sh drive.sh >/dev/null "
                                         "2>display.txt",
                                     ignored);
    r.err = read_file(dir + "/stderr.txt");
    r.out = read_file(dir + "/stdout.txt");
    return r;
}

// Polls for a minute at most (600 times 0.1 s) and then goes on without an error, so a run in
// which the line never comes fails in the checks after it.
const std::string wait_for_map =
    "for i in $(seq 600); do grep -q \"mapped the show's parts\" stderr.txt && break; sleep 0.1; done\n";
const std::string wait_for_previews =
    "for i in $(seq 600); do grep -q \"previews\" stderr.txt && break; sleep 0.1; done\n";
// Ends in a space because the caller adds the file name. It takes the whole display, overlays
// included, whereas the host's own screenshots must leave them out. Comparing the two kinds is
// what tells them apart.
const std::string grab = "ffmpeg -loglevel error -y -f x11grab -video_size 1280x1024 -i $DISPLAY -frames:v 1 ";

std::vector<std::smatch> all_matches(const std::string& text, const std::regex& pattern)
{
    // The matches hold iterators into the text and no copies, so the text must outlive them.
    // Callers pass a string they keep, such as r.err, and never a temporary.
    std::vector<std::smatch> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
        found.push_back(*it);
    return found;
}

std::vector<long long> seeks(const std::string& err)
{
    // Targets in the order they were logged. A seek that was overtaken by another key may have no
    // line of its own, so tests with quick presses look at the last one.
    std::vector<long long> targets;
    for (const std::smatch& m : all_matches(err, std::regex(R"(seek to retrace (\d+) took)")))
        targets.push_back(std::stoll(m[1]));
    return targets;
}

std::map<std::int64_t, TraceLine> stored_trace()
{
    std::string text;
    EXPECT_TRUE(read_gzip_file(VOMPA_SOURCE_DIR "/tests/show/golden/with_card_trace.txt.gz", text));
    // Keyed and sorted by retrace, so that rbegin() gives the show's last one and find() the
    // stored screen at a given one. If a retrace came twice, the later line would win.
    std::map<std::int64_t, TraceLine> by_frame;
    for (const TraceLine& line : parse_trace(text)) by_frame[line.frame] = line;
    return by_frame;
}

// Every key players have, each doing what the key table says; seeks pressed during a seek
// add up; Q ends the show as Esc does.
TEST(WindowPlayer, TheKeysPlayersHave)
{
    if (!have_tools()) GTEST_SKIP() << "needs Xvfb, xdotool and ffmpeg";
    // landed N waits until N seek lines in all have been logged, so its argument is a running
    // count: Up 1, Down 2, the 5 key 3, the wheel 4 and 5, the Rights 6. The two Rights may be
    // logged as one seek or as two, hence the extra 1.5 s after them.
    const ScratchFolder folder = make_show_folder();
    // Each key waits for the seek before it to land (a sanitizer build takes seconds).
    const PlayerRun r = drive(folder.path(), "",
                              "landed() { for i in $(seq 600); do [ $(grep -c 'seek to retrace' stderr.txt) -ge $1 ] "
                              "&& break; sleep 0.1; done; sleep 0.3; }\n"
                              "xdotool key space; sleep 0.5; xdotool key space; sleep 0.3\n"
                              "xdotool key Up; landed 1; xdotool key Down; landed 2; xdotool key 5; landed 3\n"
                              "xdotool mousemove 640 400 click 4; landed 4; xdotool click 5; landed 5\n"
                              "xdotool key Right Right; landed 6; sleep 1.5\n"
                              "xdotool key s; sleep 0.3\n"
                              "xdotool key q");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("the show shut down"), std::string::npos) << "Q ends the show as Esc does";
    const auto paused = all_matches(r.err, std::regex(R"(paused at retrace (\d+))"));
    // Only the pause logs this line. The second Space goes on again, so two lines would mean it
    // had paused a second time.
    EXPECT_EQ(paused.size(), 1u) << "Space pauses (and goes on): " << r.err;
    const std::vector<long long> t = seeks(r.err);
    ASSERT_GE(t.size(), 6u) << r.err;
    // A minute is 60 * 70.086 = 4205 retraces, and 10 s are 701. The show plays on between a
    // landing and the next key, which the margin of 80 retraces, a little over a second, takes up.
    EXPECT_NEAR(t[1], t[0] - 4205, 80) << "Up a minute on, Down a minute back";
    const long long last = stored_trace().rbegin()->first;
    // Exact, unlike the relative seeks, because the target doesn't depend on where the show is.
    // The division is in whole numbers: a last retrace of 10443 would give 5221.
    EXPECT_EQ(t[2], last * 5 / 10) << "5: half way through the show";
    EXPECT_NEAR(t[3], t[2] + 701, 80) << "the wheel up: 10 s on";
    EXPECT_NEAR(t[4], t[3] - 701, 80) << "the wheel down: 10 s back";
    // Two Rights in a row: the second adds to the first (20 s on in all), wherever the
    // first had got to when it came.
    EXPECT_NEAR(t.back(), t[4] + 1402, 80) << "two Right presses land 20 s on";
    std::ifstream shot(folder.path() + "/vompa-0001.png");
    EXPECT_TRUE(shot.good()) << "S saves a screenshot";
}

// F1, H and ?: the help lies over the picture on the display, never in a screenshot.
TEST(WindowPlayer, TheHelpShowsOnTheScreenAndNeverInAScreenshot)
{
    if (!have_tools()) GTEST_SKIP() << "needs Xvfb, xdotool and ffmpeg";
    const ScratchFolder folder = make_show_folder();
    const std::string& dir = folder.path();
    // The pause comes first so that the picture stands still and the grabs and screenshots can be
    // compared byte for byte. Each key is pressed twice, to show the help and to hide it, with a
    // grab and an F12 in between. That makes screenshot 1 the one without help and 2 to 4 those
    // with it, for F1, h and question in turn.
    const PlayerRun r = drive(dir, "",
                              "xdotool key p; sleep 0.5; xdotool key F12; sleep 0.3; " + grab +
                                  "plain.png\n"
                                  "for k in F1 h question; do xdotool key $k; sleep 0.4; " +
                                  grab + "help-$k.png; xdotool key F12; sleep 0.3; xdotool key $k; sleep 0.3; done\n" +
                                  grab + "after.png\nxdotool key Escape");
    EXPECT_EQ(r.status, 0) << r.err;
    RgbPicture first_shot, plain, after;
    ASSERT_TRUE(read_png(dir + "/vompa-0001.png", first_shot));
    ASSERT_TRUE(read_png(dir + "/plain.png", plain));
    ASSERT_TRUE(read_png(dir + "/after.png", after));
    EXPECT_TRUE(after.rgb == plain.rgb) << "each key hides it again";
    for (const char* key : {"F1", "h", "question"}) {
        SCOPED_TRACE(key);
        RgbPicture help, shot;
        ASSERT_TRUE(read_png(dir + "/help-" + key + ".png", help));
        ASSERT_EQ(help.rgb.size(), plain.rgb.size());
        // The middle of the window holds the panel: darker than the picture and written on.
        std::size_t changed = 0, white = 0;
        // The middle third each way: columns 480 to 799 and rows 392 to 631 of the display, 76800
        // pixels.
        for (int y = window_y + window_height / 3; y < window_y + 2 * window_height / 3; ++y)
            for (int x = window_x + window_width / 3; x < window_x + 2 * window_width / 3; ++x) {
                const std::size_t i = (static_cast<std::size_t>(y) * help.width + x) * 3;
                // A pixel counts as changed by its red or green alone, so one that differs only in
                // blue is left out and the count can only come out low.
                changed += help.rgb[i] != plain.rgb[i] || help.rgb[i + 1] != plain.rgb[i + 1];
                white += help.rgb[i] == 0xFF && help.rgb[i + 1] == 0xFF && help.rgb[i + 2] == 0xFF;
            }
        // 960 * 720 / 20 = 34560 pixels, a little under half of the area looked at.
        EXPECT_GT(changed, static_cast<std::size_t>(window_width * window_height / 20)) << "the help shows";
        EXPECT_GT(white, 500u) << "its text";
    }
    for (const char* name : {"/vompa-0002.png", "/vompa-0003.png", "/vompa-0004.png"}) {
        RgbPicture shot;
        ASSERT_TRUE(read_png(dir + name, shot)) << name;
        EXPECT_TRUE(shot.rgb == first_shot.rgb) << name << ": the screenshot with the help shown holds none of it";
    }
}

// A press on the hidden timeline seeks at once; a drag of 10 steps along it shows the
// preview of the retrace nearest each step, each exactly the stored run's screen there;
// the release lands exactly under the pointer.
TEST(WindowPlayer, ScrubbingShowsThePreviewsAndTheReleaseLandsExactly)
{
    if (!have_tools()) GTEST_SKIP() << "needs Xvfb, xdotool and ffmpeg";
    const ScratchFolder folder = make_show_folder();
    const TimelineBar bar = timeline_bar(window_width, window_height);
    // The layout has the track's rows within the window, and the pointer needs them on the
    // display. Halfway down the track keeps the drag on it.
    const int y = window_y + (bar.track_top + bar.track_bottom) / 2;
    // The drag starts 10 pixels into the track. Ten steps cover at most its width less 40, so the
    // last ends at least 30 pixels short of the right end and no position is clamped.
    const int from = window_x + bar.track_left + 10, step = (bar.track_right - bar.track_left - 40) / 10;
    std::string moves;
    for (int i = 1; i <= 10; ++i)
        moves += "xdotool mousemove " + std::to_string(from + i * step) + " " + std::to_string(y) + "; sleep 0.15\n";
    // The same place as the last move, so the release comes without any further motion.
    const int release_x = from + 10 * step;
    // The Right key is there to make the host map the show's parts. The drag waits for that and
    // for the previews, since before then there would be none to show. Its seek is also the first
    // of the three counted at the end.
    const PlayerRun r =
        drive(folder.path(), "",
              "xdotool key Right\n" + wait_for_map + wait_for_previews + "sleep 1.5\n" + "xdotool mousemove " +
                  std::to_string(from) + " " + std::to_string(y) + " mousedown 1; sleep 0.4\n" + moves +
                  "xdotool mouseup 1; sleep 1; xdotool key Escape");
    EXPECT_EQ(r.status, 0) << r.err;
    const auto shown = all_matches(
        r.err,
        std::regex(
            R"(scrub: the preview of retrace (\d+) \(pixels ([0-9a-f]{8}), palette ([0-9a-f]{8})\) shown (\d+) ms)"));
    ASSERT_GE(shown.size(), 10u) << r.err;
    const std::map<std::int64_t, TraceLine> stored = stored_trace();
    const std::int64_t last = stored.rbegin()->first;
    long long before = 0;
    for (const std::smatch& m : shown) {
        const long long frame = std::stoll(m[1]);
        // Previews exist for retraces that are multiples of 10, so the picture shown is near the
        // pointer's retrace and not always at it.
        EXPECT_EQ(frame % 10, 0) << m[0];
        // Strictly greater: each step must bring a new preview, and none may be shown twice or out
        // of order.
        EXPECT_GT(frame, before) << "the pictures follow the pointer along the bar";
        before = frame;
        const auto line = stored.find(frame);
        ASSERT_NE(line, stored.end()) << m[0];
        // The log gives the checksums as eight hexadecimal digits, hence base 16. Pixels and
        // palette are compared apart, so a right picture in wrong colours fails too.
        EXPECT_EQ(std::stoul(m[2], nullptr, 16), line->second.pixels) << m[0];
        EXPECT_EQ(std::stoul(m[3], nullptr, 16), line->second.dac) << m[0];
    }
    const std::vector<long long> t = seeks(r.err);
    ASSERT_GE(t.size(), 3u) << "the key, the press and the release: " << r.err;
    // The last two seeks are the press and the release. The position goes back to window
    // coordinates first, as the layout has it. Both must match to the retrace, with no rounding to
    // the previews' steps of 10.
    EXPECT_EQ(t[t.size() - 2], timeline_frame_along(bar, from - window_x, last)) << "the press seeks at once";
    EXPECT_EQ(t.back(), timeline_frame_along(bar, release_x - window_x, last)) << "the release lands exactly";
    EXPECT_NE(r.err.find("scrubbed: "), std::string::npos) << r.err;
}

// f, a double click, Esc: the whole picture letterboxed on the whole display and back to
// the window's size and place, with and without a window manager; the second Esc ends.
TEST(WindowPlayer, FullScreenWithAndWithoutAWindowManager)
{
    if (!have_tools()) GTEST_SKIP() << "needs Xvfb, xdotool and ffmpeg";
    for (const bool manager : {false, true}) {
        if (manager && !have_openbox()) {
            // A missing openbox fails the test, while missing basic tools skip it. The run on bare
            // X has been checked by then, as false comes first.
            ADD_FAILURE() << "openbox is not installed (scripts/setup.sh installs it)";
            continue;
        }
        SCOPED_TRACE(manager ? "under openbox" : "bare X");
        const ScratchFolder folder = make_show_folder();
        const std::string& dir = folder.path();
        // The geometry is noted before, in and after full screen, then once more after the double
        // click. The Esc after that click only leaves full screen, and the one after it ends the
        // show, so an Esc that did both would end the run too early for the later notes.
        const PlayerRun r = drive(dir, "",
                                  "xdotool getwindowgeometry $W > before.txt\n"
                                  "xdotool key f; sleep 1; xdotool getwindowgeometry $W > full.txt; " +
                                      grab +
                                      "full.png\n"
                                      "xdotool key Escape; sleep 1; xdotool getwindowgeometry $W > after.txt\n"
                                      "xdotool mousemove 640 400 click --repeat 2 --delay 80 1; sleep 1; "
                                      "xdotool getwindowgeometry $W > clicked.txt\n"
                                      "xdotool key Escape; sleep 1; xdotool key Escape",
                                  manager);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("the show shut down"), std::string::npos) << "the second Esc ends the show";
        const std::string full = read_file(dir + "/full.txt");
        EXPECT_NE(full.find("Geometry: 1280x1024"), std::string::npos) << full;
        EXPECT_NE(read_file(dir + "/clicked.txt").find("Geometry: 1280x1024"), std::string::npos)
            << "a double click: " << read_file(dir + "/clicked.txt");
        EXPECT_EQ(read_file(dir + "/after.txt"), read_file(dir + "/before.txt")) << "back to its size and place";
        // 1280 x 960 of picture between bars of 32 rows: black above and below, the picture
        // reaching both sides.
        RgbPicture shot;
        ASSERT_TRUE(read_png(dir + "/full.png", shot));
        // Counts the pixels in columns x0 up to but not including x1 that aren't pure black. The
        // comparison binds looser than the sums, so each pixel adds 0 or 1.
        const auto lit_in_row = [&shot](int row, int x0, int x1) {
            int lit = 0;
            for (int x = x0; x < x1; ++x) {
                const std::size_t i = (static_cast<std::size_t>(row) * shot.width + x) * 3;
                lit += shot.rgb[i] + shot.rgb[i + 1] + shot.rgb[i + 2] > 0;
            }
            return lit;
        };
        // The first and last row of each bar: the picture takes rows 32 to 991, as 32 + 960 = 992.
        for (const int row : {0, 31, 992, 1023}) EXPECT_EQ(lit_in_row(row, 0, 1280), 0) << "a bar at row " << row;
        int lit_left = 0, lit_right = 0;
        for (int row = 32; row < 992; row += 8) {
            lit_left += lit_in_row(row, 0, 4) > 0;
            lit_right += lit_in_row(row, 1276, 1280) > 0;
        }
        EXPECT_GT(lit_left + lit_right, 0) << "the picture spans the display's width";
    }
}

// R and R again: the file is the headless recording of the same retraces.
TEST(WindowPlayer, RecordingFromTheWindowIsTheHeadlessRecordingOfTheSameRetraces)
{
    if (!have_tools()) GTEST_SKIP() << "needs Xvfb, xdotool and ffmpeg";
    const ScratchFolder folder = make_show_folder();
    const std::string& dir = folder.path();
    // The title is read between the two presses, as it names the recording only while one runs.
    const PlayerRun r =
        drive(dir, "",
              "xdotool key r; sleep 1.5; xdotool getwindowname $W > title.txt; xdotool key r; sleep 0.5\n"
              "xdotool key Escape");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(read_file(dir + "/title.txt").find(" - recording"), std::string::npos) << read_file(dir + "/title.txt");
    std::smatch m;
    // The range comes from the host's own report, since the retraces at which the presses landed
    // vary from run to run. The headless run below is then given exactly these.
    ASSERT_TRUE(std::regex_search(r.out, m, std::regex(R"(recorded retraces (\d+) to (\d+) as (\S+))"))) << r.out;
    EXPECT_EQ(m[3].str(), dir + "/vompa-0001.mkv") << "the full path";
    const long long first = std::stoll(m[1]), last = std::stoll(m[2]);
    // 1.5 s are about 105 retraces, so anything from 65 to 145 passes.
    EXPECT_NEAR(static_cast<double>(last - first), 1.5 * 70, 40) << "the retraces between the presses";
    std::string ignored;
    // Both numbers are retraces counted from the show's start: --max-frames names the last one and
    // not how many to record. The run is expected to exit with 3, not 0.
    ASSERT_EQ(run_command("cd " + dir + " && " VOMPA_BINARY " --headless --start-at f" + std::to_string(first) +
                              " --max-frames " + std::to_string(last) + " --record headless.mkv 2>/dev/null",
                          ignored),
              3);
    std::string window, headless;
    // framemd5 prints a hash for each decoded frame, and -map 0 takes in every stream, so picture
    // and sound are compared by content and differences in the container don't matter.
    ASSERT_EQ(run_command("cd " + dir + " && ffmpeg -loglevel error -i vompa-0001.mkv -map 0 -f framemd5 -", window),
              0);
    ASSERT_EQ(run_command("cd " + dir + " && ffmpeg -loglevel error -i headless.mkv -map 0 -f framemd5 -", headless),
              0);
    // Two empty lists would compare equal, so this makes sure there is something to compare.
    EXPECT_GT(window.size(), 1000u);
    EXPECT_EQ(window, headless) << "frame for frame and sample for sample";
}

}  // namespace
