// The backend's specialised paths against plain references: every byte must agree. The
// backend's source is included to reach its internals.
static long long gReadAheadPixels = 0;
// The backend's source, included further down, expands these macros, so they have to be defined
// above that include. They only add to counters: the tests read them to prove that a shortcut
// really ran, since equal bytes alone would also come from a shortcut that never starts.
#define IMGUI_IMPL_PIXWERK_COUNT_READ_AHEAD(n) (gReadAheadPixels += (long long)(n))
// Columns the triangle scan skipped in closed form, so that tests can see the path taken.
static long long GSkippedColumns = 0;
#define IMGUI_IMPL_PIXWERK_COUNT_SKIPPED(n) (GSkippedColumns += (n))
// Rows sent to the closed form without the short walk, on the guess from the row above.
static long long GUnwalkedRows = 0;
#define IMGUI_IMPL_PIXWERK_COUNT_UNWALKED_ROWS(n) (GUnwalkedRows += (n))
// Pixels drawn by the several-at-a-time paths.
static long long GGroupedPixels = 0;
#define IMGUI_IMPL_PIXWERK_COUNT_GROUPED(n) (GGroupedPixels += (n))
// Additions made in closed form four values to a register.
static long long GLockstepAdditions = 0;
#define IMGUI_IMPL_PIXWERK_COUNT_LOCKSTEP(n) (GLockstepAdditions += (n))
// Rows whose runs the bounds told four at a time.
static long long GSettledBeforeCarry = 0;
// Counts rows that the bounds left undecided and whose first covered column was found before their
// batch carried its colours along.
#define IMGUI_IMPL_PIXWERK_COUNT_SETTLED_BEFORE_CARRY(n) (GSettledBeforeCarry += (n))

static long long GBoundedInFours = 0;
// Counts rows whose runs were told from the bounds four at a time; the wide scenes expect this
// only where the processor has AVX2.
#define IMGUI_IMPL_PIXWERK_COUNT_BOUNDED_IN_FOURS(n) (GBoundedInFours += (n))
// One-colour rows found four at a time: walked one to a register lane, or told from the bounds.
static long long GRowsOfFour = 0;
#define IMGUI_IMPL_PIXWERK_COUNT_ROWS_OF_FOUR(n) (GRowsOfFour += (n))
// Rows of narrow boxes whose colour varies, walked four at a time.
static long long GVaryingRowsOfFour = 0;
#define IMGUI_IMPL_PIXWERK_COUNT_VARYING_ROWS_OF_FOUR(n) (GVaryingRowsOfFour += (n))
// One-colour rows of narrow boxes walked eight at a time, one to a lane of an AVX2 register.
static long long GRowsOfEight = 0;
#define IMGUI_IMPL_PIXWERK_COUNT_ROWS_OF_EIGHT(n) (GRowsOfEight += (n))
// Words of one-colour triangles blended through the blend prepared once per triangle.
static long long GWordRunPixels = 0;
#define IMGUI_IMPL_PIXWERK_COUNT_WORD_RUNS(n) (GWordRunPixels += (n))

static long long GVaryingWordPixels = 0;
// Pixels of varying colour that went through the word blend prepared once for their triangle.
#define IMGUI_IMPL_PIXWERK_COUNT_VARYING_WORDS(n) (GVaryingWordPixels += (n))

static long long GVaryingCodecPixels = 0;
// Pixels of varying colour that went through a fixed layout's codec, with the colour prepared once
// for their triangle.
#define IMGUI_IMPL_PIXWERK_COUNT_VARYING_CODEC(n) (GVaryingCodecPixels += (n))
#include "imgui_impl_pixwerk.cpp"
#include "../driver/driver_test_support.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

typedef ImGui_ImplPixwerk_RasterVertex Vertex;
typedef ImGui_ImplPixwerk_SurfaceInfo Surface;

// Pixel storage with 4-byte aligned rows; the description points into it.
struct Canvas
{
    std::vector<uint32_t> Storage;
    int Width, Height, Pitch;
    Surface Info;
    Canvas(int w, int h, const ImGui_ImplPixwerk_PixelFormat* format) : Width(w), Height(h)
    {
        // Rounds the row up to a multiple of four bytes: 13 Alpha8 pixels take 13 bytes and get a
        // pitch of 16, so three bytes of padding end each row.
        Pitch = (w * format->BytesPerPixel + 3) & ~3;
        // One word more than the rows need, so that Storage is not empty even for a tiny canvas.
        // Snapshot leaves that word out.
        Storage.assign((size_t)Pitch * h / 4 + 1, 0u);
        ImGui_ImplPixwerk_InitSurfaceInfo(&Info, Bytes(), Pitch, w, h, format);
    }
    // Info holds a pointer into this object's Storage, so a copied canvas would draw into the
    // original's pixels. Tests that need two equal canvases build both and assign only Storage,
    // between canvases of the same size.
    Canvas(const Canvas&) = delete;
    unsigned char* Bytes() { return reinterpret_cast<unsigned char*>(Storage.data()); }
    // Takes whole rows with their padding, so a comparison of snapshots also catches a path that
    // writes past the end of a row.
    std::vector<unsigned char> Snapshot() { return std::vector<unsigned char>(Bytes(), Bytes() + (size_t)Pitch * Height); }
    // Fills padding along with pixels. With uniform set, all words are equal, which gives paths
    // that reuse the last blended value something to reuse.
    void Randomise(std::mt19937& rng, bool uniform)
    {
        // Drawn in both modes, so a random fill takes one number more than there are words. Moving
        // this draw would change the cases that follow in all seeded tests.
        const uint32_t v = rng();
        for (uint32_t& w : Storage)
            w = uniform ? v : rng();
    }
};

const ImGui_ImplPixwerk_PixelFormat* Builtin(ImGui_ImplPixwerk_BuiltinFormat f) { return ImGui_ImplPixwerk_GetBuiltinPixelFormat(f); }

// Random RGBA and alpha atlases with Dear ImGui's white texel at (2, 1), as triangles sample them.
struct Atlases
{
    Canvas Rgba, Alpha;
    float WhiteU, WhiteV;
    // The white texel's coordinates are its column and row over the size less one. U = 2/7 on 8
    // columns gives 2/7 * 7 + 0.5 = 2.5, which truncates to column 2; V = 1/3 on 4 rows gives 1.5
    // and row 1.
    explicit Atlases(unsigned seed)
        : Rgba(8, 4, Builtin(ImGui_ImplPixwerk_BuiltinFormat_RGBA8888)), Alpha(8, 4, Builtin(ImGui_ImplPixwerk_BuiltinFormat_Alpha8)), WhiteU(2.0f / 7.0f), WhiteV(1.0f / 3.0f)
    {
        std::mt19937 rng(seed);
        Rgba.Randomise(rng, false);
        Alpha.Randomise(rng, false);
        // Row 1, column 2 as a word index: the pitch is 32 bytes or 8 words, so this is word 10.
        // Only the RGBA atlas gets a white texel; the alpha atlas keeps random values there.
        reinterpret_cast<ImU32*>(Rgba.Bytes())[Rgba.Pitch / 4 * 1 + 2] = 0xFFFFFFFFu;
    }
};

// SDL's XRGB8888 (generic class) and a 16-entry palette, nearest colour or the program's mapping.
const ImGui_ImplPixwerk_PixelFormat kXRGB8888 = { 32, 4, 0xFF0000u, 0xFF00u, 0xFFu, 0u, 16, 8, 0, 0, 0, 0, 0, 8, nullptr, 0, nullptr };
// The same without alpha in the other byte orders: the unused byte on top or at the bottom.
const ImGui_ImplPixwerk_PixelFormat kXBGR8888 = { 32, 4, 0xFFu, 0xFF00u, 0xFF0000u, 0u, 0, 8, 16, 0, 0, 0, 0, 8, nullptr, 0, nullptr };
// Alpha has mask 0 and loss 8, so none of its bits are stored.
const ImGui_ImplPixwerk_PixelFormat kRGBX8888 = { 32, 4, 0xFF000000u, 0xFF0000u, 0xFF00u, 0u, 24, 16, 8, 0, 0, 0, 0, 8, nullptr, 0, nullptr };
// Formats from IndexedFormat point here instead of owning their entries. Each call writes the same
// 16 values again, so formats made earlier stay valid.
ImU32 gPalette[16];
int gMapCalls = 0;
// The sum of three bytes is at most 765, and 765 / 48 is 15, so the answer is always one of the 16
// entries. The call count lets a test compare how often two paths ask for a mapping, not just what
// they store.
ImU32 MapByBrightness(const ImGui_ImplPixwerk_PixelFormat*, ImU8 r, ImU8 g, ImU8 b, ImU8) { gMapCalls++; return (ImU32)((r + g + b) / 48) & 15; }
ImGui_ImplPixwerk_PixelFormat IndexedFormat(bool with_callback)
{
    for (int i = 0; i < 16; i++)
        gPalette[i] = IM_COL32(i * 17, 255 - i * 13, (i * 71) & 255, i < 12 ? 255 : 128);
    // Eight bits, one byte, no channel masks: only the palette gives the pixels a colour. The last
    // four entries have alpha 128, so reading a pixel back can yield a translucent destination.
    ImGui_ImplPixwerk_PixelFormat f = { 8, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, gPalette, 16, with_callback ? MapByBrightness : nullptr };
    return f;
}

//-----------------------------------------------------------------------------
// Multiply-add
//-----------------------------------------------------------------------------

TEST(BenchPaths, FmaMatchesTheLibraryEverywhere)
{
    struct Case { const char* Name; float A, B, C; };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        // (1 + 2^-23) + (2^-24 - 2^-60): the double sum rounds onto the midpoint 1 + 2^-23 + 2^-24,
        // where a second rounding would go up to 1 + 2^-22; the fused result is 1 + 2^-23.
        { "double rounding onto a float midpoint", ldexpf(1.0f + ldexpf(1, -18), -12), ldexpf(1.0f - ldexpf(1, -18), -12), 1.0f + ldexpf(1, -23) },
        { "exact zero from cancellation", 3.0f, 0.5f, -1.5f },
        { "negative zero sum", -0.0f, 1.0f, -0.0f },
        { "subnormal result", ldexpf(1, -70), ldexpf(1.5f, -70), 0.0f },
        { "overflow", 3e38f, 10.0f, 0.0f },
        { "infinity", inf, 2.0f, 1.0f },
        { "infinity times zero", inf, 0.0f, 1.0f },
        { "not a number", nan, 1.0f, 1.0f },
        { "texel index of 0.17 on 4 texels", 0.17f, 3.0f, 0.5f },
    };
    // fmaf of the C library is the reference. A NaN only has to be a NaN, since its sign and
    // payload carry no promise here; other results must agree in value and sign.
    for (const Case& c : cases)
    {
        const float expected = fmaf(c.A, c.B, c.C), got = ImGui_ImplPixwerk_Fma(c.A, c.B, c.C);
        if (std::isnan(expected))
        {
            EXPECT_TRUE(std::isnan(got)) << c.Name;
            continue;
        }
        EXPECT_EQ(got, expected) << c.Name;
        // Equality treats 0 and -0 as the same, so the sign needs a check of its own. The case -0
        // * 1 + -0 has to stay -0.
        EXPECT_EQ(std::signbit(got), std::signbit(expected)) << c.Name;
    }
    const unsigned seed = 20261221u;
    std::mt19937 rng(seed);
    for (int i = 0; i < 2000000; i++)
    {
        // Random bit patterns of moderate exponent, so that products and sums overlap often.
        float v[3];
        for (float& f : v)
        {
            // Keeps sign and mantissa bits and sets the exponent field to 100 to 155, which is
            // 2^-27 to 2^28. Inputs are therefore never zero, subnormal or infinite; the table
            // above has those.
            const uint32_t bits = (rng() & 0x807FFFFFu) | ((100u + rng() % 56u) << 23);
            memcpy(&f, &bits, 4);
        }
        const float expected = fmaf(v[0], v[1], v[2]), got = ImGui_ImplPixwerk_Fma(v[0], v[1], v[2]);
        uint32_t e, g;
        memcpy(&e, &expected, 4);
        memcpy(&g, &got, 4);
        ASSERT_EQ(g, e) << "seed " << seed << " case " << i << ": fma(" << v[0] << ", " << v[1] << ", " << v[2] << ")";
    }
}

//-----------------------------------------------------------------------------
// Runs of one colour
//-----------------------------------------------------------------------------

TEST(BenchPaths, FastRunMatchesPixelByPixel)
{
    const unsigned seed = 7u;
    std::mt19937 rng(seed);
    // The four 8888 built-ins, then words without alpha, whose fourth byte must come out 0.
    const ImGui_ImplPixwerk_PixelFormat rgbx = { 32, 4, 0xFF000000u, 0xFF0000u, 0xFF00u, 0u, 24, 16, 8, 0, 0, 0, 0, 8, nullptr, 0, nullptr };
    const ImGui_ImplPixwerk_PixelFormat* formats[6] = { Builtin(ImGui_ImplPixwerk_BuiltinFormat_RGBA8888), Builtin(ImGui_ImplPixwerk_BuiltinFormat_BGRA8888),
                                                        Builtin(ImGui_ImplPixwerk_BuiltinFormat_ARGB8888), Builtin(ImGui_ImplPixwerk_BuiltinFormat_ABGR8888), &kXRGB8888, &rgbx };
    // Each case blends one run into a random row twice, with the run function and with the
    // backend's pixel-by-pixel reference, and compares the whole row, so pixels before and after
    // the run must stay as they were.
    for (int f = 0; f < 6; f++)
        for (int i = 0; i < 3000; i++)
        {
            Canvas run(16, 1, formats[f]), plain(16, 1, formats[f]);
            run.Randomise(rng, false);
            plain.Storage = run.Storage;
            const ImU8 r = (ImU8)rng(), g = (ImU8)rng(), b = (ImU8)rng();
            // Every tenth case takes an alpha at an end of the range, 0 and 255 in turn: case 0 is
            // clear, case 10 opaque. Random bytes would hit these two values too seldom to test
            // them for each format.
            const ImU8 a = (i % 10 == 0) ? (ImU8)((i / 10) % 2 ? 255 : 0) : (ImU8)rng();
            // A start of 0 to 15 and a count of 0 to 16 - start: empty runs, runs to the very end
            // of the row, and lengths that are no multiple of a register's pixels all occur.
            const int start = (int)(rng() % 16), count = (int)(rng() % (17 - start));
            ImGui_ImplPixwerk_BlendRunFast(run.Info, reinterpret_cast<ImU32*>(run.Bytes()) + start, count, r, g, b, a);
            ImGui_ImplPixwerk_BlendRunFastReference(plain.Info, reinterpret_cast<ImU32*>(plain.Bytes()) + start, count, r, g, b, a);
            ASSERT_EQ(run.Snapshot(), plain.Snapshot()) << "seed " << seed << " format " << f << " case " << i << " colour "
                << (int)r << "," << (int)g << "," << (int)b << "," << (int)a << " start " << start << " count " << count;
        }
}

TEST(BenchPaths, GenericRunMatchesPixelByPixel)
{
    // The format records must outlive the canvases made from them, whose surface descriptions are
    // set up from these pointers.
    const ImGui_ImplPixwerk_PixelFormat nearest = IndexedFormat(false), mapped = IndexedFormat(true);
    const ImGui_ImplPixwerk_PixelFormat* formats[] = { Builtin(ImGui_ImplPixwerk_BuiltinFormat_RGB565), Builtin(ImGui_ImplPixwerk_BuiltinFormat_ARGB1555),
        Builtin(ImGui_ImplPixwerk_BuiltinFormat_RGB888), Builtin(ImGui_ImplPixwerk_BuiltinFormat_Alpha8), &kXRGB8888, &nearest, &mapped };
    const unsigned seed = 11u;
    std::mt19937 rng(seed);
    for (const ImGui_ImplPixwerk_PixelFormat* format : formats)
        for (int i = 0; i < 400; i++)
        {
            Canvas run(24, 2, format), plain(24, 2, format);
            // Uniform backgrounds exercise the reuse of a blended value, random ones its refresh.
            run.Randomise(rng, i % 2 == 0);
            if (format->Palette)
                for (size_t k = 0; k < run.Storage.size() * 4; k++)
                    run.Bytes()[k] &= (i % 4 == 0) ? 0x1F : 0x0F;   // now and then an index outside the palette
            plain.Storage = run.Storage;
            const ImU8 r = (ImU8)rng(), g = (ImU8)rng(), b = (ImU8)rng(), a = (i % 7 == 0) ? (ImU8)255 : (ImU8)rng();
            // Both ends are inclusive here, unlike the start and count of the fast run: xe is at
            // most xs + 23 - xs = 23. The run lies in row 1 of 2, so a wrong row offset would show
            // up in row 0.
            const int xs = (int)(rng() % 24), xe = xs + (int)(rng() % (24 - xs));
            gMapCalls = 0;
            // The counter is copied before it is cleared for the reference. Only the format with
            // the callback makes it move; for the others both counts are 0.
            ImGui_ImplPixwerk_BlendRunGeneric(run.Info, xs, xe, 1, r, g, b, a);
            const int run_calls = gMapCalls;
            gMapCalls = 0;
            for (int x = xs; x <= xe; x++)
                ImGui_ImplPixwerk_BlendPixelGeneric(plain.Info, x, 1, r, g, b, a);
            ASSERT_EQ(run.Snapshot(), plain.Snapshot()) << "seed " << seed << " format bpp " << format->BytesPerPixel << " case " << i;
            // The program's palette mapping is called for every packed colour, as pixel by pixel.
            ASSERT_EQ(run_calls, gMapCalls) << "case " << i;
        }
}

