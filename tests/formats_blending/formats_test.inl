// Pixel formats and surface descriptions: built-in lookup, classification, the fast-path decision.

// The ten layouts as the public documentation gives them, written out independently of the
// backend's table: a caller who copies them must get exactly the built-in behaviour.
static const PixelFormat GPublishedLayouts[ImGui_ImplPixwerk_BuiltinFormat_COUNT] =
{
    { 32, 4, 0xFF,       0xFF00,   0xFF0000,   0xFF000000, 0,  8,  16, 24, 0, 0, 0, 0, nullptr, 0, nullptr },
    { 32, 4, 0xFF0000,   0xFF00,   0xFF,       0xFF000000, 16, 8,  0,  24, 0, 0, 0, 0, nullptr, 0, nullptr },
    { 32, 4, 0xFF00,     0xFF0000, 0xFF000000, 0xFF,       8,  16, 24, 0,  0, 0, 0, 0, nullptr, 0, nullptr },
    { 32, 4, 0xFF000000, 0xFF0000, 0xFF00,     0xFF,       24, 16, 8,  0,  0, 0, 0, 0, nullptr, 0, nullptr },
    { 16, 2, 0xF800,     0x7E0,    0x1F,       0,          11, 5,  0,  0,  3, 2, 3, 8, nullptr, 0, nullptr },
    { 16, 2, 0x7C00,     0x3E0,    0x1F,       0x8000,     10, 5,  0,  15, 3, 3, 3, 7, nullptr, 0, nullptr },
    { 16, 2, 0xF000,     0xF00,    0xF0,       0xF,        12, 8,  4,  0,  4, 4, 4, 4, nullptr, 0, nullptr },
    { 24, 3, 0xFF,       0xFF00,   0xFF0000,   0,          0,  8,  16, 0,  0, 0, 0, 8, nullptr, 0, nullptr },
    { 24, 3, 0xFF0000,   0xFF00,   0xFF,       0,          16, 8,  0,  0,  0, 0, 0, 8, nullptr, 0, nullptr },
    { 8,  1, 0,          0,        0,          0xFF,       0,  0,  0,  0,  8, 8, 8, 0, nullptr, 0, nullptr },
};

static const ImU32 GSixColors[6] = { IM_COL32(0, 0, 0, 255), IM_COL32(255, 255, 255, 255), IM_COL32(255, 0, 0, 255),
                                     IM_COL32(0, 255, 0, 255), IM_COL32(0, 0, 255, 255), IM_COL32(128, 128, 128, 255) };

static void ExpectSameDescription(const SurfaceInfo& a, const SurfaceInfo& b)
{
    EXPECT_EQ(a.Pixels, b.Pixels);
    EXPECT_EQ(a.Pitch, b.Pitch);
    EXPECT_EQ(a.Width, b.Width);
    EXPECT_EQ(a.Height, b.Height);
    EXPECT_EQ(a.Format, b.Format);
    EXPECT_EQ(a.FormatClass, b.FormatClass);
    EXPECT_EQ(a.Fast.RMask, b.Fast.RMask); EXPECT_EQ(a.Fast.GMask, b.Fast.GMask);
    EXPECT_EQ(a.Fast.BMask, b.Fast.BMask); EXPECT_EQ(a.Fast.AMask, b.Fast.AMask);
    EXPECT_EQ(a.Fast.RShift, b.Fast.RShift); EXPECT_EQ(a.Fast.GShift, b.Fast.GShift);
    EXPECT_EQ(a.Fast.BShift, b.Fast.BShift); EXPECT_EQ(a.Fast.AShift, b.Fast.AShift);
    EXPECT_EQ(a.Fast.HasAlpha, b.Fast.HasAlpha);
    EXPECT_EQ(a.Fast.Valid, b.Fast.Valid);
    EXPECT_EQ(a.ReadRGBA, b.ReadRGBA);
    EXPECT_EQ(a.ReadAlpha, b.ReadAlpha);
    EXPECT_EQ(a.Pack, b.Pack);
    EXPECT_EQ(a.UseFastPath, b.UseFastPath);
    EXPECT_EQ(a.HasAlpha, b.HasAlpha);
    EXPECT_EQ(a.IsAlpha8, b.IsAlpha8);
}

