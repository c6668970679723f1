// Validation_CompareBuffers decides pass or fail for the whole program, so it
// must be able to fail: first failing pixel, exact line, tolerance edges.
#include "pixwerk_check.h"
#include <gtest/gtest.h>
#include <string>

namespace {

// Shorthand for the format lookup used by each set-up below.
const ImGui_ImplPixwerk_PixelFormat* Builtin(ImGui_ImplPixwerk_BuiltinFormat format)
{
    return ImGui_ImplPixwerk_GetBuiltinPixelFormat(format);
}

// Writes a colour in the buffer's own format. In RGBA8888 the channels are stored exactly, so the
// expected lines can quote the numbers passed in here.
void SetPixel(ValidationBuffer* buffer, int x, int y, int r, int g, int b, int a)
{
    // The casts keep the low byte only, so callers must stay within 0 to 255.
    Validation_WriteRawPixel(buffer, x, y, Validation_PackPixel(*buffer, (unsigned char)r, (unsigned char)g, (unsigned char)b, (unsigned char)a));
}

// Runs the comparison with standard output captured; returns what it printed.
std::string Compare(bool* result, const char* name, const ValidationBuffer& reference, const ValidationBuffer& candidate,
                    int color_tolerance, int alpha_tolerance, bool ignore_alpha)
{
    ::testing::internal::CaptureStdout();
    *result = Validation_CompareBuffers(name, reference, candidate, color_tolerance, alpha_tolerance, ignore_alpha);
    // Ends the capture begun before the comparison. Google Test allows one capture of standard
    // output at a time, so each call has to close its own before the next begins.
    return ::testing::internal::GetCapturedStdout();
}

// Two 4 x 3 RGBA8888 buffers, both filled with a mid grey so a channel can
// move by a tolerance either way.
struct ValidationCompare : ::testing::Test
{
    // Both start out identical; tests change the candidate only, so each difference has a known
    // place and size.
    ValidationBuffer Reference, Candidate;
    void SetUp() override
    {
        // A fatal failure here makes Google Test skip the test body, so no test runs on a buffer
        // without pixels.
        ASSERT_TRUE(Validation_InitBuffer(&Reference, 4, 3, Builtin(ImGui_ImplPixwerk_BuiltinFormat_RGBA8888)));
        ASSERT_TRUE(Validation_InitBuffer(&Candidate, 4, 3, Builtin(ImGui_ImplPixwerk_BuiltinFormat_RGBA8888)));
        Validation_ClearBuffer(&Reference, 100, 110, 120, 130);
        Validation_ClearBuffer(&Candidate, 100, 110, 120, 130);
    }
};

// Success prints nothing, which leaves the program's pass line as its only output on a good run.
TEST_F(ValidationCompare, EqualBuffersPassSilently)
{
    bool ok = false;
    EXPECT_EQ(Compare(&ok, "RGBA8888", Reference, Candidate, 0, 0, false), "");
    EXPECT_TRUE(ok);
}

// A difference equal to the tolerance passes and one more fails, for each channel and in both
// directions.
TEST_F(ValidationCompare, ToleranceHoldsExactlyAndFailsOneBeyond)
{
    struct Case { int channel; int tolerance; int delta; bool passes; const char* expected_line; };
    // The channel number indexes r, g, b, a. For example, channel 2 with delta -9 turns 120 into
    // 111, which is one beyond a tolerance of 8.
    const Case cases[] = {
        { 0, 0,  0,   true,  "" },
        { 0, 0,  1,   false, "Validation failed for T at (2, 1): ref=(100,110,120,130) got=(101,110,120,130)\n" },
        { 1, 8,  8,   true,  "" },
        { 1, 8,  9,   false, "Validation failed for T at (2, 1): ref=(100,110,120,130) got=(100,119,120,130)\n" },
        { 2, 8,  -8,  true,  "" },
        { 2, 8,  -9,  false, "Validation failed for T at (2, 1): ref=(100,110,120,130) got=(100,110,111,130)\n" },
        { 3, 17, 17,  true,  "" },
        { 3, 17, 18,  false, "Validation failed for T at (2, 1): ref=(100,110,120,130) got=(100,110,120,148)\n" },
        { 3, 17, -18, false, "Validation failed for T at (2, 1): ref=(100,110,120,130) got=(100,110,120,112)\n" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "channel " << c.channel << ", tolerance " << c.tolerance << ", delta " << c.delta);
        int color[4] = { 100, 110, 120, 130 };
        color[c.channel] += c.delta;
        // The same pixel is overwritten from the base colour in each round, so no delta carries
        // over to the next row.
        SetPixel(&Candidate, 2, 1, color[0], color[1], color[2], color[3]);
        // Starts as the opposite of the expected result, so a comparison that never set it would
        // be noticed.
        bool ok = !c.passes;
        EXPECT_EQ(Compare(&ok, "T", Reference, Candidate, c.tolerance, c.tolerance, false), c.expected_line);
        EXPECT_EQ(ok, c.passes);
    }
}

// Alpha differs by 10 and colour not at all. Tolerances (0, 10) must pass and (10, 9) must fail,
// which would come out differently if the two were swapped or merged.
TEST_F(ValidationCompare, ColourAndAlphaTolerancesAreSeparate)
{
    SetPixel(&Candidate, 0, 0, 100, 110, 120, 140);
    bool ok = false;
    EXPECT_EQ(Compare(&ok, "T", Reference, Candidate, 0, 10, false), "");
    EXPECT_TRUE(ok);
    // The generous colour tolerance must not excuse the alpha difference.
    EXPECT_EQ(Compare(&ok, "T", Reference, Candidate, 10, 9, false),
              "Validation failed for T at (0, 0): ref=(100,110,120,130) got=(100,110,120,140)\n");
    EXPECT_FALSE(ok);
}

// Three pixels differ, but the output must be one line, for the one met first going along each row
// from the top.
TEST_F(ValidationCompare, ReportsOnlyTheFirstFailingPixelInRowMajorOrder)
{
    // Column by column (1, 2) would come first, right to left (3, 1).
    SetPixel(&Candidate, 1, 2, 0, 0, 0, 0);
    SetPixel(&Candidate, 3, 1, 200, 110, 120, 130);
    // (2, 1) is left of (3, 1) in the same row and above (1, 2), so it comes first although it is
    // written last.
    SetPixel(&Candidate, 2, 1, 100, 10, 120, 130);
    bool ok = true;
    EXPECT_EQ(Compare(&ok, "BGRA8888", Reference, Candidate, 0, 0, false),
              "Validation failed for BGRA8888 at (2, 1): ref=(100,110,120,130) got=(100,10,120,130)\n");
    EXPECT_FALSE(ok);
}

// The same alpha difference is compared with the flag on and off, so the second call proves the
// first one had something to ignore.
TEST_F(ValidationCompare, IgnoredAlphaIsNeverCompared)
{
    // The last pixel of the buffer, so the failing call also shows that the walk reaches the far
    // corner.
    SetPixel(&Candidate, 3, 2, 100, 110, 120, 0);
    bool ok = false;
    EXPECT_EQ(Compare(&ok, "T", Reference, Candidate, 0, 0, true), "");
    EXPECT_TRUE(ok);
    EXPECT_EQ(Compare(&ok, "T", Reference, Candidate, 0, 0, false),
              "Validation failed for T at (3, 2): ref=(100,110,120,130) got=(100,110,120,0)\n");
    EXPECT_FALSE(ok);

    // A format without alpha reads 255 against the reference's 130.
    ValidationBuffer opaque;
    ASSERT_TRUE(Validation_InitBuffer(&opaque, 4, 3, Builtin(ImGui_ImplPixwerk_BuiltinFormat_RGB888)));
    // The three colour channels are stored in full 8 bits, so only alpha can differ from the
    // reference.
    Validation_ClearBuffer(&opaque, 100, 110, 120, 130);
    EXPECT_EQ(Compare(&ok, "RGB888", Reference, opaque, 0, 0, true), "");
    EXPECT_TRUE(ok);
    // Every pixel now differs in alpha by 125, so the first one is reported.
    EXPECT_EQ(Compare(&ok, "RGB888", Reference, opaque, 0, 0, false),
              "Validation failed for RGB888 at (0, 0): ref=(100,110,120,130) got=(100,110,120,255)\n");
    EXPECT_FALSE(ok);
}

// The size check has to come before any pixel is decoded, and it must reject larger candidates as
// well as smaller ones.
TEST_F(ValidationCompare, SizeMismatchFailsWithoutReadingTheCandidate)
{
    // Under AddressSanitizer a walk over the reference's size would trip on
    // the smaller candidate's storage.
    struct Case { int width, height; const char* expected_line; };
    // One row each for a candidate that is too narrow, too short, too wide and empty.
    const Case cases[] = {
        { 2, 3, "Validation failed for RGB565: size 2x3, reference is 4x3\n" },
        { 4, 1, "Validation failed for RGB565: size 4x1, reference is 4x3\n" },
        { 5, 3, "Validation failed for RGB565: size 5x3, reference is 4x3\n" },
        { 0, 0, "Validation failed for RGB565: size 0x0, reference is 4x3\n" },
    };
    for (const Case& c : cases)
    {
        ValidationBuffer candidate;
        // The result is not asserted, because the 0 x 0 row is expected to return false.
        Validation_InitBuffer(&candidate, c.width, c.height, Builtin(ImGui_ImplPixwerk_BuiltinFormat_RGB565));
        Validation_ClearBuffer(&candidate, 100, 110, 120, 130);
        bool ok = true;
        // Tolerances of 255 and ignored alpha would let any pixel pass, so only the size can cause
        // the failure.
        EXPECT_EQ(Compare(&ok, "RGB565", Reference, candidate, 255, 255, true), c.expected_line);
        EXPECT_FALSE(ok);
    }
}

// Links the codec's rule for unknown indices to the comparison: such a pixel must fail rather than
// borrow some valid colour.
TEST(ValidationCompareIndexed, IndexOutsideThePaletteFails)
{
    ValidationBuffer rgba, indexed;
    ASSERT_TRUE(Validation_InitBuffer(&rgba, 3, 2, Builtin(ImGui_ImplPixwerk_BuiltinFormat_RGBA8888)));
    ASSERT_TRUE(Validation_InitIndexedBuffer(&indexed, 3, 2));
    Validation_ClearBuffer(&rgba, 114, 140, 153, 255);
    // The clear colour is itself a palette entry, so both buffers decode to the same values and
    // zero tolerance is fair.
    Validation_ClearBuffer(&indexed, 114, 140, 153, 255);
    bool ok = false;
    EXPECT_EQ(Compare(&ok, "Indexed8", rgba, indexed, 0, 0, false), "");
    EXPECT_TRUE(ok);

    // Index 6 is the first one past the six entries. It decodes to (0, 0, 0, 0), which differs
    // from the reference in all four channels.
    Validation_WriteRawPixel(&indexed, 2, 1, 6);
    EXPECT_EQ(Compare(&ok, "Indexed8", rgba, indexed, 0, 0, false),
              "Validation failed for Indexed8 at (2, 1): ref=(114,140,153,255) got=(0,0,0,0)\n");
    EXPECT_FALSE(ok);
}

} // namespace
