// The validation program's own pixel codec: it is the yardstick for every
// backend format, so its rounding, layouts and palette mapping are pinned here.
#include "pixwerk_check.h"
#include <gtest/gtest.h>
#include <cstring>
#include <vector>

namespace {

// Shorthand for the format lookup; the pointer goes to Validation_InitBuffer, which copies what it
// points to.
const ImGui_ImplPixwerk_PixelFormat* Builtin(ImGui_ImplPixwerk_BuiltinFormat format)
{
    return ImGui_ImplPixwerk_GetBuiltinPixelFormat(format);
}

// Channels are ints, so a failed expectation prints numbers rather than characters.
struct Rgba { int r, g, b, a; };

// Reads one pixel through the codec under test and widens the four bytes for ExpectColor.
Rgba Decode(const ValidationBuffer& buffer, int x, int y)
{
    unsigned char r, g, b, a;
    Validation_DecodePixel(buffer, x, y, &r, &g, &b, &a);
    return Rgba{ r, g, b, a };
}

// Non-fatal checks: one wrong pixel reports each wrong channel, not just the first, and the label
// says which check it was.
void ExpectColor(const Rgba& got, const Rgba& expected, const char* what)
{
    EXPECT_EQ(got.r, expected.r) << what;
    EXPECT_EQ(got.g, expected.g) << what;
    EXPECT_EQ(got.b, expected.b) << what;
    EXPECT_EQ(got.a, expected.a) << what;
}

// Pins the two scaling helpers on their own, before the layout tests below rely on them. Widths of
// 0 or less must give 0, and widths of 8 or more must pass the low byte through.
TEST(ValidationBits, ExpandAndCompressFollowTheNearestValueRule)
{
    struct Case { unsigned value; int bits; int expanded; };
    // Worked row: 16 in 5 bits gives (16 * 255 + 15) / 31 = 4095 / 31 = 132. The value 0x1AB has
    // bits above the low byte, which the widths of 8 and 12 must cut off to leave 0xAB.
    const Case expand[] = {
        { 31, 5, 255 }, { 16, 5, 132 }, { 1, 1, 255 }, { 0, 1, 0 }, { 15, 4, 255 }, { 63, 6, 255 },
        { 0xAB, 8, 0xAB }, { 0x1AB, 8, 0xAB }, { 0x1AB, 12, 0xAB }, { 7, 0, 0 }, { 7, -3, 0 },
    };
    for (const Case& c : expand)
        EXPECT_EQ(Validation_ExpandBits(c.value, c.bits), c.expanded) << c.value << " in " << c.bits << " bits";
    // Four bits divide evenly: 255 / 15 is 17, and the rounding term 7 is too small to add another
    // step, so every level is exactly 17 * q.
    for (unsigned q = 0; q < 16; q++)
        EXPECT_EQ(Validation_ExpandBits(q, 4), 17 * q);

    struct Compress { int value; int bits; unsigned field; };
    // 127 and 128 sit on either side of the one-bit threshold: (127 + 127) / 255 is 0, while (128
    // + 127) / 255 is 1. In 5 bits, 114 gives (3534 + 127) / 255 = 14.
    const Compress compress[] = {
        { 127, 1, 0 }, { 128, 1, 1 }, { 255, 1, 1 }, { 200, 8, 200 }, { 200, 9, 200 }, { 200, 0, 0 }, { 200, -1, 0 },
        { 114, 5, 14 }, { 140, 6, 35 }, { 255, 7, 127 },
    };
    // The value is kept as an int in the table and narrowed only for the call, so the message
    // prints it as a number.
    for (const Compress& c : compress)
        EXPECT_EQ(Validation_CompressBits((unsigned char)c.value, c.bits), c.field) << c.value << " to " << c.bits << " bits";

    // Widening then narrowing must be lossless, or a tolerance would hide a real fault.
    for (int bits = 1; bits <= 7; bits++)
        for (unsigned q = 0; q < (1u << bits); q++)
            ASSERT_EQ(Validation_CompressBits(Validation_ExpandBits(q, bits), bits), q) << q << " in " << bits << " bits";
}

// Checks the bytes in memory as well as the decoded colour, since a matching mistake in packing
// and decoding would cancel out if only the round trip were tested.
TEST(ValidationCodec, ClearColourLandsInEveryBuiltinLayout)
{
    struct Case { ImGui_ImplPixwerk_BuiltinFormat format; std::vector<int> bytes; Rgba decoded; };
    // Bytes are listed in memory order. For RGB565, the colour (114, 140, 153) becomes the fields
    // 14, 35 and 19, which make 0x7473 and are stored as 0x73, 0x74. Those fields widen to 115,
    // 142 and 156, which is why the decoded colour is not the one that went in. In RGBA4444 the
    // fields are 7, 8, 9 and 15, so the value is 0x789F.
    const Case cases[] = {
        { ImGui_ImplPixwerk_BuiltinFormat_RGBA8888, { 0x72, 0x8C, 0x99, 0xFF }, { 114, 140, 153, 255 } },
        { ImGui_ImplPixwerk_BuiltinFormat_BGRA8888, { 0x99, 0x8C, 0x72, 0xFF }, { 114, 140, 153, 255 } },
        { ImGui_ImplPixwerk_BuiltinFormat_ARGB8888, { 0xFF, 0x72, 0x8C, 0x99 }, { 114, 140, 153, 255 } },
        { ImGui_ImplPixwerk_BuiltinFormat_ABGR8888, { 0xFF, 0x99, 0x8C, 0x72 }, { 114, 140, 153, 255 } },
        { ImGui_ImplPixwerk_BuiltinFormat_RGB565,   { 0x73, 0x74 },             { 115, 142, 156, 255 } },
        { ImGui_ImplPixwerk_BuiltinFormat_ARGB1555, { 0x33, 0xBA },             { 115, 140, 156, 255 } },
        { ImGui_ImplPixwerk_BuiltinFormat_RGBA4444, { 0x9F, 0x78 },             { 119, 136, 153, 255 } },
        { ImGui_ImplPixwerk_BuiltinFormat_RGB888,   { 0x72, 0x8C, 0x99 },       { 114, 140, 153, 255 } },
        { ImGui_ImplPixwerk_BuiltinFormat_BGR888,   { 0x99, 0x8C, 0x72 },       { 114, 140, 153, 255 } },
    };
    for (const Case& c : cases)
    {
        // Names the format in each failure of this round, since all rows share the same
        // assertions.
        SCOPED_TRACE(::testing::Message() << "built-in " << (int)c.format);
        ValidationBuffer buffer;
        ASSERT_TRUE(Validation_InitBuffer(&buffer, 3, 2, Builtin(c.format)));
        // The expected pixel size comes from the row's own byte list, so the pitch and storage
        // checks do not depend on the format's BytesPerPixel.
        const int bpp = (int)c.bytes.size();
        ASSERT_EQ(buffer.Pixwerk.Pitch, 3 * bpp);
        ASSERT_EQ(buffer.Storage.Size, 2 * 3 * bpp);
        Validation_ClearBuffer(&buffer, 114, 140, 153, 255);
        // Rows have no padding, so the pixel's byte pattern repeats through the whole storage and
        // i % bpp picks the right byte even across a row end.
        for (int i = 0; i < buffer.Storage.Size; i++)
            ASSERT_EQ(buffer.Storage[i], c.bytes[i % bpp]) << "byte " << i;
        for (int y = 0; y < 2; y++)
            for (int x = 0; x < 3; x++)
                ExpectColor(Decode(buffer, x, y), c.decoded, "decoded clear colour");
    }
}

// A zero alpha mask makes packing contribute no bits and makes decoding return 255, whatever alpha
// was asked for.
TEST(ValidationCodec, FormatWithoutAlphaDropsItAndReadsOpaque)
{
    for (ImGui_ImplPixwerk_BuiltinFormat format : { ImGui_ImplPixwerk_BuiltinFormat_RGB565, ImGui_ImplPixwerk_BuiltinFormat_RGB888 })
    {
        ValidationBuffer buffer;
        ASSERT_TRUE(Validation_InitBuffer(&buffer, 1, 1, Builtin(format)));
        // White with alpha 0 and with alpha 255 must give the same raw value, so no alpha bit
        // leaks into a colour field.
        EXPECT_EQ(Validation_PackPixel(buffer, 255, 255, 255, 0), Validation_PackPixel(buffer, 255, 255, 255, 255));
        // Only 0 and 255 are used, because they survive 5 and 6 bit fields unchanged and let one
        // exact expectation serve both formats.
        Validation_WriteRawPixel(&buffer, 0, 0, Validation_PackPixel(buffer, 255, 0, 255, 0));
        ExpectColor(Decode(buffer, 0, 0), Rgba{ 255, 0, 255, 255 }, "alpha read back");
    }
}

// Three-byte pixels have no matching integer type, so the codec places the bytes one by one; this
// pins their order and their extent.
TEST(ValidationCodec, ThreeBytePixelsAreLeastSignificantFirst)
{
    ValidationBuffer buffer;
    ASSERT_TRUE(Validation_InitBuffer(&buffer, 3, 1, Builtin(ImGui_ImplPixwerk_BuiltinFormat_RGB888)));
    // A known fill on both neighbours shows a write that strays outside the middle pixel's three
    // bytes.
    memset(buffer.Storage.Data, 0x11, (size_t)buffer.Storage.Size);
    Validation_WriteRawPixel(&buffer, 1, 0, 0xEEAABBCC); // bits 24-31 have no byte to go to
    const int expected[9] = { 0x11, 0x11, 0x11, 0xCC, 0xBB, 0xAA, 0x11, 0x11, 0x11 };
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(buffer.Storage[i], expected[i]) << "byte " << i;
    // The dropped top byte must come back as zero, not as a byte of the next pixel.
    EXPECT_EQ(Validation_ReadRawPixel(buffer, 1, 0), 0x00AABBCCu);
}

// Runs each colour through the search directly and through Validation_PackPixel, which has to
// reach the same index by way of the format's callback.
TEST(ValidationPalette, NearestColourSearch)
{
    ValidationBuffer buffer;
    ASSERT_TRUE(Validation_InitIndexedBuffer(&buffer, 2, 2));
    struct Case { Rgba color; unsigned index; const char* why; };
    // The tie is exact: from (25, 64, 0) to entry 0 is 89² + 76² + 153² = 37106, and to green is
    // 25² + 191² = 37106 as well. Near yellow is only 10² + 5² + 5² = 150 away from entry 5.
    const Case cases[] = {
        { { 114, 140, 153, 255 }, 0, "clear colour" },
        { { 255, 0, 0, 255 },     1, "red" },
        { { 0, 255, 0, 255 },     2, "green" },
        { { 0, 0, 255, 255 },     3, "blue" },
        { { 255, 255, 255, 255 }, 4, "white, exact match" },
        { { 255, 255, 0, 255 },   5, "yellow" },
        { { 25, 64, 0, 255 },     0, "as near to 0 as to 2: the lower index wins" },
        { { 0, 0, 0, 0 },         0, "transparent black: alpha weighs like colour" },
        { { 250, 250, 10, 255 },  5, "near yellow" },
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Validation_MapNearestPaletteColor(&buffer.Format, (unsigned char)c.color.r, (unsigned char)c.color.g,
                                                    (unsigned char)c.color.b, (unsigned char)c.color.a), c.index) << c.why;
        // Validation_InitIndexedBuffer installs the nearest-colour search as the callback, so both
        // calls must agree.
        EXPECT_EQ(Validation_PackPixel(buffer, (unsigned char)c.color.r, (unsigned char)c.color.g,
                                       (unsigned char)c.color.b, (unsigned char)c.color.a), c.index) << c.why;
    }