// Comparing bits instead of values tells 0 from -0 and lets a NaN equal itself.
uint32_t Bits(float f) { uint32_t b; memcpy(&b, &f, 4); return b; }

#ifdef IMGUI_IMPL_PIXWERK_RUNTIME_FMA
// The triangle set-up compiled for a hardware multiply-add against the emulated one, bit for bit:
// edge steps, edge values at the first pixel and all six gradients, over triangles of every size
// and position, both windings, and attributes from bytes to small and large floats.
TEST(BenchPaths, TriangleSetUpWithHardwareMultiplyAddMatchesTheEmulation)
{
    // SetupTriangleFma uses the instruction itself, so calling it on a processor without it would
    // crash and not just fail.
    if (!GImGui_ImplPixwerk_HasFma)
        GTEST_SKIP() << "this processor has no multiply-add instruction";
    const unsigned seed = 77u;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f), value(-300.0f, 300.0f);
    int drawn = 0;
    for (int i = 0; i < 300000; i++)
    {
        Vertex p[3];
        // Triangle sizes go from 2^-6 to 2^17 pixels, at origins from -1000 to 3000. Small
        // triangles far from zero lose most of their digits in the subtractions, where a fused and
        // a rounded product differ most easily.
        const float scale = ldexpf(1.0f, (int)(rng() % 24) - 6), ox = unit(rng) * 4000.0f - 1000.0f, oy = unit(rng) * 4000.0f - 1000.0f;
        for (Vertex& v : p)
        {
            // In every fifth case x lies on a pixel centre such as 12.5, so that edges pass
            // exactly through sample points.
            v.X = i % 5 == 0 ? roundf(ox + unit(rng) * scale) + 0.5f : ox + unit(rng) * scale;
            v.Y = oy + unit(rng) * scale;
            float* attr[6] = { &v.R, &v.G, &v.B, &v.A, &v.U, &v.V };
            // The case number picks the attributes: whole bytes as in vertex colours, fractions of
            // 0 to 1 as in texture coordinates, or anything from -300 to 300 in the other half of
            // the cases.
            for (float* a : attr)
                *a = i % 4 == 0 ? (float)(rng() % 256) : i % 4 == 1 ? unit(rng) : value(rng);
        }
        if (i % 7 == 0)
            p[2] = p[1];    // zero area
        // The first pixel of the unclipped box; the set-up evaluates its edges and attributes
        // there.
        const int xs = (int)floorf(ImGui_ImplPixwerk_MinOf(p[0].X, p[1].X, p[2].X)), ys = (int)floorf(ImGui_ImplPixwerk_MinOf(p[0].Y, p[1].Y, p[2].Y));
        ImGui_ImplPixwerk_TriangleSetup hw, emulated;
        // The answers must agree before any value is looked at. When both refuse the triangle, the
        // contents of the set-up are not compared.
        const bool hw_drawn = ImGui_ImplPixwerk_SetupTriangleFma(p[0], p[1], p[2], xs, ys, &hw);
        ASSERT_EQ(hw_drawn, ImGui_ImplPixwerk_SetupTrianglePlain(p[0], p[1], p[2], xs, ys, &emulated)) << "seed " << seed << " case " << i;
        if (!hw_drawn)
            continue;
        drawn++;
        for (int k = 0; k < 3; k++)
        {
            ASSERT_EQ(Bits(hw.EdgeDx[k]), Bits(emulated.EdgeDx[k])) << "seed " << seed << " case " << i << " edge " << k;
            ASSERT_EQ(Bits(hw.EdgeDy[k]), Bits(emulated.EdgeDy[k])) << "seed " << seed << " case " << i << " edge " << k;
            ASSERT_EQ(Bits(hw.EdgeRow[k]), Bits(emulated.EdgeRow[k])) << "seed " << seed << " case " << i << " edge " << k;
        }
        for (int k = 0; k < 6; k++)
        {
            ASSERT_EQ(Bits(hw.Grads[k].Start), Bits(emulated.Grads[k].Start)) << "seed " << seed << " case " << i << " attribute " << k;
            ASSERT_EQ(Bits(hw.Grads[k].StepX), Bits(emulated.Grads[k].StepX)) << "seed " << seed << " case " << i << " attribute " << k;
            ASSERT_EQ(Bits(hw.Grads[k].StepY), Bits(emulated.Grads[k].StepY)) << "seed " << seed << " case " << i << " attribute " << k;
        }
    }
    // One case in seven has zero area by construction, which leaves about 257000 of 300000 to
    // draw. The bound notices a set-up that begins to refuse real triangles.
    EXPECT_GT(drawn, 200000);
}
#endif

#ifdef IMGUI_IMPL_PIXWERK_SSE2
// The per-triangle constant checks side by side in registers against one channel at a time:
// colours at and between byte boundaries, steps from none to large, boxes up to the size limit,
// values that are not finite.
TEST(BenchPaths, ConstantChecksInRegistersMatchThePlainChecks)
{
    // The register version and the plain one get the same gradients, and both their answers and
    // the bytes they store must agree. The counts at the end make sure that constant and varying
    // channels both occurred often.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float specials[] = { 0.0f, -0.0f, 0.5f, 0.49999997f, 254.5f, 254.49998f, 255.0f, 1e30f, -1e30f, 1e-40f, nan, inf, -inf };
    const unsigned seed = 515u;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    int constant_channels = 0, varying_channels = 0, constant_texels = 0;
    for (int i = 0; i < 300000; i++)
    {
        ImGui_ImplPixwerk_Gradient g[6];
        for (ImGui_ImplPixwerk_Gradient& gr : g)
        {
            const int kind = (int)(rng() % 6);
            // Three sorts of start value: a special one, one that sits on or just below a half
            // such as 17.5 - 2^-29, where a rounded byte changes, and one spread from -20 to 280,
            // which also passes both ends of the byte range.
            gr.Start = kind == 0 ? specials[rng() % IM_ARRAYSIZE(specials)] : kind == 1 ? (float)(rng() % 256) + 0.5f - ldexpf(unit(rng), -(int)(rng() % 30)) : unit(rng) * 300.0f - 20.0f;
            // The step shrinks by up to 2^-39. Near the small end a channel moves less over the
            // whole box than its distance to the next rounding edge, and so counts as constant.
            const float step_scale = ldexpf(1.0f, -(int)(rng() % 40));
            gr.StepX = kind == 2 ? specials[rng() % IM_ARRAYSIZE(specials)] : (unit(rng) - 0.5f) * step_scale;
            gr.StepY = rng() % 3 == 0 ? 0.0f : (unit(rng) - 0.5f) * step_scale;
        }
        // One box in fifty is between 1048000 and 1048999 columns wide, on both sides of 2^20; the
        // rest are at most 2000.
        const int width = rng() % 50 == 0 ? 1048000 + (int)(rng() % 1000) : 1 + (int)(rng() % 2000), height = 1 + (int)(rng() % 1200);
        // Both arrays start with the same marker bytes, so the memcmp below also demands that the
        // two versions leave the same bytes unwritten.
        ImU8 plain[4] = { 1, 2, 3, 4 }, fast[4] = { 1, 2, 3, 4 };
        const int plain_mask = ImGui_ImplPixwerk_ConstantBytesPlain(g, width, height, plain);
        ASSERT_EQ(ImGui_ImplPixwerk_ConstantBytes(g, width, height, fast), plain_mask) << "seed " << seed << " case " << i;
        ASSERT_EQ(memcmp(plain, fast, 4), 0) << "seed " << seed << " case " << i;
        // Bit k of the mask says that channel k is constant. The conditional picks which of the
        // two counters to raise.
        for (int k = 0; k < 4; k++)
            (plain_mask & (1 << k) ? constant_channels : varying_channels)++;
        const int wmax = (int)(rng() % 600), hmax = (int)(rng() % 600);
        int ptx = -1, pty = -1, ftx = -1, fty = -1;
        const bool plain_texel = ImGui_ImplPixwerk_ConstantTexelPlain(g[4], g[5], width, height, wmax, hmax, &ptx, &pty);
        // The texel outputs are compared only when a constant texel was found; otherwise they
        // carry no meaning.
        ASSERT_EQ(ImGui_ImplPixwerk_ConstantTexel(g[4], g[5], width, height, wmax, hmax, &ftx, &fty), plain_texel) << "seed " << seed << " case " << i;
        if (plain_texel)
        {
            ASSERT_EQ(ftx, ptx) << "seed " << seed << " case " << i;
            ASSERT_EQ(fty, pty) << "seed " << seed << " case " << i;
            constant_texels++;
        }
    }
    EXPECT_GT(constant_channels, 100000);
    EXPECT_GT(varying_channels, 100000);
    EXPECT_GT(constant_texels, 10000);
}
#endif

//-----------------------------------------------------------------------------
// Triangles: the rasteriser as its plainest, pixel after pixel, as reference
//-----------------------------------------------------------------------------

template <typename PixelAccess>
void ReferenceTriangle(const Surface& target, const Surface* texture, bool alpha_only, const Vertex& p0, const Vertex& p1, const Vertex& p2, int x0, int y0, int x1, int y1)
{
    // The box runs from the floor of the smallest coordinate to the ceiling of the largest, held
    // to the clip rectangle. If ClampToInt answers false for any of the four, nothing is drawn.
    float min_x = ImGui_ImplPixwerk_MinOf(p0.X, p1.X, p2.X), max_x = ImGui_ImplPixwerk_MaxOf(p0.X, p1.X, p2.X);
    float min_y = ImGui_ImplPixwerk_MinOf(p0.Y, p1.Y, p2.Y), max_y = ImGui_ImplPixwerk_MaxOf(p0.Y, p1.Y, p2.Y);
    int xs, xe, ys, ye;
    if (!ImGui_ImplPixwerk_ClampToInt(floorf(min_x), x0, x1, &xs) || !ImGui_ImplPixwerk_ClampToInt(ceilf(max_x), x0, x1, &xe) ||
        !ImGui_ImplPixwerk_ClampToInt(floorf(min_y), y0, y1, &ys) || !ImGui_ImplPixwerk_ClampToInt(ceilf(max_y), y0, y1, &ye))
        return;
    // Turns the exclusive ends into the last column and row: a largest x of 10.2 has ceiling 11,
    // so the scan stops at column 10.
    xe -= 1; ye -= 1;
    if (xs > xe || ys > ye)
        return;
    float area = ImGui_ImplPixwerk_Edge(p0.X, p0.Y, p1.X, p1.Y, p2.X, p2.Y);
    if (area == 0.0f)
        return;
    // Multiplying by the sign of the area makes the inside non-negative for both windings, so one
    // coverage test serves all triangles. A NaN area passes the zero check above and takes the
    // sign 1.
    const float s = area < 0.0f ? -1.0f : 1.0f;
    area = area * s;
    // What each edge function gains per column (e_dx) and per row (e_dy). Edge k lies opposite
    // vertex k, so its value divided by the area is that vertex's weight.
    const float e_dx[3] = { (p1.Y - p2.Y) * s, (p2.Y - p0.Y) * s, (p0.Y - p1.Y) * s };
    const float e_dy[3] = { (p2.X - p1.X) * s, (p0.X - p2.X) * s, (p1.X - p0.X) * s };
    const float inv = 1.0f / area;
    const float w_dx[3] = { e_dx[0] * inv, e_dx[1] * inv, e_dx[2] * inv }, w_dy[3] = { e_dy[0] * inv, e_dy[1] * inv, e_dy[2] * inv };
    // Pixels are sampled at their centres: column 3 is tested at x = 3.5.
    const float px = (float)xs + 0.5f, py = (float)ys + 0.5f;
    float e_row[3] = { ImGui_ImplPixwerk_Edge(p1.X, p1.Y, p2.X, p2.Y, px, py) * s, ImGui_ImplPixwerk_Edge(p2.X, p2.Y, p0.X, p0.Y, px, py) * s,
                       ImGui_ImplPixwerk_Edge(p0.X, p0.Y, p1.X, p1.Y, px, py) * s };
    const float w[3] = { e_row[0] * inv, e_row[1] * inv, e_row[2] * inv };
    const float* attr[6][3] = { { &p0.R, &p1.R, &p2.R }, { &p0.G, &p1.G, &p2.G }, { &p0.B, &p1.B, &p2.B }, { &p0.A, &p1.A, &p2.A }, { &p0.U, &p1.U, &p2.U }, { &p0.V, &p1.V, &p2.V } };
    ImGui_ImplPixwerk_Gradient grad[6];
    // The gradients come from the backend's own SetupGradient, so this reference checks the scan
    // and not the set-up. The set-up has a test of its own above, where the build includes the
    // hardware multiply-add.
    for (int k = 0; k < 6; k++)
        grad[k] = ImGui_ImplPixwerk_SetupGradient(*attr[k][0], *attr[k][1], *attr[k][2], w_dx, w_dy, w);
    const int wmax = texture ? texture->Width - 1 : 0, hmax = texture ? texture->Height - 1 : 0;
    float row[6];
    for (int k = 0; k < 6; k++)
        row[k] = grad[k].Start;
    PixelAccess access;
    // Values are carried by repeated addition, first down the rows and then along each row, and
    // each addition rounds. The backend has to give exactly these sums, so replacing one by start
    // + n * step would change the reference. The closed forms tested further down exist to match
    // this loop.
    for (int y = ys; y <= ye; y++)
    {
        float e0 = e_row[0], e1 = e_row[1], e2 = e_row[2], v[6];
        memcpy(v, row, sizeof(v));
        access.BeginRow(target, xs, y);
        for (int x = xs; x <= xe; x++)
        {
            // An edge value of exactly zero counts as covered, so a pixel centre on an edge shared
            // by two triangles is drawn by both. A NaN fails the comparison and covers nothing.
            if (e0 >= 0.0f && e1 >= 0.0f && e2 >= 0.0f)
            {
                ImU8 cr = ImGui_ImplPixwerk_ClampByte(v[0]), cg = ImGui_ImplPixwerk_ClampByte(v[1]), cb = ImGui_ImplPixwerk_ClampByte(v[2]), ca = ImGui_ImplPixwerk_ClampByte(v[3]);
                if (texture)
                    ImGui_ImplPixwerk_ModulateTexel(*texture, alpha_only, ImGui_ImplPixwerk_TexelIndex(v[4], wmax), ImGui_ImplPixwerk_TexelIndex(v[5], hmax), &cr, &cg, &cb, &ca);
                access.Blend(target, x, y, cr, cg, cb, ca);
            }
            // Steps are added for uncovered columns as well, so a pixel's value depends on its
            // distance from the box's first column and not on where coverage begins.
            e0 += e_dx[0]; e1 += e_dx[1]; e2 += e_dx[2];
            // Texture coordinates take part only with a texture; without one they are never read.
            for (int k = 0; k < (texture ? 6 : 4); k++)
                v[k] += grad[k].StepX;
            // The access keeps its own position in the row, so it must move once per column, drawn
            // or not, to stay level with x.
            access.Advance();
        }
        e_row[0] += e_dy[0]; e_row[1] += e_dy[1]; e_row[2] += e_dy[2];
        for (int k = 0; k < (texture ? 6 : 4); k++)
            row[k] += grad[k].StepY;
    }
}

// A triangle drawn the way the frame driver draws it on this target, or through the target's
// slots (what it does for formats it has no codec for).
void DrawTriangle(const Surface& target, bool through_slots, const Surface* texture, bool alpha_only, const Vertex& p0, const Vertex& p1, const Vertex& p2, int x0, int y0, int x1, int y1)
{
    // The slots flag matters only for targets in between: Fast ones keep their fast path and
    // Generic ones use the slots anyway. A format with its own layout gets the fixed-layout
    // access, or the slots when the flag is set.
    const ImGui_ImplPixwerk_TargetAccess access = ImGui_ImplPixwerk_ChooseTargetAccess(target);
    if (access == ImGui_ImplPixwerk_TargetAccess_Fast)
        ImGui_ImplPixwerk_RenderTriangleFast(target, texture, alpha_only, p0, p1, p2, x0, y0, x1, y1);
    else if (access == ImGui_ImplPixwerk_TargetAccess_Generic || through_slots)
        ImGui_ImplPixwerk_RenderTriangleGeneric(target, texture, alpha_only, p0, p1, p2, x0, y0, x1, y1);
    else
        ImGui_ImplPixwerk_RenderTriangle<ImGui_ImplPixwerk_FixedLayoutTriangleAccess>(target, texture, alpha_only, p0, p1, p2, x0, y0, x1, y1);
}

