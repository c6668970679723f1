// Drawing: triangle rasteriser, rectangle fills and rectangle detection, through both the
// Fast and the Generic variants. The backend's source is included to reach its internals.
// Columns the triangle scan skipped without walking, so that the wide scenes can show they took that path.
static long long GSkippedColumns = 0;
// Both counting macros must be defined before the include of the backend source below, since the
// preprocessor picks them up while that source is compiled into this translation unit. The total
// only grows, so a test takes the value before and after its drawing and uses the difference.
#define IMGUI_IMPL_PIXWERK_COUNT_SKIPPED(n) (GSkippedColumns += (n))
// Pixels drawn by the several-at-a-time paths, so that the layout tests see them taken.
static long long GGroupedPixels = 0;
// RunLayoutScene reads this total around the draw that goes through the chosen access and adds the
// difference to that layout's own sum. The Generic draw that follows falls outside the measured
// interval.
#define IMGUI_IMPL_PIXWERK_COUNT_GROUPED(n) (GGroupedPixels += (n))
#include "imgui_impl_pixwerk.cpp"
#include "drawing_support.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <sstream>

using namespace drawing;

namespace {

const RGBA kWhite = { 255, 255, 255, 255 };
const RGBA kBlack = { 0, 0, 0, 255 };
const RGBA kPaper = { 17, 34, 51, 255 };     // background that no drawn colour below equals
// Opaque and different from kPaper in every channel, so Mask(kPaper) can tell a drawn pixel from
// an untouched one.
const RGBA kInk = { 200, 100, 50, 255 };

//-----------------------------------------------------------------------------
// Triangle rasteriser
//-----------------------------------------------------------------------------

struct CoverageCase
{
    const char* Name;
    // Vertex k is (X[k], Y[k]) in pixel units, where the centre of pixel (x, y) lies at (x + 0.5,
    // y + 0.5).
    float X[3], Y[3];
    int Width, Height;
    Clip ClipRect;          // X1 < 0: the whole canvas
    bool AnyVertexOrder;    // the arithmetic is exact, so every order and winding must agree
    const char* Expected;   // rows of '#' (drawn) and '.', separated by '|'
};

// Coverage is decided at pixel centres and a centre lying on an edge counts as inside, whichever
// edge it is. In the first case the long edge is x + y = 4, so pixel (x, y) is drawn when x + y +
// 1 <= 4: four pixels in row 0, three in row 1, and so on. The second case draws the pixels with x
// + y = 3 again, so triangles sharing an edge may both cover a pixel.
const CoverageCase kCoverageCases[] = {
    { "lower-left half of a 4x4 square, long edge through 4 centres",
      { 0, 4, 0 }, { 0, 0, 4 }, 5, 5, { 0, 0, -1, 0 }, true,
      "####.|###..|##...|#....|....." },
    { "upper-right half of the same square: the diagonal is covered again",
      { 4, 4, 0 }, { 0, 4, 4 }, 5, 5, { 0, 0, -1, 0 }, true,
      "...#.|..##.|.###.|####.|....." },
    { "collinear vertices through pixel centres draw nothing",
      { 0, 2, 4 }, { 0, 2, 4 }, 5, 5, { 0, 0, -1, 0 }, true,
      ".....|.....|.....|.....|....." },
    { "thin sliver whose top edge runs through the centres of row 0",
      { 0.5f, 3.5f, 0.5f }, { 0.5f, 0.5f, 0.6f }, 5, 2, { 0, 0, -1, 0 }, true,
      "####.|....." },
    { "small triangle around no pixel centre",
      { 1.2f, 1.7f, 1.2f }, { 1.2f, 1.2f, 1.7f }, 3, 3, { 0, 0, -1, 0 }, true,
      "...|...|..." },
    // 1.2f + 1.8f is exactly 3: the centre (1.5, 1.5) lies on the long edge, where the fused
    // edge function gives about +4.8e-9.
    { "centre on the long edge of a small triangle is drawn",
      { 1.2f, 1.8f, 1.2f }, { 1.2f, 1.2f, 1.8f }, 3, 3, { 0, 0, -1, 0 }, false,
      "...|.#.|..." },
    // The centre lies on the line y = x from (1.9, 1.9) to (1, 1), but the fused edge function
    // keeps the rounding error of (1 - 1.9) * (1.5 - 1.9) and comes out at -1.2e-9; an unfused
    // product difference would give exactly 0 and draw the pixel.
    { "edge function keeps the error of its first product",
      { 1, 1, 1.9f }, { 1, 1.2f, 1.9f }, 3, 3, { 0, 0, -1, 0 }, false,
      "...|...|..." },
    { "least X 3.5 includes column 3, greatest X 10 ends at column 9",
      { 3.5f, 10, 3.5f }, { 0, 0, 20 }, 12, 2, { 0, 0, -1, 0 }, true,
      "...#######..|...#######.." },
    { "clip rectangle (1, 1, 3, 3) keeps three pixels",
      { 0, 4, 0 }, { 0, 0, 4 }, 5, 5, { 1, 1, 3, 3 }, true,
      ".....|.##..|.#...|.....|....." },
    { "empty clip, x0 = x1",
      { 0, 4, 0 }, { 0, 0, 4 }, 5, 5, { 2, 0, 2, 5 }, true,
      ".....|.....|.....|.....|....." },
    { "empty clip, y0 = y1",
      { 0, 4, 0 }, { 0, 0, 4 }, 5, 5, { 0, 3, 5, 3 }, true,
      ".....|.....|.....|.....|....." },
    { "vertex at X = -1e30: the box starts at the clip, the inside is drawn",
      { -1e30f, 4, 4 }, { 0, 0, 4 }, 6, 5, { 0, 0, -1, 0 }, false,
      "####..|####..|####..|####..|......" },
    { "vertex at Y = +1e30: the box ends at the clip",
      { 0, 4, 0 }, { 0, 0, 1e30f }, 5, 5, { 0, 0, -1, 0 }, false,
      "####.|####.|####.|####.|####." },
    { "all vertices beyond X = -3e9: empty box",
      { -4e9f, -3.5e9f, -3.5e9f }, { 0, 0, 4 }, 4, 4, { 0, 0, -1, 0 }, true,
      "....|....|....|...." },
    { "all vertices beyond X = +3e9: empty box",
      { 4e9f, 3.5e9f, 3.5e9f }, { 0, 0, 4 }, 4, 4, { 0, 0, -1, 0 }, true,
      "....|....|....|...." },
    { "triangle entirely right of the clip",
      { 3, 5, 3 }, { 0, 0, 2 }, 5, 2, { 0, 0, 3, 2 }, true,
      ".....|....." },
};

// Each table row is drawn by both variants, in one or six vertex orders, over a background that no
// drawn colour equals. The picture of changed pixels is then compared as text, which makes a
// failure readable as a small drawing.
TEST(TriangleRasteriser, CoverageTable)
{
    for (const CoverageCase& tc : kCoverageCases)
    {
        // The first three orders are rotations with one winding, the last three are the same
        // rotations with the winding reversed. The order as stored comes first, so a count of one
        // means exactly the order written in the table.
        int orders[6][3] = { { 0, 1, 2 }, { 1, 2, 0 }, { 2, 0, 1 }, { 0, 2, 1 }, { 2, 1, 0 }, { 1, 0, 2 } };
        // Where the coordinates are not exactly representable or the products round, another
        // vertex order can round an edge value to the other side of zero. Those cases are pinned
        // only for the order given in the table.
        const int order_count = tc.AnyVertexOrder ? 6 : 1;
        for (Variant variant : kVariants)
            for (int o = 0; o < order_count; o++)
            {
                SCOPED_TRACE(testing::Message() << tc.Name << ", " << VariantName(variant) << ", vertex order " << orders[o][0] << orders[o][1] << orders[o][2]);
                Canvas canvas(tc.Width, tc.Height);
                canvas.Fill(kPaper);
                Vertex v[3];
                for (int k = 0; k < 3; k++)
                    v[k] = MakeVertex(tc.X[orders[o][k]], tc.Y[orders[o][k]], kInk);
                // A negative X1 can stand for "whole canvas" because the table's real clip
                // rectangles, the empty ones included, have X1 of 0 or more. An empty clip such as
                // (2, 0, 2, 5) is therefore passed on as it is.
                const Clip clip = tc.ClipRect.X1 < 0 ? canvas.Full() : tc.ClipRect;
                DrawTriangle(variant, canvas, nullptr, false, v[0], v[1], v[2], clip);
                EXPECT_EQ(canvas.Mask(kPaper), tc.Expected);
                for (int y = 0; y < canvas.Height; y++)
                    for (int x = 0; x < canvas.Width; x++)
                    {
                        // The three vertices share one colour, so interpolation has to reproduce
                        // it exactly at every covered pixel. A weight sum slightly off 1 that
                        // rounds to a neighbouring byte shows up here, although the mask would
                        // still match.
                        if (canvas.Get(x, y) != kPaper)
                        {
                            ASSERT_EQ(canvas.Get(x, y), kInk) << "pixel " << x << ", " << y;
                        }
                    }
            }
    }
}

// Colours interpolated in every vertex order and winding come out the same where the
// arithmetic is exact (doubled area 16, weights in sixteenths).
TEST(TriangleRasteriser, BothWindingsGiveTheSameColours)
{
    // The third vertex has alpha 128, so alpha varies across the triangle and the pixels are
    // blended with kPaper. The comparison therefore covers interpolated alpha and blending as well
    // as the colour channels.
    const Vertex v[3] = { MakeVertex(0, 0, RGBA{ 0, 64, 255, 255 }), MakeVertex(4, 0, RGBA{ 255, 0, 32, 255 }), MakeVertex(0, 4, RGBA{ 16, 255, 0, 128 }) };
    for (Variant variant : kVariants)
    {
        // The reference is drawn anew by each variant, so this test compares a variant with
        // itself. Agreement between Fast and Generic is the business of the random scenes further
        // down.
        Canvas reference(5, 5);
        reference.Fill(kPaper);
        DrawTriangle(variant, reference, nullptr, false, v[0], v[1], v[2], reference.Full());
        const int orders[5][3] = { { 1, 2, 0 }, { 2, 0, 1 }, { 0, 2, 1 }, { 2, 1, 0 }, { 1, 0, 2 } };
        for (const auto& o : orders)
        {
            Canvas canvas(5, 5);
            canvas.Fill(kPaper);
            DrawTriangle(variant, canvas, nullptr, false, v[o[0]], v[o[1]], v[o[2]], canvas.Full());
            EXPECT_EQ(canvas.Snapshot(), reference.Snapshot()) << VariantName(variant) << " order " << o[0] << o[1] << o[2];
        }
    }
}

// 255 * (x + 0.5) / 8 at the centres of row 0, rounded by ClampByte.
TEST(TriangleRasteriser, InterpolatesAtPixelCentres)
{
    // The canvas is not filled beforehand: the vertices are opaque, so the eight pixels of row 0
    // are simply overwritten. The last of them, with its centre at (7.5, 0.5), lies exactly on the
    // long edge x + y = 8 and is still covered.
    const Vertex p0 = MakeVertex(0, 0, RGBA{ 0, 0, 0, 255 });
    const Vertex p1 = MakeVertex(8, 0, RGBA{ 255, 0, 0, 255 });
    const Vertex p2 = MakeVertex(0, 8, RGBA{ 0, 0, 0, 255 });
    // Column 0 gives 255 * 0.5 / 8 = 15.94, hence 16, and column 4 gives 255 * 4.5 / 8 = 143.44,
    // hence 143. Sampling at the pixel's left corner instead of its centre would give 0 in column
    // 0.
    const int expected[8] = { 16, 48, 80, 112, 143, 175, 207, 239 };
    for (Variant variant : kVariants)
    {
        Canvas canvas(8, 8);
        DrawTriangle(variant, canvas, nullptr, false, p0, p1, p2, canvas.Full());
        for (int x = 0; x < 8; x++)
            EXPECT_EQ(canvas.Get(x, 0), (RGBA{ (ImU8)expected[x], 0, 0, 255 })) << VariantName(variant) << " column " << x;
    }
}

// The start values are computed at the box's first pixel, which the clip moves: the colours
// and texels must still be the ones of the unclipped triangle.
TEST(TriangleRasteriser, ClipDoesNotMoveTheInterpolation)
{
    // Each texel has its own colour (red steps by 40 per column, green by 60 per row), so sampling
    // even one texel off changes the pixel.
    Canvas texture(7, 5);
    for (int y = 0; y < 5; y++)
        for (int x = 0; x < 7; x++)
            texture.Set(x, y, RGBA{ (ImU8)(40 * x), (ImU8)(60 * y), (ImU8)(255 - 30 * x), 255 });
    const Vertex p0 = MakeVertex(0, 0, RGBA{ 255, 10, 200, 255 }, 0.0f, 0.0f);
    const Vertex p1 = MakeVertex(4, 0, RGBA{ 30, 255, 90, 255 }, 1.0f, 0.1f);
    const Vertex p2 = MakeVertex(0, 4, RGBA{ 120, 60, 255, 255 }, 0.2f, 1.0f);
    for (Variant variant : kVariants)
        for (const Surface* tex : { (const Surface*)nullptr, (const Surface*)&texture.Info })
        {
            SCOPED_TRACE(testing::Message() << VariantName(variant) << (tex ? " textured" : " untextured"));
            Canvas whole(5, 5), clipped(5, 5);
            whole.Fill(kPaper);
            clipped.Fill(kPaper);
            DrawTriangle(variant, whole, tex, false, p0, p1, p2, whole.Full());
            // The box now starts at pixel (1, 1) instead of (0, 0), so colour, U and V start from
            // other values than in the unclipped draw. Starting them at the box corner as if it
            // were the triangle's corner would shift everything by one pixel.
            DrawTriangle(variant, clipped, tex, false, p0, p1, p2, Clip{ 1, 1, 3, 3 });
            EXPECT_EQ(clipped.Mask(kPaper), ".....|.##..|.#...|.....|.....");
            // The loop covers the whole clip rectangle. Pixel (2, 2) is in it but outside the
            // triangle, so there both canvases must still show kPaper.
            for (int y = 1; y < 3; y++)
                for (int x = 1; x < 3; x++)
                    EXPECT_EQ(clipped.Get(x, y), whole.Get(x, y)) << "pixel " << x << ", " << y;
        }
}

// A translucent colour over two triangles sharing a diagonal through pixel centres.
TEST(TriangleRasteriser, SharedDiagonalIsBlendedTwice)
{
    const RGBA red_half = { 255, 0, 0, 128 };
    // Over white, green and blue keep 255 * (255 - 128) / 255 = 127 while red stays 255.
    const RGBA once = { 255, 127, 127, 255 };   // red at 128 over opaque white
    // The second blend takes 127 * 127 / 255 = 63.25 down to 63. The target's alpha stays at 255
    // throughout.
    const RGBA twice = { 255, 63, 63, 255 };    // and again over that
    for (Variant variant : kVariants)
    {
        Canvas canvas(4, 4);
        canvas.Fill(kWhite);
        // The two triangles tile the 4x4 square. Both include the centres on the shared diagonal,
        // which are the pixels with x + y = 3, so exactly those four are blended a second time.
        DrawTriangle(variant, canvas, nullptr, false, MakeVertex(0, 0, red_half), MakeVertex(4, 0, red_half), MakeVertex(0, 4, red_half), canvas.Full());
        DrawTriangle(variant, canvas, nullptr, false, MakeVertex(4, 0, red_half), MakeVertex(4, 4, red_half), MakeVertex(0, 4, red_half), canvas.Full());
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 4; x++)
                EXPECT_EQ(canvas.Get(x, y), x + y == 3 ? twice : once) << VariantName(variant) << " pixel " << x << ", " << y;
    }
}

