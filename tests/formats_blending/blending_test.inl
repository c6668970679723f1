// Blending: the rounded product, source-over of one pixel in both variants, on every format class.

TEST(Mul255, ExhaustiveAgainstRoundedDivision)
{
    const struct { ImU32 X, Y, Expected; } stated[] = { { 255, 255, 255 }, { 128, 128, 64 }, { 1, 128, 1 }, { 1, 127, 0 }, { 200, 0, 0 } };
    for (const auto& c : stated)
        EXPECT_EQ(ImGui_ImplPixwerk_Mul255(c.X, c.Y), c.Expected) << c.X << " x " << c.Y;
    for (ImU32 x = 0; x < 256; x++)
        for (ImU32 y = 0; y < 256; y++)
            ASSERT_EQ(ImGui_ImplPixwerk_Mul255(x, y), (2 * x * y + 255) / 510) << x << " x " << y;
}

static ImU32* WordAt(TestSurface& surface, int x, int y)
{
    return reinterpret_cast<ImU32*>(surface.Bytes + y * surface.Info.Pitch + 4 * x);
}

// Surfaces whose every byte is a recognisable pattern, so a write outside the pixel shows.
static void FillPattern(TestSurface& surface)
{
    for (size_t i = 0; i < surface.Storage.size(); i++)
        surface.Storage[i] = 0x5A5A5A5Au;
}

// The translucent entries catch a blend that keeps the source alpha on a target without alpha.
static const ImU32 GBlendPalette[7] = {
    IM_COL32(0, 0, 0, 255), IM_COL32(255, 255, 255, 255), IM_COL32(255, 0, 0, 255),
    IM_COL32(255, 128, 128, 255), IM_COL32(255, 127, 127, 128), IM_COL32(128, 0, 0, 255), IM_COL32(128, 0, 0, 128) };
static const ImU32 GBlendPaletteWithAlpha[3] = { IM_COL32(0, 0, 0, 0), IM_COL32(128, 0, 0, 255), IM_COL32(128, 0, 0, 128) };

static PixelFormat FormatIndexed8(const ImU32* palette, int size, ImU32 amask = 0)
{
    PixelFormat f = MakeFormat(8, 1, 0, 0, 0, amask, 0, 0, 0, 0, 0, 0, 0, 0);
    f.Palette = palette;
    f.PaletteSize = size;
    return f;
}

