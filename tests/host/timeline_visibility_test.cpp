// The timeline shows while the pointer moves and for 3 s after, as video players do.
#include <gtest/gtest.h>

#include "host/window/timeline_visibility.h"

namespace {

using Clock = TimelineVisibility::Clock;
using std::chrono::milliseconds;

TEST(TimelineVisibility, ShowsWhileThePointerMovesAndFadesThreeSecondsAfter)
{
    const Clock::time_point t0{};
    TimelineVisibility v;
    EXPECT_EQ(v.opacity(t0), 0) << "hidden until the pointer moves";
    v.pointer_moved(t0, false);
    EXPECT_EQ(v.opacity(t0 + milliseconds(2999)), 1);
    EXPECT_NEAR(v.opacity(t0 + milliseconds(3250)), 0.5, 1e-9) << "fading";
    EXPECT_EQ(v.opacity(t0 + milliseconds(3500)), 0);
    v.pointer_moved(t0 + milliseconds(3400), false);
    EXPECT_EQ(v.opacity(t0 + milliseconds(6000)), 1) << "each move shows it for 3 s more";

    // Resting on the bar or dragging along it keeps it.
    v.pointer_moved(t0, true);
    EXPECT_EQ(v.opacity(t0 + milliseconds(60'000)), 1);
    v.pointer_left();
    EXPECT_EQ(v.opacity(t0 + milliseconds(60'000)), 0);
    v.set_dragging(true);
    EXPECT_EQ(v.opacity(t0 + milliseconds(60'000)), 1);
    v.set_dragging(false);

    // O pins it until O again, which hides it at once.
    const Clock::time_point later = t0 + milliseconds(100'000);
    v.toggle_pinned(later);
    EXPECT_TRUE(v.pinned());
    EXPECT_EQ(v.opacity(later + milliseconds(60'000)), 1);
    v.toggle_pinned(later + milliseconds(60'000));
    EXPECT_FALSE(v.pinned());
    EXPECT_EQ(v.opacity(later + milliseconds(60'000)), 0);
    // O while it shows after a move hides it.
    v.pointer_moved(later, false);
    v.toggle_pinned(later + milliseconds(10));
    EXPECT_FALSE(v.pinned());
    EXPECT_EQ(v.opacity(later + milliseconds(20)), 0);
}

}  // namespace