// Not-a-number or infinite coordinates, and a doubled area beyond the float range, leave the
// target as it was; under the sanitizer run any float-to-int overflow on the way fails too.
TEST(TriangleRasteriser, NonFiniteCoordinatesLeaveTheTargetUnchanged)
{
    // A white texture would not alter the colour, so with it bound any pixel that does get drawn
    // shows up as plainly as without a texture. It also brings the U and V setup into the test.
    Canvas texture(2, 2);
    texture.Fill(kWhite);
    const float bad_values[] = { kNaN, kInf, -kInf };
    for (Variant variant : kVariants)
        for (const Surface* tex : { (const Surface*)nullptr, (const Surface*)&texture.Info })
        {
            // One coordinate at a time is spoiled, 3 values by 3 vertices by 2 axes, so that no
            // position escapes the check because another one was already refused.
            for (float bad : bad_values)
                for (int vertex = 0; vertex < 3; vertex++)
                    for (int axis = 0; axis < 2; axis++)
                    {
                        // The vertices are rebuilt on every pass, so exactly one coordinate is bad
                        // at any time.
                        Vertex v[3] = { MakeVertex(0, 0, kInk), MakeVertex(4, 0, kInk), MakeVertex(0, 4, kInk) };
                        (axis == 0 ? v[vertex].X : v[vertex].Y) = bad;
                        Canvas canvas(6, 6);
                        canvas.Fill(kPaper);
                        const std::vector<unsigned char> before = canvas.Snapshot();
                        DrawTriangle(variant, canvas, tex, false, v[0], v[1], v[2], canvas.Full());
                        EXPECT_EQ(canvas.Snapshot(), before) << VariantName(variant) << (tex ? " textured" : "") << ": vertex " << vertex << (axis ? " Y = " : " X = ") << bad;
                    }
            Canvas canvas(6, 6);
            canvas.Fill(kPaper);
            const std::vector<unsigned char> before = canvas.Snapshot();
            // All six coordinates are finite here, so testing the inputs alone would let this
            // triangle through. The difference 3e38 - (-3e38) = 6e38 already exceeds the largest
            // float, about 3.4e38, and the area becomes infinite or not a number.
            DrawTriangle(variant, canvas, tex, false, MakeVertex(-3e38f, -3e38f, kInk), MakeVertex(3e38f, -3e38f, kInk), MakeVertex(0, 3e38f, kInk), canvas.Full());
            EXPECT_EQ(canvas.Snapshot(), before) << VariantName(variant) << ": doubled area beyond the float range";
        }
}

// Exact values at a tie: the red of these pixel centres is exactly k + 0.5, and only the
// written operation order (fused weighted sums, steps added from the box's first centre) decides
// on which side of it the float lands. Unfused sums give the other byte.
TEST(TriangleRasteriser, TiesFollowTheWrittenArithmetic)
{
    // In the first case the centre (2.5, 1.5) is the midpoint of the first two vertices, so red is
    // (179 + 110) / 2 = 144.5, and the expected 144 means the computed float falls just below
    // that. In the second case the weights are 1.5/21, 1.5/21 and 18/21, which gives 2698.5 / 21 =
    // 128.5, and there the result is rounded up to 129. Rearranging the arithmetic in the
    // rasteriser can flip either value.
    const struct { float X[3], Y[3], R[3]; int Px, Py; int Red; } cases[] = {
        { { 2, 3, 0 }, { 2, 1, 1 }, { 179, 110, 232 }, 2, 1, 144 },   // exactly 144.5
        { { 2, 7, 8 }, { 3, 4, 0 }, { 254, 57, 124 }, 7, 0, 129 },
    };
    for (const auto& c : cases)
        for (Variant variant : kVariants)
        {
            Canvas canvas(8, 8);
            Vertex v[3];
            for (int k = 0; k < 3; k++)
                v[k] = MakeVertex(c.X[k], c.Y[k], RGBA{ (ImU8)c.R[k], 0, 0, 255 });
            DrawTriangle(variant, canvas, nullptr, false, v[0], v[1], v[2], canvas.Full());
            EXPECT_EQ(canvas.Get(c.Px, c.Py).R, c.Red) << VariantName(variant) << " pixel " << c.Px << ", " << c.Py;
        }
}

// The texel rule inside the triangle: scale Width - 1, clamped. Coordinates are kept away from
// ties, where the interpolated value may sit one float off.
TEST(TriangleRasteriser, TexelChoice)
{
    // With four texels the rule gives 0.17 * 3 + 0.5 = 1.01, texel 1, and 0.7 * 3 + 0.5 = 2.6,
    // texel 2. Coordinates outside 0 to 1 are clamped, not wrapped: 1.5 selects texel 3, where
    // wrapping would lead back to the middle.
    const struct { float U; int Texel; } cases[] = { { 0.0f, 0 }, { 0.17f, 1 }, { 0.7f, 2 }, { 1.0f, 3 }, { -0.5f, 0 }, { 1.5f, 3 } };
    // The same four texels are laid out once as a row and once as a column, so U and V are tested
    // separately. The other axis has size 1 and can select nothing but texel 0.
    Canvas row(4, 1), column(1, 4);
    for (int i = 0; i < 4; i++)
    {
        row.Set(i, 0, RGBA{ (ImU8)(50 * i + 20), 255, 255, 255 });
        column.Set(0, i, RGBA{ 255, (ImU8)(50 * i + 20), 255, 255 });
    }
    for (const auto& c : cases)
        for (Variant variant : kVariants)
            for (int axis = 0; axis < 2; axis++)
            {
                const Canvas& texture = axis == 0 ? row : column;
                const float u = axis == 0 ? c.U : 0.0f, v = axis == 0 ? 0.0f : c.U;
                Canvas canvas(6, 6);
                canvas.Fill(kPaper);
                // The three vertices carry the same texture coordinates, so every covered pixel
                // has to show the same texel. White vertices leave the texel's colour as it is.
                DrawTriangle(variant, canvas, &texture.Info, false, MakeVertex(0, 0, kWhite, u, v), MakeVertex(6, 0, kWhite, u, v), MakeVertex(0, 6, kWhite, u, v), canvas.Full());
                const RGBA expected = axis == 0 ? row.Get(c.Texel, 0) : column.Get(0, c.Texel);
                // The long edge is x + y = 6, so a centre is covered when x + y + 1 <= 6, which is
                // the loop's x + y < 6.
                for (int y = 0; y < 6; y++)
                    for (int x = 0; x + y < 6; x++)
                        ASSERT_EQ(canvas.Get(x, y), expected) << VariantName(variant) << (axis ? " V " : " U ") << c.U << " pixel " << x << ", " << y;
            }
}

// The rule is to add 0.5, cut off the fraction and limit the result to 0 to 255, so halves go up:
// 1.5 gives 2 and 254.5 gives 255. Not a number must end at 0 and the infinities at the nearer
// limit, because converting such a float straight to an integer is undefined in C++.
TEST(TriangleRasteriser, ClampByte)
{
    const struct { float In; int Out; } cases[] = {
        { -3.0f, 0 }, { 0.0f, 0 }, { 0.49f, 0 }, { 0.5f, 1 }, { 1.5f, 2 }, { 254.4f, 254 }, { 254.5f, 255 },
        { 300.0f, 255 }, { kNaN, 0 }, { kInf, 255 }, { -kInf, 0 },
        { 0.49999997f, 1 },   // the largest float below 0.5: its sum with 0.5 rounds to 1 in single precision
    };
    for (const auto& c : cases)
        EXPECT_EQ((int)ImGui_ImplPixwerk_ClampByte(c.In), c.Out) << "ClampByte(" << c.In << ")";
}

// Both limits are part of the range, and the range may consist of one value: with limits 0 and 0
// even INT_MIN and INT_MAX come out as 0. That is the situation of a texture one texel wide.
TEST(TriangleRasteriser, ClampInt)
{
    EXPECT_EQ(ImGui_ImplPixwerk_ClampInt(5, 0, 3), 3);
    EXPECT_EQ(ImGui_ImplPixwerk_ClampInt(-1, 0, 3), 0);
    EXPECT_EQ(ImGui_ImplPixwerk_ClampInt(2, 0, 3), 2);
    EXPECT_EQ(ImGui_ImplPixwerk_ClampInt(INT_MIN, 0, 0), 0);
    EXPECT_EQ(ImGui_ImplPixwerk_ClampInt(INT_MAX, 0, 0), 0);
}

// The texel rule shared by all paths: trunc(c * (size - 1) + 0.5), fused, clamped.
TEST(TexelRule, NearestTexelClampedAtTheBorders)
{
    // For size 4, 0.49 gives 0.49 * 3 + 0.5 = 1.97, texel 1, while 0.5 gives exactly 2. Coordinate
    // -0.3 gives -0.4, which still ends at texel 0. Size 1 multiplies by 0, so any finite
    // coordinate gives 0.5 and texel 0.
    const struct { float Coord; int Size; int Texel; } cases[] = {
        { 0.0f, 4, 0 }, { 0.17f, 4, 1 }, { 0.49f, 4, 1 }, { 0.5f, 4, 2 }, { 1.0f, 4, 3 },
        { -0.3f, 4, 0 }, { -0.2f, 4, 0 }, { 1.7f, 4, 3 }, { kNaN, 4, 0 }, { kInf, 4, 3 }, { -kInf, 4, 0 },
        { 1e30f, 4, 3 }, { -1e30f, 4, 0 }, { 0.7f, 1, 0 }, { 5.0f, 1, 0 },
        { 0.49999997f, 4, 1 },   // what an interpolated 0.5 often is
    };
    // The function takes the greatest index, Size - 1, and not the size. Passing the size would
    // scale by one too many and allow an index past the last texel.
    for (const auto& c : cases)
        EXPECT_EQ(ImGui_ImplPixwerk_TexelIndex(c.Coord, c.Size - 1), c.Texel) << "coordinate " << c.Coord << ", size " << c.Size;
}

// A 2 x 1 texture whose texel 0 is `texel` and texel 1 is loud, sampled at U = V = 0.
struct ModulationCase
{
    const char* Name;
    const ImGui_ImplPixwerk_PixelFormat* Format;  // null: no texture
    bool AlphaOnly;
    RGBA Texel;
    RGBA Vertex;
    RGBA Expected;      // what an untextured triangle of this colour draws; kPaper: nothing drawn
};

// Each case is drawn with its texture and compared with an untextured triangle in the colour the
// modulation should give. Blending is thus the same on both sides, and a translucent result needs
// no expected bytes worked out by hand.
TEST(TriangleRasteriser, TexelModulation)
{
    const ModulationCase cases[] = {
        { "RGBA texel (255, 255, 255, 255) leaves the colour as it is", Builtin(ImGui_ImplPixwerk_BuiltinFormat_RGBA8888), false, kWhite, RGBA{ 90, 160, 20, 200 }, RGBA{ 90, 160, 20, 200 } },
        { "RGBA texel multiplies every channel", Builtin(ImGui_ImplPixwerk_BuiltinFormat_RGBA8888), false, RGBA{ 128, 255, 0, 255 }, kWhite, RGBA{ 128, 255, 0, 255 } },
        { "a texture read through its own format", Builtin(ImGui_ImplPixwerk_BuiltinFormat_ABGR8888), false, RGBA{ 128, 255, 0, 255 }, kWhite, RGBA{ 128, 255, 0, 255 } },
        { "alpha-only texel 0 leaves the target unchanged", Builtin(ImGui_ImplPixwerk_BuiltinFormat_Alpha8), true, RGBA{ 255, 255, 255, 0 }, kInk, kPaper },
        { "alpha-only texel 255 draws the vertex colour", Builtin(ImGui_ImplPixwerk_BuiltinFormat_Alpha8), true, kWhite, kInk, kInk },
        { "alpha-only texel 128 halves alpha only", Builtin(ImGui_ImplPixwerk_BuiltinFormat_Alpha8), true, RGBA{ 255, 255, 255, 128 }, kInk, RGBA{ 200, 100, 50, 128 } },
        { "alpha-only flag on an RGBA texture ignores its colour", Builtin(ImGui_ImplPixwerk_BuiltinFormat_RGBA8888), true, RGBA{ 0, 0, 0, 128 }, kInk, RGBA{ 200, 100, 50, 128 } },
        { "alpha-only flag without a texture has no effect", nullptr, true, kWhite, kInk, kInk },
    };
    for (const ModulationCase& tc : cases)
        for (Variant variant : kVariants)
        {
            SCOPED_TRACE(testing::Message() << tc.Name << ", " << VariantName(variant));
            Canvas texture(2, 1, tc.Format ? tc.Format : nullptr);
            texture.Set(0, 0, tc.Texel);
            // Texel 1 differs from every texel 0 in the table, so sampling the wrong column would
            // change the drawn colour.
            texture.Set(1, 0, RGBA{ 1, 2, 3, 4 });
            Canvas canvas(5, 5), reference(5, 5);
            canvas.Fill(kPaper);
            reference.Fill(kPaper);
            const Vertex v[3] = { MakeVertex(0, 0, tc.Vertex), MakeVertex(4, 0, tc.Vertex), MakeVertex(0, 4, tc.Vertex) };
            DrawTriangle(variant, canvas, tc.Format ? &texture.Info : nullptr, tc.AlphaOnly, v[0], v[1], v[2], canvas.Full());
            // kPaper as the expected colour is a marker and not a colour to draw: the reference
            // stays untouched, and the textured triangle must leave its own canvas untouched too.
            if (tc.Expected != kPaper)
            {
                const Vertex w[3] = { MakeVertex(0, 0, tc.Expected), MakeVertex(4, 0, tc.Expected), MakeVertex(0, 4, tc.Expected) };
                DrawTriangle(variant, reference, nullptr, false, w[0], w[1], w[2], reference.Full());
            }
            EXPECT_EQ(canvas.Snapshot(), reference.Snapshot());
        }
}

