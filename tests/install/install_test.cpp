// The program as `cmake --install` and the Debian package put it in place: installed into a
// temporary folder (DESTDIR), run from an empty folder, it finds the show's files in its
// data folder and plays the show as the program in the build folder does.
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/session/options.h"
#include "support/png.h"
#include "tests/support/machine_fixture.h"

namespace {

namespace fs = std::filesystem;

class Installed : public testing::Test {
protected:
    void SetUp() override
    {
        std::string out;
        ASSERT_EQ(
            run_command("DESTDIR=" + destination + " " CMAKE_COMMAND_PATH " --install " VOMPA_BUILD_DIR " 2>&1", out),
            0)
            << out;
        prefix = destination + VOMPA_INSTALL_PREFIX;
    }
    const ScratchFolder scratch;
    const std::string& destination = scratch.path();
    std::string prefix;
};

TEST_F(Installed, EveryFileIsInItsPlace)
{
    for (const char* file : {"bin/vompa", "share/vompa/vompa.mod", "share/vompa/chin", "share/man/man6/vompa.6.gz",
                             "share/applications/vompa.desktop", "share/icons/hicolor/256x256/apps/vompa.png"})
        EXPECT_TRUE(fs::is_regular_file(prefix + "/" + file)) << file;
    EXPECT_EQ(read_file(prefix + "/share/vompa/chin"), read_file(VOMPA_SOURCE_DIR "/data/chin"));
    EXPECT_EQ(read_file(prefix + "/share/vompa/vompa.mod"), read_file(VOMPA_SOURCE_DIR "/data/vompa.mod"));
}

// From an empty folder, with the card: the installed data folder supplies the files.
TEST_F(Installed, ProgramPlaysTheShowFromAnEmptyFolder)
{
    const ScratchFolder scratch_empty, scratch_reference = make_show_folder();
    const std::string &empty = scratch_empty.path(), &reference = scratch_reference.path();
    std::string out, reference_out;
    EXPECT_EQ(run_command("cd " + empty + " && env ULTRASND=240,1,1,5 " + prefix +
                              "/bin/vompa --headless --max-frames 300 --trace t.txt 2>/dev/null",
                          out),
              3);
    EXPECT_EQ(out, "klov [.]oooo\r\nLoading module.. \r\n");
    EXPECT_EQ(run_command("cd " + reference +
                              " && env ULTRASND=240,1,1,5 " VOMPA_BINARY
                              " --headless --max-frames 300 --trace t.txt 2>/dev/null",
                          reference_out),
              3);
    const std::string trace = read_file(empty + "/t.txt");
    EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 300);
    EXPECT_TRUE(trace == read_file(reference + "/t.txt")) << "the same show as the program in the build folder";
    EXPECT_EQ(fs::directory_iterator(empty)->path().filename(), "t.txt") << "nothing else written there";
}

// The desktop entry starts the window with the card set, under the installed icon's name.
TEST_F(Installed, DesktopEntryStartsTheWindowWithSound)
{
    const std::string entry = read_file(prefix + "/share/applications/vompa.desktop");
    EXPECT_TRUE(entry.starts_with("[Desktop Entry]\n")) << entry;
    for (const char* line :
         {"\nType=Application\n", "\nExec=vompa\n", "\nIcon=vompa\n", "\nTerminal=false\n", "\nName=vompa\n"})
        EXPECT_NE(entry.find(line), std::string::npos) << line;
    RgbPicture icon;
    ASSERT_TRUE(read_png(prefix + "/share/icons/hicolor/256x256/apps/vompa.png", icon));
    EXPECT_EQ(icon.width, 256);
    EXPECT_EQ(icon.height, 256);
}

// The manual page sets without a warning and covers every option, the keys, the files,
// the environment and every exit status.
TEST_F(Installed, ManualPageCoversTheOptionsAndStatuses)
{
    std::string page, warnings;
    ASSERT_EQ(run_command("gzip -dc " + prefix + "/share/man/man6/vompa.6.gz", page), 0);
    ASSERT_EQ(
        run_command("gzip -dc " + prefix + "/share/man/man6/vompa.6.gz | groff -man -Tutf8 -ww -z 2>&1", warnings), 0);
    EXPECT_EQ(warnings, "");
    const std::string text = std::regex_replace(page, std::regex(R"(\\-)"), "-");
    for (const std::string& option : host_option_names()) EXPECT_NE(text.find(option), std::string::npos) << option;
    for (const char* section : {".SH OPTIONS", ".SH KEYS", ".SH FILES", ".SH ENVIRONMENT", ".SH EXIT STATUS"})
        EXPECT_NE(text.find(section), std::string::npos) << section;
    for (const char* status : {"\n.B 0\n", "\n.B 1\n", "\n.B 2\n", "\n.B 3\n", "130"})
        EXPECT_NE(text.find(status), std::string::npos) << status;
}

// The Debian package holds the same files and declares the libraries the program needs.
TEST(Package, DebianPackageDeclaresItsDependencies)
{
    if (std::system("command -v dpkg-deb >/dev/null && command -v dpkg-shlibdeps >/dev/null") != 0)
        GTEST_SKIP() << "dpkg-dev is not installed";
    const ScratchFolder scratch;
    const std::string& folder = scratch.path();
    std::string out;
    ASSERT_EQ(
        run_command(CPACK_COMMAND_PATH " -G DEB --config " VOMPA_BUILD_DIR "/CPackConfig.cmake -B " + folder + " 2>&1",
                    out),
        0)
        << out;
    std::string deb;
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".deb") deb = e.path().string();
    ASSERT_FALSE(deb.empty()) << out;
    std::string depends, recommends, contents;
    ASSERT_EQ(run_command("dpkg-deb -f " + deb + " Depends", depends), 0);
    for (const char* library : {"libc6", "libstdc++6", "libsdl2-2.0-0", "libpng16-16", "zlib1g"})
        EXPECT_NE(depends.find(library), std::string::npos) << library << " in " << depends;
    ASSERT_EQ(run_command("dpkg-deb -f " + deb + " Recommends", recommends), 0);
    EXPECT_EQ(recommends, "ffmpeg\n");
    ASSERT_EQ(run_command("dpkg-deb -c " + deb, contents), 0);
    // Under the prefix the program was built for, where it looks for its data.
    for (const char* file : {"/bin/vompa", "/share/vompa/vompa.mod", "/share/vompa/chin", "/share/man/man6/vompa.6.gz",
                             "/share/applications/vompa.desktop", "/share/icons/hicolor/256x256/apps/vompa.png"})
        EXPECT_NE(contents.find(" ." + std::string(VOMPA_INSTALL_PREFIX) + file + "\n"), std::string::npos) << file;
}

}  // namespace