// Colours are floats from 0 to 255, not 0 to 1.
Vertex MakeVertex(float x, float y, const float* rgba, float u, float v)
{
    Vertex p;
    p.X = x; p.Y = y; p.U = u; p.V = v; p.R = rgba[0]; p.G = rgba[1]; p.B = rgba[2]; p.A = rgba[3];
    return p;
}

// Seeded random triangles of the kinds a frame holds: one colour on the white texel, fringes whose
// alpha fades to 0, gradients, sampled textures, long thin slivers, colours near a rounding edge,
// and one fixed texel of any colour and alpha. Each case also draws into one more word layout in
// turn, so every channel order, with alpha and without, meets every kind.
TEST(BenchPaths, TrianglesMatchThePlainScan)
{
    // The format is a local that four hundred lines of pointers could outlive nowhere: the
    // canvases that use it are made and destroyed inside the loop.
    const ImGui_ImplPixwerk_PixelFormat nearest = IndexedFormat(false);
    const ImGui_ImplPixwerk_PixelFormat* orders[] = { Builtin(ImGui_ImplPixwerk_BuiltinFormat_RGBA8888), Builtin(ImGui_ImplPixwerk_BuiltinFormat_ARGB8888),
                                                      Builtin(ImGui_ImplPixwerk_BuiltinFormat_ABGR8888), &kXBGR8888, &kRGBX8888 };
    const ImGui_ImplPixwerk_PixelFormat* targets[] = { Builtin(ImGui_ImplPixwerk_BuiltinFormat_BGRA8888), Builtin(ImGui_ImplPixwerk_BuiltinFormat_RGB565), &kXRGB8888, &nearest, nullptr };
    Atlases atlases(3u);
    Canvas& atlas = atlases.Rgba;
    Canvas& alpha = atlases.Alpha;
    const float white_u = atlases.WhiteU, white_v = atlases.WhiteV;

    const unsigned seed = 1234u;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> pos(-8.0f, 72.0f), unit(0.0f, 1.0f);
    // The counters are never reset and run on across tests, so each test notes where they stand
    // and checks the difference.
    const long long rows_of_four_before = GRowsOfFour, rows_of_eight_before = GRowsOfEight, word_runs_before = GWordRunPixels, varying_words_before = GVaryingWordPixels, varying_before = GVaryingRowsOfFour;
    const long long varying_codec_before = GVaryingCodecPixels;
    for (int i = 0; i < 6000; i++)
    {
        // The fifth target changes after every six cases, that is after one round of the kinds, so
        // that each layout meets all of them. The null in the table is replaced here before its
        // first use.
        targets[4] = orders[(i / 6) % IM_ARRAYSIZE(orders)];
        const int kind = i % 6;
        float c[3][4];
        for (int k = 0; k < 3; k++)
            for (int ch = 0; ch < 4; ch++)
                c[k][ch] = (kind == 0 || kind == 1 || k == 0) ? (float)(rng() % 256) : c[0][ch];
        // After these lines the three vertices share vertex 0's colour except in two kinds: kind 1
        // fades the third vertex's alpha to 0, and kind 5 gives red the values 100.5, 100.4999 and
        // 100.4998, which cross a rounding edge inside the triangle.
        if (kind == 0) { for (int k = 1; k < 3; k++) memcpy(c[k], c[0], sizeof(c[0])); }                 // one colour
        if (kind == 1) { for (int k = 1; k < 3; k++) memcpy(c[k], c[0], sizeof(c[0])); c[2][3] = 0.0f; } // a fringe
        if (kind == 5) { for (int k = 0; k < 3; k++) c[k][0] = 100.5f - 1e-4f * (float)k; }             // red at a rounding edge
        float x[3], y[3];
        for (int k = 0; k < 3; k++) { x[k] = pos(rng); y[k] = pos(rng); }
        if (kind == 2) { x[1] = x[0] + 0.7f; y[1] = y[0] + 60.0f; x[2] = x[0] + 61.0f; y[2] = y[0] + 61.3f; }  // thin sliver
        // none, white texel, sampled RGBA, sampled alpha, one texel of any colour, one alpha texel
        const int texture_kind = (int)(rng() % 6);
        // Three of the six texture kinds put the same coordinates on all vertices, so the whole
        // triangle reads one texel: the white one, any RGBA texel, or any alpha texel. Column k
        // has u = k / 7, which selects exactly k on 8 columns.
        const bool one_texel = texture_kind == 1 || texture_kind >= 4;
        const float texel_u = texture_kind == 1 ? white_u : (float)(rng() % 8) / 7.0f, texel_v = texture_kind == 1 ? white_v : (float)(rng() % 4) / 3.0f;
        float u[3], v[3];
        for (int k = 0; k < 3; k++)
        {
            // Sampled coordinates go from -0.1 to 1.1, so some triangles reach past the texture's
            // border and need the clamp.
            u[k] = one_texel ? texel_u : unit(rng) * 1.2f - 0.1f;
            v[k] = one_texel ? texel_v : unit(rng) * 1.2f - 0.1f;
        }
        const Surface* texture = texture_kind == 0 ? nullptr : texture_kind == 3 || texture_kind == 5 ? &alpha.Info : &atlas.Info;
        const bool alpha_only = texture_kind == 3 || texture_kind == 5;
        const Vertex p0 = MakeVertex(x[0], y[0], c[0], u[0], v[0]), p1 = MakeVertex(x[1], y[1], c[1], u[1], v[1]), p2 = MakeVertex(x[2], y[2], c[2], u[2], v[2]);
        // Vertices lie between -8 and 72 on a 64 x 64 canvas, and the clip rectangle cuts up to
        // eight more pixels from each side, so boxes get clipped on all sides.
        const int cx0 = (int)(rng() % 8), cy0 = (int)(rng() % 8), cx1 = 56 + (int)(rng() % 9), cy1 = 56 + (int)(rng() % 9);
        for (const ImGui_ImplPixwerk_PixelFormat* format : targets)
        {
            Canvas fast(64, 64, format), plain(64, 64, format);
            fast.Randomise(rng, i % 3 == 0);
            // Keeps the starting indices within the 16 palette entries;
            // GenericRunMatchesPixelByPixel is where indices beyond them are tried.
            if (format->Palette)
                for (size_t k = 0; k < fast.Storage.size() * 4; k++)
                    fast.Bytes()[k] &= 0x0F;
            plain.Storage = fast.Storage;
            // The slots flag changes after each round of six kinds, so both routes see all of
            // them.
            DrawTriangle(fast.Info, (i / 6) % 2 == 0, texture, alpha_only, p0, p1, p2, cx0, cy0, cx1, cy1);
            // A target on the fast path is compared with the fast pixel access and any other with
            // the generic one. Each reference thus blends by the rules its target promises.
            if (plain.Info.UseFastPath)
                ReferenceTriangle<ImGui_ImplPixwerk_FastPixelAccess>(plain.Info, texture, alpha_only, p0, p1, p2, cx0, cy0, cx1, cy1);
            else
                ReferenceTriangle<ImGui_ImplPixwerk_GenericPixelAccess>(plain.Info, texture, alpha_only, p0, p1, p2, cx0, cy0, cx1, cy1);
            ASSERT_EQ(fast.Snapshot(), plain.Snapshot()) << "seed " << seed << " case " << i << " kind " << kind << " texture " << texture_kind
                << " format bpp " << format->BytesPerPixel;
        }
    }
#ifdef IMGUI_IMPL_PIXWERK_SSE2
    EXPECT_GT(GRowsOfFour - rows_of_four_before, 20000) << "no one-colour rows were walked four at a time";
#ifdef IMGUI_IMPL_PIXWERK_RUNTIME_AVX2
    // The macro only says that AVX2 code was compiled in; whether it may run is decided by the
    // processor, so the count is expected only there.
    if (GImGui_ImplPixwerk_HasAvx2)
    {
        EXPECT_GT(GRowsOfEight - rows_of_eight_before, 20000) << "no one-colour rows were walked eight at a time";
    }
#endif
    EXPECT_GT(GWordRunPixels - word_runs_before, 100000) << "no one-colour run went through the blend prepared for its triangle";
    EXPECT_GT(GVaryingWordPixels - varying_words_before, 100000) << "no varying pixel went through the word blend prepared for its triangle";
    EXPECT_GT(GVaryingRowsOfFour - varying_before, 20000) << "no rows of a varying colour were walked four at a time";
#endif
    EXPECT_GT(GVaryingCodecPixels - varying_codec_before, 100000) << "no varying pixel went through a fixed layout's codec with the colour prepared for its triangle";
}

// Long thin triangles at every slope on wide and tall narrow targets, where most of a row is
// uncovered and is skipped in closed form: the same bytes as the plain scan, and every family of
// scenes must really skip.
TEST(BenchPaths, LongThinTrianglesOnWideTargetsMatchThePlainScan)
{
    // Each scene is a line crossing the whole canvas, drawn as two triangles. On a wide canvas the
    // box spans nearly the full width while a row covers few pixels, which is where skipping to
    // the first covered column pays.
    Atlases atlases(5u);
    Canvas& atlas = atlases.Rgba;
    const float white_u = atlases.WhiteU, white_v = atlases.WhiteV;
    const ImGui_ImplPixwerk_PixelFormat* targets[] = { Builtin(ImGui_ImplPixwerk_BuiltinFormat_BGRA8888), Builtin(ImGui_ImplPixwerk_BuiltinFormat_RGB565) };
    struct Family { const char* Name; int Width, Height; };
    const Family families[] = { { "wide", 1500, 40 }, { "frame", 1280, 200 }, { "tall narrow", 24, 1100 } };
    const unsigned seed = 99u;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (const Family& fam : families)
    {
        // Taken anew for every family, so a family cannot pass on the strength of rows counted for
        // the one before it.
        const long long skipped_before = GSkippedColumns, unwalked_before = GUnwalkedRows, lockstep_before = GLockstepAdditions, rows_of_four_before = GRowsOfFour;
        const long long rows_of_eight_before = GRowsOfEight;
        const long long fours_before = GBoundedInFours, settled_before = GSettledBeforeCarry, varying_words_before = GVaryingWordPixels, varying_before = GVaryingRowsOfFour;
        const long long varying_codec_before = GVaryingCodecPixels;
        for (int i = 0; i < 240; i++)
        {
            // A line from edge to edge at slope angle, as Dear ImGui draws it: a thin quad with fringes.
            const float angle = 3.14159265f * (float)i / 240.0f + 0.001f * unit(rng);
            // Half the line's length is twice the sum of width and height: 2 * (1500 + 40) = 3080
            // for the wide canvas. The centre lies on the canvas, so both ends fall outside it at
            // every angle.
            const float cx = unit(rng) * (float)fam.Width, cy = unit(rng) * (float)fam.Height, len = 2.0f * (float)(fam.Width + fam.Height);
            const float dx = cosf(angle), dy = sinf(angle), thick = 0.5f + 3.0f * unit(rng);
            float ax = cx - dx * len, ay = cy - dy * len, bx = cx + dx * len, by = cy + dy * len;
            // The line's normal scaled by its thickness. The corners lie this far on either side
            // of the axis, so the quad is between 1 and 7 pixels across.
            float nx = -dy * thick, ny = dx * thick;
            if (i % 3 == 0)     // on the half-pixel grid: edges run exactly through pixel centres
            {
                float* coords[6] = { &ax, &ay, &bx, &by, &nx, &ny };
                for (float* c : coords)
                    *c = roundf(*c * 2.0f) * 0.5f;
            }
            const int kind = i % 4;     // one colour; fading alpha (a fringe); gradient; sampled texture
            // c0 belongs to one long side and c1 to the other, so a varying colour changes across
            // the line and hardly along it, as in an antialiasing fringe.
            float c0[4] = { (float)(rng() % 256), (float)(rng() % 256), (float)(rng() % 256), 255.0f }, c1[4];
            memcpy(c1, c0, sizeof(c1));
            if (kind == 1) c1[3] = 0.0f;
            if (kind == 2) { c1[0] = 255.0f - c0[0]; c1[3] = (float)(rng() % 256); }
            const Surface* texture = kind == 3 ? &atlas.Info : (rng() % 2 ? &atlas.Info : nullptr);
            const float u0 = kind == 3 ? 0.1f : white_u, u1 = kind == 3 ? 0.9f : white_u, v0 = kind == 3 ? 0.2f : white_v, v1 = kind == 3 ? 0.8f : white_v;
            const Vertex p0 = MakeVertex(ax + nx, ay + ny, c0, u0, v0), p1 = MakeVertex(bx + nx, by + ny, c0, u1, v0);
            const Vertex p2 = MakeVertex(bx - nx, by - ny, c1, u1, v1), p3 = MakeVertex(ax - nx, ay - ny, c1, u0, v1);
            for (const ImGui_ImplPixwerk_PixelFormat* format : targets)
            {
                Canvas fast(fam.Width, fam.Height, format), plain(fam.Width, fam.Height, format);
                fast.Randomise(rng, false);
                plain.Storage = fast.Storage;
                // Starting the clip rectangle at column 0, 1 or 2 keeps rows from always beginning
                // at an aligned address.
                const int cx0 = (int)(rng() % 3), cy0 = (int)(rng() % 3);
                // The quad is split along p0-p2. Both halves go onto the same canvas before it is
                // compared, so pixels on the shared edge are blended twice and the order of the
                // halves matters.
                for (int t = 0; t < 2; t++)
                {
                    const Vertex& q1 = t ? p2 : p1;
                    const Vertex& q2 = t ? p3 : p2;
                    if (fast.Info.UseFastPath)
                    {
                        ImGui_ImplPixwerk_RenderTriangleFast(fast.Info, texture, false, p0, q1, q2, cx0, cy0, fam.Width, fam.Height);
                        ReferenceTriangle<ImGui_ImplPixwerk_FastPixelAccess>(plain.Info, texture, false, p0, q1, q2, cx0, cy0, fam.Width, fam.Height);
                    }
                    else
                    {
                        // The flag changes after every four lines, one round of the kinds, so
                        // RGB565 is drawn by its codec and through the slots in turn.
                        DrawTriangle(fast.Info, (i / 4) % 2 == 0, texture, false, p0, q1, q2, cx0, cy0, fam.Width, fam.Height);
                        ReferenceTriangle<ImGui_ImplPixwerk_GenericPixelAccess>(plain.Info, texture, false, p0, q1, q2, cx0, cy0, fam.Width, fam.Height);
                    }
                }
                ASSERT_TRUE(fast.Snapshot() == plain.Snapshot()) << "seed " << seed << ", " << fam.Name << " line " << i << " kind " << kind
                                                                    << " format bpp " << format->BytesPerPixel;
            }
        }
        // Which paths must have run depends on the width: the two wide families have to skip
        // columns in closed form, while the family 24 columns wide has to walk its rows in groups.
        if (fam.Width >= 1024)
        {
            EXPECT_GT(GSkippedColumns - skipped_before, 100000) << fam.Name << ": the scenes never skipped an uncovered row start";
            EXPECT_GT(GUnwalkedRows - unwalked_before, 1000) << fam.Name << ": no row went to the closed form without its short walk";
            EXPECT_GT(GSettledBeforeCarry - settled_before, 500) << fam.Name << ": no row the bounds left undecided found its start before its batch's carry";
#ifdef IMGUI_IMPL_PIXWERK_SSE2
            EXPECT_GT(GLockstepAdditions - lockstep_before, 100000) << fam.Name << ": no batch of rows carried its colours to the runs together";
#endif
#ifdef IMGUI_IMPL_PIXWERK_RUNTIME_AVX2
            if (GImGui_ImplPixwerk_HasAvx2)
            {
                EXPECT_GT(GBoundedInFours - fours_before, 1000) << fam.Name << ": no rows had their runs told four at a time";
            }
#endif
        }
#ifdef IMGUI_IMPL_PIXWERK_SSE2
        if (fam.Width <= 64)
        {
            // Where the processor has AVX2, a box this narrow walks its rows eight at a time.
            EXPECT_GT(GRowsOfFour - rows_of_four_before + GRowsOfEight - rows_of_eight_before, 10000) << fam.Name << ": no one-colour rows were walked four or eight at a time";
            EXPECT_GT(GVaryingRowsOfFour - varying_before, 10000) << fam.Name << ": no rows of a varying colour were walked four at a time";
        }
        EXPECT_GT(GVaryingWordPixels - varying_words_before, 10000) << fam.Name << ": no varying pixel went through the word blend prepared for its triangle";
#endif
        EXPECT_GT(GVaryingCodecPixels - varying_codec_before, 10000) << fam.Name << ": no varying pixel went through the codec with the colour prepared for its triangle";
#ifdef IMGUI_IMPL_PIXWERK_RUNTIME_AVX2
        if (fam.Width <= 64 && GImGui_ImplPixwerk_HasAvx2)
        {
            EXPECT_GT(GRowsOfEight - rows_of_eight_before, 10000) << fam.Name << ": no one-colour rows were walked eight at a time";
        }
#endif
#ifdef IMGUI_IMPL_PIXWERK_RUNTIME_AVX2
        if (fam.Width >= 1024 && GImGui_ImplPixwerk_HasAvx2)
        {
            EXPECT_GT(GRowsOfFour - rows_of_four_before, 2000) << fam.Name << ": no one-colour rows were told from the bounds four at a time";
        }
#endif
    }
}

