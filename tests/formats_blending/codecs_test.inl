// Pixel codecs: raw access, channel widening and narrowing, the per-format functions, palettes.
#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#include <unistd.h>
#define PIXWERK_TEST_HAS_GUARD_PAGES 1
#endif

// The value `count` bytes form as an integer in this processor's byte order.
static ImU32 NativeValue(const unsigned char* bytes, int count)
{
    ImU32 value = 0;
    for (int i = 0; i < count; i++)
    {
        const int significance = IsLittleEndian() ? i : count - 1 - i;
        value |= (ImU32)bytes[i] << (8 * significance);
    }
    return value;
}

// Pixel (1, 1) of a surface whose first pixel and pitch are both unaligned, so 2- and 4-byte
// accesses land on odd addresses and the pitch takes part in the address.
TEST(RawPixelAccess, EverySizeFromZeroToFive)
{
    struct Case { int BytesPerPixel; ImU32 Read; std::vector<unsigned char> Written; };
    const unsigned char pixel[5] = { 0x11, 0x22, 0x33, 0x44, 0x55 };
    const unsigned char written_native2[2] = { 0xEF, 0xCD }, written_native4[4] = { 0xEF, 0xCD, 0xAB, 0x12 };
    const Case cases[] =
    {
        { 0, 0, {} },
        { 1, 0x11, { 0xEF } },
        { 2, NativeValue(pixel, 2), IsLittleEndian() ? std::vector<unsigned char>(written_native2, written_native2 + 2) : std::vector<unsigned char>{ 0xCD, 0xEF } },
        { 3, 0x332211, { 0xEF, 0xCD, 0xAB } },
        { 4, NativeValue(pixel, 4), IsLittleEndian() ? std::vector<unsigned char>(written_native4, written_native4 + 4) : std::vector<unsigned char>{ 0x12, 0xAB, 0xCD, 0xEF } },
        { 5, 0, {} },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "BytesPerPixel " << c.BytesPerPixel);
        PixelFormat format = MakeFormat(8 * c.BytesPerPixel, c.BytesPerPixel, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 8, 8, 8);
        TestSurface surface(&format, 3, 2, /*pitch_padding*/ 1, /*byte_offset*/ 1);
        const int offset = surface.Info.Pitch + c.BytesPerPixel;
        for (int i = 0; i < 5; i++)
            surface.Bytes[offset + i] = pixel[i];
        EXPECT_EQ(ImGui_ImplPixwerk_ReadPixelRaw(surface.Info, 1, 1), c.Read);

        std::vector<unsigned char> expected = surface.Snapshot();
        for (size_t i = 0; i < c.Written.size(); i++)
            expected[1 + offset + i] = c.Written[i];
        ImGui_ImplPixwerk_WritePixelRaw(surface.Info, 1, 1, 0x12ABCDEF);
        EXPECT_EQ(surface.Snapshot(), expected);
    }
}

#ifdef PIXWERK_TEST_HAS_GUARD_PAGES
// A surface of 3 GiB, reserved but never committed beyond the one page touched: its last row
// lies past 2^31 bytes, where an address formed in 32-bit int arithmetic would go wrong.
TEST(RawPixelAccess, SurfacesBeyondTwoGigabytes)
{
    if (sizeof(void*) < 8)
        GTEST_SKIP() << "needs a 64-bit address space";
    const int pitch = 1 << 20, height = 3072;
    const size_t size = (size_t)pitch * height;
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (memory == MAP_FAILED)
        GTEST_SKIP() << "cannot reserve 3 GiB of address space here";
    unsigned char* pixels = static_cast<unsigned char*>(memory);
    const int x = 3, y = height - 1;
    for (int n : { 0, 7, 9 })
    {
        SCOPED_TRACE(testing::Message() << "format " << n);
        SurfaceInfo surface;
        ImGui_ImplPixwerk_InitSurfaceInfo(&surface, pixels, pitch, 4, height, Builtin(n));
        unsigned char* pixel = pixels + (size_t)y * pitch + (size_t)x * Builtin(n)->BytesPerPixel;
        const Rgba color = { 10, 20, 30, 255 };
        ImGui_ImplPixwerk_WritePixelRaw(surface, x, y, Pack(surface, color));
        EXPECT_EQ(pixel[0], n == 9 ? 255 : 10);
        const Rgba read = ReadRGBA(surface, x, y);
        EXPECT_EQ(read, n == 9 ? (Rgba{ 255, 255, 255, 255 }) : color);
        EXPECT_EQ(ImGui_ImplPixwerk_ReadPixelAlpha(surface, x, y), 255);
        ImGui_ImplPixwerk_BlendPixelGeneric(surface, x, y, 0, 0, 0, 0);
        EXPECT_EQ(ImGui_ImplPixwerk_ReadPixelRaw(surface, x, y), Pack(surface, color));
        memset(pixel, 0, 4);
    }
    munmap(memory, size);
}
#endif