//-----------------------------------------------------------------------------
// Rectangle fills
//-----------------------------------------------------------------------------

struct SpanCase
{
    const char* Name;
    // The rectangle's edges in pixel units, which may be fractional, reversed by nothing in the
    // table, and far beyond the target.
    float Left, Right, Top, Bottom;
    Clip ClipRect;          // X1 < 0: the whole 8 x 6 canvas
    int Xs, Xe, Ys, Ye;     // Xs > Xe: nothing drawn
};

const SpanCase kSpanCases[] = {
    { "whole-number corners", 0, 4, 0, 3, { 0, 0, -1, 0 }, 0, 3, 0, 2 },
    { "edges through pixel centres include both edge columns", 2.5f, 5.5f, 0.5f, 1.5f, { 0, 0, -1, 0 }, 2, 5, 0, 1 },
    { "between two columns of centres", 1.6f, 2.4f, 0, 3, { 0, 0, -1, 0 }, 1, 0, 0, 0 },
    { "between two rows of centres", 0, 4, 3.6f, 4.4f, { 0, 0, -1, 0 }, 1, 0, 0, 0 },
    { "one column", 1.2f, 1.8f, 0, 3, { 0, 0, -1, 0 }, 1, 1, 0, 2 },
    { "from x = -10 with the clip at 0", -10, 10, 1, 2, { 0, 0, -1, 0 }, 0, 7, 1, 1 },
    { "inside a clip rectangle", 0, 8, 0, 6, { 2, 1, 5, 4 }, 2, 4, 1, 3 },
    { "left of the clip", 0, 2, 0, 6, { 3, 0, 8, 6 }, 1, 0, 0, 0 },
    { "right of the clip", 5, 8, 0, 6, { 0, 0, 4, 6 }, 1, 0, 0, 0 },
    { "above the clip", 0, 8, 0, 2, { 0, 3, 8, 6 }, 1, 0, 0, 0 },
    { "below the clip", 0, 8, 4, 6, { 0, 0, 8, 3 }, 1, 0, 0, 0 },
    { "clip with x0 = x1", 0, 8, 0, 6, { 4, 0, 4, 6 }, 1, 0, 0, 0 },
    { "edges beyond the int range saturate, then clip", -1e30f, 1e30f, -3e9f, 3e9f, { 1, 1, 7, 5 }, 1, 6, 1, 4 },
    { "edges far right of the target", 3e9f, 1e30f, 0, 6, { 0, 0, -1, 0 }, 1, 0, 0, 0 },
};

TEST(RectangleFills, SpanTable)
{
    // A single white texel leaves the vertex colour unchanged whatever the coordinates are, so the
    // textured fill can be checked against the same table of spans.
    Canvas texture(1, 1);
    texture.Fill(kWhite);
    // The second colour has alpha 77 and takes the blending path. Blended over kPaper it still
    // differs from kPaper, which the mask relies on.
    const RGBA colours[] = { kInk, RGBA{ 200, 100, 50, 77 } };
    for (const SpanCase& tc : kSpanCases)
        for (Variant variant : kVariants)
            for (int kind = 0; kind < 3; kind++)   // opaque solid, translucent solid, textured
            {
                SCOPED_TRACE(testing::Message() << tc.Name << ", " << VariantName(variant) << ", fill " << kind);
                Canvas canvas(8, 6);
                canvas.Fill(kPaper);
                // The index is 1 for the translucent solid fill only. The opaque solid and the
                // textured fill both use the opaque colour.
                const Rect rect = MakeRect(tc.Left, tc.Top, tc.Right, tc.Bottom, colours[kind == 1]);
                const Clip clip = tc.ClipRect.X1 < 0 ? canvas.Full() : tc.ClipRect;
                if (kind < 2)
                    DrawSolidRect(variant, canvas, rect.Quad(), clip, colours[kind]);
                else
                    DrawTexturedRect(variant, canvas, texture.Info, false, rect.Quad(), clip);
                // The expected picture is built from inclusive spans. Where Xs is greater than Xe
                // no column satisfies both comparisons, so every row comes out as dots and the Ys
                // and Ye of that case do not matter.
                std::string expected;
                for (int y = 0; y < 6; y++)
                {
                    if (y) expected += '|';
                    for (int x = 0; x < 8; x++)
                        expected += (x >= tc.Xs && x <= tc.Xe && y >= tc.Ys && y <= tc.Ye) ? '#' : '.';
                }
                EXPECT_EQ(canvas.Mask(kPaper), expected);
            }
}

// Texture coordinates come from the rectangle's corners, not from the first drawn pixel.
TEST(RectangleFills, ClippingDoesNotShiftTheTexture)
{
    Canvas texture(20, 20);
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 20; x++)
            texture.Set(x, y, RGBA{ (ImU8)(12 * x), (ImU8)(12 * y), 7, 255 });
    // Four pairs of U and V in the corner order TopLeft, TopRight, BottomRight, BottomLeft. The
    // other rectangle tests use the same order.
    const float uv[8] = { 0, 0, 1, 0, 1, 1, 0, 1 };
    // The rectangle spans 20 pixels each way with its origin at (-10, -10), so only its
    // lower-right quarter lands on the 10x10 canvas. Pixel 0 must then show texel 10; a fill that
    // started the texture at the first drawn pixel would show texel 0.
    const Rect rect = MakeRect(-10, -10, 10, 10, kWhite, uv);
    for (Variant variant : kVariants)
    {
        Canvas canvas(10, 10);
        DrawTexturedRect(variant, canvas, texture.Info, false, rect.Quad(), canvas.Full());
        // Centre x + 0.5 is u = (x + 10.5) / 20, texel trunc(u * 19 + 0.5) = 10 + x.
        for (int y = 0; y < 10; y++)
            for (int x = 0; x < 10; x++)
                ASSERT_EQ(canvas.Get(x, y), texture.Get(10 + x, 10 + y)) << VariantName(variant) << " pixel " << x << ", " << y;
    }
}

// Counts reads through a surface's function slots while forwarding them.
struct ReadCounter
{
    // The counter and the two real functions are static, so one surface can be watched at a time.
    // Installing on another surface would send reads of the earlier one through the later one's
    // functions.
    static int Reads;
    static ImGui_ImplPixwerk_ReadRGBAFunc RealRGBA;
    static ImGui_ImplPixwerk_ReadAlphaFunc RealAlpha;
    static void RGBA_(const Surface& s, int x, int y, ImU8* r, ImU8* g, ImU8* b, ImU8* a) { Reads++; RealRGBA(s, x, y, r, g, b, a); }
    static ImU8 Alpha(const Surface& s, int x, int y) { Reads++; return RealAlpha(s, x, y); }
    // The real functions have to be saved before the slots are replaced. For the same reason
    // Install may run only once per surface: a second run would save the counting functions as the
    // real ones, and they would call themselves without end. It also sets the count back to zero.
    static void Install(Surface* s) { RealRGBA = s->ReadRGBA; RealAlpha = s->ReadAlpha; s->ReadRGBA = RGBA_; s->ReadAlpha = Alpha; Reads = 0; }
};
int ReadCounter::Reads = 0;
ImGui_ImplPixwerk_ReadRGBAFunc ReadCounter::RealRGBA = nullptr;
ImGui_ImplPixwerk_ReadAlphaFunc ReadCounter::RealAlpha = nullptr;

TEST(RectangleFills, OpaqueSolidFillOverwritesPoisonedPixelsExactly)
{
    // The list mixes four-byte, two-byte and three-byte pixels, so the fill is tested for each
    // pixel size.
    const ImGui_ImplPixwerk_BuiltinFormat formats[] = { ImGui_ImplPixwerk_BuiltinFormat_RGBA8888, ImGui_ImplPixwerk_BuiltinFormat_BGRA8888,
                                                        ImGui_ImplPixwerk_BuiltinFormat_ARGB8888, ImGui_ImplPixwerk_BuiltinFormat_ABGR8888,
                                                        ImGui_ImplPixwerk_BuiltinFormat_RGB565, ImGui_ImplPixwerk_BuiltinFormat_RGB888 };
    const Rect rect = MakeRect(1, 1, 5, 4, kInk);
    for (ImGui_ImplPixwerk_BuiltinFormat format : formats)
        for (Variant variant : kVariants)
        {
            Canvas canvas(6, 5, Builtin(format), 4);
            // Not every format in the list has a fast path. Drawing through the Fast variant makes
            // sense only where the surface says so, and the other formats are tested through
            // Generic alone.
            if (variant == Variant::Fast && !canvas.Info.UseFastPath)
                continue;
            SCOPED_TRACE(testing::Message() << "format " << (int)format << ", " << VariantName(variant));
            // The seed depends on the format only, so both variants start from the same poisoned
            // bytes and a failure repeats on the next run.
            Rng rng(0xBAD0 + (int)format);
            for (size_t i = 0; i < canvas.ByteCount(); i++)
                canvas.Bytes()[i] = (unsigned char)rng.Next();
            // Pixels outside the rectangle hold random bits, so they are later compared as bytes
            // with this copy and not through a colour, which would lose the bits a format does not
            // store.
            const std::vector<unsigned char> before = canvas.Snapshot();
            ReadCounter::Install(&canvas.Info);
            DrawSolidRect(variant, canvas, rect.Quad(), canvas.Full(), kInk);
            // A solid opaque fill has no need of the old pixel. Any read here means that the fill
            // went through the blending path, whose result could look right and yet depend on the
            // poison.
            EXPECT_EQ(ReadCounter::Reads, 0);
            const ImU32 packed = canvas.Info.Pack(canvas.Info, kInk.R, kInk.G, kInk.B, 255);
            const int bpp = canvas.Format->BytesPerPixel;
            for (int y = 0; y < 5; y++)
                for (int x = 0; x < 6; x++)
                {
                    // The rectangle runs from (1, 1) to (5, 4), which covers the centres of
                    // columns 1 to 4 and rows 1 to 3.
                    const bool inside = x >= 1 && x <= 4 && y >= 1 && y <= 3;
                    if (inside)
                        EXPECT_EQ(canvas.Raw(x, y), packed) << "pixel " << x << ", " << y;
                    else
                        EXPECT_EQ(0, memcmp(canvas.Bytes() + y * canvas.Pitch + x * bpp, &before[y * canvas.Pitch + x * bpp], bpp)) << "pixel " << x << ", " << y;
                }
            for (int y = 0; y < 5; y++)   // row padding
                EXPECT_EQ(0, memcmp(canvas.Bytes() + y * canvas.Pitch + 6 * bpp, &before[y * canvas.Pitch + 6 * bpp], 4));
        }
}

// Opaque drawing never reads the target, whichever path draws it.
TEST(RectangleFills, OpaqueDrawingNeverReadsTheTarget)
{
    Canvas texture(2, 2);
    texture.Fill(kWhite);
    Canvas canvas(8, 8, Builtin(ImGui_ImplPixwerk_BuiltinFormat_RGB565));
    // Only the target is watched. The texture is read through its own function slots, so sampling
    // it does not disturb the count.
    ReadCounter::Install(&canvas.Info);
    const Rect rect = MakeRect(0.5f, 0.5f, 6.5f, 7, kInk);
    const float uv[8] = { 0, 0, 1, 0, 1, 1, 0, 1 };
    const Rect textured = MakeRect(0, 0, 8, 8, kInk, uv);
    ImGui_ImplPixwerk_RenderSolidRectGeneric(canvas.Info, rect.Quad(), 0, 0, 8, 8, kInk.R, kInk.G, kInk.B, 255);
    // The quad has one colour and the texture coordinates MakeRect gives by default, so the
    // decision function must accept it. If it refused, nothing would be drawn and the read count
    // would prove nothing.
    EXPECT_TRUE(ImGui_ImplPixwerk_TryRenderQuadGeneric(canvas.Info, &texture.Info, false, rect.Quad(), 0, 0, 8, 8));
    ImGui_ImplPixwerk_RenderTexturedRectGeneric(canvas.Info, texture.Info, false, textured.Quad(), 0, 0, 8, 8);
    ImGui_ImplPixwerk_RenderTriangleGeneric(canvas.Info, &texture.Info, false, MakeVertex(0, 0, kInk), MakeVertex(8, 0, kInk), MakeVertex(0, 8, kInk), 0, 0, 8, 8);
    // One check covers the four draws above, as the count is not reset between them.
    EXPECT_EQ(ReadCounter::Reads, 0);
}

// An indexed target whose palette mapping counts its calls and always answers index 4.
int g_map_calls = 0;
// The answer is the same for any colour, so the test sees both how often the mapping was asked and
// whether its answer was what got written.
ImU32 CountingMapPaletteColor(const ImGui_ImplPixwerk_PixelFormat*, ImU8, ImU8, ImU8, ImU8) { g_map_calls++; return 4; }

TEST(RectangleFills, OpaqueSolidFillOfAnIndexedTargetLooksUpThePaletteOnce)
{
    static const ImU32 palette[6] = { IM_COL32(0, 0, 0, 255), IM_COL32(255, 255, 255, 255), IM_COL32(255, 0, 0, 255),
                                      IM_COL32(0, 255, 0, 255), IM_COL32(0, 0, 255, 255), IM_COL32(128, 128, 128, 255) };
    // The format starts zeroed and gets only the fields an 8-bit palette needs. The masks stay 0,
    // and the palette is what makes the surface an indexed one, as the assertion on its class
    // confirms.
    ImGui_ImplPixwerk_PixelFormat indexed = {};
    indexed.BitsPerPixel = 8;
    indexed.BytesPerPixel = 1;
    indexed.Palette = palette;
    indexed.PaletteSize = 6;
    indexed.MapPaletteColor = CountingMapPaletteColor;
    Canvas canvas(7, 6, &indexed);
    ASSERT_EQ(canvas.Info.FormatClass, ImGui_ImplPixwerk_FormatClass_Indexed);
    // 0xEE is 238 while the palette has 6 entries. The old pixels are thus not valid indices, and
    // the fill must neither read them nor look them up.
    memset(canvas.Bytes(), 0xEE, canvas.ByteCount());   // indices outside the palette
    ReadCounter::Install(&canvas.Info);
    g_map_calls = 0;
    const Rect rect = MakeRect(1, 1, 6, 5, kInk);
    ImGui_ImplPixwerk_RenderSolidRectGeneric(canvas.Info, rect.Quad(), 0, 0, 7, 6, kInk.R, kInk.G, kInk.B, 255);
    // The rectangle covers 5 by 4 pixels, so a lookup inside the pixel loop would be counted 20
    // times. The colour has to be mapped once, ahead of the loop.
    EXPECT_EQ(g_map_calls, 1);
    EXPECT_EQ(ReadCounter::Reads, 0);
    // Indices are compared raw: inside there must be the mapping's answer, 4, and everywhere else
    // the untouched 0xEE.
    for (int y = 0; y < 6; y++)
        for (int x = 0; x < 7; x++)
            EXPECT_EQ(canvas.Raw(x, y), (x >= 1 && x <= 5 && y >= 1 && y <= 4) ? 4u : 0xEEu) << "pixel " << x << ", " << y;
}