// The program's palette mapping, every call it gets logged in order.
std::vector<ImU32> gMapLog;
// Answers like MapByBrightness, but keeps the arguments too, so a test can compare which colours
// were mapped and in which order.
ImU32 MapAndLog(const ImGui_ImplPixwerk_PixelFormat*, ImU8 r, ImU8 g, ImU8 b, ImU8 a)
{
    gMapLog.push_back(IM_COL32(r, g, b, a));
    return (ImU32)((r + g + b) / 48) & 15;
}

// A triangle drawn through the pixel access the frame driver chooses for the target.
void DrawAsTheDriver(const Surface& target, const Surface* texture, bool alpha_only, const Vertex& p0, const Vertex& p1, const Vertex& p2, int x0, int y0, int x1, int y1)
{
    // Names the template instance for each access directly, so one format is drawn by its own
    // codec. DrawTriangle differs in that it calls the backend's entry points for Fast and
    // Generic. An access not listed here is drawn through the slots.
    switch (ImGui_ImplPixwerk_ChooseTargetAccess(target))
    {
    case ImGui_ImplPixwerk_TargetAccess_Fast:     ImGui_ImplPixwerk_RenderTriangle<ImGui_ImplPixwerk_FastPixelAccess>(target, texture, alpha_only, p0, p1, p2, x0, y0, x1, y1); break;
    case ImGui_ImplPixwerk_TargetAccess_RGB565:   ImGui_ImplPixwerk_RenderTriangle<ImGui_ImplPixwerk_CodecPixelAccess<ImGui_ImplPixwerk_CodecRGB565> >(target, texture, alpha_only, p0, p1, p2, x0, y0, x1, y1); break;
    case ImGui_ImplPixwerk_TargetAccess_ARGB1555: ImGui_ImplPixwerk_RenderTriangle<ImGui_ImplPixwerk_CodecPixelAccess<ImGui_ImplPixwerk_CodecARGB1555> >(target, texture, alpha_only, p0, p1, p2, x0, y0, x1, y1); break;
    case ImGui_ImplPixwerk_TargetAccess_RGBA4444: ImGui_ImplPixwerk_RenderTriangle<ImGui_ImplPixwerk_CodecPixelAccess<ImGui_ImplPixwerk_CodecRGBA4444> >(target, texture, alpha_only, p0, p1, p2, x0, y0, x1, y1); break;
    case ImGui_ImplPixwerk_TargetAccess_Indexed8: ImGui_ImplPixwerk_RenderTriangle<ImGui_ImplPixwerk_CodecPixelAccess<ImGui_ImplPixwerk_CodecIndexed8> >(target, texture, alpha_only, p0, p1, p2, x0, y0, x1, y1); break;
    default:                                      ImGui_ImplPixwerk_RenderTriangle<ImGui_ImplPixwerk_GenericPixelAccess>(target, texture, alpha_only, p0, p1, p2, x0, y0, x1, y1); break;
    }
}

// Narrow boxes whose colour varies (the fringes of lines and circles, gradients, sampled textures),
// whose rows go four or eight at a time: the same bytes and palette calls as the plain scan on every target
// layout, the last rows of a box fewer than four, textures lying on the target itself, and
// coordinates whose edge values overflow or are not finite. Each family but the last must take the
// four-row path.
TEST(BenchPaths, NarrowVaryingTrianglesMatchThePlainScan)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const ImGui_ImplPixwerk_PixelFormat nearest = IndexedFormat(false);
    // Made without a callback and then given the logging one, so gMapLog holds the calls for this
    // target alone.
    ImGui_ImplPixwerk_PixelFormat mapped = IndexedFormat(false);
    mapped.MapPaletteColor = MapAndLog;
    // Pointers to the two local indexed formats, which live as long as the test. Built-ins are
    // added below, all but Alpha8.
    std::vector<const ImGui_ImplPixwerk_PixelFormat*> targets = { &kXRGB8888, &nearest, &mapped };
    for (int f = 0; f < ImGui_ImplPixwerk_BuiltinFormat_COUNT; f++)
        if (f != ImGui_ImplPixwerk_BuiltinFormat_Alpha8)
            targets.push_back(Builtin((ImGui_ImplPixwerk_BuiltinFormat)f));
    Atlases atlases(11u);
    Canvas& atlas = atlases.Rgba;
    Canvas& alpha = atlases.Alpha;
    const float white_u = atlases.WhiteU, white_v = atlases.WhiteV;
    enum Kind { Fringe, Gradient, Sampled, OnTheTarget, Overflowing, NotFinite };
    struct Family { const char* Name; Kind What; };
    const Family families[] = { { "fringes at every slope", Fringe }, { "gradients", Gradient }, { "sampled textures", Sampled },
                                { "sampling the target itself", OnTheTarget }, { "edge values beyond the float range", Overflowing },
                                { "coordinates not finite", NotFinite } };
    const int W = 200, H = 80;
    const unsigned seed = 777u;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (const Family& fam : families)
    {
        // Noted per family, since each one except the last has to prove for itself that the
        // four-row path ran.
        const long long grouped_before = GVaryingRowsOfFour;
        int read_what_it_wrote = 0;
        for (int i = 0; i < 400; i++)
        {
            // A thin band at slope angle across a box up to 64 or 192 columns wide, alpha fading across it.
            const float angle = 3.14159265f * (float)i / 400.0f, len = i % 2 ? 4.0f + 28.0f * unit(rng) : 30.0f + 66.0f * unit(rng), thick = 0.3f + 2.5f * unit(rng);
            const float cx = 8.0f + unit(rng) * (W - 16), cy = 8.0f + unit(rng) * (H - 16), dx = cosf(angle) * len, dy = sinf(angle) * len;
            float x[3] = { cx - dx, cx + dx, cx + dx - sinf(angle) * thick }, y[3] = { cy - dy, cy + dy, cy + dy + cosf(angle) * thick };
            if (i % 5 == 0)     // on the half-pixel grid: edges run exactly through pixel centres
                for (int k = 0; k < 3; k++) { x[k] = roundf(x[k] * 2.0f) * 0.5f; y[k] = roundf(y[k] * 2.0f) * 0.5f; }
            float c[3][4];
            // A fringe copies the first vertex's colour to the others and then clears the third
            // one's alpha. The other families draw a colour of their own for each vertex.
            for (int k = 0; k < 3; k++)
                for (int ch = 0; ch < 4; ch++)
                    c[k][ch] = fam.What == Fringe && k > 0 ? c[0][ch] : (float)(rng() % 256);
            if (fam.What == Fringe)
                c[2][3] = 0.0f;
            float u[3], v[3];
            for (int k = 0; k < 3; k++)
            {
                // The two sampling families spread their coordinates from -0.1 to 1.1; the others
                // stay on the white texel, so that only the vertex colour varies.
                u[k] = fam.What == Sampled || fam.What == OnTheTarget ? unit(rng) * 1.2f - 0.1f : white_u;
                v[k] = fam.What == Sampled || fam.What == OnTheTarget ? unit(rng) * 1.2f - 0.1f : white_v;
            }
            if (fam.What == Overflowing)    // products of the edge function overflow; steps stay finite, some beyond 1e30
            {
                // One x and the y of another vertex become huge. With 1e20 their product is 1e40,
                // above the largest float of about 3.4e38, so the edge function overflows although
                // the coordinates and the steps are finite.
                const float scale = i % 3 == 0 ? 1e20f : i % 3 == 1 ? 3e18f : 1e31f;
                x[i % 3] = (i & 4 ? -scale : scale);
                y[(i + 1) % 3] += i & 8 ? scale : -scale;
            }
            if (fam.What == NotFinite)
            {
                // The case number picks the axis by its lowest bit, the vertex by i % 3 and the
                // value by (i / 2) % 3, so the run goes through NaN and both infinities on either
                // axis.
                const float odd[3] = { nan, inf, -inf };
                (i & 1 ? x : y)[i % 3] = odd[(i / 2) % 3];
            }
            const Vertex p0 = MakeVertex(x[0], y[0], c[0], u[0], v[0]), p1 = MakeVertex(x[1], y[1], c[1], u[1], v[1]), p2 = MakeVertex(x[2], y[2], c[2], u[2], v[2]);
            // Half of the sampled cases read only alpha, and then the texture is the Alpha8 atlas.
            const bool alpha_only = fam.What == Sampled && i % 2 == 1;
            const Surface* texture = alpha_only ? &alpha.Info : i % 3 == 0 && fam.What != Sampled ? nullptr : &atlas.Info;
            const int cx0 = (int)(rng() % 6), cy0 = (int)(rng() % 6), cx1 = W - (int)(rng() % 6), cy1 = H - (int)(rng() % 6);
            for (const ImGui_ImplPixwerk_PixelFormat* format : targets)
            {
                Canvas fast(W, H, format), plain(W, H, format);
                fast.Randomise(rng, false);
                if (format->Palette)
                    for (size_t k = 0; k < fast.Storage.size() * 4; k++)
                        fast.Bytes()[k] &= 0x0F;
                plain.Storage = fast.Storage;
                // Kept from before the drawing, so that a third scan can read texels the triangle
                // has not touched.
                const std::vector<unsigned char> original = fast.Snapshot();
                // On the target: its lower right part read as the texture, while the triangle draws over it.
                Surface on_fast, on_plain, on_frozen;
                // The window starts at column 66 and row 26 and is 100 x 40, so it ends at column
                // 166 and row 66, inside the 200 x 80 canvas. It shares the canvas's pitch: texel
                // (0, 0) is pixel (66, 26).
                const size_t offset = (size_t)(H / 3) * fast.Pitch + (size_t)(W / 3) * format->BytesPerPixel;
                ImGui_ImplPixwerk_InitSurfaceInfo(&on_fast, fast.Bytes() + offset, fast.Pitch, W / 2, H / 2, format);
                ImGui_ImplPixwerk_InitSurfaceInfo(&on_plain, plain.Bytes() + offset, plain.Pitch, W / 2, H / 2, format);
                ImGui_ImplPixwerk_InitSurfaceInfo(&on_frozen, original.data() + offset, fast.Pitch, W / 2, H / 2, format);
                // These surfaces are built by hand, so the overlap mark that tells the drawing
                // code to read texels late is set by hand too. The drawn one takes the backend's
                // own answer, which tests that check along the way.
                on_fast.OverlapsTarget = ImGui_ImplPixwerk_SurfacesOverlap(on_fast, fast.Info);
                on_plain.OverlapsTarget = true;
                const bool on_target = fam.What == OnTheTarget;
                gMapLog.clear();
                DrawAsTheDriver(fast.Info, on_target ? &on_fast : texture, alpha_only, p0, p1, p2, cx0, cy0, cx1, cy1);
                // The log is copied first, because the reference scan goes through the same
                // callback and fills the same log.
                const std::vector<ImU32> calls = gMapLog;
                gMapLog.clear();
                ReferenceTriangle<ImGui_ImplPixwerk_GenericPixelAccess>(plain.Info, on_target ? &on_plain : texture, alpha_only, p0, p1, p2, cx0, cy0, cx1, cy1);
                ASSERT_TRUE(fast.Snapshot() == plain.Snapshot()) << "seed " << seed << ", " << fam.Name << " triangle " << i << " format bpp " << format->BytesPerPixel
                                                                    << " masks " << format->RMask << " " << format->GMask << " " << format->BMask;
                ASSERT_TRUE(calls == gMapLog) << fam.Name << " triangle " << i << ": the palette mapping was called otherwise";
                if (on_target)
                {
                    // The same triangle with its texels taken from the untouched bytes. If this
                    // canvas differs from the reference, the triangle read at least one pixel it
                    // had already changed, and so the case depends on the reading order.
                    Canvas frozen(W, H, format);
                    memcpy(frozen.Bytes(), original.data(), original.size());
                    ReferenceTriangle<ImGui_ImplPixwerk_GenericPixelAccess>(frozen.Info, &on_frozen, alpha_only, p0, p1, p2, cx0, cy0, cx1, cy1);
                    read_what_it_wrote += frozen.Snapshot() != plain.Snapshot();
                }
            }
        }
        if (fam.What == OnTheTarget)
        {
            // Without enough such cases this family would pass even if all texels were read before
            // drawing.
            EXPECT_GT(read_what_it_wrote, 100) << "the triangles never read texels they had drawn";
        }
#ifdef IMGUI_IMPL_PIXWERK_SSE2
        // Coordinates that are not finite may stop a triangle before any row is walked, so no
        // count is expected of that family.
        if (fam.What != NotFinite)
        {
            EXPECT_GT(GVaryingRowsOfFour - grouped_before, 4000) << fam.Name << ": no rows were walked four at a time";
        }
#endif
    }
}

// Filled circles as Dear ImGui fans them, every triangle from the first point of the rim: one
// colour, narrow and wide boxes, rows near the apex that cover nothing, on every 32-bit channel
// order, words without alpha and a 16-bit target.
TEST(BenchPaths, FansMatchThePlainScan)
{
    const ImGui_ImplPixwerk_PixelFormat rgbx = { 32, 4, 0xFF000000u, 0xFF0000u, 0xFF00u, 0u, 24, 16, 8, 0, 0, 0, 0, 8, nullptr, 0, nullptr };
    const ImGui_ImplPixwerk_PixelFormat* formats[] = { Builtin(ImGui_ImplPixwerk_BuiltinFormat_RGBA8888), Builtin(ImGui_ImplPixwerk_BuiltinFormat_BGRA8888),
                                                       Builtin(ImGui_ImplPixwerk_BuiltinFormat_ARGB8888), Builtin(ImGui_ImplPixwerk_BuiltinFormat_ABGR8888),
                                                       &kXRGB8888, &rgbx, Builtin(ImGui_ImplPixwerk_BuiltinFormat_RGB565) };
    const unsigned seed = 21u;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const long long rows_of_four_before = GRowsOfFour, rows_of_eight_before = GRowsOfEight;
    for (int i = 0; i < 160; i++)
    {
        // Multiplying two random numbers favours small circles while still reaching a radius near
        // 70. Centres may lie at the canvas's edge, so parts of many circles are clipped.
        const float cx = unit(rng) * 160.0f, cy = unit(rng) * 120.0f, radius = 2.0f + 68.0f * unit(rng) * unit(rng);
        const int segments = 8 + (int)(rng() % 56);
        // The circles take turns at opaque, a random alpha from 1 to 254, and 128.
        const float alphas[3] = { 255.0f, (float)(1 + rng() % 254), 128.0f };
        const float c[4] = { (float)(rng() % 256), (float)(rng() % 256), (float)(rng() % 256), alphas[i % 3] };
        std::vector<Vertex> rim;
        for (int k = 0; k < segments; k++)
        {
            const float a = 6.2831853f * (float)k / (float)segments;
            rim.push_back(MakeVertex(cx + cosf(a) * radius, cy + sinf(a) * radius, c, 0.0f, 0.0f));
        }
        for (const ImGui_ImplPixwerk_PixelFormat* format : formats)
        {
            Canvas fast(160, 120, format), plain(160, 120, format);
            fast.Randomise(rng, i % 4 == 0);
            plain.Storage = fast.Storage;
            // Triangle k joins the first rim point to points k - 1 and k, so a rim of 8 points
            // gives 6 triangles. Neighbours share an edge through the apex, which makes rows with
            // few or no covered pixels common near it.
            for (int k = 2; k < segments; k++)
            {
                if (fast.Info.UseFastPath)
                {
                    ImGui_ImplPixwerk_RenderTriangleFast(fast.Info, nullptr, false, rim[0], rim[k - 1], rim[k], 0, 0, 160, 120);
                    ReferenceTriangle<ImGui_ImplPixwerk_FastPixelAccess>(plain.Info, nullptr, false, rim[0], rim[k - 1], rim[k], 0, 0, 160, 120);
                }
                else
                {
                    ImGui_ImplPixwerk_RenderTriangleGeneric(fast.Info, nullptr, false, rim[0], rim[k - 1], rim[k], 0, 0, 160, 120);
                    ReferenceTriangle<ImGui_ImplPixwerk_GenericPixelAccess>(plain.Info, nullptr, false, rim[0], rim[k - 1], rim[k], 0, 0, 160, 120);
                }
            }
            // Compared once the whole fan is drawn. A difference names the circle but not the
            // triangle, and the blending on shared edges is part of what is tested.
            ASSERT_TRUE(fast.Snapshot() == plain.Snapshot()) << "seed " << seed << " circle " << i << " radius " << radius << " segments " << segments
                                                                << " format bpp " << format->BytesPerPixel;
        }
    }
#ifdef IMGUI_IMPL_PIXWERK_SSE2
    EXPECT_GT(GRowsOfFour - rows_of_four_before, 10000) << "no fan rows were found four at a time";
#endif
#ifdef IMGUI_IMPL_PIXWERK_RUNTIME_AVX2
    if (GImGui_ImplPixwerk_HasAvx2)
    {
        EXPECT_GT(GRowsOfEight - rows_of_eight_before, 10000) << "no fan rows were walked eight at a time";
    }
#endif
}

