#include <gtest/gtest.h>

#include "pc/pic.h"

namespace {

pc::InterruptControllers unmasked()
{
    pc::InterruptControllers pic;
    pic.master.imr = 0;
    pic.slave.imr = 0;
    return pic;
}

TEST(Pic, LowerLineNumbersGoFirst)
{
    auto pic = unmasked();
    pic.raise(5);
    pic.raise(1);
    pic.raise(11);
    EXPECT_EQ(pic.acknowledge(), 1);
    pic.write(0x20, 0x20);
    // Slave lines rank at the cascade line 2: above 5.
    EXPECT_EQ(pic.acknowledge(), 11);
    pic.write(0xA0, 0x20);
    pic.write(0x20, 0x20);
    EXPECT_EQ(pic.acknowledge(), 5);
    EXPECT_EQ(pic.acknowledge(), -1);
}

TEST(Pic, InServiceLineHoldsBackEqualAndLowerPriorities)
{
    auto pic = unmasked();
    pic.raise(3);
    ASSERT_EQ(pic.acknowledge(), 3);
    pic.raise(3);
    pic.raise(4);
    EXPECT_EQ(pic.pending(), -1) << "3 in service blocks 3 and 4";
    pic.raise(0);
    EXPECT_EQ(pic.acknowledge(), 0) << "a higher priority nests";
    pic.write(0x20, 0x20);  // ends 0, the highest in service
    EXPECT_EQ(pic.pending(), -1) << "3 still in service";
    pic.write(0x20, 0x20);
    EXPECT_EQ(pic.acknowledge(), 3);
}

TEST(Pic, MaskedRequestStaysPendingOnceAndArrivesWhenUnmasked)
{
    auto pic = unmasked();
    pic.write(0x21, 0x02);
    pic.raise(1);
    pic.raise(1);
    EXPECT_EQ(pic.pending(), -1);
    pic.write(0x21, 0x00);
    EXPECT_EQ(pic.acknowledge(), 1);
    pic.write(0x20, 0x20);
    EXPECT_EQ(pic.acknowledge(), -1) << "two edges while pending are one request";
}

TEST(Pic, LineTwoArrivesAsNineAndNeedsBothEndOfInterrupts)
{
    auto pic = unmasked();
    pic.raise(2);
    EXPECT_EQ(pic.acknowledge(), 9);
    EXPECT_EQ(pic.master.isr, 0x04);
    EXPECT_EQ(pic.slave.isr, 0x02);
    pic.raise(10);
    pic.write(0x20, 0x20);
    EXPECT_EQ(pic.pending(), -1) << "the slave's 9 is still in service";
    pic.write(0xA0, 0x20);
    EXPECT_EQ(pic.acknowledge(), 10);
}

TEST(Pic, SlaveMaskAndMasterCascadeMaskBothHold)
{
    auto pic = unmasked();
    pic.write(0xA1, 0x08);  // line 11
    pic.raise(11);
    EXPECT_EQ(pic.pending(), -1);
    pic.write(0xA1, 0x00);
    pic.write(0x21, 0x04);  // the cascade itself
    EXPECT_EQ(pic.pending(), -1);
    pic.write(0x21, 0x00);
    EXPECT_EQ(pic.pending(), 11);
    EXPECT_EQ(pic.read(0xA1), 0x00);
    EXPECT_EQ(pic.read(0x21), 0x00);
}

}  // namespace