TEST(RectangleFills, TranslucentAndTransparentSolidFills)
{
    const RGBA red_half = { 255, 0, 0, 128 };
    for (Variant variant : kVariants)
    {
        // The square's diagonal runs through pixel centres; the fill blends it once, unlike two triangles.
        Canvas canvas(4, 4);
        canvas.Fill(kWhite);
        DrawSolidRect(variant, canvas, MakeRect(0, 0, 4, 4, red_half).Quad(), canvas.Full(), red_half);
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 4; x++)
                EXPECT_EQ(canvas.Get(x, y), (RGBA{ 255, 127, 127, 255 })) << VariantName(variant) << " pixel " << x << ", " << y;

        Canvas clear(4, 4);
        clear.Fill(kPaper);
        const std::vector<unsigned char> before = clear.Snapshot();
        // The corners carry opaque kInk while the colour passed to the fill has alpha 0. The
        // target must not change, so the fill has to go by the colour it is given and not by the
        // one in the vertices.
        DrawSolidRect(variant, clear, MakeRect(0, 0, 4, 4, kInk).Quad(), clear.Full(), RGBA{ 200, 100, 50, 0 });
        EXPECT_EQ(clear.Snapshot(), before) << VariantName(variant) << ": alpha 0";
    }
}

// Texture coordinates held constant over the rectangle select one texel by the texel rule.
TEST(RectangleFills, TexelChoice)
{
    // The widths of 1 matter because the scale Width - 1 is then 0, and every coordinate, even
    // 3.0, must end at texel 0.
    const struct { float U; int Width; int Texel; } cases[] = {
        { 0.0f, 4, 0 }, { 0.17f, 4, 1 }, { 0.49f, 4, 1 }, { 0.5f, 4, 2 }, { 1.0f, 4, 3 }, { -0.4f, 4, 0 }, { 1.3f, 4, 3 },
        { 0.0f, 1, 0 }, { 0.9f, 1, 0 }, { 3.0f, 1, 0 },
    };
    for (const auto& c : cases)
        for (Variant variant : kVariants)
        {
            Canvas texture(c.Width, 1);
            for (int x = 0; x < c.Width; x++)
                texture.Set(x, 0, RGBA{ (ImU8)(60 * x + 10), 255, 255, 255 });
            // U is the same at all four corners, so its steps across the rectangle are 0 and no
            // pixel may drift into a neighbouring texel.
            const float uv[8] = { c.U, 0, c.U, 0, c.U, 0, c.U, 0 };
            Canvas canvas(3, 2);
            DrawTexturedRect(variant, canvas, texture.Info, false, MakeRect(0, 0, 3, 2, kWhite, uv).Quad(), canvas.Full());
            for (int y = 0; y < 2; y++)
                for (int x = 0; x < 3; x++)
                    EXPECT_EQ(canvas.Get(x, y), texture.Get(c.Texel, 0)) << VariantName(variant) << " u " << c.U << " width " << c.Width;
        }
}

TEST(RectangleFills, TexturedFillModulation)
{
    const float uv[8] = { 0, 0, 1, 0, 1, 1, 0, 1 };
    const RGBA vertex = { 200, 100, 50, 255 };
    const ImU8 alphas[4] = { 0, 128, 255, 64 };
    for (Variant variant : kVariants)
    {
        // Alpha-only: r, g, b pass unchanged and alpha is multiplied by the texel's alpha.
        Canvas alpha_texture(4, 1, Builtin(ImGui_ImplPixwerk_BuiltinFormat_Alpha8));
        // The columns of the 4-pixel canvas have U at 0.125, 0.375, 0.625 and 0.875. Times 3 plus
        // 0.5 that is 0.875, 1.625, 2.375 and 3.125, so pixel x samples texel x and is drawn with
        // alphas[x].
        for (int x = 0; x < 4; x++)
            alpha_texture.Set(x, 0, RGBA{ 0, 0, 0, alphas[x] });
        Canvas canvas(4, 1), reference(4, 1);
        canvas.Fill(kPaper);
        reference.Fill(kPaper);
        DrawTexturedRect(variant, canvas, alpha_texture.Info, true, MakeRect(0, 0, 4, 1, vertex, uv).Quad(), canvas.Full());
        for (int x = 0; x < 4; x++)
        {
            // The reference is put together from solid fills one pixel wide. The edges x and x + 1
            // enclose only the centre x + 0.5, so neighbouring fills do not overlap and no pixel
            // is blended twice.
            const Rect pixel = MakeRect((float)x, 0, (float)x + 1, 1, vertex);
            DrawSolidRect(variant, reference, pixel.Quad(), reference.Full(), RGBA{ vertex.R, vertex.G, vertex.B, alphas[x] });
        }
        EXPECT_EQ(canvas.Snapshot(), reference.Snapshot()) << VariantName(variant) << ": alpha-only";

        // RGBA texture: every channel is multiplied.
        Canvas rgba_texture(2, 1);
        rgba_texture.Set(0, 0, RGBA{ 255, 0, 128, 255 });
        rgba_texture.Set(1, 0, RGBA{ 0, 255, 255, 255 });
        Canvas canvas2(2, 1);
        DrawTexturedRect(variant, canvas2, rgba_texture.Info, false, MakeRect(0, 0, 2, 1, vertex, uv).Quad(), canvas2.Full());
        // Blue is 50 * 128 / 255 = 25.1, which gives 25, while red passes unchanged and green is
        // multiplied by 0. The two pixels sample texels 0 and 1, from 0.25 + 0.5 and 0.75 + 0.5
        // after truncation.
        EXPECT_EQ(canvas2.Get(0, 0), (RGBA{ 200, 0, 25, 255 })) << VariantName(variant);
        EXPECT_EQ(canvas2.Get(1, 0), (RGBA{ 0, 100, 50, 255 })) << VariantName(variant);
    }
}

// Texture coordinates that change only with y: every pixel of a row samples one texel.
TEST(RectangleFills, CoordinatesChangingOnlyDownward)
{
    Canvas texture(3, 3);
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 3; x++)
            texture.Set(x, y, RGBA{ (ImU8)(80 * x), (ImU8)(80 * y), 9, 255 });
    // The two upper corners share (0, 0) and the two lower ones (1, 1). Along a row the
    // coordinates do not change, while down the rectangle U and V move together, so the texel
    // taken lies on the texture's diagonal.
    const float uv[8] = { 0, 0, 0, 0, 1, 1, 1, 1 };
    // Row centres y + 0.5 give u = v = (y + 0.5) / 8, hence texel trunc(2u + 0.5), none at a tie.
    const int texel_of_row[8] = { 0, 0, 1, 1, 1, 1, 2, 2 };
    for (Variant variant : kVariants)
    {
        Canvas canvas(5, 8);
        DrawTexturedRect(variant, canvas, texture.Info, false, MakeRect(0, 0, 5, 8, kWhite, uv).Quad(), canvas.Full());
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 5; x++)
                EXPECT_EQ(canvas.Get(x, y), texture.Get(texel_of_row[y], texel_of_row[y])) << VariantName(variant) << " pixel " << x << ", " << y;
    }
}

//-----------------------------------------------------------------------------
// Rectangle detection
//-----------------------------------------------------------------------------

TEST(RectangleDetection, NearEqualAndSameColor)
{
    // The tolerance is 0.0001 and a difference of exactly that much still counts as near. Two
    // equal infinities are not near each other, since their difference is not a number and every
    // comparison with it is false. This is how infinite corners fail detection.
    const struct { float A, B; bool Near; } near_cases[] = {
        { 10.0f, 10.00005f, true }, { 10.0f, 10.001f, false }, { 0.0f, 1e-4f, true }, { 0.0f, -1e-4f, true }, { 0.0f, 0.00011f, false },
        { kNaN, kNaN, false }, { kNaN, 0.0f, false }, { kInf, kInf, false }, { kInf, 1e38f, false },
    };
    for (const auto& c : near_cases)
        EXPECT_EQ(ImGui_ImplPixwerk_NearEqual(c.A, c.B), c.Near) << c.A << " ~ " << c.B;

    const Vertex p = MakeVertex(0, 0, kInk, 0.1f, 0.2f);
    EXPECT_TRUE(ImGui_ImplPixwerk_SameColor(p, MakeVertex(5, 7, kInk, 0.9f, 0.3f)));   // positions and UVs play no part
    for (int channel = 0; channel < 4; channel++)
    {
        // A fresh copy on every pass, so that exactly one channel differs from p.
        Vertex q = p;
        float* ch[4] = { &q.R, &q.G, &q.B, &q.A };
        *ch[channel] += 1.0f;
        EXPECT_FALSE(ImGui_ImplPixwerk_SameColor(p, q)) << "channel " << channel;
        *ch[channel] = kNaN;
        // Even a vertex compared with its own copy must be refused when a channel is not a number.
        // A comparison of the raw bytes would call them equal.
        Vertex r = q;
        EXPECT_FALSE(ImGui_ImplPixwerk_SameColor(r, q)) << "NaN channel " << channel;
    }
}

// Every sequence of six indices over four corner vertices, with the corners stored in every
// order: exactly those naming all four are accepted, and the slots follow the positions.
TEST(RectangleDetection, EveryIndexOrderAndVertexOrder)
{
    const float corner_x[4] = { 10, 30, 30, 10 }, corner_y[4] = { 20, 20, 40, 40 };   // TL, TR, BR, BL
    // std::next_permutation runs through all 24 orders only when it starts from the ascending one.
    int perm[4] = { 0, 1, 2, 3 };
    int checked = 0;
    do
    {
        // Decoys around the four vertices: the vertex offset must be honoured.
        std::vector<Vertex> vertices(10, MakeVertex(500, 500));
        // Vertex 3 + k holds corner perm[k], so index numbers say nothing about which corner they
        // name. Detection has to work that out from the positions.
        for (int k = 0; k < 4; k++)
            vertices[3 + k] = MakeVertex(corner_x[perm[k]], corner_y[perm[k]]);
        // Each code packs six indices of two bits, the first in the lowest bits, and 4^6 = 4096
        // codes cover every sequence. The usual 0 1 2 0 2 3 is code 4 + 32 + 512 + 3072 = 3620.
        for (int code = 0; code < 4096; code++)
        {
            // The two leading 9s sit before the index offset of 2 that is passed to the detection.
            // If the offset were ignored, they would be read as part of the shape.
            ImDrawIdx indices[8] = { 9, 9 };
            int seen = 0;
            for (int j = 0; j < 6; j++)
            {
                indices[2 + j] = (ImDrawIdx)((code >> (2 * j)) & 3);
                // One bit per vertex named. The value 15 means that all four occurred, which is
                // the only condition for acceptance here because the four positions always form a
                // proper rectangle.
                seen |= 1 << indices[2 + j];
            }
            ImGui_ImplPixwerk_Quad quad;
            const bool detected = ImGui_ImplPixwerk_DetectQuad(vertices.data(), indices, 3, 2, &quad);
            ASSERT_EQ(detected, seen == 15) << "vertex order " << perm[0] << perm[1] << perm[2] << perm[3] << ", index code " << code;
            if (!detected)
                continue;
            const ImGui_ImplPixwerk_RasterVertex* slots[4] = { quad.TopLeft, quad.TopRight, quad.BottomRight, quad.BottomLeft };
            // The slots point into the caller's vertex array instead of holding copies, so the
            // array has to outlive the quad. The comparison is exact, and the range check makes
            // sure that none of the decoys was picked.
            for (int corner = 0; corner < 4; corner++)
                ASSERT_TRUE(slots[corner]->X == corner_x[corner] && slots[corner]->Y == corner_y[corner] && slots[corner] >= &vertices[3] && slots[corner] <= &vertices[6])
                    << "vertex order " << perm[0] << perm[1] << perm[2] << perm[3] << ", index code " << code << ", corner " << corner;
            checked++;
        }
    } while (std::next_permutation(perm, perm + 4));
    // The count proves that the accepted branch really ran. By inclusion and exclusion, 4096 - 4 *
    // 729 + 6 * 64 - 4 = 1560 sequences name all four vertices.
    EXPECT_EQ(checked, 24 * 1560);   // 4^6 sequences, 1560 of them name all four vertices
}

struct DetectCase
{
    const char* Name;
    int VertexCount;
    float X[4], Y[4];
    ImDrawIdx Indices[6];
    bool Detected;
};