//-----------------------------------------------------------------------------
// Textured fills: inlined texel reads against the texture's slots
//-----------------------------------------------------------------------------

void ReadRGBAThroughSlot(const Surface& s, int x, int y, ImU8* r, ImU8* g, ImU8* b, ImU8* a) { ImGui_ImplPixwerk_ReadRGBAFast32(s, x, y, r, g, b, a); }
// These wrappers return what the backend's readers return but have other addresses. Through them a
// texture no longer counts as having the backend's own slots, so the fill must call the pointers
// instead of reading texels inline.
ImU8 ReadAlphaThroughSlot(const Surface& s, int x, int y) { return s.FormatClass == ImGui_ImplPixwerk_FormatClass_Alpha8 ? ImGui_ImplPixwerk_ReadAlphaAlpha8Surface(s, x, y) : ImGui_ImplPixwerk_ReadAlphaFast32(s, x, y); }
void ReadRGBAAlpha8ThroughSlot(const Surface& s, int x, int y, ImU8* r, ImU8* g, ImU8* b, ImU8* a) { ImGui_ImplPixwerk_ReadRGBAAlpha8Surface(s, x, y, r, g, b, a); }

TEST(BenchPaths, TexturedFillInlinedReadsMatchSlots)
{
    const unsigned seed = 99u;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> pos(-6.0f, 40.0f), unit(-0.2f, 1.2f);
    for (int kind = 0; kind < 3; kind++)   // RGBA texture, RGBA texture with the alpha-only flag, Alpha8 texture
    {
        Canvas own(13, 7, Builtin(kind == 2 ? ImGui_ImplPixwerk_BuiltinFormat_Alpha8 : ImGui_ImplPixwerk_BuiltinFormat_ABGR8888));
        own.Randomise(rng, false);
        // A copy of the description over the same texels, so both fills read identical data and
        // differ only in how they get at it.
        Surface wrapped = own.Info;     // same texels, slots that are not the backend's own
        wrapped.ReadRGBA = kind == 2 ? ReadRGBAAlpha8ThroughSlot : ReadRGBAThroughSlot;
        wrapped.ReadAlpha = ReadAlphaThroughSlot;
        // Both checks guard the test's premise: if the wrapped surface still passed as the
        // backend's own, the comparison would set one path against itself.
        ASSERT_TRUE(ImGui_ImplPixwerk_HasOwnSlots(own.Info));
        ASSERT_FALSE(ImGui_ImplPixwerk_HasOwnSlots(wrapped));
        for (int i = 0; i < 1500; i++)
        {
            Vertex corners[4];
            // pos is never below -6, so the width is at least 0.5 and the right side always lies
            // beyond the left; the same holds for the height. Rectangles may still hang over any
            // side of the canvas.
            const float l = pos(rng), t = pos(rng), r = l + 0.5f + pos(rng) + 6.0f, b = t + 0.5f + pos(rng) + 6.0f;
            const float xs[4] = { l, r, r, l }, ys[4] = { t, t, b, b };
            const float colour[4] = { (float)(rng() % 256), (float)(rng() % 256), (float)(rng() % 256), (float)(rng() % 256) };
            // Every other case has one v for the whole rectangle, so all its rows read the same
            // texel row.
            const float u0 = unit(rng), u1 = unit(rng), v0 = unit(rng), v1 = (i % 2) ? v0 : unit(rng);
            const float us[4] = { u0, u1, u1, u0 }, vs[4] = { v0, v0, v1, v1 };
            // In every third case the v values are turned by one corner, from v0, v0, v1, v1 to
            // v0, v1, v1, v0. Then v changes along a row instead of from row to row.
            for (int k = 0; k < 4; k++)
                corners[k] = MakeVertex(xs[k], ys[k], colour, us[k], i % 3 == 0 ? vs[(k + 1) % 4] : vs[k]);
            const ImGui_ImplPixwerk_Quad quad = { &corners[0], &corners[1], &corners[2], &corners[3] };
            Canvas a(48, 48, Builtin(ImGui_ImplPixwerk_BuiltinFormat_RGBA8888)), b2(48, 48, Builtin(ImGui_ImplPixwerk_BuiltinFormat_RGBA8888));
            a.Randomise(rng, false);
            b2.Storage = a.Storage;
            ImGui_ImplPixwerk_RenderTexturedRectFast(a.Info, own.Info, kind >= 1, quad, 0, 0, 48, 48);
            ImGui_ImplPixwerk_RenderTexturedRectFast(b2.Info, wrapped, kind >= 1, quad, 0, 0, 48, 48);
            ASSERT_EQ(a.Snapshot(), b2.Snapshot()) << "seed " << seed << " kind " << kind << " case " << i;
        }
    }
}

//-----------------------------------------------------------------------------
// Textured fills: texel columns cached per rectangle against every pixel on its own
//-----------------------------------------------------------------------------

// The plain fill, written out step by step: row by row, pixel after pixel, each texel found on
// its own and read through the texture's slots just before its pixel is blended.
template <typename Access>
void PlainTexturedFill(const Surface& target, const Surface& texture, bool alpha_only, const ImGui_ImplPixwerk_Quad& quad, int x0, int y0, int x1, int y1)
{
    // Columns and rows come back inclusive at both ends; false means that the rectangle covers no
    // pixel of the clip.
    int xs, xe, ys, ye;
    if (!ImGui_ImplPixwerk_QuadSpan(quad, x0, y0, x1, y1, &xs, &xe, &ys, &ye))
        return;
    const Vertex& tl = *quad.TopLeft;
    const Vertex& tr = *quad.TopRight;
    const Vertex& bl = *quad.BottomLeft;
    // A filled rectangle has one colour, taken from its top-left corner.
    const ImU8 r = ImGui_ImplPixwerk_ColorByte(tl.R), g = ImGui_ImplPixwerk_ColorByte(tl.G), b = ImGui_ImplPixwerk_ColorByte(tl.B), a = ImGui_ImplPixwerk_ColorByte(tl.A);
    // The slopes come from the top-left, top-right and bottom-left corners. The bottom-right
    // corner's coordinates do not enter, even when the texture is sheared.
    const float dudx = (tr.U - tl.U) / (tr.X - tl.X), dvdx = (tr.V - tl.V) / (tr.X - tl.X);
    const float dudy = (bl.U - tl.U) / (bl.Y - tl.Y), dvdy = (bl.V - tl.V) / (bl.Y - tl.Y);
    // Moves u and v back to position (0, 0), so that a row's start needs only two multiply-adds.
    // With a left side of 10, u = 0 there and a slope of 0.1, the base is -1, and pixel 10 gets
    // 10.5 * 0.1 - 1 = 0.05. The nesting order decides the rounding, so it is part of the
    // reference.
    const float u_base = fmaf(-tl.Y, dudy, fmaf(-tl.X, dudx, tl.U)), v_base = fmaf(-tl.Y, dvdy, fmaf(-tl.X, dvdx, tl.V));
    const int wmax = texture.Width - 1, hmax = texture.Height - 1;
    Access access;
    for (int y = ys; y <= ye; y++)
    {
        const float px = (float)xs + 0.5f, py = (float)y + 0.5f;
        // Each row computes its start from the base again, and only within the row is u carried by
        // addition. Rounding errors thus grow along a row but never from row to row, unlike in
        // ReferenceTriangle.
        float u = fmaf(py, dudy, fmaf(px, dudx, u_base)), v = fmaf(py, dvdy, fmaf(px, dvdx, v_base));
        access.BeginRow(target, xs, y);
        for (int x = xs; x <= xe; x++)
        {
            // On 11 columns u = 0.5 gives 0.5 * 10 + 0.5 = 5.5 and column 5; u = -0.2 gives -1.5,
            // which truncates to -1 and is clamped to 0. The conversion saturates, because casting
            // a huge or NaN float to int is undefined.
            const int tx = ImGui_ImplPixwerk_ClampInt(ImGui_ImplPixwerk_TruncSaturate(fmaf(u, (float)wmax, 0.5f)), 0, wmax);
            const int ty = ImGui_ImplPixwerk_ClampInt(ImGui_ImplPixwerk_TruncSaturate(fmaf(v, (float)hmax, 0.5f)), 0, hmax);
            // An alpha-only read fills in alpha alone and leaves red, green and blue at 255, so
            // the texel is tinted with the plain vertex colour.
            ImU8 tr8 = 255, tg8 = 255, tb8 = 255, ta8;
            if (alpha_only)
                ta8 = texture.ReadAlpha(texture, tx, ty);
            else
                texture.ReadRGBA(texture, tx, ty, &tr8, &tg8, &tb8, &ta8);
            // The texel was read right before this and after all earlier pixels were blended. A
            // texture on top of the target therefore shows the pixels already drawn, which the
            // overlap tests rely on.
            access.Blend(target, x, y, (ImU8)ImGui_ImplPixwerk_Mul255(r, tr8), (ImU8)ImGui_ImplPixwerk_Mul255(g, tg8), (ImU8)ImGui_ImplPixwerk_Mul255(b, tb8), (ImU8)ImGui_ImplPixwerk_Mul255(a, ta8));
            access.Advance();
            u += dudx;
            v += dvdx;
        }
    }
}

TEST(BenchPaths, TexturedFillCachedColumnsMatchPlainFill)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Corner texture coordinates in the order top-left, top-right, bottom-right, bottom-left;
    // R marks random coordinates in [-0.2, 1.2], drawn per case.
    const float R = 1234.5f;
    struct UV { const char* Name; float U[4], V[4]; };
    // In the two -0 rows, two corners hold 0 and -0, so the slope is -0 - 0 = -0. Adding -0 leaves
    // every value as it is, while adding +0 would turn -0 into 0, so a path that treats a slope as
    // simply zero has to keep the bits.
    const UV uvs[] = {
        { "upright",                 { R, R, R, R },             { R, R, R, R } },
        { "mirrored",                { 0.9f, 0.1f, 0.1f, 0.9f }, { 0.8f, 0.8f, 0.2f, 0.2f } },
        { "quarter turn",            { R, R, R, R },             { R, R, R, R } },
        { "quarter turn mirrored",   { 0.1f, 0.1f, 0.9f, 0.9f }, { 0.9f, 0.2f, 0.2f, 0.9f } },
        { "u steps by -0 down",      { 0.0f, 0.7f, 0.7f, -0.0f },{ 0.0f, -0.0f, 1.0f, 1.0f } },
        { "turned, -0 steps",        { 0.0f, -0.0f, 1.0f, 1.0f },{ 0.0f, 0.6f, 0.6f, -0.0f } },
        { "one texel column",        { 0.5f, 0.5f, 0.5f, 0.5f }, { 0.0f, 0.0f, 1.0f, 1.0f } },
        { "not a number",            { nan, 0.5f, 0.5f, nan },   { 0.0f, 0.0f, 1.0f, 1.0f } },
        { "infinite",                { 0.0f, inf, inf, 0.0f },   { -inf, -inf, 1.0f, 1.0f } },
        { "huge",                    { -3e38f, 3e38f, 3e38f, -3e38f }, { 1e30f, 1e30f, -1e30f, -1e30f } },
        { "sheared (not cached)",    { 0.0f, 1.0f, 1.2f, 0.2f }, { 0.0f, 0.1f, 1.1f, 1.0f } },
        { "v sheared along rows",    { 0.0f, 1.0f, 1.0f, 0.0f }, { 0.0f, 0.3f, 1.3f, 1.0f } },
        { "u sheared down columns",  { 0.0f, 0.4f, 1.4f, 1.0f }, { 0.0f, 1.0f, 1.0f, 0.0f } },
    };
    const ImGui_ImplPixwerk_PixelFormat* targets[] = {
        Builtin(ImGui_ImplPixwerk_BuiltinFormat_RGBA8888), Builtin(ImGui_ImplPixwerk_BuiltinFormat_BGRA8888),
        Builtin(ImGui_ImplPixwerk_BuiltinFormat_ARGB8888), Builtin(ImGui_ImplPixwerk_BuiltinFormat_ABGR8888), &kXRGB8888,
        Builtin(ImGui_ImplPixwerk_BuiltinFormat_RGB565),
    };
    // Pixels drawn several at a time, per target; the words without alpha and RGB565 must have some.
    long long grouped[IM_ARRAYSIZE(targets)] = {};
    const unsigned seed = 4711u;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> pos(-8.0f, 44.0f), unit(-0.2f, 1.2f);
    for (int kind = 0; kind < 3; kind++)   // RGBA texture, the same with the alpha-only flag, Alpha8 texture
    {
        // 11 x 6 texels, small against the rectangles, so neighbouring pixels often share a texel
        // and cached columns repeat.
        Canvas texture(11, 6, Builtin(kind == 2 ? ImGui_ImplPixwerk_BuiltinFormat_Alpha8 : ImGui_ImplPixwerk_BuiltinFormat_RGBA8888));
        texture.Randomise(rng, false);
        // Fully transparent and fully opaque texels, as in a glyph atlas.
        for (size_t i = 0; i < texture.Storage.size() * 4; i++)
            if (rng() % 3 == 0)
                texture.Bytes()[i] = (rng() % 2) ? 0 : 255;
        for (int target_i = 0; target_i < IM_ARRAYSIZE(targets); target_i++)
            for (const UV& uv : uvs)
                for (int i = 0; i < 60; i++)
                {
                    const ImGui_ImplPixwerk_PixelFormat* format = targets[target_i];
                    // Every tenth case is a strip of 1300 x 3 pixels, and its rectangle hangs over
                    // on all sides.
                    const bool wide = i % 10 == 0;     // rows longer than the cached columns
                    const int w = wide ? 1300 : 48, h = wide ? 3 : 48;
                    float l = wide ? -3.3f : pos(rng), t = wide ? -0.7f : pos(rng);
                    // The random widths and heights are at least 1, because pos never goes below
                    // -8.
                    float r = wide ? 1310.2f : l + 1.0f + pos(rng) + 8.0f, b = wide ? 5.5f : t + 1.0f + pos(rng) + 8.0f;
                    // The sides lie tens of millions of pixels and more away, so the slopes are
                    // tiny while the positions are too coarse to hold half pixels; the clip leaves
                    // the canvas's own columns.
                    if (i % 10 == 1) { l = -3e7f; r = 2e9f; }      // huge positions
                    float us[4], vs[4];
                    for (int k = 0; k < 4; k++)
                    {
                        us[k] = uv.U[k];
                        vs[k] = uv.V[k];
                    }
                    // 1234.5 marks a row of the table whose coordinates are drawn per case. The
                    // NaN row compares unequal to it and keeps its own values.
                    if (us[0] == R)
                    {
                        const float u0 = unit(rng), u1 = unit(rng), v0 = unit(rng), v1 = unit(rng);
                        // The first letter of the name selects the turned layout, so renaming the
                        // quarter turn row would change what it tests. The mirrored quarter turn
                        // has fixed coordinates and never gets here.
                        const bool turn = uv.Name[0] == 'q';
                        // Upright, u follows x and v follows y; in the turned set below u changes
                        // down the columns and v along the rows.
                        const float a_u[4] = { u0, u1, u1, u0 }, a_v[4] = { v0, v0, v1, v1 };
                        const float t_u[4] = { u0, u0, u1, u1 }, t_v[4] = { v0, v1, v1, v0 };
                        for (int k = 0; k < 4; k++) { us[k] = turn ? t_u[k] : a_u[k]; vs[k] = turn ? t_v[k] : a_v[k]; }
                    }
                    // Half of the cases are opaque white, where the texel passes through untinted.
                    // The others have a random tint, opaque in every third case.
                    const bool white = i % 2 == 0;
                    const float colour[4] = { white ? 255.0f : (float)(rng() % 256), white ? 255.0f : (float)(rng() % 256),
                                              white ? 255.0f : (float)(rng() % 256), white || i % 3 == 0 ? 255.0f : (float)(rng() % 256) };
                    const float xs[4] = { l, r, r, l }, ys[4] = { t, t, b, b };
                    Vertex corners[4];
                    for (int k = 0; k < 4; k++)
                        corners[k] = MakeVertex(xs[k], ys[k], colour, us[k], vs[k]);
                    const ImGui_ImplPixwerk_Quad quad = { &corners[0], &corners[1], &corners[2], &corners[3] };
                    // Clipped to a random part of the canvas a third of the time.
                    const int cx0 = i % 3 == 2 ? (int)(rng() % (w / 2)) : 0, cy0 = i % 3 == 2 ? (int)(rng() % (h / 2 + 1)) : 0;
                    const int cx1 = i % 3 == 2 ? w - (int)(rng() % (w / 3)) : w, cy1 = i % 3 == 2 ? h - (int)(rng() % (h / 3 + 1)) : h;
                    Canvas got(w, h, format), want(w, h, format);
                    got.Randomise(rng, false);
                    want.Storage = got.Storage;
                    // The access the frame driver takes for the target; the other layouts against the slots.
                    const ImGui_ImplPixwerk_TargetAccess access = ImGui_ImplPixwerk_ChooseTargetAccess(got.Info);
                    const long long grouped_before = GGroupedPixels;
                    // The reference uses the fast access only for targets on the fast path. Words
                    // without alpha are drawn by the fast access but checked against the generic
                    // one, which proves the two agree there; RGB565 goes through its codec and the
                    // rest through the slots.
                    if (got.Info.UseFastPath)
                    {
                        ImGui_ImplPixwerk_RenderTexturedRectFast(got.Info, texture.Info, kind >= 1, quad, cx0, cy0, cx1, cy1);
                        PlainTexturedFill<ImGui_ImplPixwerk_FastPixelAccess>(want.Info, texture.Info, kind >= 1, quad, cx0, cy0, cx1, cy1);
                    }
                    else if (access == ImGui_ImplPixwerk_TargetAccess_Fast)
                    {
                        ImGui_ImplPixwerk_RenderTexturedRect<ImGui_ImplPixwerk_FastPixelAccess>(got.Info, texture.Info, kind >= 1, quad, cx0, cy0, cx1, cy1);
                        PlainTexturedFill<ImGui_ImplPixwerk_GenericPixelAccess>(want.Info, texture.Info, kind >= 1, quad, cx0, cy0, cx1, cy1);
                    }
                    else if (access == ImGui_ImplPixwerk_TargetAccess_RGB565)
                    {
                        ImGui_ImplPixwerk_RenderTexturedRect<ImGui_ImplPixwerk_CodecPixelAccess<ImGui_ImplPixwerk_CodecRGB565> >(got.Info, texture.Info, kind >= 1, quad, cx0, cy0, cx1, cy1);
                        PlainTexturedFill<ImGui_ImplPixwerk_GenericPixelAccess>(want.Info, texture.Info, kind >= 1, quad, cx0, cy0, cx1, cy1);
                    }
                    else
                    {
                        ImGui_ImplPixwerk_RenderTexturedRectGeneric(got.Info, texture.Info, kind >= 1, quad, cx0, cy0, cx1, cy1);
                        PlainTexturedFill<ImGui_ImplPixwerk_GenericPixelAccess>(want.Info, texture.Info, kind >= 1, quad, cx0, cy0, cx1, cy1);
                    }
                    // Summed per target, so that one layout that never uses the grouped path
                    // cannot hide behind the others.
                    grouped[target_i] += GGroupedPixels - grouped_before;
                    ASSERT_EQ(got.Snapshot(), want.Snapshot()) << "seed " << seed << " kind " << kind << " target bytes " << format->BitsPerPixel
                        << " masks " << format->RMask << " uv " << uv.Name << " case " << i;
                }
    }
