// The whole song through our card: its output never reaches full scale, and the sections
// keep an even loudness.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "tests/data/module_player.h"

namespace {

using ModuleOnTheCard = LoadedModuleTest;

TEST_F(ModuleOnTheCard, NeverClipsAndKeepsAnEvenLoudness)
{
    ASSERT_TRUE(load());
    // Until the song comes back to its restart position: one whole pass.
    std::vector<PlayedTick> ticks = play(8200);
    int peak = 0;
    std::map<int, std::pair<double, std::size_t>> by_section;  // first order of a section
    // The sections: intro, grooves, drop, second peak, calm, finale (by order index).
    const int section_starts[] = {0, 2, 7, 13, 18, 21};
    int last_position = 0;
    bool looped = false;
    for (const PlayedTick& t : ticks) {
        if (t.song_position < last_position) looped = true;
        last_position = t.song_position;
        if (looped || t.song_position == 0) continue;
        peak = std::max(peak, t.peak);
        int section = 0;
        for (const int s : section_starts)
            if (t.song_position - 1 >= s) section = s;
        by_section[section].first += t.square_sum;
        by_section[section].second += t.samples;
    }
    ASSERT_TRUE(looped) << "the song did not come round in the ticks played";
    // Full scale is where the card's output clips.
    EXPECT_LT(peak, 32767);
    ASSERT_EQ(by_section.size(), std::size(section_starts));
    std::vector<double> levels;
    for (const auto& [start, sums] : by_section) {
        ASSERT_GT(sums.second, 0u);
        levels.push_back(10.0 * std::log10(sums.first / static_cast<double>(sums.second) / (32768.0 * 32768.0)));
    }
    const auto [quietest, loudest] = std::minmax_element(levels.begin(), levels.end());
    // Even loudness: no section more than 4 dB from another, none near silence.
    EXPECT_LT(*loudest - *quietest, 4.0);
    EXPECT_GT(*quietest, -24.0);
}

}  // namespace