static ImU32 RoundedDivision(ImU32 numerator, ImU32 denominator) { return (2 * numerator + denominator) / (2 * denominator); }

TEST(ChannelWidth, StatedValues)
{
    struct ExpandCase { ImU32 Value; int Bits; int Expected; };
    const ExpandCase expand[] =
    {
        { 1, 1, 255 }, { 16, 5, 132 }, { 32, 6, 130 }, { 0, 0, 0 }, { 77, 0, 0 }, { 5, -2, 0 },
        { 300, 8, 44 }, { 300, 12, 44 }, { 0xAB, 8, 0xAB },
        { 255, 4, 239 },        // a field wider than its loss says: low 8 bits of the same expression
    };
    for (const ExpandCase& c : expand)
        EXPECT_EQ(ImGui_ImplPixwerk_ExpandBits(c.Value, c.Bits), c.Expected) << "ExpandBits(" << c.Value << ", " << c.Bits << ")";

    struct CompressCase { ImU8 Value; int Bits; ImU32 Expected; };
    const CompressCase compress[] =
    {
        { 127, 1, 0 }, { 128, 1, 1 }, { 200, 9, 200 }, { 200, 8, 200 }, { 255, -3, 0 }, { 17, 0, 0 }, { 255, 5, 31 }, { 0, 6, 0 },
    };
    for (const CompressCase& c : compress)
        EXPECT_EQ(ImGui_ImplPixwerk_CompressBits(c.Value, c.Bits), c.Expected) << "CompressBits(" << (int)c.Value << ", " << c.Bits << ")";

    // The first values of the published conversion table.
    struct Steps { int Bits; std::vector<int> Expanded; std::vector<int> FirstInputReaching; };
    const Steps steps[] =
    {
        { 1, { 0, 255 }, { 128 } },
        { 2, { 0, 85, 170, 255 }, { 43, 128, 213 } },
        { 4, { 0, 17, 34, 51 }, { 9, 26, 43 } },
        { 5, { 0, 8, 16, 25, 33, 41 }, { 5, 13, 21, 29, 38 } },
        { 6, { 0, 4, 8, 12, 16, 20 }, { 3, 7, 11, 15, 19 } },
    };
    for (const Steps& s : steps)
    {
        SCOPED_TRACE(testing::Message() << s.Bits << " bits");
        for (size_t v = 0; v < s.Expanded.size(); v++)
            EXPECT_EQ(ImGui_ImplPixwerk_ExpandBits((ImU32)v, s.Bits), s.Expanded[v]) << "v = " << v;
        for (size_t k = 0; k < s.FirstInputReaching.size(); k++)
        {
            const int c = s.FirstInputReaching[k];
            EXPECT_EQ(ImGui_ImplPixwerk_CompressBits((ImU8)c, s.Bits), k + 1) << "c = " << c;
            EXPECT_EQ(ImGui_ImplPixwerk_CompressBits((ImU8)(c - 1), s.Bits), k) << "c = " << c - 1;
        }
    }
    EXPECT_EQ(ImGui_ImplPixwerk_ExpandBits(29, 5), 239);
    EXPECT_EQ(ImGui_ImplPixwerk_ExpandBits(30, 5), 247);
    EXPECT_EQ(ImGui_ImplPixwerk_ExpandBits(62, 6), 251);
}