#ifdef IMGUI_IMPL_PIXWERK_SSE2
    for (int target_i = 0; target_i < IM_ARRAYSIZE(targets); target_i++)
        EXPECT_GT(grouped[target_i], 10000) << "target " << target_i << ": no pixels drawn several at a time";
#endif
}

// A program's palette callback sees the colours it maps in the order pixels are visited: rows
// top to bottom, columns left to right, also for rows longer than the cached texel columns.
std::vector<ImU32> gMappedColours;
// Records the colour and returns an index below 16, by the same formula as the other mappings.
ImU32 RecordMapping(const ImGui_ImplPixwerk_PixelFormat*, ImU8 r, ImU8 g, ImU8 b, ImU8 a)
{
    gMappedColours.push_back(IM_COL32(r, g, b, a));
    return (ImU32)((r + g + b) / 48) & 15;
}

TEST(BenchPaths, WideTexturedFillKeepsRowOrderForPaletteCallback)
{
    std::mt19937 rng(99);
    Canvas texture(37, 5, Builtin(ImGui_ImplPixwerk_BuiltinFormat_RGBA8888));
    texture.Randomise(rng, false);
    // Clear and opaque texels too, each with a path of its own under an opaque white colour.
    for (int i = 3; i < 37 * 5 * 4; i += 4)
        if (rng() % 3 != 0)
            texture.Bytes()[i] = (rng() % 2) ? 0 : 255;
    // The palette lives in gPalette; only the callback of this copy is replaced.
    ImGui_ImplPixwerk_PixelFormat format = IndexedFormat(true);
    format.MapPaletteColor = RecordMapping;
    const float translucent[4] = { 200.0f, 150.0f, 100.0f, 180.0f }, white[4] = { 255.0f, 255.0f, 255.0f, 255.0f };
    const float* colours[2] = { translucent, white };
    const int widths[2] = { 1300, 600 };    // rows longer than the cached texel columns, and within them
    for (const float* colour : colours)
        for (int w : widths)
            for (int through_codec = 0; through_codec < 2; through_codec++)
            {
                const int h = 3;
                // The rectangle covers the canvas exactly, so all pixels of its three rows are
                // visited.
                const float xs[4] = { 0.0f, (float)w, (float)w, 0.0f }, ys[4] = { 0.0f, 0.0f, (float)h, (float)h };
                const float us[4] = { 0.0f, 1.0f, 1.0f, 0.0f }, vs[4] = { 0.0f, 0.0f, 1.0f, 1.0f };
                Vertex corners[4];
                for (int k = 0; k < 4; k++)
                    corners[k] = MakeVertex(xs[k], ys[k], colour, us[k], vs[k]);
                const ImGui_ImplPixwerk_Quad quad = { &corners[0], &corners[1], &corners[2], &corners[3] };

                Canvas got(w, h, &format), want(w, h, &format);
                got.Randomise(rng, false);
                for (uint32_t& v : got.Storage)
                    v &= 0x0F0F0F0Fu;   // indices within the palette
                want.Storage = got.Storage;
                gMappedColours.clear();
                // The frame driver's access for this target, or the slots.
                ASSERT_EQ(ImGui_ImplPixwerk_ChooseTargetAccess(got.Info), ImGui_ImplPixwerk_TargetAccess_Indexed8);
                if (through_codec)
                    ImGui_ImplPixwerk_RenderTexturedRect<ImGui_ImplPixwerk_CodecPixelAccess<ImGui_ImplPixwerk_CodecIndexed8> >(got.Info, texture.Info, false, quad, 0, 0, w, h);
                else
                    ImGui_ImplPixwerk_RenderTexturedRectGeneric(got.Info, texture.Info, false, quad, 0, 0, w, h);
                // Saved before the reference run, which writes into the same list.
                const std::vector<ImU32> got_order = gMappedColours;
                gMappedColours.clear();
                PlainTexturedFill<ImGui_ImplPixwerk_GenericPixelAccess>(want.Info, texture.Info, false, quad, 0, 0, w, h);
                const std::string where = std::string(colour == white ? "white" : "translucent") + ", width " + std::to_string(w) + (through_codec ? ", codec" : ", slots");
                // More calls than one row has columns, so the list spans several rows and a wrong
                // row order could not go unseen.
                ASSERT_GT(got_order.size(), (size_t)w) << where;
                EXPECT_EQ(got_order, gMappedColours) << where;
                EXPECT_EQ(got.Snapshot(), want.Snapshot()) << where;
            }
}

//-----------------------------------------------------------------------------
// A texture over the framebuffer's own bytes: texels read as their pixels are shaded
//-----------------------------------------------------------------------------

TEST(BenchPaths, TextureOverlapIsFoundByAddressRange)
{
    // A 4 x 3 RGBA8888 framebuffer with 4 padding bytes per row: its pixels span 2 * 20 + 16 = 56 bytes.
    std::vector<unsigned char> bytes(200);
    // Starts 64 bytes into the buffer, which leaves room for the textures in front, down to -24,
    // and behind. All the ranges tested stay within the 200 bytes.
    unsigned char* fb_pixels = bytes.data() + 64;
    Surface fb;
    ImGui_ImplPixwerk_InitSurfaceInfo(&fb, fb_pixels, 20, 4, 3, Builtin(ImGui_ImplPixwerk_BuiltinFormat_RGBA8888));
    struct Case { const char* Name; int Offset, Width, Height, Pitch; ImGui_ImplPixwerk_BuiltinFormat Format; bool Overlaps; };
    const Case cases[] = {
        { "ends where the framebuffer begins",      -16, 4, 1, 16, ImGui_ImplPixwerk_BuiltinFormat_RGBA8888, false },
        { "its last byte is the first pixel's",     -15, 4, 1, 16, ImGui_ImplPixwerk_BuiltinFormat_RGBA8888, true },
        { "begins where the last pixel ends",        56, 2, 2, 8,  ImGui_ImplPixwerk_BuiltinFormat_RGBA8888, false },
        { "begins on the last pixel's last byte",    55, 1, 1, 1,  ImGui_ImplPixwerk_BuiltinFormat_Alpha8,   true },
        { "one-byte texels ending before it",       -24, 8, 3, 8,  ImGui_ImplPixwerk_BuiltinFormat_Alpha8,   false },
        { "spans the framebuffer",                  -8,  30, 4, 30, ImGui_ImplPixwerk_BuiltinFormat_Alpha8,  true },
    };
    for (const Case& c : cases)
    {
        Surface texture;
        ImGui_ImplPixwerk_InitSurfaceInfo(&texture, fb_pixels + c.Offset, c.Pitch, c.Width, c.Height, Builtin(c.Format));
        // Asked both ways round, since the answer must not depend on which surface comes first.
        EXPECT_EQ(ImGui_ImplPixwerk_SurfacesOverlap(texture, fb), c.Overlaps) << c.Name;
        EXPECT_EQ(ImGui_ImplPixwerk_SurfacesOverlap(fb, texture), c.Overlaps) << c.Name;
    }
}

// One draw command whose texture record lies on the framebuffer's bytes, or right next to them.
// Quads sample, at pixel (x, y), texel (x + SampleDx, y + SampleDy); triangles one fixed texel.
struct AliasCase
{
    const char* Name;
    // The texture record uses this pitch too, so its rows line up with the framebuffer's and a
    // texel window is simply a rectangle of pixels.
    int FbWidth, FbHeight, FbPitch;
    int TexX, TexY, TexWidth, TexHeight;    // the texture's window on the framebuffer
    bool Quad;
    float X0, Y0, X1, Y1;                   // the quad's corners, or the triangle (X0, Y0), (X1, Y0), (X0, Y1)
    int SampleDx, SampleDy;                 // quads
    int FixedTx, FixedTy;                   // triangles
    ImU32 Colour;
};

// Inside lays the texture on the framebuffer's pixels. The other two put it directly behind the
// last pixel or directly before the first, where not one byte is shared and the shortcuts have to
// stay on.
enum AliasPlacement { AliasInside, AliasRightAfter, AliasRightBefore };

struct AliasResult
{
    int Differing;              // framebuffer pixels where the driver and the plain scan disagree
    // Zero would mean that the case cannot tell early from late texel reads.
    int ChangedByOverlap;       // pixels where reading texels from a frozen copy would give other bytes
    long long ReadAhead;        // pixels the driver shaded from texels read ahead of their turn
};

// Draws a case three times from equal starting bytes: with the real frame driver, with the plain
// scan reading live texels, and with the plain scan reading a frozen copy. The counts returned
// compare the first two and the last two.
AliasResult DrawAliasCase(const AliasCase& c, AliasPlacement where, unsigned seed)
{
    // The last row counts only its pixels, not its padding: 16 x 16 pixels at a pitch of 66 take
    // 15 * 66 + 64 = 1054 bytes.
    const size_t fb_bytes = (size_t)(c.FbHeight - 1) * c.FbPitch + (size_t)c.FbWidth * 4;
    const size_t tex_bytes = (size_t)(c.TexHeight - 1) * c.FbPitch + (size_t)c.TexWidth * 4;
    // When the texture comes first, the framebuffer starts right behind its last byte; otherwise
    // the framebuffer is at the start of the buffer.
    const size_t fb_offset = where == AliasRightBefore ? tex_bytes : 0;
    const size_t tex_offset = where == AliasInside ? (size_t)c.TexY * c.FbPitch + (size_t)c.TexX * 4 : where == AliasRightAfter ? fb_bytes : 0;
    // Exactly the bytes the two records cover: a read or write beyond them is a sanitizer report.
    std::vector<unsigned char> got(fb_bytes + (where == AliasInside ? 0 : tex_bytes));
    std::mt19937 rng(seed);
    for (unsigned char& b : got)
        b = (unsigned char)rng();
    std::vector<unsigned char> want = got, frozen = got;
    const std::vector<unsigned char> original = got;
    const ImGui_ImplPixwerk_PixelFormat* rgba = Builtin(ImGui_ImplPixwerk_BuiltinFormat_RGBA8888);

    // The driver: bind, check the overlap, draw.
    ImGui_ImplPixwerk_Framebuffer fb = { got.data() + fb_offset, c.FbWidth, c.FbHeight, c.FbPitch, rgba };
    ImGui_ImplPixwerk_Texture texture = { got.data() + tex_offset, c.TexWidth, c.TexHeight, c.FbPitch, rgba };
    float us[4], vs[4];
    const float xs[4] = { c.X0, c.X1, c.X1, c.X0 }, ys[4] = { c.Y0, c.Y0, c.Y1, c.Y1 };
    // For a quad with SampleDx = -1 on 64 columns, pixel 10 has its centre at 10.5 and gets u = 9
    // / 63. The texel index is then 9 / 63 * 63 + 0.5 = 9.5, which truncates to 9, the pixel to
    // the left.
    for (int k = 0; k < 4; k++)
    {
        // At the pixel centre x + 0.5 this selects texel x + SampleDx, half a texel from either border.
        us[k] = c.Quad ? (xs[k] - 0.5f + (float)c.SampleDx) / (float)(c.TexWidth - 1) : (float)c.FixedTx / (float)(c.TexWidth - 1);
        vs[k] = c.Quad ? (ys[k] - 0.5f + (float)c.SampleDy) / (float)(c.TexHeight - 1) : (float)c.FixedTy / (float)(c.TexHeight - 1);
    }
    {
        // The inner block ends the context and the draw data as soon as the driver has drawn; the
        // plain scans below need neither.
        PixwerkTestContext ctx;
        PixwerkTestDrawData dd;
        ImDrawList& list = dd.AddList();
        if (c.Quad)
        {
            for (int k = 0; k < 4; k++)
                PixwerkTestDrawData::AddVertex(list, xs[k], ys[k], c.Colour, us[k], vs[k]);
            // The two triangles share corners 0 and 2, the usual order for a rectangle. The clip
            // of a million pixels leaves the framebuffer's own size as the limit.
            PixwerkTestDrawData::AddCommand(list, ImVec4(0, 0, 1e6f, 1e6f), PixwerkTest_Ref(&texture), { 0, 1, 2, 0, 2, 3 });
        }
        else
        {
            // A triangle uses corners 0, 1 and 3 of the rectangle, the same three the plain scan
            // takes below.
            PixwerkTestDrawData::AddVertex(list, c.X0, c.Y0, c.Colour, us[0], vs[0]);
            PixwerkTestDrawData::AddVertex(list, c.X1, c.Y0, c.Colour, us[1], vs[1]);
            PixwerkTestDrawData::AddVertex(list, c.X0, c.Y1, c.Colour, us[3], vs[3]);
            PixwerkTestDrawData::AddCommand(list, ImVec4(0, 0, 1e6f, 1e6f), PixwerkTest_Ref(&texture), { 0, 1, 2 });
        }
        // Cleared right before the draw, so the count read afterwards belongs to this case alone.
        gReadAheadPixels = 0;
        ImGui_ImplPixwerk_RenderDrawData(&dd.Data, &fb);
    }
    AliasResult result;
    result.ReadAhead = gReadAheadPixels;

    // The plain scans over a copy of the same bytes, and once more reading a frozen copy of the texels.
    for (int pass = 0; pass < 2; pass++)
    {
        // The first pass reads its texels from the bytes it is drawing on, the second from the
        // original bytes, which never change. Anything different between them comes from texels
        // that had been overwritten.
        std::vector<unsigned char>& bytes = pass == 0 ? want : frozen;
        Surface target, tex;
        ImGui_ImplPixwerk_InitSurfaceInfo(&target, bytes.data() + fb_offset, c.FbPitch, c.FbWidth, c.FbHeight, rgba);
        ImGui_ImplPixwerk_InitSurfaceInfo(&tex, (pass == 0 ? bytes.data() : original.data()) + tex_offset, c.FbPitch, c.TexWidth, c.TexHeight, rgba);
        // IM_COL32 keeps red in the lowest byte and alpha in the highest, so shifting by 0, 8, 16
        // and 24 yields the channels in order.
        const float colour[4] = { (float)(c.Colour & 0xFF), (float)((c.Colour >> 8) & 0xFF), (float)((c.Colour >> 16) & 0xFF), (float)(c.Colour >> 24) };
        Vertex corners[4];
        for (int k = 0; k < 4; k++)
            corners[k] = MakeVertex(xs[k], ys[k], colour, us[k], vs[k]);
        const ImGui_ImplPixwerk_Quad quad = { &corners[0], &corners[1], &corners[2], &corners[3] };
        if (c.Quad && target.UseFastPath)
            PlainTexturedFill<ImGui_ImplPixwerk_FastPixelAccess>(target, tex, false, quad, 0, 0, c.FbWidth, c.FbHeight);
        else if (c.Quad)
            PlainTexturedFill<ImGui_ImplPixwerk_GenericPixelAccess>(target, tex, false, quad, 0, 0, c.FbWidth, c.FbHeight);
        else if (target.UseFastPath)
            ReferenceTriangle<ImGui_ImplPixwerk_FastPixelAccess>(target, &tex, false, corners[0], corners[1], corners[3], 0, 0, c.FbWidth, c.FbHeight);
        else
            ReferenceTriangle<ImGui_ImplPixwerk_GenericPixelAccess>(target, &tex, false, corners[0], corners[1], corners[3], 0, 0, c.FbWidth, c.FbHeight);
    }
    result.Differing = result.ChangedByOverlap = 0;
    for (int y = 0; y < c.FbHeight; y++)
        for (int x = 0; x < c.FbWidth; x++)
        {
            // Only pixels are counted here, not the padding between rows.
            const size_t at = fb_offset + (size_t)y * c.FbPitch + (size_t)x * 4;
            result.Differing += memcmp(&got[at], &want[at], 4) != 0;
            result.ChangedByOverlap += memcmp(&want[at], &frozen[at], 4) != 0;
        }
    // A texture outside the framebuffer must come through the draw unchanged; one lying on it is
    // of course written.
    if (where != AliasInside)
    {
        EXPECT_TRUE(memcmp(got.data() + tex_offset, original.data() + tex_offset, tex_bytes) == 0) << c.Name << ": the texture was written";
    }
    return result;
}