// Acceptance needs exactly four distinct indices, finite positions, a width and height above the
// tolerance, and one vertex for each corner of the box. Size alone is no reason to refuse: corners
// at 1e30 are accepted, and clipping deals with them later.
TEST(RectangleDetection, AcceptsAndRefuses)
{
    const DetectCase cases[] = {
        { "the Part's quad, indices 0 1 2 0 2 3", 4, { 10, 30, 30, 10 }, { 20, 20, 40, 40 }, { 0, 1, 2, 0, 2, 3 }, true },
        // Index 4 lies past the vertex array: detection must stop before reading any position.
        { "five distinct vertices", 4, { 10, 30, 30, 10 }, { 20, 20, 40, 40 }, { 0, 1, 2, 3, 4, 0 }, false },
        { "three distinct vertices", 4, { 10, 30, 30, 10 }, { 20, 20, 40, 40 }, { 0, 1, 2, 0, 1, 2 }, false },
        { "two numbers at one position", 4, { 10, 30, 30, 30 }, { 20, 20, 40, 40 }, { 0, 1, 2, 0, 2, 3 }, false },
        { "corner inside the tolerance, 10 and 10.00005", 4, { 10, 30, 30, 10.00005f }, { 20, 20, 40, 40 }, { 0, 1, 2, 0, 2, 3 }, true },
        { "corner inside the tolerance in y", 4, { 10, 30, 30, 10 }, { 20, 20.00005f, 40, 40 }, { 0, 1, 2, 0, 2, 3 }, true },
        { "corner outside the tolerance, 10 and 10.001", 4, { 10, 30, 30, 10.001f }, { 20, 20, 40, 40 }, { 0, 1, 2, 0, 2, 3 }, false },
        { "width 0.00008", 4, { 10, 10.00008f, 10.00008f, 10 }, { 20, 20, 40, 40 }, { 0, 1, 2, 0, 2, 3 }, false },
        { "height 0.00008", 4, { 10, 30, 30, 10 }, { 20, 20, 20.00008f, 20.00008f }, { 0, 1, 2, 0, 2, 3 }, false },
        // A corner within the tolerance of two slots goes to the first of them; another vertex fills the second.
        { "a corner near both TopRight and BottomRight goes to TopRight", 4, { 0, 10, 10, 0 }, { 0, 0.00009f, 0.00018f, 0.00018f }, { 0, 1, 2, 0, 2, 3 }, true },
        { "a corner near both TopLeft and BottomLeft goes to TopLeft", 4, { 0, 10, 10, 0 }, { 0.00009f, 0, 0.00018f, 0.00018f }, { 0, 1, 2, 0, 2, 3 }, true },
        { "zero width", 4, { 10, 10, 10, 10 }, { 20, 20, 40, 40 }, { 0, 1, 2, 0, 2, 3 }, false },
        { "a corner off the box", 4, { 10, 30, 30, 12 }, { 20, 20, 40, 40 }, { 0, 1, 2, 0, 2, 3 }, false },
        { "a parallelogram", 4, { 10, 30, 35, 15 }, { 20, 20, 40, 40 }, { 0, 1, 2, 0, 2, 3 }, false },
        { "NaN x in the first vertex", 4, { kNaN, 30, 30, 10 }, { 20, 20, 40, 40 }, { 0, 1, 2, 0, 2, 3 }, false },
        { "NaN y in a later vertex", 4, { 10, 30, 30, 10 }, { 20, 20, kNaN, 40 }, { 0, 1, 2, 0, 2, 3 }, false },
        { "infinite x", 4, { 10, kInf, kInf, 10 }, { 20, 20, 40, 40 }, { 0, 1, 2, 0, 2, 3 }, false },
        { "infinite y", 4, { 10, 30, 30, 10 }, { -kInf, -kInf, 40, 40 }, { 0, 1, 2, 0, 2, 3 }, false },
        { "huge but finite corners", 4, { -1e30f, 1e30f, 1e30f, -1e30f }, { -3e9f, -3e9f, 3e9f, 3e9f }, { 0, 1, 2, 0, 2, 3 }, true },
    };
    for (const DetectCase& tc : cases)
    {
        // The vector holds exactly the vertices of the case, so an index beyond them points past
        // its end and not at some spare element.
        std::vector<Vertex> vertices(tc.VertexCount);
        for (int k = 0; k < tc.VertexCount; k++)
            vertices[k] = MakeVertex(tc.X[k], tc.Y[k]);
        ImGui_ImplPixwerk_Quad quad;
        EXPECT_EQ(ImGui_ImplPixwerk_DetectQuad(vertices.data(), tc.Indices, 0, 0, &quad), tc.Detected) << tc.Name;
    }
}

