// The mailbox between the window host's two threads: what the machine's thread measured at
// a frame the window thread never took reaches the window thread with the next one.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "host/window/mailbox.h"

namespace {

std::array<std::uint8_t, 64000> pixels{};
std::array<std::uint8_t, 768> dac{};

void post(Mailbox& box, std::int64_t frame, std::optional<LandedSeek> seek = std::nullopt,
          std::optional<double> lag = std::nullopt)
{
    Mailbox::Frame f;
    f.frame = frame;
    f.under_way = true;
    f.seek = seek;
    f.sound_lag = lag;
    pixels[0] = static_cast<std::uint8_t>(frame);  // each frame a picture of its own
    box.post(f, pixels, dac);
}

// A window thread late under load takes a later frame than the one a seek landed on: the
// seek is still reported, at the retrace it landed on, with its time, and only once.
TEST(Mailbox, ASeekLandedAtAFrameNotTakenIsReportedAtItsOwnRetrace)
{
    Mailbox box;
    post(box, 10059, LandedSeek{10059, 1.25}, 0.02);
    post(box, 10060);
    post(box, 10061);
    const Mailbox::Taken late = box.take();
    EXPECT_TRUE(late.fresh);
    EXPECT_EQ(late.frame, 10061);
    ASSERT_TRUE(late.seek);
    EXPECT_EQ(late.seek->frame, 10059);
    EXPECT_DOUBLE_EQ(late.seek->seconds, 1.25);
    ASSERT_TRUE(late.sound_lag);
    EXPECT_DOUBLE_EQ(*late.sound_lag, 0.02);

    post(box, 10062);
    const Mailbox::Taken next = box.take();
    EXPECT_EQ(next.frame, 10062);
    EXPECT_FALSE(next.seek) << "a seek is reported once";
    EXPECT_FALSE(next.sound_lag);
}

// Two seeks that land before the window thread takes a frame: the later one is reported.
TEST(Mailbox, OfTwoSeeksLandedBeforeATakeTheLaterIsReported)
{
    Mailbox box;
    post(box, 500, LandedSeek{500, 0.5});
    post(box, 900, LandedSeek{900, 0.75});
    post(box, 901);
    const Mailbox::Taken taken = box.take();
    ASSERT_TRUE(taken.seek);
    EXPECT_EQ(taken.seek->frame, 900);
    EXPECT_DOUBLE_EQ(taken.seek->seconds, 0.75);
}

}  // namespace
