// The timing ring and the clear-colour bytes shared by both example hosts.
#include "example_common.h"
#include <gtest/gtest.h>
#include <cmath>

// Dividing by a Count of 0 would give NaN, so the empty history needs its own result.
TEST(ExampleTimingHistory, EmptyMeanIsZero)
{
    ExampleTimingHistory history;
    EXPECT_EQ(history.Count, 0);
    EXPECT_EQ(history.Offset, 0);
    EXPECT_EQ(history.GetAverage(), 0.0);
}

// (1 + 2 + 6) / 3 = 3. Dividing by the ring's 120 slots instead would give 0.075.
TEST(ExampleTimingHistory, MeanCoversOnlyTheSamplesSoFar)
{
    ExampleTimingHistory history;
    history.AddSample(1.0);
    history.AddSample(2.0);
    history.AddSample(6.0);
    EXPECT_EQ(history.Count, 3);
    EXPECT_EQ(history.Offset, 3);
    EXPECT_EQ(history.GetAverage(), 3.0);
}

// 1 to 120 add up to 7260, and 7260 / 120 = 60.5. Offset has then wrapped to 0, so 121 overwrites
// the 1 in slot 0: 7380 / 120 = 61.5.
TEST(ExampleTimingHistory, HundredTwentyFirstSampleReplacesTheOldest)
{
    ExampleTimingHistory history;
    for (int i = 1; i <= 120; i++)
        history.AddSample((double)i);
    EXPECT_EQ(history.Count, 120);
    EXPECT_EQ(history.Offset, 0);
    EXPECT_EQ(history.GetAverage(), 60.5);

    history.AddSample(121.0);
    EXPECT_EQ(history.Count, 120);
    EXPECT_EQ(history.Offset, 1);
    EXPECT_EQ(history.Samples[0], 121.0);
    EXPECT_EQ(history.Samples[1], 2.0);
    // Samples 2..121: the first one has dropped out.
    EXPECT_EQ(history.GetAverage(), 61.5);
}

TEST(ExampleColorChannelToByte, TruncatesTheSinglePrecisionProduct)
{
    struct Case { float Channel; int Byte; };
    // Converting 1e30f, an infinity or NaN straight to an integer is undefined in C++, so the
    // range must be applied before the cast. NaN fails ordered comparisons, so its path to 0 needs
    // care.
    const Case cases[] = {
        { 0.00f, 0 },
        { 0.45f, 114 },     // 114.75
        { 0.55f, 140 },     // 140.25
        { 0.60f, 153 },
        { 0.999f, 254 },    // 254.745: truncated, not rounded
        { 1.00f, 255 },
        // Outside 0..1 the byte saturates.
        { -0.5f, 0 },
        { 1.5f, 255 },
        { 1e30f, 255 },
        { -INFINITY, 0 },
        { NAN, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ((int)Example_ColorChannelToByte(c.Channel), c.Byte) << "channel " << c.Channel;
}
