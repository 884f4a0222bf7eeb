// The show's own module, played tick by tick, against the stored trace. A change to the
// player or to the module that alters any tick shows here; regenerate the trace only on
// purpose: scripts/regenerate_golden.sh (it also writes the whole show's stored outputs)
#include <filesystem>
#include <sstream>

#include "music/music.h"
#include "music/tick_trace.h"
#include "tests/music/player_fixture.h"
#include "tests/support/machine_fixture.h"

namespace {

using TickTrace = PlayerTest;

TEST_F(TickTrace, TheShowsModulePlaysAsStored)
{
    const std::string source = VOMPA_SOURCE_DIR;
    std::filesystem::copy_file(source + "/data/vompa.mod", folder.path() + "/vompa.mod");
    ASSERT_TRUE(load_module());
    const std::string stored = read_file(source + "/tests/music/golden/vompa_ticks.txt");
    ASSERT_FALSE(stored.empty());
    const std::string fresh = trace_song(200000);
    std::istringstream a(fresh), b(stored);
    std::string fresh_line, stored_line;
    for (int line = 1;; ++line) {
        const bool more_fresh = static_cast<bool>(std::getline(a, fresh_line));
        const bool more_stored = static_cast<bool>(std::getline(b, stored_line));
        ASSERT_EQ(more_fresh, more_stored) << "the traces differ in length at line " << line;
        if (!more_fresh) break;
        ASSERT_EQ(fresh_line, stored_line) << "line " << line << "; if the module or the player changed on purpose: "
                                           << "scripts/regenerate_golden.sh";
    }
}

}  // namespace