TEST(RectangleDetection, AffineTextureMapping)
{
    // The mapping is linear when BottomRight equals TopRight + BottomLeft - TopLeft in both U and
    // V. In the sheared case that is 1 + 0.5 - 0 = 1.5 and 0.25 + 1 - 0 = 1.25, as given. Turns
    // and mirrorings pass the same test. A deviation of 0.00005 is still accepted, one of 0.01 is
    // not.
    const struct { const char* Name; float UV[8]; bool Linear; } cases[] = {
        { "straight", { 0, 0, 1, 0, 1, 1, 0, 1 }, true },
        { "quarter turn", { 0, 1, 0, 0, 1, 0, 1, 1 }, true },
        { "mirrored", { 1, 0, 0, 0, 0, 1, 1, 1 }, true },
        { "sheared", { 0, 0, 1, 0.25f, 1.5f, 1.25f, 0.5f, 1 }, true },
        { "glyph", { 0.25f, 0, 0.5f, 0, 0.5f, 0.125f, 0.25f, 0.125f }, true },
        { "BottomRight.U off by 0.00005", { 0, 0, 1, 0, 1.00005f, 1, 0, 1 }, true },
        { "BottomRight.U off by 0.01 (trapezoid)", { 0, 0, 1, 0, 1.01f, 1, 0, 1 }, false },
        { "BottomRight.V off by 0.01", { 0, 0, 1, 0, 1, 0.99f, 0, 1 }, false },
        { "NaN in BottomRight", { 0, 0, 1, 0, kNaN, 1, 0, 1 }, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImGui_ImplPixwerk_QuadHasLinearUV(MakeRect(2, 3, 12, 9, kInk, c.UV).Quad()), c.Linear) << c.Name;

    // Corners that detection accepted within its tolerance but that do not line up.
    Rect skewed = MakeRect(2, 3, 12, 9, kInk, cases[0].UV);
    // Corner 1 is TopRight, so the top edge now runs from y = 3 to y = 3.001. Its texture
    // coordinates are those of the straight case, so the refusal can come only from the positions.
    skewed.Corners[1].Y = 3.001f;
    EXPECT_FALSE(ImGui_ImplPixwerk_QuadHasLinearUV(skewed.Quad()));
}

TEST(RectangleDetection, ConstantTexel)
{
    Canvas texture(4, 4);
    // The outputs start at -7, which is no texel of any texture, so a write to them in the refused
    // cases below is noticed.
    int tx = -7, ty = -7;
    // With four texels per axis, 0.35 and 0.4 give 1.55 and 1.7, both texel 1, and 0.7 and 0.8
    // give 2.6 and 2.9, both texel 2. The corners differ in value and agree only after the texel
    // rule.
    const float same[8] = { 0.35f, 0.7f, 0.4f, 0.7f, 0.4f, 0.8f, 0.35f, 0.8f };   // all in texel (1, 2)
    EXPECT_TRUE(ImGui_ImplPixwerk_QuadGetConstantTexel(texture.Info, MakeRect(0, 0, 5, 5, kInk, same).Quad(), &tx, &ty));
    EXPECT_EQ(tx, 1);
    EXPECT_EQ(ty, 2);
    // Any one corner in another texel: false, and the outputs stay as they were.
    for (int corner = 0; corner < 4; corner++)
        for (int axis = 0; axis < 2; axis++)
        {
            float uv[8];
            memcpy(uv, same, sizeof(uv));
            // 0.9 * 3 + 0.5 = 3.2 selects texel 3, which is neither the column 1 nor the row 2 of
            // the other corners, so the change matters on either axis.
            uv[2 * corner + axis] = 0.9f;
            tx = ty = -7;
            EXPECT_FALSE(ImGui_ImplPixwerk_QuadGetConstantTexel(texture.Info, MakeRect(0, 0, 5, 5, kInk, uv).Quad(), &tx, &ty)) << "corner " << corner << " axis " << axis;
            EXPECT_EQ(tx, -7);
            EXPECT_EQ(ty, -7);
        }
}

// Nothing is expected in two different situations: the quad was refused and is left to the
// triangle path, or it was accepted but lies outside the clip. The Accepted field tells them
// apart.
enum class Drawn { Nothing, Solid, Textured };

struct DecisionCase
{
    const char* Name;
    int Texture;            // 0 none, 1 RGBA 4 x 1, 2 alpha-only 2 x 2, 3 RGBA 64 x 64, 4 RGBA 4 x 1 with the alpha-only flag
    float UV[8];
    int OddCorner;          // -1, or the corner whose channel below differs
    int OddChannel;         // 0 to 3: R, G, B, A; 4: R is not a number
    bool Outside;           // the rectangle lies outside the clip rectangle
    bool Accepted;
    Drawn Expect;
    RGBA SolidColour;       // for Drawn::Solid
    int TextureReads;       // -1: any number
};

// The decision between solid fill, textured fill and the triangle path, and what each draws.
TEST(RectangleDetection, Decision)
{
    // The colour is opaque with all channels away from 0, so the "differs by 1" cases can take 1
    // from any channel without leaving the byte range.
    const RGBA vertex = { 200, 100, 50, 255 };
    const DecisionCase cases[] = {
        { "one colour, no texture", 0, { 0, 0, 1, 0, 1, 1, 0, 1 }, -1, 0, false, true, Drawn::Solid, vertex, 0 },
        { "alpha of one corner differs by 1", 0, { 0 }, 2, 3, false, false, Drawn::Nothing, vertex, 0 },
        { "red of BottomLeft differs", 0, { 0 }, 3, 0, false, false, Drawn::Nothing, vertex, 0 },
        { "green of TopLeft differs", 0, { 0 }, 0, 1, false, false, Drawn::Nothing, vertex, 0 },
        { "a channel that is not a number", 0, { 0 }, 1, 4, false, false, Drawn::Nothing, vertex, 0 },
        { "all corners in one RGBA texel: solid fill of the product, one texel read", 1,
          { 0.3f, 0, 0.35f, 0, 0.35f, 0, 0.3f, 0 }, -1, 0, false, true, Drawn::Solid, RGBA{ 78, 78, 24, 255 }, 1 },
        { "all corners in one alpha-only texel: only alpha is multiplied", 2,
          { 0.1f, 0.1f, 0.2f, 0.1f, 0.2f, 0.2f, 0.1f, 0.2f }, -1, 0, false, true, Drawn::Solid, RGBA{ 200, 100, 50, 128 }, 1 },
        { "alpha-only flag on an RGBA texel: its colour is not used", 4,
          { 0.3f, 0, 0.35f, 0, 0.35f, 0, 0.3f, 0 }, -1, 0, false, true, Drawn::Solid, vertex, 1 },
        { "glyph-like quad: textured fill", 3, { 0.25f, 0, 0.5f, 0, 0.5f, 0.125f, 0.25f, 0.125f }, -1, 0, false, true, Drawn::Textured, vertex, -1 },
        { "quarter-turned texture: textured fill", 3, { 0, 1, 0, 0, 1, 0, 1, 1 }, -1, 0, false, true, Drawn::Textured, vertex, -1 },
        { "trapezoid in texture space: triangles", 3, { 0, 0, 1, 0, 1.01f, 1, 0, 1 }, -1, 0, false, false, Drawn::Nothing, vertex, -1 },
        { "varying UVs without a texture: solid fill", 0, { 0, 0, 1, 0, 0.3f, 0.7f, 0, 1 }, -1, 0, false, true, Drawn::Solid, vertex, 0 },
        { "outside the clip: consumed, nothing drawn", 0, { 0 }, -1, 0, true, true, Drawn::Nothing, vertex, 0 },
        { "textured and outside the clip: consumed, nothing drawn", 3, { 0, 0, 1, 0, 1, 1, 0, 1 }, -1, 0, true, true, Drawn::Nothing, vertex, -1 },
    };
    for (const DecisionCase& tc : cases)
        for (Variant variant : kVariants)
        {
            SCOPED_TRACE(testing::Message() << tc.Name << ", " << VariantName(variant));
            // The textures are built anew for every case and variant, so ReadCounter is installed
            // at most once on each surface.
            Canvas rgba4(4, 1), alpha2(2, 2, Builtin(ImGui_ImplPixwerk_BuiltinFormat_Alpha8)), rgba64(64, 64);
            rgba4.Set(0, 0, kWhite);
            // The product expected for this texel is 200 * 100 / 255 = 78.4, 100 * 200 / 255 =
            // 78.4 and 50 * 120 / 255 = 23.5, which round to 78, 78 and 24.
            rgba4.Set(1, 0, RGBA{ 100, 200, 120, 255 });   // u in [0.17, 0.5) selects texel 1
            rgba4.Set(2, 0, kBlack);
            rgba4.Set(3, 0, kBlack);
            alpha2.Fill(RGBA{ 0, 0, 0, 128 });
            for (int y = 0; y < 64; y++)
                for (int x = 0; x < 64; x++)
                    rgba64.Set(x, y, RGBA{ (ImU8)(4 * x), (ImU8)(4 * y), (ImU8)(x ^ y), (ImU8)(128 + x) });
            Canvas* textures[5] = { nullptr, &rgba4, &alpha2, &rgba64, &rgba4 };
            Canvas* texture = textures[tc.Texture];
            // Kind 4 sets the flag on an ordinary RGBA texture. This shows that the flag decides
            // how a texel is used, not the texture's format.
            const bool alpha_only = tc.Texture == 2 || tc.Texture == 4;

            Rect rect = MakeRect(2, 1, 14, 9, vertex, tc.UV);
            if (tc.OddCorner >= 0)
            {
                Vertex& v = rect.Corners[tc.OddCorner];
                float* ch[4] = { &v.R, &v.G, &v.B, &v.A };
                if (tc.OddChannel == 4)
                    v.R = kNaN;
                else
                    *ch[tc.OddChannel] -= 1.0f;
            }
            // The rectangle starts at x = 2 and the outside clip ends there, so the two only
            // touch. The last column in the clip has its centre at 1.5 and nothing may be drawn.
            const Clip clip = tc.Outside ? Clip{ 0, 0, 2, 10 } : Clip{ 0, 0, 16, 10 };
            Canvas canvas(16, 10), reference(16, 10);
            canvas.Fill(kPaper);
            reference.Fill(kPaper);
            // The count is reset by this call, so without a texture it still holds what an earlier
            // case left. That is why the check of the reads below also asks for a texture.
            if (texture)
                ReadCounter::Install(&texture->Info);
            const bool accepted = TryQuad(variant, canvas, texture ? &texture->Info : nullptr, alpha_only, rect.Quad(), clip);
            // The count is saved before the reference is drawn, since a textured reference reads
            // from the same counted texture.
            const int reads = ReadCounter::Reads;
            EXPECT_EQ(accepted, tc.Accepted);
            if (tc.TextureReads >= 0 && texture)
            {
                EXPECT_EQ(reads, tc.TextureReads);
            }
            if (tc.Expect == Drawn::Solid)
                DrawSolidRect(variant, reference, rect.Quad(), clip, tc.SolidColour);
            else if (tc.Expect == Drawn::Textured)
            {
                DrawTexturedRect(variant, reference, texture->Info, alpha_only, rect.Quad(), clip);
                // A single read would mean that the quad was taken as one constant texel and
                // filled solid.
                EXPECT_GT(reads, 1);
            }
            // For a refused quad both canvases still hold only kPaper. The decision must therefore
            // be made before the first pixel is written, or the triangles drawn afterwards would
            // blend over a partly filled area.
            EXPECT_EQ(canvas.Snapshot(), reference.Snapshot());
        }
}

//-----------------------------------------------------------------------------
// Fast against Generic: seeded random scenes
//-----------------------------------------------------------------------------

const ImGui_ImplPixwerk_BuiltinFormat k8888Formats[4] = { ImGui_ImplPixwerk_BuiltinFormat_RGBA8888, ImGui_ImplPixwerk_BuiltinFormat_BGRA8888,
                                                          ImGui_ImplPixwerk_BuiltinFormat_ARGB8888, ImGui_ImplPixwerk_BuiltinFormat_ABGR8888 };

// Positions as the frame driver may hand them over: fractional, whole, half, off-target,
// huge and now and then not finite.
float RandomCoord(Rng& rng, int extent)
{
    // Out of 100 draws, 35 are fractional, 20 whole, 15 on pixel centres, 10 in eighths, 6 huge, 3
    // not finite and the remaining 11 inside the target. Whole, half and eighth values are
    // frequent on purpose: they put centres exactly on edges, where a difference between the
    // variants is likeliest to show.
    const int kind = rng.Int(0, 99);
    if (kind < 35) return rng.Range(-4.0f, (float)extent + 4.0f);
    if (kind < 55) return (float)rng.Int(-2, extent + 2);
    if (kind < 70) return (float)rng.Int(-2, extent + 2) + 0.5f;
    if (kind < 80) return (float)rng.Int(-16, 8 * (extent + 2)) / 8.0f;
    if (kind < 86) { const float huge[6] = { -1e30f, 1e30f, -3e9f, 3e9f, -1e7f, 2e7f }; return huge[rng.Int(0, 5)]; }
    if (kind < 89) { const float bad[3] = { kNaN, kInf, -kInf }; return bad[rng.Int(0, 2)]; }
    return rng.Range(0.0f, (float)extent);
}

ImU8 RandomChannel(Rng& rng)
{
    // The values 0 and 255 each get an extra fifth of the draws, because fully transparent and
    // fully opaque pixels can take shortcuts that in-between values never reach.
    const int kind = rng.Int(0, 9);
    return kind < 2 ? 0 : kind < 4 ? 255 : (ImU8)rng.Int(0, 255);
}

RGBA RandomColour(Rng& rng)
{
    // The values in a braced list are evaluated from left to right, so the four channels consume
    // the random numbers in a fixed order and a seed gives the same colour again.
    RGBA c = { RandomChannel(rng), RandomChannel(rng), RandomChannel(rng), RandomChannel(rng) };
    return c;
}

float RandomUV(Rng& rng)
{
    const int kind = rng.Int(0, 9);
    if (kind == 0) return 0.0f;
    if (kind == 1) return 1.0f;
    if (kind == 2) return 0.5f;
    // A quarter of the texture's size beyond either border, so that clamping is exercised too.
    return rng.Range(-0.25f, 1.25f);
}

struct Scene
{
    int Width, Height, Padding;
    Clip ClipRect;
    std::vector<RGBA> Background;
    bool IsQuad;
    Vertex Vertices[4];
    // Filled for quads only. For a triangle the first three vertices are used in the order in
    // which they are stored.
    ImDrawIdx Indices[6];
    int TextureKind;        // 0 none, 1 RGBA8888, 2 BGRA8888, 3 Alpha8
    int TexWidth, TexHeight;
    std::vector<RGBA> Texels;
};

Scene MakeScene(Rng& rng)
{
    Scene sc;
    sc.Width = rng.Int(1, 24);
    sc.Height = rng.Int(1, 24);
    // The padding is 0, 4 or 8 bytes, so rows of four-byte pixels stay aligned.
    sc.Padding = 4 * rng.Int(0, 2);
    // The two ends are drawn independently and sorted on the next line. They may coincide, so
    // empty clip rectangles do occur among the scenes.
    const int cx0 = rng.Int(0, sc.Width), cx1 = rng.Int(0, sc.Width), cy0 = rng.Int(0, sc.Height), cy1 = rng.Int(0, sc.Height);
    sc.ClipRect = rng.Chance(30) ? Clip{ 0, 0, sc.Width, sc.Height } : Clip{ std::min(cx0, cx1), std::min(cy0, cy1), std::max(cx0, cx1), std::max(cy0, cy1) };
    for (int i = 0; i < sc.Width * sc.Height; i++)
        sc.Background.push_back(RandomColour(rng));
    sc.TextureKind = rng.Int(0, 3);
    // Textures one texel wide or high are made more frequent, as the scale Width - 1 is 0 for
    // them.
    sc.TexWidth = rng.Chance(15) ? 1 : rng.Int(1, 9);
    sc.TexHeight = rng.Chance(15) ? 1 : rng.Int(1, 9);
    // The texels are generated even when the scene uses no texture.
    for (int i = 0; i < sc.TexWidth * sc.TexHeight; i++)
        sc.Texels.push_back(RandomColour(rng));

    sc.IsQuad = rng.Chance(50);
    if (!sc.IsQuad)
    {
        for (int k = 0; k < 3; k++)
        {
            const float x = RandomCoord(rng, sc.Width), y = RandomCoord(rng, sc.Height);
            sc.Vertices[k] = MakeVertex(x, y, RandomColour(rng), RandomUV(rng), RandomUV(rng));
        }
        return sc;
    }

    // A rectangle, sometimes with corners jittered inside or beyond the detection tolerance.
    float x0 = RandomCoord(rng, sc.Width), x1 = RandomCoord(rng, sc.Width), y0 = RandomCoord(rng, sc.Height), y1 = RandomCoord(rng, sc.Height);
    // With a coordinate that is not a number the comparison is false and the pair stays as drawn.
    // Such rectangles are kept in the scenes on purpose, to be refused by detection.
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    const RGBA colour = RandomColour(rng);
    float uv[8];
    const int uv_mode = rng.Int(0, 3);
    if (uv_mode == 0)   // affine, possibly turned, mirrored or sheared
    {
        // The third corner is the first plus both steps, which makes the mapping linear whatever
        // steps are drawn. Quads of this kind can reach the textured fill, while most with four
        // random corners have to fall back to triangles.
        const float u = RandomUV(rng), v = RandomUV(rng), ux = rng.Range(-1, 1), vx = rng.Range(-1, 1), uy = rng.Range(-1, 1), vy = rng.Range(-1, 1);
        const float c[8] = { u, v, u + ux, v + vx, u + ux + uy, v + vx + vy, u + uy, v + vy };
        memcpy(uv, c, sizeof(uv));
    }
    else if (uv_mode == 1)   // one point of the texture
    {
        const float u = RandomUV(rng), v = RandomUV(rng);
        for (int k = 0; k < 4; k++) { uv[2 * k] = u; uv[2 * k + 1] = v; }
    }
    else
        for (float& c : uv)
            c = RandomUV(rng);
    const Rect rect = MakeRect(x0, y0, x1, y1, colour, uv);
    Vertex corners[4] = { rect.Corners[0], rect.Corners[1], rect.Corners[2], rect.Corners[3] };
    if (rng.Chance(15))
    {
        // The step 0.00005 lies inside the detection tolerance of 0.0001 and 0.002 lies outside
        // it, so the scenes reach both sides of the decision.
        Vertex& v = corners[rng.Int(0, 3)];
        (rng.Chance(50) ? v.X : v.Y) += rng.Chance(50) ? 5e-5f : 2e-3f;
    }
    if (rng.Chance(10))
    {
        // One corner gets a channel of its own, which normally makes the quad a case for
        // triangles.
        Vertex& v = corners[rng.Int(0, 3)];
        float* ch[4] = { &v.R, &v.G, &v.B, &v.A };
        *ch[rng.Int(0, 3)] = (float)rng.Int(0, 255);
    }
    // Corners stored in a random order, named by one of the index patterns Dear ImGui and others emit.
    int order[4] = { 0, 1, 2, 3 };
    // A Fisher-Yates shuffle. The entry order[k] is the place in the vertex array where corner k
    // will be stored.
    for (int k = 3; k > 0; k--)
        std::swap(order[k], order[rng.Int(0, k)]);
    for (int k = 0; k < 4; k++)
        sc.Vertices[order[k]] = corners[k];
    // Each pattern names all four corners, which is all that detection asks of the indices. The
    // triangles of the fourth pattern overlap instead of tiling the rectangle, so its outcome
    // depends on whether the quad path or the triangle path takes it, and both variants must
    // choose alike.
    const int patterns[5][6] = { { 0, 1, 2, 0, 2, 3 }, { 0, 1, 2, 2, 3, 0 }, { 2, 3, 0, 2, 0, 1 }, { 0, 1, 2, 1, 2, 3 }, { 0, 2, 1, 0, 3, 2 } };
    const int* pattern = patterns[rng.Int(0, 4)];
    // The pattern counts corners, and order translates that into stored positions. Writing the
    // pattern directly would connect the wrong corners after the shuffle.
    for (int j = 0; j < 6; j++)
        sc.Indices[j] = (ImDrawIdx)order[pattern[j]];
    return sc;
}

// Draws the scene's shape the way the frame driver does: a rectangle where detection and the
// decision take it, otherwise triangles.
bool DrawScene(Variant variant, Canvas& target, const Surface* texture, const Scene& sc)
{
    const bool alpha_only = texture && texture->IsAlpha8;
    const Clip c = sc.ClipRect;
    if (!sc.IsQuad)
    {
        DrawTriangle(variant, target, texture, alpha_only, sc.Vertices[0], sc.Vertices[1], sc.Vertices[2], c);
        return false;
    }
    ImGui_ImplPixwerk_Quad quad;
    // The quad is filled in only when detection succeeds, so TryQuad has to stand second in this
    // condition. A quad that it refuses has not been touched and is drawn as two triangles below.
    if (ImGui_ImplPixwerk_DetectQuad(sc.Vertices, sc.Indices, 0, 0, &quad) && TryQuad(variant, target, texture, alpha_only, quad, c))
        return true;
    for (int t = 0; t < 2; t++)
        DrawTriangle(variant, target, texture, alpha_only, sc.Vertices[sc.Indices[3 * t]], sc.Vertices[sc.Indices[3 * t + 1]], sc.Vertices[sc.Indices[3 * t + 2]], c);
    return false;
}

std::string DescribePixel(const char* what, int x, int y, RGBA a, RGBA b)
{
    std::ostringstream os;
    os << what << " at pixel (" << x << ", " << y << "): " << a << " against " << b;
    return os.str();
}

struct SceneStats
{
    int Changed = 0;        // format runs in which the target changed
    int Rectangles = 0;     // format runs in which a rectangle fill took the shape
};

// Runs one random scene through both variants in the four 8888 formats. Returns "" or what differed.
std::string RunScene(uint64_t seed, int case_index, SceneStats* stats)
{
    // The generator is seeded from the seed and the scene's number alone and not carried over from
    // the scene before. Any failing scene can therefore be replayed by itself, without running
    // those ahead of it.
    Rng rng(seed + 0x9E3779B97F4A7C15ull * (uint64_t)(case_index + 1));
    const Scene sc = MakeScene(rng);
    const ImGui_ImplPixwerk_BuiltinFormat tex_formats[4] = { ImGui_ImplPixwerk_BuiltinFormat_RGBA8888, ImGui_ImplPixwerk_BuiltinFormat_RGBA8888,
                                                             ImGui_ImplPixwerk_BuiltinFormat_BGRA8888, ImGui_ImplPixwerk_BuiltinFormat_Alpha8 };
    Canvas texture(sc.TexWidth, sc.TexHeight, Builtin(tex_formats[sc.TextureKind]));
    for (int y = 0; y < sc.TexHeight; y++)
        for (int x = 0; x < sc.TexWidth; x++)
            texture.Set(x, y, sc.Texels[y * sc.TexWidth + x]);
    const Surface* tex = sc.TextureKind ? &texture.Info : nullptr;

    // Filled in row order during the first pass over the formats, so that pixel (x, y) is found at
    // y * Width + x in the later passes.
    std::vector<RGBA> first_format;
    for (ImGui_ImplPixwerk_BuiltinFormat format : k8888Formats)
    {
        Canvas fast(sc.Width, sc.Height, Builtin(format), sc.Padding), generic(sc.Width, sc.Height, Builtin(format), sc.Padding);
        if (!fast.Info.UseFastPath)
            return "the 8888 target did not take the fast path";
        for (int y = 0; y < sc.Height; y++)
            for (int x = 0; x < sc.Width; x++)
            {
                fast.Set(x, y, sc.Background[y * sc.Width + x]);
                generic.Set(x, y, sc.Background[y * sc.Width + x]);
            }
        for (int y = 0; y < sc.Height; y++)   // row padding as a canary
        {
            memset(fast.Bytes() + y * fast.Pitch + sc.Width * 4, 0xA5, (size_t)sc.Padding);
            memset(generic.Bytes() + y * generic.Pitch + sc.Width * 4, 0xA5, (size_t)sc.Padding);
        }
        // One copy serves both targets, since they were given the same background and the same
        // padding bytes.
        const std::vector<unsigned char> before = fast.Snapshot();

        const bool fast_took = DrawScene(Variant::Fast, fast, tex, sc);
        const bool generic_took = DrawScene(Variant::Generic, generic, tex, sc);
        std::ostringstream where;
        where << "format " << (int)format << ": ";
        if (fast_took != generic_took)
            return where.str() + "the variants disagree on taking the rectangle";
        // Counts a shape also when it was taken and then lay outside the clip, because the
        // decision reports that as accepted.
        stats->Rectangles += fast_took;
        // The quick comparison covers the whole buffer, and the search for the first differing
        // pixel runs only after a mismatch. If the difference lies in the padding the search finds
        // nothing, and the next check reports it.
        if (memcmp(fast.Bytes(), generic.Bytes(), fast.ByteCount()) != 0)
            for (int y = 0; y < sc.Height; y++)
                for (int x = 0; x < sc.Width; x++)
                    if (fast.Raw(x, y) != generic.Raw(x, y))
                        return where.str() + DescribePixel("Fast and Generic differ", x, y, fast.Get(x, y), generic.Get(x, y));
        for (int y = 0; y < sc.Height; y++)
            if (memcmp(fast.Bytes() + y * fast.Pitch + sc.Width * 4, &before[y * fast.Pitch + sc.Width * 4], (size_t)sc.Padding) != 0 ||
                memcmp(generic.Bytes() + y * generic.Pitch + sc.Width * 4, &before[y * fast.Pitch + sc.Width * 4], (size_t)sc.Padding) != 0)
                return where.str() + "row padding was written";
        if (fast.Snapshot() != before)
            stats->Changed++;
        for (int y = 0; y < sc.Height; y++)
            for (int x = 0; x < sc.Width; x++)
            {
                // The clip rectangle includes X0 and Y0 and excludes X1 and Y1. Looking at the
                // Fast target alone is enough, because both were found equal above.
                const bool inside = x >= sc.ClipRect.X0 && x < sc.ClipRect.X1 && y >= sc.ClipRect.Y0 && y < sc.ClipRect.Y1;
                const RGBA now = fast.Get(x, y), was = sc.Background[y * sc.Width + x];
                if (!inside && now != was)
                    return where.str() + DescribePixel("written outside the clip rectangle", x, y, now, was);
                // Colours are compared after decoding, since the bytes of the four formats differ
                // by design. A swapped channel in one format's fast path, made alike in both
                // variants, would be found only here.
                if (format == k8888Formats[0])
                    first_format.push_back(now);
                else if (now != first_format[y * sc.Width + x])
                    return where.str() + DescribePixel("differs from RGBA8888", x, y, now, first_format[y * sc.Width + x]);
            }
    }
    return std::string();
}

uint64_t EnvNumber(const char* name, uint64_t fallback)
{
    const char* text = getenv(name);
    // A variable that is unset or empty gives the fallback. Base 0 lets strtoull accept
    // hexadecimal with 0x as well, and it reads a leading 0 as octal.
    return text && *text ? strtoull(text, nullptr, 0) : fallback;
}

// Other seeds with PIXWERK_DRAWING_SEED; PIXWERK_DRAWING_CASES scenes from PIXWERK_DRAWING_FIRST on.
TEST(FastAgainstGeneric, RandomScenesGiveIdenticalBytesInEvery8888Format)
{
    const uint64_t seed = EnvNumber("PIXWERK_DRAWING_SEED", 20261221);
    const int first = (int)EnvNumber("PIXWERK_DRAWING_FIRST", 0);
    const int cases = (int)EnvNumber("PIXWERK_DRAWING_CASES", 20000);
    SceneStats stats;
    for (int i = first; i < first + cases; i++)
    {
        const std::string failure = RunScene(seed, i, &stats);
        // The test stops at the first failing scene and prints the settings that replay just that
        // one. RunScene returns text and does not assert itself, so the seed and the scene number
        // can be added here.
        if (!failure.empty())
        {
            ADD_FAILURE() << "seed " << seed << ", scene " << i << ": " << failure << "\n  replay: PIXWERK_DRAWING_SEED=" << seed
                          << " PIXWERK_DRAWING_FIRST=" << i << " PIXWERK_DRAWING_CASES=1 drawing_tests --gtest_filter=FastAgainstGeneric.*";
            return;
        }
    }
    if (cases < 1000)   // a replay: too few scenes for the statistics below
        return;
    // The scenes must actually draw, and reach the rectangle fills, for the comparison to mean anything.
    EXPECT_GT(stats.Changed, cases);          // of 4 * cases format runs
    // Together the two limits ask that more than a quarter of the 4 * cases format runs change the
    // target and more than an eighth of them go through a rectangle fill.
    EXPECT_GT(stats.Rectangles, cases / 2);
}

// Wide targets (rows of 1024 columns and more) and a tall narrow one, with long thin triangles at
// every slope: most of each wide row is uncovered and skipped without walking, while the narrow
// rows are short enough to walk. Fast against Generic in every 8888 format, nothing outside the
// clip rectangle, and every wide family must take the skip.
TEST(FastAgainstGeneric, LongThinTrianglesOnWideTargets)
{
    struct Family { const char* Name; int Width, Height; bool MustSkip; };
    const Family families[] = { { "wide", 1300, 48, true }, { "very wide", 2600, 16, true }, { "tall narrow", 20, 1200, false } };
    const uint64_t seed = EnvNumber("PIXWERK_DRAWING_SEED", 20261230);
    Canvas texture(5, 3, Builtin(ImGui_ImplPixwerk_BuiltinFormat_RGBA8888));
    // The texture has a generator of its own, so its size does not influence which triangles the
    // families get.
    Rng trng(seed);
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 5; x++)
            texture.Set(x, y, RandomColour(trng));
    for (const Family& fam : families)
    {
        Rng rng(seed ^ (uint64_t)fam.Width);
        // The counter is never reset, so each family measures its own share as a difference.
        const long long skipped_before = GSkippedColumns;
        for (int i = 0; i < 60; i++)
        {
            // The half turn is divided into 60 slices of 3 degrees with one random angle in each.
            // This guarantees slopes from flat to steep, which purely random angles would not.
            const float angle = 3.14159265f * ((float)i + rng.Unit()) / 60.0f;
            // Each end lies 1.5 times the sum of width and height away from a point on the target,
            // so the triangle runs off the target at both ends.
            const float len = 1.5f * (float)(fam.Width + fam.Height), dx = cosf(angle) * len, dy = sinf(angle) * len;
            const float cx = rng.Range(0.0f, (float)fam.Width), cy = rng.Range(0.0f, (float)fam.Height), w = rng.Range(0.3f, 4.0f);
            // The third vertex is the second one moved by w at a right angle to the long
            // direction. The triangle is thus at most about 4 pixels thick and tapers to a point
            // at the first vertex.
            Vertex p[3] = { MakeVertex(cx - dx, cy - dy, RandomColour(rng), RandomUV(rng), RandomUV(rng)),
                            MakeVertex(cx + dx, cy + dy, RandomColour(rng), RandomUV(rng), RandomUV(rng)),
                            MakeVertex(cx + dx - sinf(angle) * w, cy + dy + cosf(angle) * w, RandomColour(rng), RandomUV(rng), RandomUV(rng)) };
            if (rng.Chance(30))
                for (Vertex& v : p) { v.X = roundf(v.X * 2.0f) * 0.5f; v.Y = roundf(v.Y * 2.0f) * 0.5f; }   // edges through pixel centres
            const int tex_kind = rng.Int(0, 2);     // none, one texel, sampled
            // At 0.5 in both directions the 5x3 texture gives 0.5 * 4 + 0.5 = 2.5 and 0.5 * 2 +
            // 0.5 = 1.5, so every pixel uses texel (2, 1).
            if (tex_kind == 1)
                for (Vertex& v : p) { v.U = 0.5f; v.V = 0.5f; }
            const Surface* tex = tex_kind ? &texture.Info : nullptr;
            // The clip is moved in by up to three pixels on each side, so skipped and walked
            // columns start away from the row's beginning and the border can show stray writes.
            const Clip clip = { rng.Int(0, 3), rng.Int(0, 3), fam.Width - rng.Int(0, 3), fam.Height - rng.Int(0, 3) };
            for (ImGui_ImplPixwerk_BuiltinFormat format : k8888Formats)
            {
                Canvas fast(fam.Width, fam.Height, Builtin(format)), generic(fam.Width, fam.Height, Builtin(format));
                // Random words over the whole storage, the same in both targets, so a pixel
                // written or left out by mistake is very unlikely to match by chance.
                for (size_t k = 0; k < fast.Storage.size(); k++)
                    fast.Storage[k] = generic.Storage[k] = (uint32_t)rng.Next();
                const std::vector<unsigned char> before = fast.Snapshot();
                DrawTriangle(Variant::Fast, fast, tex, false, p[0], p[1], p[2], clip);
                DrawTriangle(Variant::Generic, generic, tex, false, p[0], p[1], p[2], clip);
                // The comparison is made inside ASSERT_TRUE, which keeps a failure from printing
                // two buffers of up to a quarter of a megabyte.
                ASSERT_TRUE(fast.Snapshot() == generic.Snapshot()) << "seed " << seed << ", " << fam.Name << " triangle " << i << " format " << (int)format;
                for (int y = 0; y < fam.Height; y++)
                    for (int x = 0; x < fam.Width; x++)
                        if (x < clip.X0 || x >= clip.X1 || y < clip.Y0 || y >= clip.Y1)
                        {
                            ASSERT_EQ(memcmp(fast.Bytes() + (size_t)y * fast.Pitch + x * 4, &before[(size_t)y * fast.Pitch + x * 4], 4), 0)
                                << fam.Name << " triangle " << i << ": pixel (" << x << ", " << y << ") outside the clip rectangle was written";
                        }
            }
        }
        if (fam.MustSkip)
        {
            // The wide family covers 1300 * 48 = 62400 pixels per draw, over 60 triangles and 4
            // formats. Thin triangles leave most of these uncovered, so 100000 skipped columns is
            // a low bar that fails only if the skip hardly ever happens.
            EXPECT_GT(GSkippedColumns - skipped_before, 100000) << fam.Name << ": no row start was skipped";
        }
    }
}