// Both directions against exact rounding, and the round trip of every n-bit value.
TEST(ChannelWidth, ExhaustiveForOneToSevenBits)
{
    for (int n = 1; n <= 7; n++)
    {
        SCOPED_TRACE(testing::Message() << n << " bits");
        const ImU32 m = (1u << n) - 1;
        for (ImU32 v = 0; v <= m; v++)
        {
            ASSERT_EQ(ImGui_ImplPixwerk_ExpandBits(v, n), RoundedDivision(v * 255, m)) << "v = " << v;
            ASSERT_EQ(ImGui_ImplPixwerk_CompressBits(ImGui_ImplPixwerk_ExpandBits(v, n), n), v) << "v = " << v;
        }
        for (int c = 0; c <= 255; c++)
            ASSERT_EQ(ImGui_ImplPixwerk_CompressBits((ImU8)c, n), RoundedDivision((ImU32)c * m, 255)) << "c = " << c;
    }
}

// Formats whose names give the byte order in memory: read the bytes, and pack back to them.
TEST(BuiltinCodecs, ByteOrderedFormats)
{
    if (!IsLittleEndian())
        GTEST_SKIP() << "the built-in names describe little-endian memory order";
    struct Case { int Format; std::vector<unsigned char> Bytes; Rgba Read; Rgba Packed; };
    const Case cases[] =
    {
        { 0, { 0x11, 0x22, 0x33, 0x44 }, { 0x11, 0x22, 0x33, 0x44 }, { 0x11, 0x22, 0x33, 0x44 } },
        { 1, { 0x11, 0x22, 0x33, 0x44 }, { 0x33, 0x22, 0x11, 0x44 }, { 0x33, 0x22, 0x11, 0x44 } },
        { 2, { 0x11, 0x22, 0x33, 0x44 }, { 0x22, 0x33, 0x44, 0x11 }, { 0x22, 0x33, 0x44, 0x11 } },
        { 3, { 0x11, 0x22, 0x33, 0x44 }, { 0x44, 0x33, 0x22, 0x11 }, { 0x44, 0x33, 0x22, 0x11 } },
        { 7, { 10, 20, 30 }, { 10, 20, 30, 255 }, { 10, 20, 30, 7 } },
        { 8, { 10, 20, 30 }, { 30, 20, 10, 255 }, { 30, 20, 10, 7 } },
        { 9, { 0x40 }, { 255, 255, 255, 0x40 }, { 1, 2, 3, 0x40 } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.Format);
        TestSurface surface(Builtin(c.Format), 3, 2);
        memcpy(surface.PixelBytes(2, 1), c.Bytes.data(), c.Bytes.size());
        EXPECT_EQ(ReadRGBA(surface.Info, 2, 1), c.Read);
        EXPECT_EQ(ImGui_ImplPixwerk_ReadPixelAlpha(surface.Info, 2, 1), c.Read.A);

        std::vector<unsigned char> expected = surface.Snapshot();
        memset(surface.PixelBytes(2, 1), 0xEE, c.Bytes.size());
        ImGui_ImplPixwerk_WritePixelRaw(surface.Info, 2, 1, Pack(surface.Info, c.Packed));
        EXPECT_EQ(surface.Snapshot(), expected);
    }
}