// The three shortcuts that read texels early (a one-colour triangle's fixed texel, four texels
// of an opaque white rectangle at a time, wide rectangles chunk by chunk), on a texture that is
// the framebuffer, and on one right next to it, where they must stay on. A pitch that is not a
// multiple of 4 puts the framebuffer on the Generic path.
TEST(BenchPaths, TextureOnTheFramebufferIsReadPixelAfterPixel)
{
    const AliasCase cases[] = {
        { "one-colour triangle sampling a pixel it covers", 16, 16, 64, 0, 0, 16, 16, false, 0.0f, 0.0f, 32.0f, 32.0f, 0, 0, 5, 5, IM_COL32(200, 100, 50, 180) },
        { "the same on the Generic path",                   16, 16, 66, 0, 0, 16, 16, false, 0.0f, 0.0f, 32.0f, 32.0f, 0, 0, 5, 5, IM_COL32(200, 100, 50, 180) },
        { "opaque white quad sampling the previous pixel",  64, 8, 256, 0, 0, 64, 8,  true,  1.0f, 0.0f, 64.0f, 8.0f, -1, 0, 0, 0, IM_COL32_WHITE },
        { "wide quad sampling 600 columns right, a row up", 1900, 4, 7600, 600, 0, 1300, 4, true, 0.0f, 1.0f, 1300.0f, 4.0f, 0, -1, 0, 0, IM_COL32(200, 180, 160, 255) },
        { "the same on the Generic path",                   1900, 4, 7602, 600, 0, 1300, 4, true, 0.0f, 1.0f, 1300.0f, 4.0f, 0, -1, 0, 0, IM_COL32(200, 180, 160, 255) },
    };
    for (const AliasCase& c : cases)
    {
        // On the framebuffer three things have to hold: the case really reads pixels it writes,
        // the result equals the plain scan, and no texel was read ahead of its turn.
        const AliasResult inside = DrawAliasCase(c, AliasInside, 17u);
        EXPECT_GT(inside.ChangedByOverlap, 0) << c.Name << ": the case does not read pixels it writes";
        EXPECT_EQ(inside.Differing, 0) << c.Name << ": pixels differing from the plain scan";
        EXPECT_EQ(inside.ReadAhead, 0) << c.Name;
        // One byte range further on, the same drawing has to take the shortcut again. This keeps
        // an overlap check that always answers yes from passing.
        for (AliasPlacement where : { AliasRightAfter, AliasRightBefore })
        {
            const AliasResult next = DrawAliasCase(c, where, 18u);
            EXPECT_EQ(next.Differing, 0) << c.Name << " next to the framebuffer";
            EXPECT_GT(next.ReadAhead, 0) << c.Name << " next to the framebuffer: the shortcut did not run";
        }
    }
}

//-----------------------------------------------------------------------------
// The uncovered start of a row, walked four values to a register
//-----------------------------------------------------------------------------


//-----------------------------------------------------------------------------
// Rectangle detection: the driver's early refusal never refuses a rectangle
//-----------------------------------------------------------------------------

// Groups of six indices over four vertices: boxes at every scale whose corners stray around the
// tolerance, with repeated and swapped vertices, slanted quads, fans, and values that are not finite.
TEST(BenchPaths, EarlyRefusalOnlyRefusesWhatDetectionRefuses)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Eight ways to name the corners of two triangles. Some describe a rectangle from various
    // starting corners; others repeat a vertex inside a triangle or share the wrong edge.
    const ImDrawIdx patterns[][6] = { { 0, 1, 2, 0, 2, 3 }, { 0, 1, 2, 2, 3, 0 }, { 2, 3, 0, 2, 0, 1 }, { 0, 1, 2, 1, 2, 3 }, { 0, 0, 1, 2, 3, 1 },
                                      { 3, 1, 0, 2, 0, 1 }, { 0, 1, 1, 2, 3, 0 }, { 0, 2, 1, 3, 1, 2 } };
    const unsigned seed = 4242u;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const float scales[] = { 1.0f, 64.0f, 1000.0f, 40000.0f, 3e6f };
    int detected = 0, refused_early = 0;
    for (int i = 0; i < 400000; i++)
    {
        const float scale = scales[rng() % 5];
        const float x0 = (unit(rng) - 0.5f) * scale, y0 = (unit(rng) - 0.5f) * scale;
        // One side in four is shorter than 0.0004, close to the size of the stray added to the
        // corners, so that boxes may collapse or turn inside out. The others go up to a tenth of
        // the scale.
        const float w = (rng() % 4 == 0) ? unit(rng) * 4e-4f : unit(rng) * scale * 0.1f + 1e-3f, h = (rng() % 4 == 0) ? unit(rng) * 4e-4f : unit(rng) * scale * 0.1f + 1e-3f;
        Vertex v[4];
        const float cx[4] = { x0, x0 + w, x0 + w, x0 }, cy[4] = { y0, y0, y0 + h, y0 + h };
        for (int k = 0; k < 4; k++)
        {
            // Each coordinate on the corner, an ulp off, or straying up to 1.2e-4 either way.
            const float* c[2] = { &cx[k], &cy[k] };
            float* out[2] = { &v[k].X, &v[k].Y };
            for (int axis = 0; axis < 2; axis++)
            {
                const int stray = (int)(rng() % 3);
                *out[axis] = stray == 1 ? *c[axis] + (unit(rng) - 0.5f) * 2.4e-4f : stray == 2 ? nextafterf(*c[axis], (rng() & 1) ? inf : -inf) : *c[axis];
            }
            v[k].U = v[k].V = 0.0f;
            v[k].R = v[k].G = v[k].B = v[k].A = 255.0f;
        }
        // Shapes 1 to 4 spoil the box and the other four leave it as it is, so about half of the
        // cases keep a chance of being detected.
        const int shape = (int)(rng() % 8);
        if (shape == 1)     // a slanted quad, as the fringe of a line
            for (int k = 0; k < 4; k++) { v[k].X += (float)k * scale * 0.01f; v[k].Y -= (float)(k ^ 1) * scale * 0.013f; }
        if (shape == 2)     // two vertices at one position
            v[rng() % 4] = v[rng() % 4];
        if (shape == 3)
            v[rng() % 4].X = (rng() & 1) ? nan : inf;
        if (shape == 4)     // one corner moved along its edge
            v[rng() % 4].Y += unit(rng) * h;
        const ImDrawIdx* idx = patterns[rng() % IM_ARRAYSIZE(patterns)];
        ImGui_ImplPixwerk_Quad quad;
        const bool is_quad = ImGui_ImplPixwerk_DetectQuad(v, idx, 0, 0, &quad);
        // This quick look gets only the first triangle's vertices, so it may let through what
        // detection then rejects. The other way round is the error: a rectangle it turned away
        // would no longer be drawn as one.
        const bool may = ImGui_ImplPixwerk_MayStartQuad(idx, v[idx[0]], v[idx[1]], v[idx[2]]);
        ASSERT_TRUE(may || !is_quad) << "seed " << seed << " case " << i << ": a rectangle was refused before detection";
        detected += is_quad ? 1 : 0;
        refused_early += may ? 0 : 1;
    }
    // Both answers must be common, or the comparison proves nothing.
    EXPECT_GT(detected, 40000);
    EXPECT_GT(refused_early, 40000);
}

//-----------------------------------------------------------------------------
// Repeated additions in closed form against the additions themselves
//-----------------------------------------------------------------------------

float PlainRepeatAdd(float value, float step, int count)
{
    // Rounds after each addition, as the scan does; a count of 0 returns the value untouched. The
    // closed forms must give these bits, not the more exact value + count * step.
    for (int i = 0; i < count; i++)
        value += step;
    return value;
}

// Same bits, or both not a number.
bool SameFloat(float a, float b) { return Bits(a) == Bits(b) || (a != a && b != b); }

struct AdditionCase { const char* Name; float Value, Step; int Count; };

// Values where rounding changes its behaviour. With a step of 2^-24, half an ulp of 1, the sum
// lies midway between two floats and goes to the even one: 1 stays at 1 for good, while 1 + 2^-23
// is odd, moves up to 1 + 2^-22 once and then stays. Other cases change binade, cross zero,
// overflow or pass through subnormals.
std::vector<AdditionCase> HardAdditionCases()
{
    const float max = std::numeric_limits<float>::max(), tiny = std::numeric_limits<float>::denorm_min(), min_normal = std::numeric_limits<float>::min();
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // The distance between neighbouring floats from 1 up to 2; the tie cases are built from halves
    // of it.
    const float ulp1 = ldexpf(1, -23);  // ulp of [1, 2)
    return {
        { "tie from an even ulp stays put",              1.0f, ldexpf(1, -24), 1000 },
        { "tie from an odd ulp moves once, then stays",  1.0f + ulp1, ldexpf(1, -24), 1000 },
        { "tie of one and a half ulps, from even",       1.0f, 1.5f * ulp1, 5000 },
        { "tie of one and a half ulps, from odd",        1.0f + ulp1, 1.5f * ulp1, 5000 },
        { "tie of two and a half ulps, from odd",        1.0f + ulp1, 2.5f * ulp1, 5000 },
        { "negative tie, shrinking",                     -1.75f - ulp1, 1.5f * ulp1, 5000 },
        { "exactly on a binade, growing",                 2.0f, 0.3f, 20 },
        { "exactly on a binade, shrinking",               2.0f, -0.3f, 20 },
        { "one ulp below a binade, growing",              2.0f - ulp1, 1.25f * ulp1, 40 },
        { "one ulp above a binade, shrinking",            2.0f + 2 * ulp1, -0.75f * ulp1, 40 },
        { "a tie at the top of a binade",                 2.0f - 3 * ulp1, 0.5f * ulp1 + ulp1, 10 },
        { "many binades upward",                          1e-3f, 0.0123f, 100000 },
        { "many binades downward to zero and beyond",     1000.3f, -0.7f, 5000 },
        { "crossing zero upward",                         -17.25f, 0.5f, 100 },
        { "crossing zero into exact cancellation",        -3.0f, 1.0f, 7 },
        { "step below half an ulp is stuck",              1e8f, 1.0f, 100000 },
        { "step of exactly half an ulp at an odd value",  16777218.0f, 1.0f, 100 },
        { "negative zero plus zero",                      -0.0f, 0.0f, 3 },
        { "negative zero plus negative zero",             -0.0f, -0.0f, 3 },
        { "negative zero plus a step",                    -0.0f, 0.25f, 9 },
        { "a zero step",                                  5.5f, -0.0f, 9 },
        { "the largest finite values, shrinking",         max, -max / 7.0f, 20 },
        { "the largest finite values overflow",           max / 2.0f, max / 3.0f, 5 },
        { "into the top binade",                          ldexpf(1, 126), ldexpf(1, 104), 1 << 22 },
        { "subnormal neighbours",                         -5 * tiny, tiny, 12 },
        { "subnormal step on a normal value",             min_normal, tiny, 100000 },
        { "from subnormal into normal",                   min_normal - 3 * tiny, 2 * tiny, 10 },
        { "down from normal into subnormal",              2 * min_normal, -ldexpf(1, -130), 100 },
        { "infinite value",                               -inf, 1.0f, 10 },
        { "infinite step",                                1.0f, inf, 10 },
        { "opposite infinities",                          inf, -inf, 10 },
        { "not a number",                                 nan, 1.0f, 10 },
        { "a frame's edge value to its first column",     -123456.789f, 700.0625f, 1280 },
        { "no additions at all",                          3.0f, 1.0f, 0 },
    };
}

TEST(BenchPaths, RepeatedAdditionsHardCases)
{
    // Each case also runs with short counts and with one fewer than its own, so that an error on
    // the last addition is told apart from one on the way. A count of 0 would give -1 here, which
    // is skipped.
    for (const AdditionCase& c : HardAdditionCases())
        for (int n : { 0, 1, 2, 3, c.Count / 3, c.Count - 1, c.Count })
        {
            if (n < 0)
                continue;
            const float expected = PlainRepeatAdd(c.Value, c.Step, n), got = ImGui_ImplPixwerk_RepeatAdd(c.Value, c.Step, n);
            EXPECT_TRUE(SameFloat(got, expected)) << c.Name << ", " << n << " additions: " << got << " (0x" << std::hex << Bits(got) << ") against "
                                                  << expected << " (0x" << Bits(expected) << ")" << std::dec;
        }
}

// The first addition after which the value is >= 0, against counting the additions one by one.
TEST(BenchPaths, AdditionsUntilNonNegativeStopWhereThePlainLoopWould)
{
    const float tiny = std::numeric_limits<float>::denorm_min();
    struct Case { float Value, Step; int Limit; };
    // The value -3 with step 1 reaches 0 on the third addition, so a limit of 3 just suffices and
    // a limit of 2 stops at -1. From -1000.3 a limit of 100 ends near -930, far from zero. The
    // values 2 and -0 count as non-negative and need no addition.
    const Case cases[] = { { -1000.3f, 0.7f, 5000 }, { -1000.3f, 0.7f, 100 }, { -5 * tiny, tiny, 10 }, { -1e8f, 1.0f, 1000 }, { 2.0f, 1.0f, 10 },
                           { -0.0f, 1.0f, 10 }, { -3.0f, 1.0f, 3 }, { -3.0f, 1.0f, 2 }, { -123456.789f, 700.0625f, 1280 } };
    for (const Case& c : cases)
    {
        int expected = 0;
        float plain = c.Value;
        // Written as a negated >=, so a NaN would keep the loop running up to the limit instead of
        // ending it.
        while (expected < c.Limit && !(plain >= 0.0f)) { plain += c.Step; expected++; }
        float v = c.Value;
        const int got = ImGui_ImplPixwerk_AddRepeated<true>(&v, c.Step, c.Limit);
        EXPECT_TRUE(SameFloat(v, plain)) << c.Value << " + " << c.Step;
        // The number of additions is compared only if zero was reached. If the limit came first,
        // the value must be right and still not >= 0.
        if (plain >= 0.0f)
            EXPECT_EQ(got, expected) << c.Value << " + " << c.Step;
        else
            EXPECT_FALSE(v >= 0.0f);
    }
}

// Any float of any sign and binade, weighted toward the magnitudes a frame's edges and colours take.
float RandomFloat(std::mt19937_64& rng)
{
    // One value in eight is any bit pattern, with NaNs, infinities and subnormals among them.
    // Another eighth takes exponents from -150 to 149, past both ends of the range, and the rest
    // stay between 2^-25 and 2^25.
    const int kind = (int)(rng() % 8);
    if (kind == 0)
    {
        const uint32_t bits = (uint32_t)rng();
        float f;
        memcpy(&f, &bits, 4);
        return f;
    }
    const float sign = (rng() & 1) ? -1.0f : 1.0f;
    // The top 23 bits of the random number over 2^23 give a fraction that a float holds exactly,
    // so the mantissa can be any value in [1, 2).
    const float mantissa = 1.0f + (float)(rng() >> 41) / 8388608.0f;
    const int exponent = kind == 1 ? (int)(rng() % 300) - 150 : (int)(rng() % 50) - 25;
    return sign * ldexpf(mantissa, exponent);
}