// Every other target layout the frame driver reaches without the function slots: words without
// alpha, the fixed 16-bit layouts and 8-bit palettes. Each is drawn through the access the
// driver chooses and through the slots (Generic), from the same background, and must come out
// byte for byte the same, padding and the bytes before an unaligned first pixel included; a
// program's palette callback must see the same calls in the same order.
struct LayoutCase
{
    const char* Name;
    ImGui_ImplPixwerk_PixelFormat Format;
    ImGui_ImplPixwerk_TargetAccess Aligned, Unaligned;     // the access the driver must choose
    // When this is false the test demands that no pixel at all went through the several-at-a-time
    // paths. The flag therefore has to be updated when a layout gains such a path.
    bool Grouped;                                           // some scenes draw several pixels at a time on it
};

// The order of the calls is kept as well as their number, because a program's callback may hold
// state of its own. RunLayoutScene clears the list before each of its two draws.
std::vector<ImU32> g_palette_calls;
ImU32 RecordPaletteCall(const ImGui_ImplPixwerk_PixelFormat*, ImU8 r, ImU8 g, ImU8 b, ImU8 a)
{
    const ImU32 colour = IM_COL32(r, g, b, a);
    g_palette_calls.push_back(colour);
    // The product wraps at 32 bits and the shift keeps its top four, so the index is between 0 and
    // 15. It depends on the colour alone, so equal colours get equal indices in both draws.
    return (colour * 2654435761u) >> 28;    // any index of the 16, or beyond them for the odd colour
}

const ImU32 kPalette16[16] = { 0xFF000000, 0xFFFFFFFF, 0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0x80808080, 0x00000000, 0x40FF8020,
                               0xFF7F7F7F, 0xC0102030, 0xFFFFFF00, 0x20FFFFFF, 0xFF3366CC, 0x7F00007F, 0xFF010101, 0xFFFEFEFE };

#ifdef IMGUI_IMPL_PIXWERK_SSE2
// The several-at-a-time paths that the table expects exist only when the backend is compiled with
// SSE2. Without it the same layouts must report no grouped pixels.
const bool kSSE2 = true;
#else
const bool kSSE2 = false;
#endif

std::vector<LayoutCase> LayoutCases()
{
    // Builds a 32-bit format with three colour masks and their shifts and an alpha mask of 0,
    // which leaves one byte of the word unnamed.
    auto word = [](ImU32 rm, ImU32 gm, ImU32 bm, int rs, int gs, int bs) {
        const ImGui_ImplPixwerk_PixelFormat f = { 32, 4, rm, gm, bm, 0, (ImU8)rs, (ImU8)gs, (ImU8)bs, 0, 0, 0, 0, 8, nullptr, 0, nullptr };
        return f;
    };
    // The last field, the program's mapping callback, is null here, so the backend has to find the
    // nearest palette colour itself. The next two formats are copies that each change one field.
    ImGui_ImplPixwerk_PixelFormat nearest = { 8, 1, 0, 0, 0, 0, 0, 0, 0, 0, 8, 8, 8, 8, kPalette16, 16, nullptr };
    ImGui_ImplPixwerk_PixelFormat program = nearest;
    program.MapPaletteColor = RecordPaletteCall;
    ImGui_ImplPixwerk_PixelFormat with_alpha = nearest;     // a palette format that also names an alpha mask
    with_alpha.AMask = 0xFF;
    typedef ImGui_ImplPixwerk_TargetAccess A;
    const A fast = ImGui_ImplPixwerk_TargetAccess_Fast, generic = ImGui_ImplPixwerk_TargetAccess_Generic;
    // The four-byte layouts fall back to the Generic access when the first pixel is not on a
    // 4-byte boundary. The 16-bit and palette layouts keep their own access in both situations.
    return {
        { "XRGB8888", word(0xFF0000, 0xFF00, 0xFF, 16, 8, 0), fast, generic, kSSE2 },
        { "XBGR8888", word(0xFF, 0xFF00, 0xFF0000, 0, 8, 16), fast, generic, kSSE2 },
        { "RGBX8888", word(0xFF000000, 0xFF0000, 0xFF00, 24, 16, 8), fast, generic, kSSE2 },
        { "BGRX8888", word(0xFF00, 0xFF0000, 0xFF000000, 8, 16, 24), fast, generic, kSSE2 },
        { "RXGB8888", word(0xFF, 0xFF0000, 0xFF000000, 0, 16, 24), fast, generic, false },   // the unused byte inside the word
        { "RGB565", *Builtin(ImGui_ImplPixwerk_BuiltinFormat_RGB565), ImGui_ImplPixwerk_TargetAccess_RGB565, ImGui_ImplPixwerk_TargetAccess_RGB565, kSSE2 },
        { "ARGB1555", *Builtin(ImGui_ImplPixwerk_BuiltinFormat_ARGB1555), ImGui_ImplPixwerk_TargetAccess_ARGB1555, ImGui_ImplPixwerk_TargetAccess_ARGB1555, false },
        { "RGBA4444", *Builtin(ImGui_ImplPixwerk_BuiltinFormat_RGBA4444), ImGui_ImplPixwerk_TargetAccess_RGBA4444, ImGui_ImplPixwerk_TargetAccess_RGBA4444, false },
        { "8-bit palette, nearest colour", nearest, ImGui_ImplPixwerk_TargetAccess_Indexed8, ImGui_ImplPixwerk_TargetAccess_Indexed8, false },
        { "8-bit palette, alpha mask", with_alpha, ImGui_ImplPixwerk_TargetAccess_Indexed8, ImGui_ImplPixwerk_TargetAccess_Indexed8, false },
        { "8-bit palette, program's mapping", program, ImGui_ImplPixwerk_TargetAccess_Indexed8, ImGui_ImplPixwerk_TargetAccess_Indexed8, false },
    };
}