TEST(BuiltinFormats, LookupByNumber)
{
    EXPECT_EQ(ImGui_ImplPixwerk_GetBuiltinPixelFormat((ImGui_ImplPixwerk_BuiltinFormat)-1), nullptr);
    EXPECT_EQ(ImGui_ImplPixwerk_GetBuiltinPixelFormat(ImGui_ImplPixwerk_BuiltinFormat_COUNT), nullptr);
    EXPECT_EQ(ImGui_ImplPixwerk_GetDefaultPixelFormat(), Builtin(0));
    for (int n = 0; n < ImGui_ImplPixwerk_BuiltinFormat_COUNT; n++)
    {
        SCOPED_TRACE(n);
        const PixelFormat* format = Builtin(n);
        ASSERT_NE(format, nullptr);
        EXPECT_EQ(format, Builtin(n));
        EXPECT_TRUE(ImGui_ImplPixwerk_MatchesFormat(format, &GPublishedLayouts[n]));
        EXPECT_EQ(format->Palette, nullptr);
        EXPECT_EQ(format->PaletteSize, 0);
        EXPECT_EQ(format->MapPaletteColor, nullptr);
        EXPECT_EQ(ImGui_ImplPixwerk_ClassifyFormat(format), (ImGui_ImplPixwerk_FormatClass)n);
    }
    EXPECT_EQ(Builtin(9)->BytesPerPixel, 1);
    EXPECT_EQ(Builtin(9)->AMask, 0xFFu);
}

TEST(FormatClassification, CallerCopiesBehaveLikeTheBuiltins)
{
    for (int n = 0; n < ImGui_ImplPixwerk_BuiltinFormat_COUNT; n++)
    {
        SCOPED_TRACE(n);
        PixelFormat copy = GPublishedLayouts[n];
        copy.MapPaletteColor = RecordingMapPaletteColor;   // ignored without a palette
        ASSERT_NE(&copy, Builtin(n));
        EXPECT_EQ(ImGui_ImplPixwerk_ClassifyFormat(&copy), (ImGui_ImplPixwerk_FormatClass)n);

        TestSurface mine(&copy), builtin(Builtin(n));
        mine.Info.Format = builtin.Info.Format;     // the only field allowed to differ
        mine.Info.Pixels = builtin.Info.Pixels;
        ExpectSameDescription(mine.Info, builtin.Info);
    }
}