TEST(BenchPaths, RepeatedAdditionsMatchThePlainLoop)
{
    const uint64_t seed = 20261230;
    std::mt19937_64 rng(seed);
    const int triples = 2000000;
    for (int i = 0; i < triples; i++)
    {
        const float value = RandomFloat(rng);
        float step = RandomFloat(rng);
        const int kind = (int)(rng() % 4);
        // ilogbf(value) - 23 is the exponent of one ulp of the value. The step is -16 to 15.5 of
        // them in halves, and each odd number of halves makes a tie.
        if (kind == 0 && std::isfinite(value) && value != 0.0f)   // a step of a few ulps of the value, ties included
            step = ldexpf((float)((int)(rng() % 64) - 32) * 0.5f, ilogbf(value) - 23);
        // Dividing by 1 to 2000 brings the sum near zero after that many additions, where it
        // crosses many binades in a few steps.
        if (kind == 1 && std::isfinite(value))   // a step that brings the value to around zero within the count
            step = -value / (float)(1 + rng() % 2000);
        const int count = (int)(rng() % (rng() % 64 == 0 ? 20000 : 300));
        const float expected = PlainRepeatAdd(value, step, count), got = ImGui_ImplPixwerk_RepeatAdd(value, step, count);
        if (!SameFloat(got, expected))
        {
            ADD_FAILURE() << "seed " << seed << ", triple " << i << ": value " << std::hexfloat << value << " step " << step << " count " << count
                          << ": got " << got << " against " << expected;
            // Stops at the first mismatch; its seed, number and exact hexadecimal values are
            // enough to repeat it.
            return;
        }
    }
}

// 32 values with their own counts and one step, as a batch of rows carries one colour: each lane
// must end where its own additions would, whatever its neighbours do, on every path the
// processor offers.
typedef void (*LanesFunction)(float* values, float step, const int* counts);
#ifdef IMGUI_IMPL_PIXWERK_SSE2
// The register function takes 16 values, so the 32 go in two halves.
void LanesBySse2(float* values, float step, const int* counts)
{
    ImGui_ImplPixwerk_RepeatAdd16Lockstep(values, step, counts);
    ImGui_ImplPixwerk_RepeatAdd16Lockstep(values + 16, step, counts + 16);
}
#endif

// The entry point the backend offers for 32 values always comes first. The SSE2 and AVX2 versions
// are added by name, so that each is tested even if the entry point would pick another on this
// processor.
std::vector<LanesFunction> LanesPaths()
{
    std::vector<LanesFunction> paths = { ImGui_ImplPixwerk_RepeatAdd32 };
#ifdef IMGUI_IMPL_PIXWERK_SSE2
    paths.push_back(LanesBySse2);
#endif
#ifdef IMGUI_IMPL_PIXWERK_RUNTIME_AVX2
    if (GImGui_ImplPixwerk_HasAvx2)
        paths.push_back(ImGui_ImplPixwerk_RepeatAdd32LockstepAvx2);
#endif
    return paths;
}

// Every lane is compared with a plain loop over its own value and count. An ASSERT here leaves
// only this helper, so the calling test goes on with its next batch.
void ExpectLanesLikeThePlainLoop(LanesFunction lanes, const float* values, float step, const int* counts, const char* what, long long index)
{
    float got[32];
    memcpy(got, values, sizeof(got));
    lanes(got, step, counts);
    for (int i = 0; i < 32; i++)
    {
        const float expected = PlainRepeatAdd(values[i], step, counts[i]);
        ASSERT_TRUE(SameFloat(got[i], expected)) << what << " " << index << ", lane " << i << ": value " << std::hexfloat << values[i] << " step " << step
                                                 << " count " << std::dec << counts[i] << ": got " << std::hexfloat << got[i] << " against " << expected;
    }
}

TEST(BenchPaths, ValuesInLockstepMatchThePlainLoop)
{
    const std::vector<AdditionCase> cases = HardAdditionCases();
    for (LanesFunction lanes : LanesPaths())
    {
        // Each hard case in every lane, beside its neighbours one ulp away and counts that differ.
        for (size_t n = 0; n < cases.size(); n++)
        {
            const AdditionCase& c = cases[n];
            const float v = c.Value;
            // The value itself, its neighbours one ulp toward zero, up and down, and its negative.
            // Lanes in one register thus round differently or change binade at different
            // additions.
            const float pattern[8] = { v, nextafterf(v, 0.0f), nextafterf(v, 1e38f), nextafterf(v, -1e38f), v, -v, v, v };
            const int pattern_counts[8] = { c.Count, c.Count, c.Count / 2, c.Count - 1, 0, c.Count / 3, 1, 3 };
            float values[32];
            int counts[32];
            // Lane 0 takes entry 0 of the pattern, lane 8 entry 1, lane 16 entry 2 and lane 24
            // entry 3, so a value and its count stay together but meet different lane positions.
            for (int i = 0; i < 32; i++)    // shifted by one lane in every group of eight
            {
                values[i] = pattern[(i + i / 8) % 8];
                counts[i] = pattern_counts[(i + i / 8) % 8];
            }
            ExpectLanesLikeThePlainLoop(lanes, values, c.Step, counts, c.Name, (long long)n);
        }
        // Seeded batches: rows of a fringe whose colour starts far from its run (one step, values
        // of a few binades spread over the lanes), and any floats at all.
        const uint64_t seed = 20261231;
        std::mt19937_64 rng(seed);
        // Noted inside the loop over the paths, so each path has to show its own additions in
        // lockstep.
        const long long lockstep_before = GLockstepAdditions;
        for (long long i = 0; i < 40000; i++)
        {
            float values[32], step = RandomFloat(rng);
            int counts[32];
            const bool row_like = i % 2 == 0;
            // A step between 2^-4 and 2^8 of either sign, shared by all lanes, as one colour
            // channel has one gradient.
            if (row_like)
                step = ldexpf(1.0f + (float)(rng() >> 41) / 8388608.0f, (int)(rng() % 12) - 4) * ((rng() & 1) ? -1.0f : 1.0f);
            for (int k = 0; k < 32; k++)
            {
                counts[k] = (int)(rng() % (rng() % 16 == 0 ? 5000 : 1400));
                // Starts so far back that after its count of additions the lane ends between about
                // -20 and 280, around the range of a byte. With a step of 2 and a count of 100 it
                // starts near -200.
                values[k] = row_like ? -step * (float)counts[k] + 300.0f * (float)(rng() % 1000) / 1000.0f - 20.0f : RandomFloat(rng);
                // One lane in eight gets a count of 0 after its value was chosen. It must keep
                // that value while its neighbours move on.
                if (rng() % 8 == 0)
                    counts[k] = 0;
            }
            ExpectLanesLikeThePlainLoop(lanes, values, step, counts, "seed 20261231, batch", i);
        }
#ifdef IMGUI_IMPL_PIXWERK_SSE2
        EXPECT_GT(GLockstepAdditions - lockstep_before, 100000000) << "the batches were not carried in lockstep";
#endif
    }
}

#ifdef IMGUI_IMPL_PIXWERK_RUNTIME_AVX2
// The four-row bounds against the one-row function they stand for: the same kind, first and last
// column for every row, on edges that cross near the rounding bound, never cross, shrink, are
// negative and cannot grow, are not finite, and rows too long to be told.
TEST(BenchPaths, RunBoundsInFoursMatchOneRowAtATime)
{
    // RunByBounds4 is AVX2 code, so it may be called only where the processor has it.
    if (!GImGui_ImplPixwerk_HasAvx2)
        GTEST_SKIP() << "no AVX2 on this processor";
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const uint64_t seed = 20261232;
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    long long decided = 0, found = 0;
    const long long cases = 300000;
    for (long long i = 0; i < cases; i++)
    {
        float e_dx[3];
        for (int k = 0; k < 3; k++)
        {
            const int kind = (int)(rng() % 8);
            // Zero and negative zero steps are common for upright or level edges, so each takes an
            // eighth of the cases. The rest reach up to 2^13 in size, with either sign.
            e_dx[k] = kind == 0 ? 0.0f : kind == 1 ? -0.0f : (unit(rng) * 2.0f - 1.0f) * ldexpf(1.0f, (int)(rng() % 20) - 6);
            if (rng() % 200 == 0)
                e_dx[k] = rng() % 2 ? nan : inf;
        }
        // The inverse is worked out in double and handed to both functions, so a difference cannot
        // come from here. A zero step gives an infinite inverse, which both have to cope with.
        const double e_inv_dx[3] = { 1.0 / (double)e_dx[0], 1.0 / (double)e_dx[1], 1.0 / (double)e_dx[2] };
        // Grouped by edge and not by row: entry 4 * k + j is edge k of row j, so one load fetches
        // the same edge for four rows.
        float e[12];
        int remaining[4];
        for (int j = 0; j < 4; j++)
        {
            // One row in fifty has 65536 or more columns left, which is too long for the bounds to
            // tell; the others have fewer than 2000.
            remaining[j] = rng() % 50 == 0 ? 65536 + (int)(rng() % 10) : (int)(rng() % 2000);
            for (int k = 0; k < 3; k++)
            {
                // Crossing at some column or just past the row's end, then nudged by an ulp, or
                // anywhere at all.
                float cross = (float)(rng() % 2400) + (rng() % 4 == 0 ? 0.0f : unit(rng));
                // Puts the crossing on the column just after the row's last one, or a hair beyond
                // it, where a run that is one column off would show.
                if (rng() % 4 == 0)
                    cross = (float)(remaining[j] % 65536) + (rng() % 2 ? 0.0f : unit(rng) * 1e-3f);
                // With this value the edge becomes zero after cross columns: a crossing at 12 with
                // a step of 0.5 starts at -6. The ulp added below moves it to one side or the
                // other of a column.
                float v = -cross * e_dx[k];
                if (rng() % 3 == 0)
                    v = nextafterf(v, (rng() & 1) ? 1e38f : -1e38f);
                if (rng() % 5 == 0)
                    v = (unit(rng) * 2.0f - 1.0f) * ldexpf(1.0f, (int)(rng() % 24));
                if (rng() % 300 == 0)
                    v = rng() % 2 ? nan : -inf;
                e[4 * k + j] = v;
            }
        }
        int first4[4], last4[4];
        ImGui_ImplPixwerk_RunKind kind4[4];
        ImGui_ImplPixwerk_RunByBounds4(e, e_dx, e_inv_dx, remaining, kind4, first4, last4);
        for (int j = 0; j < 4; j++)
        {
            // Gathers row j's three edges back from the grouped array for the one-row function.
            const float row[3] = { e[j], e[4 + j], e[8 + j] };
            int first = 0, last = 0;
            const ImGui_ImplPixwerk_RunKind kind = ImGui_ImplPixwerk_RunByBounds(row, e_dx, e_inv_dx, remaining[j], &first, &last);
            ASSERT_EQ(kind4[j], kind) << "seed " << seed << ", case " << i << " row " << j;
            // First and last column are defined only for a row whose run was found; for other
            // kinds just the kind is compared.
            if (kind == ImGui_ImplPixwerk_RunKind_Found)
            {
                ASSERT_EQ(first4[j], first) << "seed " << seed << ", case " << i << " row " << j;
                ASSERT_EQ(last4[j], last) << "seed " << seed << ", case " << i << " row " << j;
                found++;
            }
            decided += kind != ImGui_ImplPixwerk_RunKind_Undecided;
        }
    }
    // Of 1.2 million rows, more than 30000 must have a run and more than 30000 must be told empty.
    // If nearly all were undecided, the two functions would agree without showing anything.
    EXPECT_GT(found, cases / 10) << "the cases hardly ever found a run";
    EXPECT_GT(decided - found, cases / 10) << "the cases hardly ever found a row empty";
}
#endif

#ifdef IMGUI_IMPL_PIXWERK_SSE2

// The scalar walk the register walk replaces: stop at the first covered column or at a negative
// edge that cannot grow, adding every step once per column passed.
int ScalarWalk(const float* e_dx, const bool* dead, const float* c_dx, const float* t_dx, bool carry_uv, int x, int xe, float* e, float* c, float* t)
{
    // Returns the column where the walk ended, or xe + 1 if the row ran out. The values are then
    // those of that column, since a step is added only after both tests have let the column pass.
    for (; x <= xe; x++)
    {
        if (e[0] >= 0.0f && e[1] >= 0.0f && e[2] >= 0.0f)
            break;
        // A negative edge that cannot grow will never be covered again in this row, so going on is
        // useless. The test is a negated >=, so a NaN edge marked as dead stops the walk as well.
        if ((!(e[0] >= 0.0f) && dead[0]) || (!(e[1] >= 0.0f) && dead[1]) || (!(e[2] >= 0.0f) && dead[2]))
            break;
        for (int k = 0; k < 3; k++) e[k] += e_dx[k];
        if (c_dx) for (int k = 0; k < 4; k++) c[k] += c_dx[k];
        if (carry_uv) for (int k = 0; k < 2; k++) t[k] += t_dx[k];
    }
    return x;
}

TEST(BenchPaths, RegisterWalkMatchesScalarWalk)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity(), tiny = std::numeric_limits<float>::denorm_min();
    struct Case { const char* Name; float E[3], Dx[3]; };
    // Two cases by numbers, from column 3: -7.3 with step 0.7 needs 11 additions to become 0.4, so
    // the walk stops at column 14. In the dying case 0.5 - 3 * 0.2 is negative after three
    // additions, so it ends at column 6, long before the first edge has climbed from -9 to 0.
    const Case cases[] = {
        { "covered at once",                    { 0.0f, 1.0f, 2.0f },   { 1.0f, -1.0f, 0.5f } },
        { "negative zero is covered",           { -0.0f, 1.0f, 2.0f },  { 1.0f, -1.0f, 0.5f } },
        { "reaches coverage mid-row",           { -7.3f, 1.0f, 50.0f }, { 0.7f, 0.0f, -0.25f } },
        { "dead edge at the start",             { -1.0f, 5.0f, 5.0f },  { 0.0f, 1.0f, 1.0f } },
        { "edge dies while the other grows",    { -9.0f, 0.5f, 5.0f },  { 1.0f, -0.2f, 1.0f } },
        { "not a number never covers",          { nan, 1.0f, 1.0f },    { 1.0f, 1.0f, 1.0f } },
        { "not a number step",                  { -1.0f, 1.0f, 1.0f },  { nan, 1.0f, 1.0f } },
        { "infinite step",                      { -1e30f, 1.0f, 1.0f }, { inf, 1.0f, 1.0f } },
        { "runs off the end of the row",        { -1000.0f, 1.0f, 1.0f }, { 0.3f, 0.0f, 0.0f } },
        { "subnormal steps",                    { -8.0f * tiny, 1.0f, 1.0f }, { tiny, 0.0f, 0.0f } },
        { "absorbed step never arrives",        { -1e8f, 1.0f, 1.0f },  { 1.0f, 0.0f, 0.0f } },
    };
    // Colour and coordinate values chosen to show rounding: steps that are not exact in binary,
    // one tiny step of 1e-7, and starts of -0, whose sign would be lost by one stray addition of
    // 0.
    const float c_dx[4] = { 0.1f, -0.3f, 1e-7f, -2.5f }, t_dx[2] = { 1.0f / 3.0f, -1e-3f };
    const float c0[4] = { 254.9f, 0.2f, -0.0f, 100.0f }, t0[2] = { 0.5f, -0.0f };
    for (const Case& tc : cases)
        for (int carry = 0; carry < 3; carry++)     // edges only, with colours, with colours and coordinates
        {
            // An edge is dead when its step is not above zero. Written this way, a NaN step counts
            // as dead too.
            const bool dead[3] = { !(tc.Dx[0] > 0.0f), !(tc.Dx[1] > 0.0f), !(tc.Dx[2] > 0.0f) };
            float e[3], c[4], t[2], we0 = tc.E[0], we1 = tc.E[1], we2 = tc.E[2], wc[4], wt[2];
            memcpy(e, tc.E, sizeof(e)); memcpy(c, c0, sizeof(c)); memcpy(t, t0, sizeof(t)); memcpy(wc, c0, sizeof(wc)); memcpy(wt, t0, sizeof(wt));
            // 38 columns, from 3 to 40, which is no multiple of four, so the register walk also
            // has to handle a remainder at the end of the row.
            const int xe = 40;
            const int expected_x = ScalarWalk(tc.Dx, dead, carry ? c_dx : nullptr, t_dx, carry == 2, 3, xe, e, c, t);
            int x = 3;
            ImGui_ImplPixwerk_WalkUncovered(tc.Dx, dead, carry ? c_dx : nullptr, t_dx, carry == 2, xe, &x, &we0, &we1, &we2, &wc[0], &wc[1], &wc[2], &wc[3], &wt[0], &wt[1]);
            EXPECT_EQ(x, expected_x) << tc.Name << " carry " << carry;
            EXPECT_EQ(Bits(we0), Bits(e[0])) << tc.Name;
            EXPECT_EQ(Bits(we1), Bits(e[1])) << tc.Name;
            EXPECT_EQ(Bits(we2), Bits(e[2])) << tc.Name;
            // Colours and coordinates are compared even when they are not carried. Both sides then
            // have to hold the starting values, so a walk that steps them anyway fails.
            for (int k = 0; k < 4; k++)
                EXPECT_EQ(Bits(wc[k]), Bits(c[k])) << tc.Name << " colour " << k << " carry " << carry;
            for (int k = 0; k < 2; k++)
                EXPECT_EQ(Bits(wt[k]), Bits(t[k])) << tc.Name << " coordinate " << k << " carry " << carry;
        }
}
#endif

} // namespace