// Pixel (1, 1) of a 3 x 2 surface with a padded pitch, holding `Dest` as its raw value, blended
// with `Source`: the raw result, and nothing else changed. The 8888 formats run both variants.
TEST(BlendPixel, ExamplesOnEveryFormatClass)
{
    const PixelFormat xrgb = FormatXRGB8888(), argb2222 = FormatARGB2222();
    const PixelFormat indexed = FormatIndexed8(GBlendPalette, 7), indexed_alpha = FormatIndexed8(GBlendPaletteWithAlpha, 3, 0xFF);
    struct Case { const char* Name; const PixelFormat* Format; ImU32 Dest; Rgba Source; ImU32 Expected; };
    const Case cases[] =
    {
        { "RGBA8888 half red over white",        Builtin(0), 0xFFFFFFFF, { 255, 0, 0, 128 },   0xFF7F7FFF },
        { "RGBA8888 half red over transparent",  Builtin(0), 0x00000000, { 255, 0, 0, 128 },   0x80000080 },
        { "RGBA8888 faint black over white",     Builtin(0), 0xFFFFFFFF, { 0, 0, 0, 1 },       0xFFFEFEFE },
        { "RGBA8888 over a translucent colour",  Builtin(0), 0xC8785028, { 200, 100, 50, 60 }, 0xD568554E },
        { "BGRA8888 half red over white",        Builtin(1), 0xFFFFFFFF, { 255, 0, 0, 128 },   0xFFFF7F7F },
        { "ARGB8888 half red over white",        Builtin(2), 0xFFFFFFFF, { 255, 0, 0, 128 },   0x7F7FFFFF },
        { "ABGR8888 half colour over white",     Builtin(3), 0xFFFFFFFF, { 10, 20, 30, 128 },  0x84898EFF },
        { "RGB565 half red over white",          Builtin(4), 0xFFFF,     { 255, 0, 0, 128 },   0xFBEF },
        { "RGB565 over the expanded grey",       Builtin(4), 0x8410,     { 40, 200, 90, 100 }, 0x64EE },
        { "ARGB1555 alpha 127 over bit clear",   Builtin(5), 0x0000,     { 255, 0, 0, 127 },   0x3C00 },
        { "ARGB1555 alpha 127 over bit set",     Builtin(5), 0xFFFF,     { 255, 0, 0, 127 },   0xFE10 },
        { "RGBA4444 half red",                   Builtin(6), 0x2468,     { 255, 0, 0, 128 },   0x923C },
        { "RGB888 half red over white",          Builtin(7), 0xFFFFFF,   { 255, 0, 0, 128 },   0x7F7FFF },
        { "BGR888 half red over white",          Builtin(8), 0xFFFFFF,   { 255, 0, 0, 128 },   0xFF7F7F },
        { "Alpha8 128 over 0",                   Builtin(9), 0,          { 1, 2, 3, 128 },     128 },
        { "Alpha8 128 over 100",                 Builtin(9), 100,        { 200, 100, 50, 128 }, 178 },
        { "Alpha8 128 over 255",                 Builtin(9), 255,        { 0, 0, 0, 128 },     255 },
        { "indexed: nearest with alpha 255",     &indexed,   1,          { 255, 0, 0, 128 },   3 },
        { "indexed: index outside the palette",  &indexed,   9,          { 255, 0, 0, 128 },   5 },
        { "indexed: opaque source",              &indexed,   1,          { 255, 0, 0, 255 },   2 },
        { "indexed with an alpha mask",          &indexed_alpha, 0,      { 255, 0, 0, 128 },   2 },
        { "generic without alpha drops it",      &xrgb,      0xFFFFFFFF, { 255, 0, 0, 128 },   0x00FF7F7F },
        { "generic two bits per channel",        &argb2222,  0x00,       { 255, 0, 0, 128 },   0xA0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        TestSurface surface(c.Format, 3, 2, /*pitch_padding*/ 8);
        FillPattern(surface);
        ImGui_ImplPixwerk_WritePixelRaw(surface.Info, 1, 1, c.Dest);
        TestSurface expected_surface(c.Format, 3, 2, 8);
        FillPattern(expected_surface);
        ImGui_ImplPixwerk_WritePixelRaw(expected_surface.Info, 1, 1, c.Expected);
        const std::vector<unsigned char> start = surface.Snapshot(), expected = expected_surface.Snapshot();

        ImGui_ImplPixwerk_BlendPixelGeneric(surface.Info, 1, 1, c.Source.R, c.Source.G, c.Source.B, c.Source.A);
        EXPECT_EQ(ImGui_ImplPixwerk_ReadPixelRaw(surface.Info, 1, 1), c.Expected) << "generic";
        EXPECT_EQ(surface.Snapshot(), expected) << "generic";

        if (surface.Info.UseFastPath)
        {
            memcpy(surface.Storage.data(), start.data(), start.size());
            ImGui_ImplPixwerk_BlendPixelFast(surface.Info, WordAt(surface, 1, 1), c.Source.R, c.Source.G, c.Source.B, c.Source.A);
            EXPECT_EQ(ImGui_ImplPixwerk_ReadPixelRaw(surface.Info, 1, 1), c.Expected) << "fast";
            EXPECT_EQ(surface.Snapshot(), expected) << "fast";
        }
    }
}

// Slots that count their calls and forward to the real ones.
struct CountingSlots
{
    ImGui_ImplPixwerk_ReadRGBAFunc  ReadRGBA;
    ImGui_ImplPixwerk_PackFunc      Pack;
    int                             Reads, Packs;
};
static CountingSlots GCountingSlots;

static void CountingReadRGBA(const SurfaceInfo& surface, int x, int y, ImU8* r, ImU8* g, ImU8* b, ImU8* a)
{
    GCountingSlots.Reads++;
    GCountingSlots.ReadRGBA(surface, x, y, r, g, b, a);
}

static ImU32 CountingPack(const SurfaceInfo& surface, ImU8 r, ImU8 g, ImU8 b, ImU8 a)
{
    GCountingSlots.Packs++;
    return GCountingSlots.Pack(surface, r, g, b, a);
}

// Alpha 0 touches nothing, alpha 255 overwrites without reading; only what lies between reads
// the destination, once, and packs once.
TEST(BlendPixel, TransparentAndOpaqueShortcuts)
{
    const PixelFormat xrgb = FormatXRGB8888(), argb2222 = FormatARGB2222(), indexed = FormatIndexed8(GBlendPalette, 7);
    std::vector<const PixelFormat*> formats = { &xrgb, &argb2222, &indexed };
    for (int n = 0; n < ImGui_ImplPixwerk_BuiltinFormat_COUNT; n++)
        formats.push_back(Builtin(n));
    const Rgba source = { 200, 100, 50, 0 };
    for (const PixelFormat* format : formats)
    {
        TestSurface surface(format, 3, 2);
        SCOPED_TRACE(testing::Message() << "class " << surface.Info.FormatClass);
        FillPattern(surface);
        ImGui_ImplPixwerk_WritePixelRaw(surface.Info, 1, 1, 9);    // for the indexed format: outside its palette
        const std::vector<unsigned char> start = surface.Snapshot();
        const ImU32 opaque = Pack(surface.Info, Rgba{ source.R, source.G, source.B, 255 });

        SurfaceInfo counted = surface.Info;
        GCountingSlots = CountingSlots{ counted.ReadRGBA, counted.Pack, 0, 0 };
        counted.ReadRGBA = CountingReadRGBA;
        counted.Pack = CountingPack;

        ImGui_ImplPixwerk_BlendPixelGeneric(counted, 1, 1, source.R, source.G, source.B, 0);
        EXPECT_EQ(surface.Snapshot(), start);
        EXPECT_EQ(GCountingSlots.Reads + GCountingSlots.Packs, 0);

        ImGui_ImplPixwerk_BlendPixelGeneric(counted, 1, 1, source.R, source.G, source.B, 255);
        EXPECT_EQ(ImGui_ImplPixwerk_ReadPixelRaw(surface.Info, 1, 1), opaque);
        EXPECT_EQ(GCountingSlots.Reads, 0);
        EXPECT_EQ(GCountingSlots.Packs, 1);

        ImGui_ImplPixwerk_BlendPixelGeneric(counted, 1, 1, source.R, source.G, source.B, 128);
        EXPECT_EQ(GCountingSlots.Reads, 1);
        EXPECT_EQ(GCountingSlots.Packs, 2);

        if (surface.Info.UseFastPath)
        {
            memcpy(surface.Storage.data(), start.data(), start.size());
            ImGui_ImplPixwerk_BlendPixelFast(surface.Info, WordAt(surface, 1, 1), source.R, source.G, source.B, 0);
            EXPECT_EQ(surface.Snapshot(), start);
            ImGui_ImplPixwerk_BlendPixelFast(surface.Info, WordAt(surface, 1, 1), source.R, source.G, source.B, 255);
            EXPECT_EQ(ImGui_ImplPixwerk_ReadPixelRaw(surface.Info, 1, 1), opaque);
        }
    }
}

// The callback chooses the index: it sees the blended colour with the target's resulting alpha.
TEST(BlendPixel, IndexedTargetAsksTheCallback)
{
    PixelFormat format = FormatIndexed8(GBlendPalette, 7);
    format.MapPaletteColor = RecordingMapPaletteColor;
    TestSurface surface(&format, 2, 1);
    ImGui_ImplPixwerk_WritePixelRaw(surface.Info, 0, 0, 1);     // white
    GMapCallLog = MapCallLog();
    GMapCallLog.Result = 4;
    ImGui_ImplPixwerk_BlendPixelGeneric(surface.Info, 0, 0, 255, 0, 0, 128);
    EXPECT_EQ(GMapCallLog.Calls, 1);
    EXPECT_EQ(GMapCallLog.Format, &format);
    EXPECT_EQ(GMapCallLog.Color, (Rgba{ 255, 127, 127, 255 }));
    EXPECT_EQ(ImGui_ImplPixwerk_ReadPixelRaw(surface.Info, 0, 0), 4u);
}

TEST(BlendPixel, TargetWithUnusablePixelSizeStaysUntouched)
{
    PixelFormat format = *Builtin(0);
    format.BytesPerPixel = 5;
    TestSurface surface(&format, 2, 2);
    FillPattern(surface);
    const std::vector<unsigned char> start = surface.Snapshot();
    for (ImU8 a : { (ImU8)128, (ImU8)255 })
    {
        ImGui_ImplPixwerk_BlendPixelGeneric(surface.Info, 1, 1, 10, 20, 30, a);
        EXPECT_EQ(surface.Snapshot(), start) << "alpha " << (int)a;
    }
}

// Both variants over one seeded sweep of destination words and source colours, every alpha
// value included, on all four formats the fast path serves.
TEST(BlendPixel, FastAndGenericGiveIdenticalWords)
{
    const unsigned seed = 1103515245u;
    std::mt19937 random(seed);
    const ImU32 edge_words[] = { 0x00000000, 0xFFFFFFFF, 0xFF000000, 0x000000FF, 0x80808080, 0x7F7F7F7F };
    for (int n = 0; n < 4; n++)
    {
        TestSurface fast(Builtin(n), 1, 1), generic(Builtin(n), 1, 1);
        ASSERT_TRUE(fast.Info.UseFastPath);
        for (int i = 0; i < 256 * 200; i++)
        {
            const ImU32 dest = i < 256 * 6 ? edge_words[i / 256] : (ImU32)random();
            const ImU32 bits = (ImU32)random();
            const Rgba source = { (ImU8)bits, (ImU8)(bits >> 8), (ImU8)(bits >> 16), (ImU8)(i % 256) };
            ImGui_ImplPixwerk_WritePixelRaw(fast.Info, 0, 0, dest);
            ImGui_ImplPixwerk_WritePixelRaw(generic.Info, 0, 0, dest);
            ImGui_ImplPixwerk_BlendPixelFast(fast.Info, WordAt(fast, 0, 0), source.R, source.G, source.B, source.A);
            ImGui_ImplPixwerk_BlendPixelGeneric(generic.Info, 0, 0, source.R, source.G, source.B, source.A);
            ASSERT_EQ(ImGui_ImplPixwerk_ReadPixelRaw(fast.Info, 0, 0), ImGui_ImplPixwerk_ReadPixelRaw(generic.Info, 0, 0))
                << "format " << n << ", seed " << seed << ", case " << i << ": source " << source
                << " over 0x" << std::hex << dest;
        }
    }
}