    // A copy, so that taking away its size or its palette pointer leaves the buffer's own format
    // intact.
    ImGui_ImplPixwerk_PixelFormat empty = buffer.Format;
    empty.PaletteSize = 0;
    // Without entries to search the answer is index 0, and the missing palette must not be read.
    EXPECT_EQ(Validation_MapNearestPaletteColor(&empty, 255, 255, 255, 255), 0u);
    empty = buffer.Format;
    empty.Palette = NULL;
    EXPECT_EQ(Validation_MapNearestPaletteColor(&empty, 255, 255, 255, 255), 0u);
}

// Packing goes through the format's own callback when it has one, as the
// backend does, so a test format can tell which path ran.
unsigned int MapEverythingTo3(const ImGui_ImplPixwerk_PixelFormat*, unsigned char, unsigned char, unsigned char, unsigned char)
{
    // Ignores its input. White maps to index 4 by the normal search, so a result of 3 for white
    // can only come from here.
    return 3;
}

// Covers the wiring between the buffer's palette, format and framebuffer, then decoding for every
// value a byte can hold.
TEST(ValidationPalette, IndexedBufferSetUpAndDecode)
{
    ValidationBuffer buffer;
    ASSERT_TRUE(Validation_InitIndexedBuffer(&buffer, 4, 2));
    // The second set-up of the same buffer must replace the palette; appending to it would leave
    // 12 entries.
    ASSERT_TRUE(Validation_InitIndexedBuffer(&buffer, 4, 2));
    EXPECT_EQ(buffer.Palette.Size, 6);
    EXPECT_EQ(buffer.Format.PaletteSize, 6);
    // The format borrows the palette's memory, so it has to point at where the entries ended up
    // after the last one was added.
    EXPECT_EQ(buffer.Format.Palette, buffer.Palette.Data);
    EXPECT_EQ(buffer.Format.BytesPerPixel, 1);
    EXPECT_EQ(buffer.Format.MapPaletteColor, &Validation_MapNearestPaletteColor);
    // The framebuffer must refer to the buffer's own format, the one that holds the palette and
    // callback.
    EXPECT_EQ(buffer.Pixwerk.Format, &buffer.Format);
    EXPECT_EQ(buffer.Pixwerk.Pixels, buffer.Storage.Data);
    EXPECT_EQ(buffer.Pixwerk.Pitch, 4);

    Validation_ClearBuffer(&buffer, 114, 140, 153, 255);
    // The clear colour is palette entry 0, so a cleared indexed buffer is all zero bytes.
    for (int i = 0; i < buffer.Storage.Size; i++)
        ASSERT_EQ(buffer.Storage[i], 0) << "byte " << i;
    ExpectColor(Decode(buffer, 3, 1), Rgba{ 114, 140, 153, 255 }, "index 0");
    Validation_WriteRawPixel(&buffer, 3, 1, 5);
    ExpectColor(Decode(buffer, 3, 1), Rgba{ 255, 255, 0, 255 }, "index 5");

    // Six entries are valid, 0 to 5. Each remaining byte value must decode to transparent black
    // instead of reading beyond the palette.
    for (unsigned index = 6; index < 256; index++)
    {
        Validation_WriteRawPixel(&buffer, 2, 1, index);
        Rgba got = Decode(buffer, 2, 1);
        ASSERT_TRUE(got.r == 0 && got.g == 0 && got.b == 0 && got.a == 0) << "index " << index << " is outside the palette";
    }

    // Swapping the callback on a buffer already set up is enough, since packing looks it up on
    // each call.
    buffer.Format.MapPaletteColor = MapEverythingTo3;
    EXPECT_EQ(Validation_PackPixel(buffer, 255, 255, 255, 255), 3u);
}

