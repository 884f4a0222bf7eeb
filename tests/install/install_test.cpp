// The program as `cmake --install` and the Debian package put it in place: installed into a
// temporary folder (DESTDIR), run from an empty folder, it finds the show's files in its
// data folder and plays the show as the program in the build folder does.
#include <cstdio>
#include <cstdlib>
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
                             "share/applications/vompa.desktop", "share/icons/hicolor/256x256/apps/vompa.png",
                             "share/metainfo/" VOMPA_APP_ID ".metainfo.xml", "share/doc/vompa/copyright"})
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

// What software centres and menus read passes their own validators, where installed.
TEST_F(Installed, DesktopEntryAndMetainfoValidate)
{
    struct Check {
        const char* tool;
        std::string command;
    };
    const Check checks[] = {
        {"desktop-file-validate", "desktop-file-validate " + prefix + "/share/applications/vompa.desktop"},
        {"appstreamcli",
         "appstreamcli validate --no-net --pedantic " + prefix + "/share/metainfo/" VOMPA_APP_ID ".metainfo.xml"},
    };
    int skipped = 0;
    for (const Check& check : checks) {
        if (std::system(("command -v " + std::string(check.tool) + " >/dev/null").c_str()) != 0) {
            ++skipped;
            continue;
        }
        std::string out;
        EXPECT_EQ(run_command(check.command + " 2>&1", out), 0) << out;
        EXPECT_EQ(out.find("W:"), std::string::npos) << out;
    }
    const std::string info = read_file(prefix + "/share/metainfo/" VOMPA_APP_ID ".metainfo.xml");
    for (const char* part : {"<project_license>MIT</project_license>", "<launchable type=\"desktop-id\">vompa.desktop<",
                             "<content_rating type=\"oars-1.1\"", "<screenshot type=\"default\">", "flashes",
                             "<release version=\"" VOMPA_VERSION "\""})
        EXPECT_NE(info.find(part), std::string::npos) << part;
    if (skipped) GTEST_SKIP() << skipped << " validator(s) not installed (scripts/setup.sh test installs them)";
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
    EXPECT_NE(page.find(manual_page_options()), std::string::npos) << "the options' section as the program makes it";
    const std::string text = std::regex_replace(page, std::regex(R"(\\-)"), "-");
    for (const std::string& option : host_option_names()) EXPECT_NE(text.find(option), std::string::npos) << option;
    for (const char* section : {".SH OPTIONS", ".SH KEYS", ".SH FILES", ".SH ENVIRONMENT", ".SH EXIT STATUS"})
        EXPECT_NE(text.find(section), std::string::npos) << section;
    for (const char* status : {"\n.B 0\n", "\n.B 1\n", "\n.B 2\n", "\n.B 3\n", "130"})
        EXPECT_NE(text.find(status), std::string::npos) << status;
}

// A Debian package made by cpack from this build into a temporary folder; "" when cpack fails
// (its output in `out`). `defines` go to cpack's command line.
std::string make_package(const std::string& folder, const std::string& defines, std::string& out)
{
    if (run_command(CPACK_COMMAND_PATH " -G DEB --config " VOMPA_BUILD_DIR "/CPackConfig.cmake -B " + folder + " " +
                        defines + " 2>&1",
                    out) != 0)
        return {};
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".deb") return e.path().string();
    return {};
}

const char* const test_maintainer = "-D 'VOMPA_PACKAGE_MAINTAINER=vompa tests <tests@vompa.example.org>'";

bool have_dpkg_tools()
{
    return std::system("command -v dpkg-deb >/dev/null && command -v dpkg-shlibdeps >/dev/null") == 0;
}

