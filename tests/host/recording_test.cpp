// Recording the show to a video file through the encoder, read back with ffprobe and
// ffmpeg: frames, timing, picture and sound against the run's own trace, screenshots
// and WAV output.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/record/recorder_format.h"
#include "host/record/screenshot.h"
#include "pc/clock.h"
#include "pc/vga.h"
#include "tests/support/machine_fixture.h"

namespace {

constexpr double frame_seconds = 359200.0 / 25175000.0;  // 800 dots x 449 lines at 25.175 MHz
constexpr int samples_per_second = 44100;

constexpr const char* with_card = "ULTRASND=240,1,1,5";

int run_show(const std::string& dir, const std::string& arguments, const std::string& environment = with_card)
{
    std::string out;
    return run_command("cd " + dir + " && timeout -s KILL 120 env -u ULTRASND " + environment +
                           " " VOMPA_BINARY " --headless " + arguments + " >/dev/null 2>stderr.txt",
                       out);
}

bool exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// ffprobe's key=value lines for one stream.
std::map<std::string, std::string> probe(const std::string& file, const std::string& stream,
                                         const std::string& extra = "")
{
    std::string out;
    run_command("ffprobe -v error -select_streams " + stream + " " + extra +
                    " -show_entries stream -of default=noprint_wrappers=1 " + file,
                out);
    std::map<std::string, std::string> fields;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        const auto eq = line.find('=');
        if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return fields;
}

double ratio(const std::string& text)
{
    const auto slash = text.find(':') != std::string::npos ? text.find(':') : text.find('/');
    return std::stod(text.substr(0, slash)) / std::stod(text.substr(slash + 1));
}

// Decodes with ffmpeg into raw bytes (RGB pictures or 16-bit stereo).
std::string decode(const std::string& dir, const std::string& input_and_filters, const std::string& format)
{
    const std::string raw = dir + "/decoded.raw";
    std::string out;
    std::remove(raw.c_str());
    if (run_command("ffmpeg -v error -y -i " + input_and_filters + " " + format + " " + raw, out) != 0) return {};
    return read_file(raw);
}

std::string picture_of_frame(const std::string& dir, const std::string& video, int index,
                             const std::string& pixel_format = "rgb24")
{
    return decode(dir, dir + "/" + video + " -vf 'select=eq(n\\," + std::to_string(index) + ")' -frames:v 1",
                  "-f rawvideo -pix_fmt " + pixel_format);
}

std::vector<std::int16_t> samples_of(const std::string& bytes)
{
    std::vector<std::int16_t> s(bytes.size() / 2);
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                         static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8);
    return s;
}

// The PCM of a WAV file (its "data" chunk).
std::vector<std::int16_t> wav_samples(const std::string& path)
{
    const std::string wav = read_file(path);
    const auto data = wav.find("data", 12);
    if (data == std::string::npos) return {};
    return samples_of(wav.substr(data + 8));
}

std::int64_t line_count(const std::string& path)
{
    const std::string text = read_file(path);
    return std::count(text.begin(), text.end(), '\n');
}