// Covers the sizes that give no pixels, then the reuse of a buffer for a smaller picture.
TEST(ValidationBuffer, SetUpWithoutPixelsReportsFalse)
{
    ValidationBuffer empty;
    // Zero width is a valid size but needs no bytes, so a new buffer never allocates and its pixel
    // pointer stays null.
    EXPECT_FALSE(Validation_InitBuffer(&empty, 0, 320, Builtin(ImGui_ImplPixwerk_BuiltinFormat_RGBA8888)));
    EXPECT_EQ(empty.Pixwerk.Pixels, nullptr);
    EXPECT_EQ(empty.Storage.Capacity, 0);
    Validation_ClearBuffer(&empty, 1, 2, 3, 4); // nothing to write: must not touch memory

    ValidationBuffer negative;
    // A negative width zeroes the whole size, so later loops over width and height do nothing.
    EXPECT_FALSE(Validation_InitBuffer(&negative, -4, 2, Builtin(ImGui_ImplPixwerk_BuiltinFormat_RGB565)));
    EXPECT_EQ(negative.Pixwerk.Width, 0);
    EXPECT_EQ(negative.Storage.Size, 0);

    ValidationBuffer huge;
    // 1048576 pixels of 4 bytes by 4096 rows is 2^34 bytes, a count that would wrap to 0 in 32
    // bits and look like an empty buffer.
    EXPECT_FALSE(Validation_InitBuffer(&huge, 1 << 20, 1 << 12, Builtin(ImGui_ImplPixwerk_BuiltinFormat_RGBA8888)));
    EXPECT_EQ(huge.Storage.Size, 0);

    // A second set-up keeps the memory it already has.
    ValidationBuffer reused;
    ASSERT_TRUE(Validation_InitBuffer(&reused, 8, 8, Builtin(ImGui_ImplPixwerk_BuiltinFormat_RGBA8888)));
    unsigned char* first = reused.Storage.Data;
    // The need drops from 256 bytes to 32, which fits in the memory already held, so the data
    // pointer must not change while size and format do.
    ASSERT_TRUE(Validation_InitBuffer(&reused, 4, 4, Builtin(ImGui_ImplPixwerk_BuiltinFormat_RGB565)));
    EXPECT_EQ(reused.Storage.Data, first);
    EXPECT_EQ(reused.Storage.Size, 4 * 4 * 2);
    EXPECT_EQ(reused.Format.BytesPerPixel, 2);
    EXPECT_EQ(reused.Pixwerk.Format, &reused.Format);
}

// Set-up accepts a pixel size the codec cannot handle, so reading and writing have to refuse it
// themselves.
TEST(ValidationBuffer, UnusablePixelSizeNeitherReadsNorWrites)
{
    // The built-in format is const and shared, so the test changes a copy.
    ImGui_ImplPixwerk_PixelFormat five = *Builtin(ImGui_ImplPixwerk_BuiltinFormat_RGBA8888);
    five.BytesPerPixel = 5;
    ValidationBuffer buffer;
    ASSERT_TRUE(Validation_InitBuffer(&buffer, 2, 1, &five));
    // The fill is non-zero, so a stray write shows in the loop below, and a stray read would not
    // return the 0 expected at the end.
    memset(buffer.Storage.Data, 0x5A, (size_t)buffer.Storage.Size);
    Validation_ClearBuffer(&buffer, 1, 2, 3, 4);
    for (int i = 0; i < buffer.Storage.Size; i++)
        ASSERT_EQ(buffer.Storage[i], 0x5A) << "byte " << i;
    EXPECT_EQ(Validation_ReadRawPixel(buffer, 1, 0), 0u);
}

} // namespace