TEST(BuiltinCodecs, SixteenBitFormats)
{
    struct Case { int Format; Rgba Packed; ImU32 Raw; Rgba ReadBack; };
    const Case cases[] =
    {
        { 4, { 128, 128, 128, 77 },  0x8410, { 132, 130, 132, 255 } },
        { 4, { 255, 255, 255, 0 },   0xFFFF, { 255, 255, 255, 255 } },
        { 5, { 255, 128, 0, 127 },   0x7E00, { 255, 132, 0, 0 } },
        { 5, { 255, 128, 0, 128 },   0xFE00, { 255, 132, 0, 255 } },
        { 6, { 255, 0, 0, 255 },     0xF00F, { 255, 0, 0, 255 } },
        { 6, { 100, 150, 200, 50 },  0x69C3, { 102, 153, 204, 51 } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.Format << ", colour " << c.Packed);
        TestSurface surface(Builtin(c.Format), 3, 2);
        const ImU32 raw = Pack(surface.Info, c.Packed);
        EXPECT_EQ(raw, c.Raw);
        ImGui_ImplPixwerk_WritePixelRaw(surface.Info, 1, 1, raw);
        EXPECT_EQ(ReadRGBA(surface.Info, 1, 1), c.ReadBack);
        EXPECT_EQ(ImGui_ImplPixwerk_ReadPixelAlpha(surface.Info, 1, 1), c.ReadBack.A);
    }
}

// Reading then packing gives the raw value back for every value a format can hold: every
// 16-bit and 8-bit value, every byte value in every byte position of the 24- and 32-bit ones.
// The alpha reader must agree with the full reader on each of them.
static void ExpectRawRoundTrip(TestSurface& surface, ImU32 raw)
{
    ImGui_ImplPixwerk_WritePixelRaw(surface.Info, 1, 0, raw);
    const Rgba c = ReadRGBA(surface.Info, 1, 0);
    ASSERT_EQ(ImGui_ImplPixwerk_ReadPixelAlpha(surface.Info, 1, 0), c.A) << "raw 0x" << std::hex << raw;
    ASSERT_EQ(Pack(surface.Info, c), raw) << "raw 0x" << std::hex << raw << " read as " << c;
}

TEST(BuiltinCodecs, RoundTripOfEveryRepresentableValue)
{
    const unsigned seed = 20261221;
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    for (int n = 0; n < ImGui_ImplPixwerk_BuiltinFormat_COUNT; n++)
    {
        SCOPED_TRACE(testing::Message() << "format " << n);
        TestSurface surface(Builtin(n), 3, 1);
        const int bytes = Builtin(n)->BytesPerPixel;
        if (bytes <= 2)
        {
            for (ImU32 raw = 0; raw < (1u << (8 * bytes)); raw++)
                ExpectRawRoundTrip(surface, raw);
            continue;
        }
        const ImU32 size_mask = bytes == 4 ? 0xFFFFFFFFu : 0xFFFFFFu;
        for (int position = 0; position < bytes; position++)
            for (ImU32 value = 0; value < 256; value++)
                for (int k = 0; k < 8; k++)
                {
                    const ImU32 others = (ImU32)random() & size_mask & ~(0xFFu << (8 * position));
                    ExpectRawRoundTrip(surface, others | (value << (8 * position)));
                }
    }
}

// The mask codec against each fixed codec: the same layout with another BitsPerPixel is no
// built-in any more, so it goes through masks, shifts and losses, and must give the same
// colours and raw values. (Alpha8 is left out: its fixed reader supplies white, masks give 0.)
TEST(GenericCodec, AgreesWithEveryFixedCodecOnTheSameLayout)
{
    const unsigned seed = 4711;
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    for (int n = 0; n <= 8; n++)
    {
        SCOPED_TRACE(testing::Message() << "format " << n);
        PixelFormat layout = *Builtin(n);
        layout.BitsPerPixel += 1;
        TestSurface fixed(Builtin(n), 2, 1), generic(&layout, 2, 1);
        ASSERT_EQ(generic.Info.FormatClass, ImGui_ImplPixwerk_FormatClass_Generic);
        const int bytes = layout.BytesPerPixel;
        const ImU32 size_mask = bytes == 4 ? 0xFFFFFFFFu : (1u << (8 * bytes)) - 1;
        const int count = bytes == 2 ? 65536 : 50000;
        for (int i = 0; i < count; i++)
        {
            const ImU32 raw = bytes == 2 ? (ImU32)i : (ImU32)random() & size_mask;
            ImGui_ImplPixwerk_WritePixelRaw(fixed.Info, 0, 0, raw);
            ImGui_ImplPixwerk_WritePixelRaw(generic.Info, 0, 0, raw);
            ASSERT_EQ(ReadRGBA(generic.Info, 0, 0), ReadRGBA(fixed.Info, 0, 0)) << "raw 0x" << std::hex << raw;
            ASSERT_EQ(ImGui_ImplPixwerk_ReadPixelAlpha(generic.Info, 0, 0), ImGui_ImplPixwerk_ReadPixelAlpha(fixed.Info, 0, 0)) << "raw 0x" << std::hex << raw;
            const ImU32 bits = (ImU32)random();
            const Rgba c = { (ImU8)bits, (ImU8)(bits >> 8), (ImU8)(bits >> 16), (ImU8)(bits >> 24) };
            ASSERT_EQ(Pack(generic.Info, c), Pack(fixed.Info, c)) << "colour " << c;
        }
    }
}