// Every row is described over a 4-byte-aligned buffer whose pitch is a multiple of 4, so only
// the format decides the fast path.
TEST(FormatClassification, ClassesAndSurfaceFlags)
{
    const ImU32 palette4[4] = { IM_COL32(0, 0, 0, 255), IM_COL32(255, 255, 255, 255), IM_COL32(255, 0, 0, 255), IM_COL32(0, 0, 255, 255) };
    auto with = [](const PixelFormat* base, void (*edit)(PixelFormat&)) { PixelFormat f = *base; edit(f); return f; };
    PixelFormat indexed8 = MakeFormat(8, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    indexed8.Palette = GSixColors; indexed8.PaletteSize = 6; indexed8.MapPaletteColor = RecordingMapPaletteColor;
    PixelFormat rgba_palette4 = *Builtin(0);      rgba_palette4.Palette = palette4; rgba_palette4.PaletteSize = 4;
    PixelFormat rgba_palette0 = rgba_palette4;    rgba_palette0.PaletteSize = 0;
    PixelFormat rgba_palette_neg = rgba_palette4; rgba_palette_neg.PaletteSize = -2;
    PixelFormat rgba_null_palette = rgba_palette4; rgba_null_palette.Palette = nullptr;
    PixelFormat xrgb_24bit = FormatXRGB8888();    xrgb_24bit.BitsPerPixel = 24;

    struct Case
    {
        const char* Name;
        std::optional<PixelFormat> Format;   // empty: a null format pointer
        int Class;
        bool FastValid, UseFastPath, HasAlpha, IsAlpha8;
    };
    const Case cases[] =
    {
        { "null format is RGBA8888",             std::nullopt, 0, true, true, true, false },
        { "RGBA8888",                            *Builtin(0), 0, true, true, true, false },
        { "BGRA8888",                            *Builtin(1), 1, true, true, true, false },
        { "ARGB8888",                            *Builtin(2), 2, true, true, true, false },
        { "ABGR8888",                            *Builtin(3), 3, true, true, true, false },
        { "RGB565",                              *Builtin(4), 4, false, false, false, false },
        { "ARGB1555",                            *Builtin(5), 5, false, false, true, false },
        { "RGBA4444",                            *Builtin(6), 6, false, false, true, false },
        { "RGB888",                              *Builtin(7), 7, false, false, false, false },
        { "BGR888",                              *Builtin(8), 8, false, false, false, false },
        { "Alpha8",                              *Builtin(9), 9, false, false, true, true },
        { "RGBA8888 with a 4-entry palette",     rgba_palette4, 10, true, false, true, false },
        { "RGBA8888 with palette size 0",        rgba_palette0, 0, true, true, true, false },
        { "RGBA8888 with negative palette size", rgba_palette_neg, 0, true, true, true, false },
        { "RGBA8888 with size but no palette",   rgba_null_palette, 0, true, true, true, false },
        { "8-bit indexed with six entries",      indexed8, 10, false, false, false, false },
        { "RGB565 with ALoss 0",                 with(Builtin(4), [](PixelFormat& f) { f.ALoss = 0; }), 11, false, false, false, false },
        { "RGB565 with an unstored alpha shift", with(Builtin(4), [](PixelFormat& f) { f.AShift = 3; }), 11, false, false, false, false },
        { "32-bit word without alpha",           FormatXRGB8888(), 11, true, false, false, false },
        { "the same word called 24-bit",         xrgb_24bit, 11, false, false, false, false },
        { "A 24-31, R 16-23, G 8-15, B 0-7",     MakeFormat(32, 4, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 16, 8, 0, 24, 0, 0, 0, 0), 1, true, true, true, false },
        { "RGBA8888 with a 7-bit alpha loss",    with(Builtin(0), [](PixelFormat& f) { f.ALoss = 1; }), 11, false, false, true, false },
        { "RGBA8888 with a red loss",            with(Builtin(0), [](PixelFormat& f) { f.RLoss = 1; }), 11, false, false, true, false },
        { "RGBA8888 masks in 5 bytes",           with(Builtin(0), [](PixelFormat& f) { f.BytesPerPixel = 5; }), 11, false, false, true, false },
        { "two bits per channel",                FormatARGB2222(), 11, false, false, true, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        const PixelFormat* format = c.Format ? &*c.Format : nullptr;
        EXPECT_EQ(ImGui_ImplPixwerk_ClassifyFormat(format), (ImGui_ImplPixwerk_FormatClass)c.Class);
        TestSurface surface(format, 4, 2);
        ASSERT_EQ(surface.Info.Pitch % 4, 0);
        EXPECT_EQ(surface.Info.Format, format ? format : Builtin(0));
        EXPECT_EQ(surface.Info.FormatClass, (ImGui_ImplPixwerk_FormatClass)c.Class);
        EXPECT_EQ(surface.Info.Fast.Valid, c.FastValid);
        EXPECT_EQ(surface.Info.UseFastPath, c.UseFastPath);
        EXPECT_EQ(surface.Info.HasAlpha, c.HasAlpha);
        EXPECT_EQ(surface.Info.IsAlpha8, c.IsAlpha8);
        EXPECT_NE(surface.Info.ReadRGBA, nullptr);
        EXPECT_NE(surface.Info.ReadAlpha, nullptr);
        EXPECT_NE(surface.Info.Pack, nullptr);
    }
}

TEST(FormatClassification, FastFormatCopiesTheLayoutOnlyWhenItQualifies)
{
    ImGui_ImplPixwerk_FastFormat32 none = ImGui_ImplPixwerk_BuildFastFormat(nullptr);
    EXPECT_FALSE(none.Valid);
    EXPECT_FALSE(none.HasAlpha);
    EXPECT_EQ(none.RMask | none.GMask | none.BMask | none.AMask, 0u);

    ImGui_ImplPixwerk_FastFormat32 argb = ImGui_ImplPixwerk_BuildFastFormat(Builtin(2));
    EXPECT_TRUE(argb.Valid);
    EXPECT_TRUE(argb.HasAlpha);
    EXPECT_EQ(argb.RMask, 0xFF00u); EXPECT_EQ(argb.GMask, 0xFF0000u); EXPECT_EQ(argb.BMask, 0xFF000000u); EXPECT_EQ(argb.AMask, 0xFFu);
    EXPECT_EQ(argb.RShift, 8); EXPECT_EQ(argb.GShift, 16); EXPECT_EQ(argb.BShift, 24); EXPECT_EQ(argb.AShift, 0);

    PixelFormat xrgb = FormatXRGB8888();
    xrgb.AShift = 24;                                  // irrelevant without an alpha mask
    ImGui_ImplPixwerk_FastFormat32 no_alpha = ImGui_ImplPixwerk_BuildFastFormat(&xrgb);
    EXPECT_TRUE(no_alpha.Valid);
    EXPECT_FALSE(no_alpha.HasAlpha);
    EXPECT_EQ(no_alpha.RMask, 0xFF0000u);

    // A rejected format leaves everything at zero, not just the flag.
    PixelFormat three_bytes = *Builtin(0);
    three_bytes.BytesPerPixel = 3;
    ImGui_ImplPixwerk_FastFormat32 rejected = ImGui_ImplPixwerk_BuildFastFormat(&three_bytes);
    EXPECT_FALSE(rejected.Valid);
    EXPECT_EQ(rejected.RMask | rejected.GMask | rejected.BMask | rejected.AMask, 0u);
    EXPECT_EQ(rejected.GShift + rejected.BShift + rejected.AShift, 0);
}

// Direct word access needs an aligned pointer and a positive pitch that is a multiple of 4.
// A surface that fails only that test keeps the 32-bit functions and still reads correctly.
TEST(FastPathDecision, AlignmentOfPixelsAndPitch)
{
    struct Case { const char* Name; int PitchPadding; int ByteOffset; bool UseFastPath; };
    const Case cases[] =
    {
        { "aligned, pitch 4 x width",   0, 0, true },
        { "aligned, padded pitch",      8, 0, true },
        { "pixels off by one byte",     0, 1, false },
        { "pixels off by two bytes",    0, 2, false },
        { "pitch not a multiple of 4",  2, 0, false },
        { "both unaligned",             3, 3, false },
    };
    for (int n = 0; n < 4; n++)
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "format " << n << ", " << c.Name);
            TestSurface aligned(Builtin(n), 3, 2);
            TestSurface surface(Builtin(n), 3, 2, c.PitchPadding, c.ByteOffset);
            EXPECT_EQ(surface.Info.UseFastPath, c.UseFastPath);
            EXPECT_EQ(surface.Info.ReadRGBA, aligned.Info.ReadRGBA);
            EXPECT_EQ(surface.Info.ReadAlpha, aligned.Info.ReadAlpha);
            EXPECT_EQ(surface.Info.Pack, aligned.Info.Pack);
            EXPECT_TRUE(surface.Info.Fast.Valid);

            const unsigned char bytes[4] = { 0x11, 0x22, 0x33, 0x44 };
            memcpy(surface.PixelBytes(2, 1), bytes, 4);
            memcpy(aligned.PixelBytes(2, 1), bytes, 4);
            EXPECT_EQ(ReadRGBA(surface.Info, 2, 1), ReadRGBA(aligned.Info, 2, 1));
            EXPECT_EQ(ImGui_ImplPixwerk_ReadPixelAlpha(surface.Info, 2, 1), ImGui_ImplPixwerk_ReadPixelAlpha(aligned.Info, 2, 1));
        }

    alignas(4) unsigned char word[8] = {};
    EXPECT_TRUE(ImGui_ImplPixwerk_CanUseFastPath(word, 4));
    EXPECT_FALSE(ImGui_ImplPixwerk_CanUseFastPath(nullptr, 4));
    EXPECT_FALSE(ImGui_ImplPixwerk_CanUseFastPath(word, 0));
    EXPECT_FALSE(ImGui_ImplPixwerk_CanUseFastPath(word, -4));
    EXPECT_FALSE(ImGui_ImplPixwerk_CanUseFastPath(word + 1, 4));
}

