// The show's one reset: after reset_show_state a second whole show in the same process is
// the first one again, retrace for retrace (pictures, palettes, the music's position).
// A record left out of the list carries the first run's end into the second.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "host/session/session.h"
#include "pc/firmware/firmware.h"
#include "show/show_state.h"
#include "tests/support/machine_fixture.h"

namespace {

struct ShowRun {
    int status = -1;
    std::string console;
    std::string trace;
};

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

ShowRun run_show_with_card()
{
    TemporaryFolder folder;
    for (const char* name : {"vompa.mod", "chin"})
        folder.write(name, read_file(std::string(VOMPA_SOURCE_DIR) + "/data/" + name));
    setenv("ULTRASND", "240,1,1,5", 1);
    ShowRun run;
    pc::set_console_output([&run](std::string_view text) { run.console.append(text); });
    HostOptions options;
    options.headless = true;
    options.trace_path = folder.path() + "/trace.txt";
    options.max_frames = 20000;
    HostHooks hooks;
    run.status = run_session(options, pc::TimeMode::virtual_time, hooks);
    unsetenv("ULTRASND");
    run.trace = read_file(options.trace_path);
    return run;
}

TEST(ShowState, AfterTheResetASecondShowInTheSameProcessIsTheFirstAgain)
{
    reset_show_state();
    const ShowRun first = run_show_with_card();
    reset_show_state();
    const ShowRun second = run_show_with_card();
    reset_show_state();

    ASSERT_EQ(first.status, 0);
    ASSERT_GT(first.trace.size(), 1000u);
    EXPECT_EQ(second.status, first.status);
    EXPECT_EQ(second.console, first.console);
    // The traces are long: name the first line that differs rather than print them.
    const std::vector<std::string> a = lines(first.trace), b = lines(second.trace);
    EXPECT_EQ(b.size(), a.size());
    const auto [in_first, in_second] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    if (in_first != a.end() && in_second != b.end())
        ADD_FAILURE() << "line " << (in_first - a.begin()) << "\n  first:  " << *in_first
                      << "\n  second: " << *in_second;
}

}  // namespace