// The lossless master of a run that ends by itself (Esc, then the show's shut-down).
TEST(Recording, MasterHoldsEveryRetraceExactlyWithTheCardsSound)
{
    const ScratchFolder folder = make_show_folder();
    const std::string& dir = folder.path();
    const std::vector<int> shots = {40, 90, 139};
    std::string arguments = "--esc-at-frame 140 --trace t.txt --wav card.wav --record show.mkv";
    for (const int f : shots) arguments += " --screenshot " + std::to_string(f) + ":s" + std::to_string(f) + ".png";
    ASSERT_EQ(run_show(dir, arguments), 0) << read_file(dir + "/stderr.txt");
    const std::string video = dir + "/show.mkv";
    ASSERT_TRUE(exists(video));
    EXPECT_FALSE(exists(video + ".part"));

    // One frame per retrace the trace saw.
    const std::int64_t frames = line_count(dir + "/t.txt");
    ASSERT_GT(frames, 140);
    auto v = probe(video, "v:0", "-count_frames");
    EXPECT_EQ(v["codec_name"], "ffv1");
    EXPECT_EQ(v["width"], "320");
    EXPECT_EQ(v["height"], "200");
    EXPECT_EQ(v["nb_read_frames"], std::to_string(frames));
    // Shown at 4:3: 320 x 200 pixels, each 5/6 as wide as it is high.
    EXPECT_EQ(v["sample_aspect_ratio"], "5:6");
    EXPECT_EQ(v["display_aspect_ratio"], "4:3");
    // The container keeps milliseconds: the announced rate is the exact one to that
    // precision, and every frame's time is the exact time rounded, never drifting.
    EXPECT_NEAR(ratio(v["r_frame_rate"]), 1 / frame_seconds, 1 / frame_seconds * 1e-5);
    std::string times;
    run_command("ffprobe -v error -select_streams v:0 -show_entries packet=pts_time -of csv=p=0 " + video, times);
    std::istringstream time_lines(times);
    std::string t;
    std::int64_t n = 0;
    while (std::getline(time_lines, t)) {
        EXPECT_NEAR(std::stod(t), static_cast<double>(n) * frame_seconds, 0.0005 + 1e-9) << "frame " << n;
        ++n;
    }
    EXPECT_EQ(n, frames);

    auto a = probe(video, "a:0");
    EXPECT_EQ(a["codec_name"], "flac");
    EXPECT_EQ(a["sample_rate"], std::to_string(samples_per_second));
    EXPECT_EQ(a["channels"], "2");

    // Pictures: the decoded frames are the screenshots of the same retraces, exactly.
    for (const int f : shots) {
        const std::string shot = decode(dir, dir + "/s" + std::to_string(f) + ".png", "-f rawvideo -pix_fmt rgb24");
        ASSERT_EQ(shot.size(), 320u * 200 * 3);
        const std::string frame = picture_of_frame(dir, "show.mkv", f - 1);
        ASSERT_EQ(frame.size(), shot.size()) << "frame " << f;
        EXPECT_TRUE(frame == shot) << "frame " << f;
    }

    // Sound: as long as the picture to within a frame, and sample for sample what the
    // card made, from the first retrace on; after what the card had made by the end,
    // only silence.
    const std::vector<std::int16_t> track = samples_of(decode(dir, video + " -map 0:a", "-f s16le"));
    const double track_seconds = static_cast<double>(track.size() / 2) / samples_per_second;
    EXPECT_NEAR(track_seconds, static_cast<double>(frames) * frame_seconds, frame_seconds);
    const std::vector<std::int16_t> card = wav_samples(dir + "/card.wav");
    const auto before_first_retrace =
        static_cast<std::size_t>(pc::Vga::retrace_start(1) * samples_per_second / pc::master_hz);
    bool found = false;
    for (std::size_t skip = before_first_retrace - 1; skip <= before_first_retrace + 1 && !found; ++skip) {
        const std::size_t shared = card.size() - 2 * skip;
        if (shared > track.size()) continue;
        found = std::equal(card.begin() + static_cast<std::ptrdiff_t>(2 * skip), card.end(), track.begin()) &&
                std::all_of(track.begin() + static_cast<std::ptrdiff_t>(shared), track.end(),
                            [](std::int16_t s) { return s == 0; });
    }
    EXPECT_TRUE(found) << "the track is not the card's output from the first retrace";
}

// Without a card the show is silent, and the file still has its sound track: silence,
// exactly as long as the picture.
TEST(Recording, SilentShowStillGetsAFullSoundTrack)
{
    const ScratchFolder folder = make_show_folder();
    const std::string& dir = folder.path();
    ASSERT_EQ(run_show(dir, "--no-card --max-frames 100 --record silent.mkv", ""), 3) << read_file(dir + "/stderr.txt");
    const std::vector<std::int16_t> track = samples_of(decode(dir, dir + "/silent.mkv -map 0:a", "-f s16le"));
    // 100 frames of 1796/125875 s, at 44,100 stereo samples a second, rounded down.
    EXPECT_EQ(track.size(), std::size_t{2} * (std::size_t{100} * 1796 * 44100 / 125875));
    EXPECT_TRUE(std::all_of(track.begin(), track.end(), [](std::int16_t s) { return s == 0; }));
}