TEST(SurfaceDescription, FromFramebufferAndTextureRecords)
{
    std::vector<ImU32> pixels(64);
    unsigned char* bytes = reinterpret_cast<unsigned char*>(pixels.data());
    // Distinct sizes, so a swap of pitch with width or height shows.
    ImGui_ImplPixwerk_Framebuffer framebuffer = { bytes, 3, 5, 16, Builtin(4) };
    SurfaceInfo info;
    ImGui_ImplPixwerk_InitBufferInfo(&info, &framebuffer);
    EXPECT_EQ(info.Pixels, bytes);
    EXPECT_EQ(info.Width, 3);
    EXPECT_EQ(info.Height, 5);
    EXPECT_EQ(info.Pitch, 16);
    EXPECT_EQ(info.Format, Builtin(4));
    EXPECT_EQ(info.FormatClass, ImGui_ImplPixwerk_FormatClass_RGB565);

    ImGui_ImplPixwerk_Texture texture = { bytes, 7, 2, 28, nullptr };
    ImGui_ImplPixwerk_InitTextureInfo(&info, &texture);
    EXPECT_EQ(info.Pixels, bytes);
    EXPECT_EQ(info.Width, 7);
    EXPECT_EQ(info.Height, 2);
    EXPECT_EQ(info.Pitch, 28);
    EXPECT_EQ(info.Format, Builtin(0));
    EXPECT_EQ(info.FormatClass, ImGui_ImplPixwerk_FormatClass_RGBA8888);
    EXPECT_TRUE(info.HasAlpha);
    EXPECT_TRUE(info.UseFastPath);
}

