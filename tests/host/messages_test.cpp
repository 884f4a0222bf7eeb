// What the program says and the status it ends with, as a user sees them: the show's
// console on standard output and the host's lines on standard error, here both into one
// pipe, so the order and the line breaks between them show.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/machine_fixture.h"

namespace {

namespace fs = std::filesystem;

enum class Files { both, no_chin, short_chin, chin_folder, no_module, huge_module, none };

ScratchFolder folder_with(Files files)
{
    ScratchFolder scratch;
    const std::string& dir = scratch.path();
    const auto copy = [&](const char* name) {
        fs::copy_file(std::string(VOMPA_SOURCE_DIR) + "/data/" + name, dir + "/" + name);
    };
    switch (files) {
    case Files::both:
        copy("vompa.mod");
        copy("chin");
        break;
    case Files::no_chin: copy("vompa.mod"); break;
    case Files::short_chin:
        copy("vompa.mod");
        std::ofstream(dir + "/chin") << std::string(1000, 'x');
        break;
    case Files::chin_folder:
        copy("vompa.mod");
        fs::create_directory(dir + "/chin");
        break;
    case Files::no_module: copy("chin"); break;
    case Files::huge_module: {
        // The module, then 16 MB more: more than the machine's memory holds.
        copy("chin");
        copy("vompa.mod");
        std::ofstream(dir + "/vompa.mod", std::ios::app | std::ios::binary) << std::string(16 << 20, '\0');
        break;
    }
    case Files::none: break;
    }
    return scratch;
}

struct Said {
    int status;
    std::string out;  // standard output and error, as they came
};

Said run_in(const std::string& dir, const std::string& environment, const std::string& arguments)
{
    Said s;
    s.status = run_command(
        "cd " + dir + " && env -u ULTRASND " + environment + " " VOMPA_BINARY " " + arguments + " 2>&1", s.out);
    return s;
}

std::string replace_all(std::string text, const std::string& from, const std::string& to)
{
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

struct Case {
    const char* name;
    Files files;
    const char* environment;
    const char* arguments;  // {dir}: the folder the program runs in
    int status;
    std::vector<const char*> says;  // in this order; {dir} as above
};

const char* const card = "ULTRASND=240,1,1,5";
const char* const what_to_do = "; run vompa where \"vompa.mod\" and \"chin\" are (data/ in the source tree), or give "
                               "their folder with --data DIR\n";

// Runs the program with a file size limit (SIGXFSZ ignored, as a full disk fails a write),
// or in a folder removed under it, or beside a named pipe nobody reads.
#define FULL_DISK "ULTRASND=240,1,1,5 sh -c 'ulimit -f 64; trap \"\" XFSZ; exec \"$0\" \"$@\"'"
#define FULLER_DISK "ULTRASND=240,1,1,5 sh -c 'ulimit -f 1; trap \"\" XFSZ; exec \"$0\" \"$@\"'"
#define REMOVED_FOLDER "ULTRASND=240,1,1,5 sh -c 'mkdir gone && cd gone && rmdir ../gone && exec \"$0\" \"$@\"'"
#define BESIDE_A_PIPE "ULTRASND=240,1,1,5 sh -c 'mkfifo pipe && exec \"$0\" \"$@\"'"

const Case cases[] = {
    {"NoCard",
     Files::both,
     "",
     "--headless --no-card --esc-at-frame 300",
     0,
     {"GUS environment variable was not found!\r\nklov [.]oooo\nvompa: --no-card: the show runs silent and waits "
      "at the page before the figure until Esc (for sound: ULTRASND=240,1,1,5)\n"}},
    {"FrameLimit",
     Files::both,
     card,
     "--headless --max-frames 50",
     3,
     {"klov [.]oooo\r\nLoading module.. \r\nvompa: stopped at frame 50 (--max-frames)\n"}},
    {"FrameLimitAfterTheOpenConsoleLine",
     Files::both,
     "",
     "--headless --no-card --max-frames 50",
     3,
     {"klov [.]oooo\nvompa: --no-card", "\nvompa: stopped at frame 50 (--max-frames)\n"}},
    {"MissingPicture",
     Files::no_chin,
     card,
     "--headless --data .",
     1,
     {"Couldn't load chin!\r\nvompa: there is no \"chin\" in {dir}", what_to_do}},
    {"ShortPicture",
     Files::short_chin,
     card,
     "--headless --data {dir}",
     1,
     {"Couldn't load chin!\r\nvompa: \"chin\" in {dir} is too short (1,000 bytes, at least 64,778 needed)",
      what_to_do}},
    {"FolderAsPicture",
     Files::chin_folder,
     card,
     "--headless --data .",
     1,
     {"Couldn't load chin!\r\nvompa: \"chin\" in {dir} is not a file the show can read", what_to_do}},
    {"MissingModule",
     Files::no_module,
     card,
     "--headless --data .",
     1,
     {"Loading module.. \r\nCouldn't load vompa.mod!\r\nvompa: there is no \"vompa.mod\" in {dir}", what_to_do}},
    {"WithoutTheCardTheModuleIsNotNeeded",
     Files::no_module,
     "",
     "--headless --no-card --data . --esc-at-frame 50",
     0,
     {}},
    {"DataFolderOfAnotherPlace",
     Files::none,
     card,
     "--headless --data " VOMPA_SOURCE_DIR "/data --max-frames 20",
     3,
     {"Loading module.. \r\nvompa: stopped at frame 20"}},
    {"DataFolderThatIsNone",
     Files::none,
     card,
     "--headless --data nowhere",
     2,
     {"vompa: --data: cannot enter the folder \"nowhere\": No such file or directory\n"}},
    {"ScreenshotThatCannotBeWritten",
     Files::both,
     card,
     "--headless --esc-at-frame 30 --screenshot 20:nowhere/s.png",
     1,
     {"vompa: could not write the screenshot of retrace 20 to \"{dir}/nowhere/s.png\""}},
    {"ScreenshotAfterTheEnd",
     Files::both,
     card,
     "--headless --esc-at-frame 30 --screenshot 500:s.png",
     1,
     {"vompa: no screenshot \"{dir}/s.png\": the run ended at retrace 3", ", before retrace 500\n"}},
    {"ScreenshotAfterTheFrameLimit",
     Files::both,
     card,
     "--headless --max-frames 30 --screenshot 500:s.png",
     2,
     {"vompa: --screenshot 500:... comes after --max-frames 30: it would never be taken\n"}},
    {"TraceOntoADevice",
     Files::both,
     card,
     "--headless --max-frames 50 --trace /dev/full",
     2,
     {"vompa: --trace \"/dev/full\" is a device, not a file: nothing written\n"}},
    {"TraceThatIsTheShowsModule",
     Files::both,
     card,
     "--headless --data . --trace vompa.mod",
     2,
     {"vompa: --trace \"{dir}/vompa.mod\" is the show's own file \"vompa.mod\" in {dir}: nothing written\n"}},
    {"WavThatIsThePicture",
     Files::both,
     card,
     "--headless --wav chin",
     2,
     {"vompa: --wav \"{dir}/chin\" is the show's own file \"chin\" in {dir}: nothing written\n"}},
    {"ScreenshotThatIsThePicture",
     Files::both,
     card,
     "--headless --screenshot 5:chin --trace t.txt",
     2,
     {"vompa: --screenshot \"{dir}/chin\" is the show's own file \"chin\" in {dir}: nothing written\n"}},
    {"ScreenshotOntoADevice",
     Files::both,
     card,
     "--headless --screenshot 5:/dev/full",
     2,
     {"vompa: --screenshot \"/dev/full\" is a device, not a file: nothing written\n"}},
    {"TraceIntoAFolder",
     Files::both,
     card,
     "--headless --trace {dir}",
     2,
     {"vompa: --trace \"{dir}\" is a folder, not a file: nothing written\n"}},
    {"TwoOutputsIntoOneFile",
     Files::both,
     card,
     "--headless --trace out --wav out",
     2,
     {"vompa: --wav \"{dir}/out\" is also the file of --trace: nothing written\n"}},
    {"TraceIntoAPipeNobodyReads",
     Files::both,
     BESIDE_A_PIPE,
     "--headless --trace pipe",
     2,
     {"vompa: --trace \"{dir}/pipe\" is a pipe nobody reads: nothing written\n"}},
    {"WavOnAFullDisk",
     Files::both,
     FULL_DISK,
     "--headless --max-frames 2000 --wav w.wav",
     1,
     {"vompa: stopped at frame 2000 (--max-frames)\nvompa: could not finish the WAV file \"{dir}/w.wav\": File too "
      "large\n"}},
    {"TraceOnAFullDisk",
     Files::both,
     FULL_DISK,
     "--headless --max-frames 2000 --trace t.txt",
     1,
     {"vompa: stopped at frame 2000 (--max-frames)\nvompa: could not finish the trace file \"{dir}/t.txt\": File "
      "too large\n"}},
    {"ScreenshotOnAFullDisk",
     Files::both,
     FULLER_DISK,
     "--headless --max-frames 300 --screenshot 200:s.png",
     1,
     {"vompa: could not write the screenshot of retrace 200 to \"{dir}/s.png\": File too large\n"}},
    {"StartPastTheEnd",
     Files::both,
     card,
     "--headless --start-at f10444 --wav s.wav --trace s.txt",
     1,
     {"vompa: the show ended before retrace 10444 (--start-at): nothing was written\n"}},
    {"OutOfMemory",
     Files::huge_module,
     card,
     "--headless --data .",
     1,
     {"Couldn't allocate memory for the program!",
      "vompa: the show ran out of memory (its machine has 16 MB); \"vompa.mod\" in {dir} is 16,924,664 bytes\n"}},
    {"StartedInARemovedFolder",
     Files::none,
     REMOVED_FOLDER,
     "--headless",
     2,
     {"vompa: cannot find the current folder (was it removed?): No such file or directory; run vompa from a folder "
      "that exists\n"}},
    {"EveryFailedOutputOnALineOfItsOwn",
     Files::both,
     card,
     "--headless --esc-at-frame 30 --screenshot 10:nowhere/a.png --screenshot 900:b.png --screenshot 20:c.png",
     1,
     {"\nvompa: could not write the screenshot of retrace 10 to \"{dir}/nowhere/a.png\"",
      "\nvompa: no screenshot \"{dir}/b.png\": the run ended at retrace "}},
};

class Messages : public testing::TestWithParam<Case> {};

TEST_P(Messages, SayOneTrueThingOnALineOfItsOwnAndEndWithTheirStatus)
{
    const Case& c = GetParam();
    const ScratchFolder scratch = folder_with(c.files);
    const std::string& dir = scratch.path();
    const Said s = run_in(dir, c.environment, replace_all(c.arguments, "{dir}", dir));
    EXPECT_EQ(s.status, c.status) << s.out;
    std::size_t from = 0;
    for (const char* says : c.says) {
        const std::string wanted = replace_all(says, "{dir}", dir);
        const auto at = s.out.find(wanted, from);
        EXPECT_NE(at, std::string::npos) << "wanted \"" << wanted << "\" in\n" << s.out;
        if (at != std::string::npos) from = at + wanted.size();
    }
    EXPECT_EQ(s.out.find("goes on"), std::string::npos) << s.out;
}

INSTANTIATE_TEST_SUITE_P(Program, Messages, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Settings the card cannot use: the show runs as without a card, Esc still ends it, and the
// host says once which part it could not use. 31h would put the card's ports on the timer
// and line 0 on its interrupt; line 1 is the keyboard's; "2X0" and "3C0" are read as the
// ports 2h and 3h with line 1.
TEST(Program, CardSettingsTheCardCannotUseLeaveTheShowSilentAndEscStillEndsIt)
{
    struct Setting {
        const char* value;
        bool card_fitted;  // the show loads its module
        const char* says;  // empty: the card plays
    };
    const Setting settings[] = {
        {"31,1,1,0", false, "vompa: ULTRASND=31,1,1,0: the card cannot sit at port 31h"},
        {"240,1,1,1", true, "vompa: ULTRASND=240,1,1,1: the card cannot raise line 1"},
        {"2X0,1,1,5", false, "vompa: ULTRASND=2X0,1,1,5: the card cannot sit at port 2h"},
        {"3C0,1,1,5", false, "vompa: ULTRASND=3C0,1,1,5: the card cannot sit at port 3h"},
        {"240,1,1,5", true, ""},
    };
    const ScratchFolder scratch = folder_with(Files::both);
    const std::string& dir = scratch.path();
    for (const Setting& setting : settings) {
        SCOPED_TRACE(setting.value);
        const Said s =
            run_in(dir, std::string("ULTRASND=") + setting.value, "--headless --esc-at-frame 300 --trace t.txt");
        EXPECT_EQ(s.status, 0) << s.out;
        const std::string trace = read_file(dir + "/t.txt");
        const auto retraces = std::count(trace.begin(), trace.end(), '\n');
        EXPECT_GE(retraces, 300);
        EXPECT_LE(retraces, 310) << "the show ended a few retraces after Esc";
        EXPECT_EQ(s.out.find("Loading module..") != std::string::npos, setting.card_fitted) << s.out;
        if (!*setting.says) {
            EXPECT_EQ(s.out.find("vompa: "), std::string::npos) << s.out;
            continue;
        }
        const auto at = s.out.find(setting.says);
        EXPECT_NE(at, std::string::npos) << s.out;
        EXPECT_EQ(s.out.find("vompa: ULTRASND", at + 1), std::string::npos) << "said once";
    }
}

}  // namespace