// Standard error, not a terminal here: a plain line at every ten seconds of show (the
// first frames that reach 10 s and 20 s: 700.86 and 1401.7 frames), then the summary with
// the file's full path. With the card the end is known (here the frame limit): how far the
// run is, and the time left.
TEST(Recording, ProgressIsReportedEveryTenSecondsOfShow)
{
    const ScratchFolder folder = make_show_folder();
    const std::string& dir = folder.path();
    ASSERT_EQ(run_show(dir, "--max-frames 1410 --record show.mkv"), 3);
    const std::string err = read_file(dir + "/stderr.txt");
    const std::regex progress(
        R"(vompa: recording (\d\d:\d\d\.\d) of 00:20\.1  (\d+)%  (\d+) frames  ([0-9.]+) (KB|MB)  [0-9.]+ x real time  (\d+):(\d\d) left\n)");
    std::vector<std::string> seen;
    std::vector<double> sizes;
    for (auto m = std::sregex_iterator(err.begin(), err.end(), progress); m != std::sregex_iterator(); ++m) {
        seen.push_back((*m)[1].str() + " " + (*m)[2].str() + "% " + (*m)[3].str());
        sizes.push_back(std::stod((*m)[4].str()) * ((*m)[5].str() == "MB" ? 1000 : 1));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"00:10.0 49% 701", "00:20.0 99% 1402"})) << err;
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_LT(sizes[0], sizes[1]) << "the output's size so far grows";
    EXPECT_NE(err.find("recorded 1410 frames (00:20.1) with sound to \"" + dir + "/show.mkv\" ("), std::string::npos)
        << err;
}

struct SizeCase {
    const char* file;
    const char* size_option;
    const char* codec;
    int width, height;
    const char* sample_aspect;
};

class RecordingSizes : public testing::TestWithParam<SizeCase> {};