// A target whose first pixel may sit off a 4-byte boundary, with guard bytes around it.
struct LayoutTarget
{
    std::vector<unsigned char> Storage;
    int Offset;
    Surface Info;

    LayoutTarget(const ImGui_ImplPixwerk_PixelFormat* format, int width, int height, int padding, int offset) : Offset(offset)
    {
        // The padding is added in bytes, so rows start at a multiple of the pitch counted from the
        // offset and not from the start of the storage.
        const int pitch = width * format->BytesPerPixel + padding;
        // Of the 16 extra bytes, offset lie before the first pixel and the rest behind the last
        // row. With offsets from 1 to 4 at least 12 remain there to reveal a write past the end.
        Storage.assign((size_t)pitch * (size_t)height + 16, 0xA5);
        // The surface keeps a pointer into Storage, so the vector must not be resized afterwards,
        // and a copied LayoutTarget would still draw into the original's memory.
        ImGui_ImplPixwerk_InitSurfaceInfo(&Info, Storage.data() + offset, pitch, width, height, format);
    }
    // Bits that no channel names hold junk, as a program's memory may: drawing must not carry it over.
    void Set(int x, int y, RGBA c, ImU32 junk)
    {
        const ImGui_ImplPixwerk_PixelFormat* f = Info.Format;
        // In a palette format the whole byte is the index and the masks do not describe it. Junk
        // there would change the pixel's colour, so none is added.
        const ImU32 unnamed = Info.FormatClass == ImGui_ImplPixwerk_FormatClass_Indexed ? 0u : ~(f->RMask | f->GMask | f->BMask | f->AMask);
        ImGui_ImplPixwerk_WritePixelRaw(Info, x, y, Info.Pack(Info, c.R, c.G, c.B, c.A) | (junk & unnamed));
    }
};

// Draws the scene the way the frame driver draws one command.
void DrawCommand(ImGui_ImplPixwerk_TargetAccess access, const Surface& target, const Surface* texture, const Scene& sc)
{
    ImDrawCmd cmd;
    cmd.ElemCount = sc.IsQuad ? 6 : 3;
    // A triangle scene has no indices of its own, so its three vertices are named in stored order.
    const ImDrawIdx triangle[3] = { 0, 1, 2 };
    const ImDrawIdx* indices = sc.IsQuad ? sc.Indices : triangle;
    const bool alpha_only = texture && texture->IsAlpha8;
    ImGui_ImplPixwerk_RenderCommand(access, target, texture, alpha_only, sc.Vertices, indices, cmd, sc.ClipRect.X0, sc.ClipRect.Y0, sc.ClipRect.X1, sc.ClipRect.Y1);
}

std::string RunLayoutScene(uint64_t seed, int case_index, int* changed, std::vector<long long>* grouped)
{
    Rng rng(seed + 0x9E3779B97F4A7C15ull * (uint64_t)(case_index + 1));
    Scene sc = MakeScene(rng);
    // Now and then a wide target, with the shape stretched across it: rows beyond one texel chunk.
    if (rng.Chance(3))
    {
        // The greatest width grows from 24 to 24 * 60 = 1440 columns. The clip rectangle and the
        // vertices are stretched by the same factor, so the shape keeps its place on the target.
        const int factor = 60;
        sc.Width *= factor;
        sc.ClipRect.X0 *= factor;
        sc.ClipRect.X1 *= factor;
        for (Vertex& v : sc.Vertices)
            v.X *= (float)factor;
        // The background has one entry per pixel, so it has to be generated again once the width
        // has changed.
        sc.Background.clear();
        for (int i = 0; i < sc.Width * sc.Height; i++)
            sc.Background.push_back(RandomColour(rng));
    }
    // A window background is one colour: shortcuts that reuse a result over equal pixels get their turn.
    if (rng.Chance(30))
        std::fill(sc.Background.begin(), sc.Background.end(), sc.Background[0]);
    // Glyphs and images are upright: u follows x alone and v follows y alone, magnified or not.
    if (sc.IsQuad && rng.Chance(40))
    {
        // U becomes u0 + du * X and V becomes v0 + dv * Y, which is linear over the rectangle by
        // construction. This replaces the texture coordinates that MakeScene chose.
        const float u0 = RandomUV(rng), v0 = RandomUV(rng), du = rng.Range(-0.5f, 0.5f), dv = rng.Range(-0.5f, 0.5f);
        for (Vertex& v : sc.Vertices)
        {
            v.U = u0 + du * v.X;
            v.V = v0 + dv * v.Y;
        }
    }
    // Images are mostly drawn in opaque white, which has paths of its own.
    if (sc.IsQuad && rng.Chance(25))
        for (Vertex& v : sc.Vertices)
            v.R = v.G = v.B = v.A = 255.0f;
    const bool unaligned = rng.Chance(20);
    const bool overlapping = sc.TextureKind != 0 && rng.Chance(20);
    const ImGui_ImplPixwerk_BuiltinFormat tex_formats[4] = { ImGui_ImplPixwerk_BuiltinFormat_RGBA8888, ImGui_ImplPixwerk_BuiltinFormat_RGBA8888,
                                                             ImGui_ImplPixwerk_BuiltinFormat_BGRA8888, ImGui_ImplPixwerk_BuiltinFormat_Alpha8 };
    Canvas texture(sc.TexWidth, sc.TexHeight, Builtin(tex_formats[sc.TextureKind]));
    for (int y = 0; y < sc.TexHeight; y++)
        for (int x = 0; x < sc.TexWidth; x++)
            texture.Set(x, y, sc.Texels[y * sc.TexWidth + x]);

    const std::vector<LayoutCase> cases = LayoutCases();
    // The sums run over all scenes, so they are added to here and not cleared. Resizing to the
    // same length on later calls leaves them alone.
    grouped->resize(cases.size());
    for (size_t case_i = 0; case_i < cases.size(); case_i++)
    {
        const LayoutCase& lc = cases[case_i];
        // An offset from 1 to 3 moves the first pixel off the 4-byte boundary. The aligned case
        // uses 4 and not 0, so that there are guard bytes before the first pixel in either case.
        const int offset = unaligned ? 1 + (int)(rng.Next() % 3) : 4;
        LayoutTarget chosen(&lc.Format, sc.Width, sc.Height, sc.Padding, offset), generic(&lc.Format, sc.Width, sc.Height, sc.Padding, offset);
        const ImGui_ImplPixwerk_TargetAccess access = ImGui_ImplPixwerk_ChooseTargetAccess(chosen.Info);
        std::ostringstream where;
        where << lc.Name << (unaligned ? ", unaligned" : "") << (overlapping ? ", texture over the target" : "") << ": ";
        // The choice of access is checked before drawing. Otherwise a layout that quietly fell
        // back to Generic would be compared with itself and pass.
        if (access != (unaligned ? lc.Unaligned : lc.Aligned))
            return where.str() + "the driver chose another access (" + std::to_string((int)access) + ")";
        for (int y = 0; y < sc.Height; y++)
            for (int x = 0; x < sc.Width; x++)
            {
                // The junk depends on the position only, so both targets receive the same bits and
                // a mismatch after drawing cannot come from the setup.
                const ImU32 junk = (ImU32)(x * 0x9E3779B1u) ^ (ImU32)(y * 0x85EBCA77u);
                chosen.Set(x, y, sc.Background[y * sc.Width + x], junk);
                generic.Set(x, y, sc.Background[y * sc.Width + x], junk);
            }
        // The copy takes the whole storage, so padding and guard bytes are part of it too.
        const std::vector<unsigned char> before = chosen.Storage;
        // The texture is bound as the driver binds it; over the target it reads what is being drawn.
        Surface chosen_tex = texture.Info, generic_tex = texture.Info;
        if (overlapping)
        {
            // The overlapping texture is laid over the target's upper-left corner with the
            // target's pitch and format. Its size is limited to the target's, so that sampling
            // stays within the target's pixels.
            const int w = std::min(sc.TexWidth, sc.Width), h = std::min(sc.TexHeight, sc.Height);
            // Each target gets a texture over its own pixels. Sharing one would let the second
            // draw read what the first had already changed.
            ImGui_ImplPixwerk_InitSurfaceInfo(&chosen_tex, chosen.Info.Pixels, chosen.Info.Pitch, w, h, &lc.Format);
            ImGui_ImplPixwerk_InitSurfaceInfo(&generic_tex, generic.Info.Pixels, generic.Info.Pitch, w, h, &lc.Format);
        }
        // The flag has to be set before drawing, because a path that fetches a group of texels
        // ahead of writing would otherwise miss pixels the same draw has just changed.
        chosen_tex.OverlapsTarget = ImGui_ImplPixwerk_SurfacesOverlap(chosen_tex, chosen.Info);
        generic_tex.OverlapsTarget = ImGui_ImplPixwerk_SurfacesOverlap(generic_tex, generic.Info);
        if (chosen_tex.OverlapsTarget != overlapping)
            return where.str() + "the overlap was not seen";

        g_palette_calls.clear();
        const long long grouped_before = GGroupedPixels;
        DrawCommand(access, chosen.Info, sc.TextureKind ? &chosen_tex : nullptr, sc);
        (*grouped)[case_i] += GGroupedPixels - grouped_before;
        const std::vector<ImU32> chosen_calls = g_palette_calls;
        g_palette_calls.clear();
        DrawCommand(ImGui_ImplPixwerk_TargetAccess_Generic, generic.Info, sc.TextureKind ? &generic_tex : nullptr, sc);
        // The lists are compared in full, so calls saved, added or moved are reported even when
        // the pixels agree. Layouts without the recording callback leave both lists empty.
        if (chosen_calls != g_palette_calls)
            return where.str() + "the palette callback saw " + std::to_string(chosen_calls.size()) + " calls against " + std::to_string(g_palette_calls.size()) + " or another order";
        // The comparison includes padding and guard bytes, so writes outside the pixels fail here
        // unless both draws make the same ones.
        if (chosen.Storage != generic.Storage)
        {
            for (size_t i = 0; i < chosen.Storage.size(); i++)
                if (chosen.Storage[i] != generic.Storage[i])
                {
                    // Counted from the first pixel, so a negative number names a guard byte before
                    // it. In the message below, a column at or beyond the width means row padding.
                    const long at = (long)i - offset;
                    const int bpp = lc.Format.BytesPerPixel;
                    std::ostringstream os;
                    os << "byte " << at << " (pixel " << (at % chosen.Info.Pitch) / bpp << ", " << at / chosen.Info.Pitch << ") differs: "
                       << (int)chosen.Storage[i] << " against " << (int)generic.Storage[i];
                    return where.str() + os.str();
                }
        }
        *changed += chosen.Storage != before;
    }
    return std::string();
}

TEST(FastAgainstGeneric, RandomScenesGiveIdenticalBytesOnEveryOtherTargetLayout)
{
    const uint64_t seed = EnvNumber("PIXWERK_DRAWING_SEED", 20261230);
    const int first = (int)EnvNumber("PIXWERK_DRAWING_FIRST", 0);
    const int cases = (int)EnvNumber("PIXWERK_DRAWING_CASES", 10000);
    int changed = 0;
    std::vector<long long> grouped;
    for (int i = first; i < first + cases; i++)
    {
        const std::string failure = RunLayoutScene(seed, i, &changed, &grouped);
        if (!failure.empty())
        {
            // The replay command's filter ends in this test's name, because the same environment
            // variables also steer the scenes of the 8888 test, where the number would mean
            // another scene.
            ADD_FAILURE() << "seed " << seed << ", scene " << i << ": " << failure << "\n  replay: PIXWERK_DRAWING_SEED=" << seed
                          << " PIXWERK_DRAWING_FIRST=" << i << " PIXWERK_DRAWING_CASES=1 drawing_tests --gtest_filter=FastAgainstGeneric.*OtherTargetLayout";
            return;
        }
    }
    if (cases >= 1000)   // not a replay: the scenes must actually draw, in most of the layouts
    {
        // There are 11 layouts per scene, so this asks for a changed target in more than 3 of 11
        // runs on average.
        EXPECT_GT(changed, cases * 3);
        const std::vector<LayoutCase> layouts = LayoutCases();
        for (size_t i = 0; i < layouts.size(); i++)
        {
            // The check works in both directions: a grouped layout must have used its
            // several-at-a-time path at least once over all scenes, and the others never.
            if (layouts[i].Grouped)
                EXPECT_GT(grouped[i], 0) << layouts[i].Name << ": no pixels drawn several at a time";
            else
                EXPECT_EQ(grouped[i], 0) << layouts[i].Name << ": pixels drawn several at a time";
        }
    }
}

// Dear ImGui's allocator, counting while drawing.
struct AllocationCounter
{
    // Counts what goes through Dear ImGui's allocator only. The vectors and strings of the tests
    // use the standard allocator and may allocate freely without changing the result.
    static int Allocs;
    static void* Alloc(size_t size, void*) { Allocs++; return malloc(size); }
    static void Free(void* ptr, void*) { free(ptr); }
};
int AllocationCounter::Allocs = 0;

TEST(FastAgainstGeneric, DrawingAllocatesNothing)
{
    ImGuiMemAllocFunc old_alloc;
    ImGuiMemFreeFunc old_free;
    void* old_user_data;
    // The previous functions are kept so that they can be put back. Memory has to be freed by the
    // allocator that supplied it, so nothing allocated through the counter may survive the
    // restoration below.
    ImGui::GetAllocatorFunctions(&old_alloc, &old_free, &old_user_data);
    ImGui::SetAllocatorFunctions(AllocationCounter::Alloc, AllocationCounter::Free, nullptr);
    AllocationCounter::Allocs = 0;
    // Without this probe a count of 0 would also result if the counting functions had never been
    // installed. The probe's own allocation is subtracted from the total later.
    void* probe = ImGui::MemAlloc(8);   // the counter itself is live
    ImGui::MemFree(probe);
    const int probe_allocs = AllocationCounter::Allocs;
    std::string failure;
    SceneStats stats;
    // The fixed seed gives the same 500 scenes on every run, and the loop ends early at a failing
    // scene, whose text is checked below.
    for (int i = 0; i < 500 && failure.empty(); i++)
        failure = RunScene(7, i, &stats);
    const int allocs = AllocationCounter::Allocs - probe_allocs;
    // The old allocator is put back before the results are checked, so later tests run with it
    // whether or not the expectations hold.
    ImGui::SetAllocatorFunctions(old_alloc, old_free, old_user_data);
    EXPECT_EQ(probe_allocs, 1);
    EXPECT_EQ(allocs, 0);
    EXPECT_EQ(failure, "");
}

} // namespace
