// The window host's part map, made when first needed by a child process, and the parts a
// run follows itself until then: both where the map made in this process puts them, which
// with the card is where the stored whole show has them.
#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "host/session/part_map.h"
#include "host/session/part_map_child.h"
#include "host/session/session.h"
#include "pc/firmware/firmware.h"
#include "tests/support/machine_fixture.h"

namespace {

std::vector<std::int64_t> stored_part_starts()
{
    std::istringstream in(read_file(std::string(VOMPA_SOURCE_DIR) + "/tests/show/golden/parts.txt"));
    std::vector<std::int64_t> starts;
    std::string line;
    while (std::getline(in, line))
        if (const auto colon = line.find(':'); !line.starts_with("#") && colon != std::string::npos)
            starts.push_back(std::stoll(line.substr(colon + 1)));
    return starts;
}

// A folder with the show's files, current for the object's life.
struct ShowFolder {
    ShowFolder()
    {
        for (const char* name : {"vompa.mod", "chin"})
            folder.write(name, read_file(std::string(VOMPA_SOURCE_DIR) + "/data/" + name));
    }
    TemporaryFolder folder;
};

PartMap map_in_child(const HostOptions& options)
{
    PartMapChild child;
    EXPECT_TRUE(child.start(options));
    for (int waited = 0; waited < 120'000; waited += 5) {
        bool failed = false;
        if (auto map = child.poll(failed)) return *map;
        EXPECT_FALSE(failed);
        if (failed) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ADD_FAILURE() << "the child gave no map";
    return {};
}

TEST(PartMap, TheChildMapsTheShowAsThisProcessDoes)
{
    const ShowFolder show;
    auto console = pc::set_console_output([](std::string_view) {});
    for (const char* card : {"240,1,1,5", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(card ? card : "no card");
        const ScopedVariable setting("ULTRASND", card);
        HostOptions options;
        options.no_card = !card;
        const PartMap here = map_show_parts(options);
        const PartMap child = map_in_child(options);
        EXPECT_EQ(child.starts, here.starts);
        EXPECT_EQ(child.with_card, here.with_card);
        EXPECT_EQ(child.hold_frame, here.hold_frame);
        EXPECT_EQ(child.last_frame, here.last_frame);
        EXPECT_EQ(child.ended, here.ended);
        EXPECT_EQ(child.status, here.status);
        if (card) {
            EXPECT_EQ(here.starts, stored_part_starts());
            EXPECT_TRUE(here.ended);
        } else {
            EXPECT_GT(here.hold_frame, here.starts.back()) << "the hold lies in the page before the figure";
        }
    }
    pc::set_console_output(std::move(console));
}

TEST(PartMap, ARunServedFromALaterRetraceFollowsThePartsBeforeIt)
{
    // As after a seek: the run goes to retrace 2200 in virtual time unserved; the parts
    // it passes on the way are seen all the same.
    const ShowFolder show;
    const ScopedVariable setting("ULTRASND", "240,1,1,5");
    auto console = pc::set_console_output([](std::string_view) {});
    HostOptions options;
    options.headless = true;
    PartFollower follower;
    HostHooks hooks;
    hooks.start_frame = 2200;
    hooks.on_every_retrace = [&follower](std::int64_t frame) { follower.see(frame); };
    hooks.on_retrace = [](std::int64_t frame) {
        if (frame >= 2300) throw HostStop{0};
    };
    run_session(options, pc::TimeMode::virtual_time, hooks);
    pc::set_console_output(std::move(console));
    const std::vector<std::int64_t> stored = stored_part_starts();
    ASSERT_GE(stored.size(), 4u);
    EXPECT_EQ(follower.starts(), std::vector<std::int64_t>(stored.begin(), stored.begin() + 4))
        << "intro, prism, page 1 and the landscape (from 2181)";
}

TEST(PartMap, AMapCutShortIsNoMap)
{
    PartMap map;
    map.with_card = true;
    map.starts = {17, 879, 1756};
    map.last_frame = 2000;
    const std::string bytes = encode_part_map(map);
    const auto back = decode_part_map(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->starts, map.starts);
    EXPECT_EQ(back->last_frame, 2000);
    EXPECT_TRUE(back->with_card);
    for (const std::size_t cut : {std::size_t{0}, std::size_t{8}, bytes.size() - 8, bytes.size() - 1})
        EXPECT_FALSE(decode_part_map(bytes.substr(0, cut))) << cut << " bytes";
}

}  // namespace