// Missing channels, bit counts of zero or less, and shifts outside the 32-bit value:
// such a channel reads 0 (alpha: 255 when there is no alpha mask) and packs nothing.
TEST(GenericCodec, MissingAndUnusableChannels)
{
    PixelFormat no_green = MakeFormat(16, 2, 0x7C00, 0, 0x1F, 0x8000, 10, 0, 0, 15, 3, 8, 3, 7);
    PixelFormat no_alpha = MakeFormat(15, 2, 0x7C00, 0x3E0, 0x1F, 0, 10, 5, 0, 0, 3, 3, 3, 8);
    PixelFormat green_loss_10 = MakeFormat(16, 2, 0x7C00, 0x3E0, 0x1F, 0x8000, 10, 5, 0, 15, 3, 10, 3, 7);
    PixelFormat green_shift_32 = MakeFormat(32, 4, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, 0, 32, 16, 24, 0, 0, 0, 0);
    PixelFormat green_shift_40 = green_shift_32; green_shift_40.GShift = 40;
    PixelFormat green_shift_255 = green_shift_32; green_shift_255.GShift = 255;
    PixelFormat alpha_shift_32 = MakeFormat(32, 4, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, 0, 8, 16, 32, 0, 0, 0, 0);
    PixelFormat wide_field = MakeFormat(8, 1, 0xFF, 0, 0, 0, 0, 0, 0, 0, 4, 8, 8, 8);
    struct Case { const char* Name; const PixelFormat* Format; ImU32 Raw; Rgba Read; Rgba Packed; ImU32 PackedRaw; };
    const Case cases[] =
    {
        { "no green mask",      &no_green,        0xFFFF,     { 255, 0, 255, 255 },   { 255, 255, 255, 255 }, 0xFC1F },
        { "no alpha mask",      &no_alpha,        0xFFFF,     { 255, 255, 255, 255 }, { 255, 255, 255, 200 }, 0x7FFF },
        { "green loss above 8", &green_loss_10,   0xFFFF,     { 255, 0, 255, 255 },   { 255, 255, 255, 255 }, 0xFC1F },
        { "green shift 32",     &green_shift_32,  0xFFFFFFFF, { 255, 0, 255, 255 },   { 1, 2, 3, 4 },         0x04030001 },
        { "green shift 40",     &green_shift_40,  0xFFFFFFFF, { 255, 0, 255, 255 },   { 1, 2, 3, 4 },         0x04030001 },
        { "green shift 255",    &green_shift_255, 0xFFFFFFFF, { 255, 0, 255, 255 },   { 1, 2, 3, 4 },         0x04030001 },
        { "alpha shift 32",     &alpha_shift_32,  0xFFFFFFFF, { 255, 255, 255, 0 },   { 255, 255, 255, 255 }, 0xFFFFFF },
        { "field wider than 8 - loss", &wide_field, 0xFF,     { 239, 0, 0, 255 },     { 255, 0, 0, 0 },       0x0F },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        TestSurface surface(c.Format, 2, 1);
        ASSERT_EQ(surface.Info.FormatClass, ImGui_ImplPixwerk_FormatClass_Generic);
        ImGui_ImplPixwerk_WritePixelRaw(surface.Info, 1, 0, c.Raw);
        EXPECT_EQ(ReadRGBA(surface.Info, 1, 0), c.Read);
        EXPECT_EQ(ImGui_ImplPixwerk_ReadPixelAlpha(surface.Info, 1, 0), c.Read.A);
        EXPECT_EQ(Pack(surface.Info, c.Packed), c.PackedRaw);
    }
}