// The Debian package holds the same files and declares the libraries the program needs.
TEST(Package, DebianPackageDeclaresItsDependencies)
{
    if (!have_dpkg_tools()) GTEST_SKIP() << "dpkg-dev is not installed";
    const ScratchFolder scratch;
    const std::string& folder = scratch.path();
    std::string out;
    const std::string deb = make_package(folder, test_maintainer, out);
    ASSERT_FALSE(deb.empty()) << out;
    std::string depends, recommends, maintainer, contents;
    ASSERT_EQ(run_command("dpkg-deb -f " + deb + " Depends", depends), 0);
    for (const char* library : {"libc6", "libstdc++6", "libsdl2-2.0-0", "libpng16-16", "zlib1g"})
        EXPECT_NE(depends.find(library), std::string::npos) << library << " in " << depends;
    ASSERT_EQ(run_command("dpkg-deb -f " + deb + " Recommends", recommends), 0);
    EXPECT_EQ(recommends, "ffmpeg\n");
    ASSERT_EQ(run_command("dpkg-deb -f " + deb + " Maintainer", maintainer), 0);
    EXPECT_EQ(maintainer, "vompa tests <tests@vompa.example.org>\n");
    ASSERT_EQ(run_command("dpkg-deb -c " + deb, contents), 0);
    // Under the prefix the program was built for, where it looks for its data.
    for (const char* file : {"/bin/vompa", "/share/vompa/vompa.mod", "/share/vompa/chin", "/share/man/man6/vompa.6.gz",
                             "/share/applications/vompa.desktop", "/share/icons/hicolor/256x256/apps/vompa.png",
                             "/share/metainfo/" VOMPA_APP_ID ".metainfo.xml", "/share/doc/vompa/copyright",
                             "/share/doc/vompa/changelog.gz"})
        EXPECT_NE(contents.find(" ." + std::string(VOMPA_INSTALL_PREFIX) + file + "\n"), std::string::npos) << file;
    // The changelog is this version's, signed by the maintainer.
    const std::string unpacked = folder + "/unpacked";
    ASSERT_EQ(run_command("dpkg-deb -x " + deb + " " + unpacked, out), 0);
    std::string changelog;
    ASSERT_EQ(run_command("gzip -dc " + unpacked + VOMPA_INSTALL_PREFIX "/share/doc/vompa/changelog.gz", changelog), 0);
    EXPECT_TRUE(changelog.starts_with("vompa (" VOMPA_VERSION ") unstable; urgency=medium\n")) << changelog;
    EXPECT_NE(changelog.find("\n -- vompa tests <tests@vompa.example.org>  "), std::string::npos) << changelog;
    // Stripped, also of the tool chain's sections.
    std::string sections;
    ASSERT_EQ(run_command("readelf -S -W " + unpacked + VOMPA_INSTALL_PREFIX "/bin/vompa", sections), 0);
    for (const char* section : {" .symtab ", " .debug_info ", " .comment "})
        EXPECT_EQ(sections.find(section), std::string::npos) << section;
}

// Without a maintainer, or with one nobody can write to, cpack makes no package and says why.
TEST(Package, RefusesAMaintainerWithoutAReachableAddress)
{
    if (!have_dpkg_tools()) GTEST_SKIP() << "dpkg-dev is not installed";
    struct Case {
        const char* maintainer;
        const char* message;
    };
    const Case cases[] = {
        {"", "a package needs its maintainer"},
        {"vompa developers <vompa@localhost>", "needs a host others can reach"},
        {"someone <someone@box.localdomain>", "needs a host others can reach"},
        {"someone@example.org", "takes \"Name <address>\""},
    };
    for (const Case& c : cases) {
        const ScratchFolder scratch;
        const std::string& folder = scratch.path();
        std::string out;
        EXPECT_EQ(make_package(folder, "-D 'VOMPA_PACKAGE_MAINTAINER=" + std::string(c.maintainer) + "'", out), "")
            << c.maintainer;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.maintainer << ": " << out;
    }
}

// lintian, where installed, finds nothing wrong with the package: no error, no warning, no
// stripping note and, in a build with the hardening flags (not the sanitizers'), no
// hardening note. It judges a package of the system, under /usr.
TEST(Package, LintianFindsNoErrorOrWarning)
{
    if (!have_dpkg_tools() || std::system("command -v lintian >/dev/null") != 0)
        GTEST_SKIP() << "lintian or dpkg-dev is not installed (scripts/setup.sh test installs them)";
    const ScratchFolder scratch;
    const std::string& folder = scratch.path();
    std::string out;
    const std::string deb =
        make_package(folder, std::string(test_maintainer) + " -D CPACK_PACKAGING_INSTALL_PREFIX=/usr", out);
    ASSERT_FALSE(deb.empty()) << out;
    std::string report;
    const int status =
        run_command("TMPDIR=" + folder + " lintian --display-info --show-overrides " + deb + " 2>&1", report);
    std::printf("lintian:\n%s", report.c_str());
    EXPECT_EQ(status, 0) << report;
    std::vector<const char*> bad{"E: ", "W: ", "unstripped", "unneeded-section"};
    if (VOMPA_HARDENED) bad.push_back("hardening-");
    for (const char* b : bad) EXPECT_EQ(report.find(b), std::string::npos) << b << " in\n" << report;
}

}  // namespace