// A null record describes an empty RGBA8888 surface, and refilling a record that described
// something else leaves nothing of it behind.
TEST(SurfaceDescription, NullRecordsAndRefilling)
{
    SurfaceInfo fresh;
    ImGui_ImplPixwerk_InitSurfaceInfo(&fresh, nullptr, 0, 0, 0, nullptr);
    EXPECT_EQ(fresh.Pixels, nullptr);
    EXPECT_EQ(fresh.Width + fresh.Height + fresh.Pitch, 0);
    EXPECT_EQ(fresh.Format, Builtin(0));
    EXPECT_EQ(fresh.FormatClass, ImGui_ImplPixwerk_FormatClass_RGBA8888);
    EXPECT_FALSE(fresh.UseFastPath);
    EXPECT_TRUE(fresh.HasAlpha);

    PixelFormat indexed8 = MakeFormat(8, 1, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0);
    indexed8.Palette = GSixColors; indexed8.PaletteSize = 6;
    const PixelFormat* previous[] = { Builtin(9), Builtin(1), &indexed8 };
    for (const PixelFormat* format : previous)
    {
        SCOPED_TRACE(ImGui_ImplPixwerk_ClassifyFormat(format));
        TestSurface earlier(format, 4, 4);
        SurfaceInfo reused = earlier.Info;
        ImGui_ImplPixwerk_InitBufferInfo(&reused, nullptr);
        ExpectSameDescription(reused, fresh);
        reused = earlier.Info;
        ImGui_ImplPixwerk_InitTextureInfo(&reused, nullptr);
        ExpectSameDescription(reused, fresh);
    }
}