// Both kinds at their default and a chosen size: always shown at 4:3, frames nearest-
// neighbour copies of the screen; the shared kind's track time base is the exact rate.
TEST_P(RecordingSizes, PictureIsTheScreenScaledToFourByThree)
{
    const SizeCase& c = GetParam();
    const ScratchFolder folder = make_show_folder();
    const std::string& dir = folder.path();
    const int frames = 36;
    ASSERT_EQ(
        run_show(dir, std::string("--max-frames 36 --screenshot 36:s.png --record ") + c.file + " " + c.size_option), 3)
        << read_file(dir + "/stderr.txt");
    const std::string video = dir + "/" + c.file;
    auto v = probe(video, "v:0", "-count_frames");
    EXPECT_EQ(v["codec_name"], c.codec);
    EXPECT_EQ(v["width"], std::to_string(c.width));
    EXPECT_EQ(v["height"], std::to_string(c.height));
    EXPECT_EQ(v["sample_aspect_ratio"], c.sample_aspect);
    EXPECT_EQ(v["display_aspect_ratio"], "4:3");
    EXPECT_EQ(v["nb_read_frames"], std::to_string(frames));
    auto a = probe(video, "a:0");
    EXPECT_EQ(a["sample_rate"], std::to_string(samples_per_second));
    // Every pixel is the screen pixel under its centre, as the screenshots of the window
    // host scale it: exactly in the lossless master.
    const std::string screen = decode(dir, dir + "/s.png", "-f rawvideo -pix_fmt rgb24");
    ASSERT_EQ(screen.size(), 320u * 200 * 3);
    const std::vector<std::uint8_t> expected = scale_nearest(
        std::span(reinterpret_cast<const std::uint8_t*>(screen.data()), screen.size()), c.width, c.height);
    if (std::string(c.codec) == "ffv1") {
        const std::string frame = picture_of_frame(dir, c.file, frames - 1);
        ASSERT_EQ(frame.size(), expected.size());
        EXPECT_TRUE(frame == std::string(expected.begin(), expected.end()));
        return;
    }
    EXPECT_EQ(v["pix_fmt"], "yuv420p");
    EXPECT_EQ(v["color_space"], "bt709");
    EXPECT_EQ(v["r_frame_rate"], "125875/1796");  // 25,175,000 / 359,200 in lowest terms
    EXPECT_EQ(a["codec_name"], "aac");
    // Lossy, but close: the brightness the encoder got is the HD matrix's, in video
    // range, of the enlarged screen. Another matrix or a picture off by one pixel puts
    // the average out by about two levels; the encoding itself costs under half a level.
    const std::string planes = picture_of_frame(dir, c.file, frames - 1, "yuv420p");
    const std::size_t pixels = static_cast<std::size_t>(c.width) * c.height;
    ASSERT_GE(planes.size(), pixels);
    double error = 0;
    for (std::size_t i = 0; i < pixels; ++i) {
        const double luma = 0.2126 * expected[3 * i] + 0.7152 * expected[3 * i + 1] + 0.0722 * expected[3 * i + 2];
        error += std::abs(static_cast<std::uint8_t>(planes[i]) - (16 + luma * 219 / 255));
    }
    EXPECT_LT(error / static_cast<double>(pixels), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RecordingSizes,
                         testing::Values(SizeCase{"share.mp4", "", "h264", 1600, 1200, "1:1"},
                                         SizeCase{"small.mp4", "--record-size 960x720", "h264", 960, 720, "1:1"},
                                         SizeCase{"double.mkv", "--record-size 640x400", "ffv1", 640, 400, "5:6"},
                                         SizeCase{"uneven.mkv", "--record-size 1440x1080", "ffv1", 1440, 1080, "1:1"},
                                         SizeCase{"square.mkv", "--record-size 1600x1200", "ffv1", 1600, 1200, "1:1"}),
                         [](const testing::TestParamInfo<SizeCase>& info) {
                             std::string name = info.param.file;
                             return name.substr(0, name.find('.'));
                         });

struct FailureCase {
    const char* name;
    const char* fake_encoder;  // a shell script put first on PATH as "ffmpeg"; empty: none at all
    const char* message;       // what standard error must say
};

class RecordingFailures : public testing::TestWithParam<FailureCase> {};

// Without a working encoder: status 1, a message naming it, and no file left behind,
// neither under the final name nor the temporary one.
TEST_P(RecordingFailures, LeaveNoFileAndSayWhatFailed)
{
    const FailureCase& c = GetParam();
    const ScratchFolder folder = make_show_folder();
    const std::string& dir = folder.path();
    std::string path = std::string(with_card) + " PATH=" + dir + "/bin", ignored;
    run_command("mkdir " + dir + "/bin", ignored);
    if (*c.fake_encoder) {
        std::ofstream(dir + "/bin/ffmpeg") << "#!/bin/sh\n" << c.fake_encoder << "\n";
        run_command("chmod +x " + dir + "/bin/ffmpeg", ignored);
        path += ":/usr/bin:/bin";
    }
    EXPECT_EQ(run_show(dir, "--esc-at-frame 100 --record out.mkv", path), 1);
    const std::string err = read_file(dir + "/stderr.txt");
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_NE(err.find("nothing written to \"" + dir + "/out.mkv\""), std::string::npos) << err;
    EXPECT_FALSE(exists(dir + "/out.mkv"));
    EXPECT_FALSE(exists(dir + "/out.mkv.part"));
}

INSTANTIATE_TEST_SUITE_P(
    Encoders, RecordingFailures,
    testing::Values(FailureCase{"Missing", "", "cannot start ffmpeg"},
                    FailureCase{"RefusesAtOnce", "echo 'unknown encoder' >&2; exit 1", "unknown encoder"},
                    // Takes everything and writes its file, then fails as it finishes.
                    FailureCase{"FailsAtTheEnd",
                                "for last; do :; done; echo half > \"$last\"; cat <&3 >/dev/null & "
                                "cat <&4 >/dev/null; wait; echo 'disk full' >&2; exit 1",
                                "disk full"},
                    // Takes a few frames, then gives up while the show goes on.
                    FailureCase{"FailsAfterAShortRun",
                                "head -c 1000000 <&3 >/dev/null; echo 'gave up early' >&2; exit 1", "gave up early"},
                    FailureCase{"EndedBySigterm", "head -c 1000000 <&3 >/dev/null; kill -TERM $$",
                                "ffmpeg was ended by Terminated while recording"},
                    // The real encoder on a full disk: a file size limit, SIGXFSZ ignored.
                    FailureCase{"OnAFullDisk", "ulimit -f 200; trap '' XFSZ; exec /usr/bin/ffmpeg \"$@\"",
                                "File too large"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// Every file is refused, unless --force, when the recording would replace it: the final
// name or its temporary one (a recording into it may be under way). It says so before the
// show starts, and the file stays as it was.
TEST(Recording, NothingIsReplacedWithoutForce)
{
    struct Case {
        const char* existing;
        const char* force;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {"show.mkv", "", 1, "/show.mkv\" exists; --force replaces it (nothing recorded)"},
        {"show.mkv.part", "", 1, "/show.mkv.part\" exists (perhaps a recording under way); --force replaces it"},
        {"show.mkv", "--force", 3, "recorded 5 frames"},
        {"show.mkv.part", "--force", 3, "recorded 5 frames"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.existing) + " " + c.force);
        const ScratchFolder folder = make_show_folder();
        const std::string& dir = folder.path();
        std::ofstream(dir + "/" + c.existing) << "keep me";
        std::string out;
        const int status = run_command("cd " + dir + " && env " + with_card +
                                           " " VOMPA_BINARY " --headless --max-frames 5 --record show.mkv " + c.force +
                                           " 2>stderr.txt",
                                       out);
        EXPECT_EQ(status, c.status);
        const std::string err = read_file(dir + "/stderr.txt");
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        if (c.status == 1) {
            EXPECT_TRUE(out.empty()) << "the show did not start";
            EXPECT_EQ(read_file(dir + "/" + c.existing), "keep me");
        } else {
            EXPECT_EQ(probe(dir + "/show.mkv", "v:0", "-count_frames")["nb_read_frames"], "5");
            EXPECT_FALSE(exists(dir + "/show.mkv.part"));
        }
    }
}

// Names that ffmpeg would take as an option or a protocol of its own are files like any.
TEST(Recording, AnyNameIsALocalFile)
{
    const ScratchFolder folder = make_show_folder();
    const std::string& dir = folder.path();
    for (const char* name : {"-y.mkv", "pipe:1.mkv", "tcp:localhost:9.mkv", "a b.mp4"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(run_show(dir, std::string("--max-frames 3 --record '") + name + "'"), 3)
            << read_file(dir + "/stderr.txt");
        EXPECT_TRUE(exists(dir + "/" + name));
        EXPECT_FALSE(exists(dir + "/" + name + ".part"));
    }
}

// SIGINT, SIGTERM and SIGHUP during a recording all finish the file, as far as the show had
// come, and the run ends with 128 + the signal. Without the card and a limit the show's end
// is not known: the progress says how far it is, without a share of a whole.
TEST(Recording, StopSignalsFinishTheFile)
{
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal_number);
        const ScratchFolder folder = make_show_folder();
        const std::string& dir = folder.path();
        const std::string command = "cd " + dir +
                                    " && exec env -u ULTRASND " VOMPA_BINARY
                                    " --headless --no-card --record held.mkv >/dev/null 2>stderr.txt";
        const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
        // Until the first plain progress line, ten seconds into the show.
        for (int i = 0; i < 600 && read_file(dir + "/stderr.txt").find("vompa: recording") == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        kill(pid, signal_number);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal_number);
        const std::string err = read_file(dir + "/stderr.txt");
        std::smatch recorded;
        ASSERT_TRUE(std::regex_search(err, recorded, std::regex("recorded (\\d+) frames"))) << err;
        EXPECT_EQ(probe(dir + "/held.mkv", "v:0", "-count_frames")["nb_read_frames"], recorded[1].str());
        EXPECT_FALSE(exists(dir + "/held.mkv.part"));
        EXPECT_NE(err.find("vompa: recording 00:10.0  701 frames  "), std::string::npos) << err;
        EXPECT_EQ(err.find(" left"), std::string::npos) << err;
    }
}

// An encoder that takes no data (stopped, or blocked on a full disk) never holds the run:
// each stop signal ends the wait for it, the half-made file is removed and the run ends
// with 128 + the signal. A broken pipe on standard error stops the run like the others,
// and the file is finished. Each run is under a time limit.
TEST(Recording, StopSignalsAndABrokenPipeEndEveryWait)
{
    struct Case {
        const char* what;
        int signal_number;
        const char* fake_encoder;  // empty: the real one
        bool finished;             // the file was completed, else nothing is left
    };
    const Case cases[] = {
        {"SIGTERM, the encoder taking nothing", SIGTERM, "echo $$ > encoder.pid; exec sleep 600", false},
        {"SIGINT, the encoder taking nothing", SIGINT, "echo $$ > encoder.pid; exec sleep 600", false},
        {"SIGHUP, the encoder taking nothing", SIGHUP, "echo $$ > encoder.pid; exec sleep 600", false},
        {"SIGPIPE from standard error", SIGPIPE, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScratchFolder folder = make_show_folder();
        const std::string& dir = folder.path();
        std::string path = dir + "/bin:/usr/bin:/bin", ignored;
        run_command("mkdir " + dir + "/bin", ignored);
        if (*c.fake_encoder) {
            std::ofstream(dir + "/bin/ffmpeg") << "#!/bin/sh\n" << c.fake_encoder << "\n";
            run_command("chmod +x " + dir + "/bin/ffmpeg", ignored);
        }
        const std::string program =
            "env PATH=" + path + " " + with_card + " " VOMPA_BINARY " --headless --record r.mkv";
        const auto started = std::chrono::steady_clock::now();
        if (c.signal_number == SIGPIPE) {
            run_command("cd " + dir + " && { timeout -s KILL 60 " + program +
                            " 2>&1; echo $? > status.txt; } | head -c 40 >/dev/null",
                        ignored);
        } else {
            run_command("cd " + dir + " && { timeout -s KILL 60 " + program +
                            " >/dev/null 2>stderr.txt & pid=$!; sleep 1; kill -" + std::to_string(c.signal_number) +
                            " $pid; wait $pid; echo $? > status.txt; }",
                        ignored);
            const std::string err = read_file(dir + "/stderr.txt");
            EXPECT_NE(err.find("ffmpeg stopped taking data while recording"), std::string::npos) << err;
            EXPECT_NE(err.find("nothing written to \"" + dir + "/r.mkv\""), std::string::npos) << err;
        }
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
        EXPECT_EQ(std::atoi(read_file(dir + "/status.txt").c_str()), 128 + c.signal_number);
        EXPECT_FALSE(exists(dir + "/r.mkv.part"));
        EXPECT_EQ(exists(dir + "/r.mkv"), c.finished);
        if (c.finished) {
            EXPECT_GT(std::atoi(probe(dir + "/r.mkv", "v:0", "-count_frames")["nb_read_frames"].c_str()), 0);
        }
        if (*c.fake_encoder) {
            const pid_t encoder = std::atoi(read_file(dir + "/encoder.pid").c_str());
            ASSERT_GT(encoder, 0);
            EXPECT_NE(kill(encoder, 0), 0) << "the encoder is gone";
        }
    }
}

// At --record-rate 60 every output frame is the retrace on the screen at its moment, the
// sound the same as at one frame per retrace. The trace shows that most of these retraces
// differ from their neighbours, so a frame taken one retrace off would not match.
TEST(Recording, AtAChosenRateEachFrameIsTheRetraceShownAtItsMoment)
{
    const ScratchFolder folder = make_show_folder();
    const std::string& dir = folder.path();
    constexpr int retraces = 300;
    ASSERT_EQ(run_show(dir, "--max-frames 300 --trace t.txt --record every.mkv"), 3) << read_file(dir + "/stderr.txt");
    ASSERT_EQ(run_show(dir, "--max-frames 300 --record-rate 60 --record sixty.mkv"), 3)
        << read_file(dir + "/stderr.txt");
    auto v = probe(dir + "/sixty.mkv", "v:0", "-count_frames");
    // Output frame k is taken while retrace 1 + floor(k * 70.086 / 60) is shown: k = 0..256.
    constexpr int frames = 257;
    ASSERT_EQ(recording::retrace_shown_by_output_frame(frames - 1, 60), retraces);
    ASSERT_EQ(recording::retrace_shown_by_output_frame(frames, 60), retraces + 1);
    EXPECT_EQ(v["nb_read_frames"], std::to_string(frames));
    EXPECT_EQ(v["r_frame_rate"], "60/1");

    constexpr std::size_t picture = 320 * 200 * 3;
    const std::string every = decode(dir, dir + "/every.mkv", "-f rawvideo -pix_fmt rgb24");
    const std::string sixty = decode(dir, dir + "/sixty.mkv", "-f rawvideo -pix_fmt rgb24");
    ASSERT_EQ(every.size(), picture * retraces);
    ASSERT_EQ(sixty.size(), picture * frames);
    std::vector<std::string> trace;
    {
        std::istringstream lines(read_file(dir + "/t.txt"));
        for (std::string line; std::getline(lines, line);)
            trace.push_back(line.substr(line.size() - 17));  // the picture's and palette's CRCs
    }
    ASSERT_EQ(trace.size(), static_cast<std::size_t>(retraces));
    int told_apart = 0;
    for (int k = 0; k < frames; ++k) {
        const auto n = static_cast<std::size_t>(recording::retrace_shown_by_output_frame(k, 60));
        ASSERT_TRUE(sixty.compare(picture * k, picture, every, picture * (n - 1), picture) == 0)
            << "output frame " << k << " is not retrace " << n;
        const bool differs_before = n > 1 && trace[n - 1] != trace[n - 2];
        const bool differs_after = n < trace.size() && trace[n - 1] != trace[n];
        if (differs_before || differs_after) ++told_apart;
    }
    EXPECT_GT(told_apart, frames / 2);
    EXPECT_EQ(decode(dir, dir + "/sixty.mkv -map 0:a", "-f s16le"),
              decode(dir, dir + "/every.mkv -map 0:a", "-f s16le"))
        << "the sound is the same";
}

TEST(Recording, OnlyTheTwoKindsOfFileAreAccepted)
{
    const ScratchFolder folder = make_show_folder();
    const std::string& dir = folder.path();
    EXPECT_EQ(run_show(dir, "--max-frames 5 --record show.avi"), 2);
    EXPECT_NE(read_file(dir + "/stderr.txt").find(".mkv or .mp4"), std::string::npos);
    EXPECT_FALSE(exists(dir + "/show.avi"));
}

// The card is fitted but the module is missing: the show ends before its first retrace,
// and an empty recording is not left behind as if it were one.
TEST(Recording, AShowThatEndsBeforeItsFirstFrameLeavesNoFile)
{
    const ScratchFolder folder;
    const std::string& dir = folder.path();
    EXPECT_NE(run_show(dir, "--data . --record show.mkv"), 0);
    EXPECT_NE(read_file(dir + "/stderr.txt").find("before its first frame"), std::string::npos);
    EXPECT_FALSE(exists(dir + "/show.mkv"));
    EXPECT_FALSE(exists(dir + "/show.mkv.part"));
}

}  // namespace