TEST(PaletteCodec, NearestColourSearch)
{
    const ImU32 opaque = IM_COL32(0, 0, 0, 255);
    struct Case { const char* Name; std::vector<ImU32> Palette; int Size; Rgba Query; ImU32 Expected; };
    const Case cases[] =
    {
        { "no palette",                   {}, 3, { 1, 2, 3, 4 }, 0 },
        { "size 0",                       { opaque, IM_COL32(1, 2, 3, 4) }, 0, { 1, 2, 3, 4 }, 0 },
        { "negative size",                { opaque, IM_COL32(1, 2, 3, 4) }, -1, { 1, 2, 3, 4 }, 0 },
        { "size limits the search",       { opaque, IM_COL32(1, 2, 3, 4) }, 1, { 1, 2, 3, 4 }, 0 },
        { "nearest is not the first",     { opaque, IM_COL32(250, 250, 250, 255), IM_COL32(128, 128, 128, 255) }, 3, { 120, 130, 125, 255 }, 2 },
        { "tie goes to the lower index",  { IM_COL32(10, 0, 0, 255), IM_COL32(0, 10, 0, 255) }, 2, { 0, 0, 0, 255 }, 0 },
        { "tie, other order",             { IM_COL32(0, 10, 0, 255), IM_COL32(10, 0, 0, 255) }, 2, { 0, 0, 0, 255 }, 0 },
        { "exact match wins a later tie", { IM_COL32(1, 1, 1, 255), opaque, opaque }, 3, { 0, 0, 0, 255 }, 1 },
        { "entry above the query",        { IM_COL32(190, 0, 0, 255), IM_COL32(215, 0, 0, 255) }, 2, { 200, 0, 0, 255 }, 0 },
        { "entry below the query",        { IM_COL32(25, 0, 0, 255), IM_COL32(0, 0, 0, 255) }, 2, { 10, 0, 0, 255 }, 1 },
        { "alpha weighs like colour: tie", { IM_COL32(0, 0, 0, 10), IM_COL32(10, 0, 0, 0) }, 2, { 0, 0, 0, 0 }, 0 },
        { "alpha weighs like colour",     { IM_COL32(0, 0, 0, 11), IM_COL32(10, 0, 0, 0) }, 2, { 0, 0, 0, 0 }, 1 },
        { "distant first entry",          { IM_COL32(255, 255, 255, 255), IM_COL32(0, 0, 0, 0) }, 2, { 0, 0, 0, 1 }, 1 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        PixelFormat format = MakeFormat(8, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        format.Palette = c.Palette.empty() ? nullptr : c.Palette.data();
        format.PaletteSize = c.Size;
        EXPECT_EQ(ImGui_ImplPixwerk_MapNearestPaletteColor(&format, c.Query.R, c.Query.G, c.Query.B, c.Query.A), c.Expected);
    }
}

#ifdef PIXWERK_TEST_HAS_GUARD_PAGES
// The exact match is the last readable entry, followed by an unreadable page: a search that
// looked at one entry more would crash. PaletteSize claims more entries than exist on purpose.
TEST(PaletteCodec, ExactMatchEndsTheSearch)
{
    const size_t page = (size_t)sysconf(_SC_PAGESIZE);
    void* memory = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    unsigned char* second_page = static_cast<unsigned char*>(memory) + page;
    ASSERT_EQ(mprotect(second_page, page, PROT_NONE), 0);
    ImU32* entries = reinterpret_cast<ImU32*>(second_page) - 3;
    entries[0] = IM_COL32(9, 9, 9, 255);
    entries[1] = IM_COL32(200, 0, 0, 255);
    entries[2] = IM_COL32(10, 20, 30, 255);

    PixelFormat format = MakeFormat(8, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    format.Palette = entries;
    format.PaletteSize = 1000;
    EXPECT_EQ(ImGui_ImplPixwerk_MapNearestPaletteColor(&format, 10, 20, 30, 255), 2u);
    munmap(memory, 2 * page);
}
#endif

TEST(PaletteCodec, IndexedSurfaceReadsItsPalette)
{
    const ImU32 palette[3] = { IM_COL32(10, 20, 30, 255), IM_COL32(1, 2, 3, 0x80), IM_COL32(255, 255, 255, 0) };
    struct Case { int BytesPerPixel; ImU32 Index; Rgba Expected; };
    const Case cases[] =
    {
        { 1, 0,      { 10, 20, 30, 255 } },
        { 1, 1,      { 1, 2, 3, 0x80 } },
        { 1, 2,      { 255, 255, 255, 0 } },
        { 1, 3,      { 0, 0, 0, 0 } },
        { 1, 255,    { 0, 0, 0, 0 } },
        { 2, 1,      { 1, 2, 3, 0x80 } },
        { 2, 0x0101, { 0, 0, 0, 0 } },
        { 4, 0x80000001, { 0, 0, 0, 0 } },     // above any signed size
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.BytesPerPixel << "-byte index " << c.Index);
        PixelFormat format = MakeFormat(8 * c.BytesPerPixel, c.BytesPerPixel, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        format.Palette = palette;
        format.PaletteSize = 3;
        TestSurface surface(&format, 2, 2);
        ASSERT_EQ(surface.Info.FormatClass, ImGui_ImplPixwerk_FormatClass_Indexed);
        ImGui_ImplPixwerk_WritePixelRaw(surface.Info, 1, 1, c.Index);
        EXPECT_EQ(ReadRGBA(surface.Info, 1, 1), c.Expected);
        EXPECT_EQ(ImGui_ImplPixwerk_ReadPixelAlpha(surface.Info, 1, 1), c.Expected.A);
    }
}

// The callback receives the surface's own format and the colour, and its answer is stored
// unchanged except for what the index size cannot hold. Without a callback the nearest entry is used.
TEST(PaletteCodec, IndexedSurfacePacksThroughTheCallback)
{
    const ImU32 palette[3] = { IM_COL32(0, 0, 0, 255), IM_COL32(255, 255, 255, 255), IM_COL32(255, 0, 0, 255) };
    PixelFormat format = MakeFormat(8, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    format.Palette = palette;
    format.PaletteSize = 3;
    {
        TestSurface surface(&format, 2, 1);
        EXPECT_EQ(Pack(surface.Info, Rgba{ 250, 10, 5, 255 }), 2u);
        EXPECT_EQ(Pack(surface.Info, Rgba{ 200, 200, 200, 255 }), 1u);
    }

    format.MapPaletteColor = RecordingMapPaletteColor;
    struct Case { int BytesPerPixel; ImU32 Result; ImU32 Stored; };
    const Case cases[] = { { 1, 300, 44 }, { 2, 300, 300 }, { 2, 0x12345, 0x2345 }, { 4, 0xDEADBEEF, 0xDEADBEEF } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.BytesPerPixel << " bytes, result " << c.Result);
        format.BytesPerPixel = c.BytesPerPixel;
        format.BitsPerPixel = 8 * c.BytesPerPixel;
        TestSurface surface(&format, 2, 1);
        GMapCallLog = MapCallLog();
        GMapCallLog.Result = c.Result;
        const ImU32 raw = Pack(surface.Info, Rgba{ 7, 8, 9, 10 });
        EXPECT_EQ(GMapCallLog.Calls, 1);
        EXPECT_EQ(GMapCallLog.Format, &format);
        EXPECT_EQ(GMapCallLog.Color, (Rgba{ 7, 8, 9, 10 }));
        EXPECT_EQ(raw, c.Result);
        ImGui_ImplPixwerk_WritePixelRaw(surface.Info, 1, 0, raw);
        EXPECT_EQ(ImGui_ImplPixwerk_ReadPixelRaw(surface.Info, 1, 0), c.Stored);
    }
}
