// The frame driver on hand-built draw data: failures, vertex and clip mapping, texture binding,
// callbacks and the walk over a command's indices. This file includes the backend itself so
// the vertex cache is in reach; the rest of the executable uses the public functions only.
#include "imgui_impl_pixwerk.cpp"
#include "driver_test_support.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <limits>

// The usual background of the tests below. The shapes are drawn in other colours, so
// Changed(kClear) counts the pixels that were drawn.
static const ImU32 kClear = IM_COL32(0, 0, 0, 0);
static const ImU32 kRed = IM_COL32(255, 0, 0, 255);
static const ImU32 kGreen = IM_COL32(0, 255, 0, 255);
static const ImU32 kBlue = IM_COL32(0, 0, 255, 255);
static const ImU32 kWhite = IM_COL32(255, 255, 255, 255);

// A texture whose creation was served holds backend memory that must go back through UpdateTexture
// before the record leaves scope. A null BackendUserData means that no request was served, so
// there is nothing to release.
static void PixwerkTest_DestroyIfCreated(ImTextureData* tex)
{
    if (tex->BackendUserData == nullptr)
        return;
    tex->SetStatus(ImTextureStatus_WantDestroy);
    ImGui_ImplPixwerk_UpdateTexture(tex);
}

// Each row spoils one input and checks two results apart: whether the pending texture was created,
// and whether the rectangle was drawn. Without a context, a backend or draw data neither happens.
// A framebuffer that cannot be drawn to stops the drawing only: texture requests are served before
// it matters.
TEST(PixwerkDriver, UnusableInputDrawsNothing)
{
    enum Case { NoContext, NotInstalled, NullDrawData, NullTextureList, NullFramebuffer, NullPixels, ZeroWidth, ZeroHeight,
                ZeroPitch, NegativeWidth, NegativePitch, ZeroBytesPerPixel };
    struct Row { const char* name; Case what; bool served; bool drawn; };
    const Row rows[] = {
        { "no current context",          NoContext,         false, false },
        { "backend not installed",       NotInstalled,      false, false },
        { "draw data null",              NullDrawData,      false, false },
        { "texture list null",           NullTextureList,   false, true  },
        { "framebuffer null",            NullFramebuffer,   true,  false },
        { "pixels null",                 NullPixels,        true,  false },
        { "width 0",                     ZeroWidth,         true,  false },
        { "height 0",                    ZeroHeight,        true,  false },
        { "pitch 0",                     ZeroPitch,         true,  false },
        { "width -1",                    NegativeWidth,     true,  false },
        { "pitch -32",                   NegativePitch,     true,  false },
        { "bytes per pixel 0",           ZeroBytesPerPixel, true,  false },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        PixwerkTestContext ctx(row.what != NotInstalled);
        ImTextureData tex;
        // Made anew for each row, so that it always starts in ImTextureStatus_WantCreate and a row
        // that serves it cannot influence the next.
        PixwerkTest_CreateTexture(&tex, ImTextureFormat_RGBA32, 2, 2);
        PixwerkTestDrawData dd;
        dd.Textures.push_back(&tex);
        PixwerkTestDrawData::AddRect(dd.AddList(), 1, 1, 5, 5, kRed);
        PixwerkTestBuffer buffer(8, 8, kClear);
        // A copy, so that a row can spoil its fields while buffer keeps the real size and memory
        // for the count at the end.
        ImGui_ImplPixwerk_Framebuffer fb = buffer.Fb;
        // The format is copied as well: the row with 0 bytes per pixel points fb at this copy and
        // leaves the buffer's own format as it was.
        ImGui_ImplPixwerk_PixelFormat no_bytes = *fb.Format;
        no_bytes.BytesPerPixel = 0;
        ImGui_ImplPixwerk_Framebuffer* fb_arg = &fb;
        ImDrawData* dd_arg = &dd.Data;
        switch (row.what)
        {
        case NoContext:         ImGui::SetCurrentContext(nullptr); break;
        case NullDrawData:      dd_arg = nullptr; break;
        case NullTextureList:   dd.Data.Textures = nullptr; break;
        case NullFramebuffer:   fb_arg = nullptr; break;
        case NullPixels:        fb.Pixels = nullptr; break;
        case ZeroWidth:         fb.Width = 0; break;
        case ZeroHeight:        fb.Height = 0; break;
        case ZeroPitch:         fb.Pitch = 0; break;
        case NegativeWidth:     fb.Width = -1; break;
        case NegativePitch:     fb.Pitch = -32; break;
        case ZeroBytesPerPixel: fb.Format = &no_bytes; break;
        default: break;
        }
        ImGui_ImplPixwerk_RenderDrawData(dd_arg, fb_arg);
        // Puts the context back after the row that cleared it; the texture release below and the
        // end of ctx come after this.
        ImGui::SetCurrentContext(ctx.Context);

        if (row.served)
        {
            EXPECT_EQ(tex.Status, ImTextureStatus_OK);
            EXPECT_EQ(tex.TexID, (ImTextureID)(intptr_t)tex.BackendUserData);
            EXPECT_NE(tex.TexID, ImTextureID_Invalid);
        }
        else
        {
            EXPECT_EQ(tex.Status, ImTextureStatus_WantCreate);
            EXPECT_EQ(tex.TexID, ImTextureID_Invalid);
        }
        // The rectangle from (1, 1) to (5, 5) covers 4 x 4 = 16 pixels.
        EXPECT_EQ(buffer.Changed(kClear), row.drawn ? 16 : 0);
        PixwerkTest_DestroyIfCreated(&tex);
    }
}

// The list has vertices but no command, which shows that a list's vertices are converted as a
// whole before its commands are walked. The cache is part of the backend data and still holds the
// last list after the call, so the test can read it there.
TEST(PixwerkDriver, VerticesAreMappedFromDisplayToFramebufferPixels)
{
    PixwerkTestContext ctx;
    PixwerkTestDrawData dd;
    dd.Data.DisplayPos = ImVec2(100, 50);
    dd.Data.FramebufferScale = ImVec2(2, 2);
    ImDrawList& list = dd.AddList();
    PixwerkTestDrawData::AddVertex(list, 100.0f, 50.0f, IM_COL32(16, 32, 64, 128), 0.25f, 0.75f);
    PixwerkTestDrawData::AddVertex(list, 110.25f, 50.0f, IM_COL32(1, 2, 3, 4), -3.5f, 7.0f);
    PixwerkTestBuffer buffer(32, 32, kClear);
    ImGui_ImplPixwerk_RenderDrawData(&dd.Data, &buffer.Fb);

    const ImVector<ImGui_ImplPixwerk_RasterVertex>& cache = ImGui_ImplPixwerk_GetBackendData()->VertexCache;
    // An assertion and not an expectation, because the lines below index the cache.
    ASSERT_EQ(cache.Size, 2);
    const ImGui_ImplPixwerk_RasterVertex& a = cache[0];
    const ImGui_ImplPixwerk_RasterVertex& b = cache[1];
    EXPECT_EQ(a.X, 0.0f);  EXPECT_EQ(a.Y, 0.0f);  EXPECT_EQ(a.U, 0.25f); EXPECT_EQ(a.V, 0.75f);
    EXPECT_EQ(a.R, 16.0f); EXPECT_EQ(a.G, 32.0f); EXPECT_EQ(a.B, 64.0f); EXPECT_EQ(a.A, 128.0f);
    // (110.25 - 100) * 2 = 20.5: the display position is subtracted first, then the scale is
    // applied, and the fraction is kept. Texture coordinates are passed on unscaled, also outside
    // 0 to 1, and colours stay in 0 to 255 as floats.
    EXPECT_EQ(b.X, 20.5f); EXPECT_EQ(b.Y, 0.0f);  EXPECT_EQ(b.U, -3.5f); EXPECT_EQ(b.V, 7.0f);
    EXPECT_EQ(b.R, 1.0f);  EXPECT_EQ(b.G, 2.0f);  EXPECT_EQ(b.B, 3.0f);  EXPECT_EQ(b.A, 4.0f);
}

// A clip corner is moved by the display position, scaled, clamped to the framebuffer and truncated
// to whole pixels. In the second row 90 - 100 = -10 becomes 0, and 105 - 100 = 5 stays. 2.25 and
// 2.75 both truncate to 2, which leaves no column. A NaN in the clip or in the scale drops the
// whole command, not just one side.
TEST(PixwerkDriver, ClipRectangleIsMappedAndClampedToTheFramebuffer)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Row { const char* name; ImVec2 pos, scale; ImVec4 clip; int x0, y0, x1, y1; };   // x1 == 0: nothing drawn
    const Row rows[] = {
        { "display position and scale",  { 100, 50 }, { 2, 2 }, { 100, 50, 110, 60 },    0, 0, 20, 20 },
        { "left of and above display",   { 100, 50 }, { 1, 1 }, { 90, 40, 105, 56 },      0, 0, 5, 6 },
        { "beyond the framebuffer",      { 0, 0 },    { 1, 1 }, { 20, 10, 500, 500 },     20, 10, 32, 24 },
        { "infinite",                    { 0, 0 },    { 1, 1 }, { -inf, -inf, inf, inf }, 0, 0, 32, 24 },
        { "half pixels truncate",        { 0, 0 },    { 1, 1 }, { 10.5f, 2, 20.5f, 4.9f }, 10, 2, 20, 4 },
        { "2.25 to 2.75",                { 0, 0 },    { 1, 1 }, { 2.25f, 0, 2.75f, 24 },  0, 0, 0, 0 },
        { "width 0",                     { 0, 0 },    { 1, 1 }, { 5, 0, 5, 10 },          0, 0, 0, 0 },
        { "width negative",              { 0, 0 },    { 1, 1 }, { 6, 0, 5, 10 },          0, 0, 0, 0 },
        { "height 0 after clamping",     { 0, 0 },    { 1, 1 }, { 0, 30, 10, 40 },        0, 0, 0, 0 },
        { "left of the framebuffer",     { 0, 0 },    { 1, 1 }, { -20, 0, -1, 10 },       0, 0, 0, 0 },
        { "NaN corner",                  { 0, 0 },    { 1, 1 }, { nan, 0, 10, 10 },       0, 0, 0, 0 },
        { "NaN scale",                   { 0, 0 },    { 1, nan }, { 0, 0, 10, 10 },       0, 0, 0, 0 },
    };
    PixwerkTestContext ctx;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        PixwerkTestDrawData dd;
        dd.Data.DisplayPos = row.pos;
        dd.Data.FramebufferScale = row.scale;
        // Geometry far larger than any clip.
        ImDrawList& list = dd.AddList();
        // Placed around the display position, so that it covers the framebuffer in each row with a
        // finite scale and the pixels show the clip alone.
        PixwerkTestDrawData::AddRect(list, row.pos.x - 1000, row.pos.y - 1000, row.pos.x + 1000, row.pos.y + 1000, kRed, PixwerkTest_NoTexture(), row.clip);
        PixwerkTestBuffer buffer(32, 24, kClear);
        ImGui_ImplPixwerk_RenderDrawData(&dd.Data, &buffer.Fb);
        int x0, y0, x1, y1;
        const int changed = buffer.Changed(kClear, &x0, &y0, &x1, &y1);
        if (row.x1 == 0)
        {
            EXPECT_EQ(changed, 0);
            continue;
        }
        // The right and bottom bounds are exclusive. The count and the bounding box together prove
        // a full rectangle: either one alone would accept holes or a shifted box.
        EXPECT_EQ(changed, (row.x1 - row.x0) * (row.y1 - row.y0));
        EXPECT_EQ(x0, row.x0); EXPECT_EQ(y0, row.y0); EXPECT_EQ(x1, row.x1); EXPECT_EQ(y1, row.y1);
    }
}

// A command that draws nothing before it reaches its texture must not ask for the identifier:
// Dear ImGui asserts on a texture that was never uploaded.
TEST(PixwerkDriver, SkippedCommandsNeverAskForTheirTexture)
{
    PixwerkTestContext ctx;
    // Shared by the rows, which works because none of them uploads it.
    ImTextureData never_uploaded;
    PixwerkTest_CreateTexture(&never_uploaded, ImTextureFormat_RGBA32, 1, 1);
    struct Row { const char* name; ImVec4 clip; bool empty_indices; bool asks; };
    const Row rows[] = {
        { "empty clip",            { 5, 0, 5, 10 },     false, false },
        { "clip off-screen",       { 40, 0, 50, 10 },   false, false },
        { "no indices",            { 0, 0, 10, 10 },    true,  false },
        { "drawn (control)",       { 0, 0, 10, 10 },    false, true  },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        PixwerkTestDrawData dd;
        // With no texture list the creation request is not served, so the texture keeps its
        // invalid identifier. Asking for that identifier then raises the assertion, which is how
        // the test sees that a command asked.
        dd.Data.Textures = nullptr;
        ImDrawCmd& cmd = PixwerkTestDrawData::AddRect(dd.AddList(), 0, 0, 8, 8, kRed, never_uploaded.GetTexRef(), row.clip);
        // Only the count is cleared. The indices and vertices stay in the list, so the count alone
        // must stop the command.
        if (row.empty_indices)
            cmd.ElemCount = 0;
        PixwerkTestBuffer buffer(32, 24, kClear);
        const std::string text = PIXWERK_CAPTURE_ASSERT(ImGui_ImplPixwerk_RenderDrawData(&dd.Data, &buffer.Fb));
        if (row.asks)
            EXPECT_TRUE(PixwerkTest_EndsWith(text, "\"ImDrawCmd is referring to ImTextureData that wasn't uploaded to graphics system. "
                                                   "Backend must call ImTextureData::SetTexID() after handling ImTextureStatus_WantCreate request!\"")) << text;
        else
            EXPECT_EQ(text, "");
        EXPECT_EQ(buffer.Changed(kClear), 0);
    }
}

// The description is taken when the identifier changes, so a record changed behind a bound
// identifier shows its old pixels: that tells which commands bound a texture.
static void PixwerkTest_PointTextureAtBlue(const ImDrawList*, const ImDrawCmd* cmd)
{
    // Static because the texture record keeps this pointer after the callback has returned.
    static const unsigned char blue[4] = { 0, 0, 255, 255 };
    ((ImGui_ImplPixwerk_Texture*)cmd->UserCallbackData)->Pixels = blue;
}

TEST(PixwerkDriver, TextureIsDescribedOnlyWhenTheIdentifierChanges)
{
    // The colour of the second rectangle tells when the record was last read. Red means the first
    // command had bound the texture before the callback changed it; blue means it was read again,
    // or for the first time, after the change.
    struct Row { const char* name; ImVec4 first_clip; bool untextured_between; bool first_drawn; ImU32 second; };
    const ImVec4 all(0, 0, 100, 100);
    // An untextured command changes the bound identifier to 0, so the next textured one reads the
    // record again. The clip 2.25 to 2.75 is not empty before truncation, so its command binds and
    // then covers no pixel. The clip 2 to 2 is dropped before binding.
    const Row rows[] = {
        { "same identifier in the next list",  all,                   false, true,  kRed  },
        { "identifier 0 in between",           all,                   true,  true,  kBlue },
        { "clip 2.25..2.75 binds, draws none", { 2.25f, 0, 2.75f, 8 }, false, false, kRed  },
        { "empty clip does not bind",          { 2, 0, 2, 8 },        false, false, kBlue },
    };
    PixwerkTestContext ctx;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Made for each row, because the callback leaves the record pointing at blue.
        PixwerkTestTexel red(kRed);
        PixwerkTestDrawData dd;
        ImDrawList& first = dd.AddList();
        PixwerkTestDrawData::AddRect(first, 0, 0, 4, 4, kWhite, PixwerkTest_Ref(&red.Texture), row.first_clip);
        // Queued after the first rectangle, so the record changes between the two textured
        // commands while the frame is being drawn.
        PixwerkTestDrawData::AddCallback(first, PixwerkTest_PointTextureAtBlue, &red.Texture);
        ImDrawList& second = dd.AddList();
        if (row.untextured_between)
            PixwerkTestDrawData::AddRect(second, 0, 6, 2, 8, kGreen);
        PixwerkTestDrawData::AddRect(second, 8, 0, 12, 4, kWhite, PixwerkTest_Ref(&red.Texture));
        PixwerkTestBuffer buffer(16, 8, kClear);
        ImGui_ImplPixwerk_RenderDrawData(&dd.Data, &buffer.Fb);

        EXPECT_EQ(buffer.At(1, 1), row.first_drawn ? kRed : kClear);
        // Pixel 2 is the column that the clip 2.25 to 2.75 falls in, so a clip rounded outwards
        // would show here.
        EXPECT_EQ(buffer.At(2, 1), row.first_drawn ? kRed : kClear);
        EXPECT_EQ(buffer.At(9, 1), row.second);
        EXPECT_EQ(buffer.At(1, 7), row.untextured_between ? kGreen : kClear);
    }
}

// A record with null pixels, or with a size or pitch that is not positive, draws as if no texture
// were bound. In the control row the red texel multiplies (200, 100, 50) down to (200, 0, 0), so
// an ignored texture and a used one give different colours.
TEST(PixwerkDriver, TextureRecordsWithoutUsablePixelsDrawInVertexColours)
{
    const ImU32 vertex_col = IM_COL32(200, 100, 50, 255);
    struct Row { const char* name; bool null_pixels; int width, height, pitch; ImU32 expected; };
    const Row rows[] = {
        { "usable (control)", false, 1, 1, 4,  IM_COL32(200, 0, 0, 255) },
        { "pixels null",      true,  1, 1, 4,  vertex_col },
        { "width 0",          false, 0, 1, 4,  vertex_col },
        { "height 0",         false, 1, 0, 4,  vertex_col },
        { "pitch 0",          false, 1, 1, 0,  vertex_col },
        { "pitch negative",   false, 1, 1, -4, vertex_col },
    };
    PixwerkTestContext ctx;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        PixwerkTestTexel red(kRed);
        if (row.null_pixels)
            red.Texture.Pixels = nullptr;
        red.Texture.Width = row.width;
        red.Texture.Height = row.height;
        red.Texture.Pitch = row.pitch;
        PixwerkTestDrawData dd;
        ImDrawList& list = dd.AddList();
        PixwerkTestDrawData::AddRect(list, 0, 0, 4, 4, vertex_col, PixwerkTest_Ref(&red.Texture));
        // And through the triangle rasteriser: a triangle is not a rectangle offer.
        PixwerkTestDrawData::AddVertex(list, 6, 0, vertex_col);
        PixwerkTestDrawData::AddVertex(list, 14, 0, vertex_col);
        PixwerkTestDrawData::AddVertex(list, 6, 8, vertex_col);
        // The rectangle took vertices 0 to 3, so the triangle is 4, 5, 6. Pixel (7, 1), checked
        // below, lies inside it.
        PixwerkTestDrawData::AddCommand(list, ImVec4(0, 0, 100, 100), PixwerkTest_Ref(&red.Texture), { 4, 5, 6 });
        PixwerkTestBuffer buffer(16, 8, kClear);
        ImGui_ImplPixwerk_RenderDrawData(&dd.Data, &buffer.Fb);
        EXPECT_EQ(buffer.At(1, 1), row.expected);
        EXPECT_EQ(buffer.At(7, 1), row.expected);
    }
}

// Draws the same frame through a described format and through a null one. The rectangle, the
// translucent texture and the gradient triangle over a background that is not zero make the format
// count both when pixels are read and when they are written.
TEST(PixwerkDriver, NullFramebufferFormatIsRGBA8888)
{
    PixwerkTestContext ctx;
    PixwerkTestTexel half(IM_COL32(255, 255, 255, 128));
    PixwerkTestDrawData dd;
    ImDrawList& list = dd.AddList();
    PixwerkTestDrawData::AddRect(list, 0, 0, 6, 6, IM_COL32(10, 20, 30, 255));
    PixwerkTestDrawData::AddRect(list, 2, 2, 9, 9, IM_COL32(200, 150, 100, 255), PixwerkTest_Ref(&half.Texture));
    PixwerkTestDrawData::AddVertex(list, 0, 12, IM_COL32(255, 0, 0, 255));
    PixwerkTestDrawData::AddVertex(list, 16, 10, IM_COL32(0, 255, 0, 128));
    PixwerkTestDrawData::AddVertex(list, 4, 16, IM_COL32(0, 0, 255, 64));
    // Two rectangles of four vertices come first, so the triangle starts at vertex 8.
    PixwerkTestDrawData::AddCommand(list, ImVec4(0, 0, 100, 100), PixwerkTest_NoTexture(), { 8, 9, 10 });

    PixwerkTestBuffer described(16, 16, IM_COL32(1, 2, 3, 4));
    PixwerkTestBuffer null_format(16, 16, IM_COL32(1, 2, 3, 4));
    null_format.Fb.Format = nullptr;
    ImGui_ImplPixwerk_RenderDrawData(&dd.Data, &described.Fb);
    ImGui_ImplPixwerk_RenderDrawData(&dd.Data, &null_format.Fb);
    EXPECT_EQ(null_format.Bytes, described.Bytes);
    // Pixel (1, 1) lies under the first rectangle only: the second starts at 2 and the triangle at
    // row 10. Its four different bytes fix the channel order, which equality of the two buffers
    // alone would not.
    const unsigned char* p = &null_format.Bytes[(1 * 16 + 1) * 4];
    EXPECT_EQ(p[0], 10); EXPECT_EQ(p[1], 20); EXPECT_EQ(p[2], 30); EXPECT_EQ(p[3], 255);
    // The first rectangle accounts for 6 x 6 = 36 pixels, so a higher count shows that more than
    // this one shape was drawn.
    EXPECT_GT(null_format.Changed(IM_COL32(1, 2, 3, 4)), 36);
}

// A rectangle whose two triangles leave its bottom middle uncovered, so the pixels tell
// whether it went through the rectangle path (the whole box) or the rasteriser (not that pixel).
static void PixwerkTest_AddOddlyPairedRect(ImDrawList& list, std::vector<int>* indices, float x0, float y0, float x1, float y1, ImU32 col, ImU32 corner_col)
{
    const int tl = PixwerkTestDrawData::AddVertex(list, x0, y0, col);
    const int tr = PixwerkTestDrawData::AddVertex(list, x1, y0, col);
    PixwerkTestDrawData::AddVertex(list, x1, y1, col);
    const int bl = PixwerkTestDrawData::AddVertex(list, x0, y1, corner_col);
    // Both triangles share the top edge, where the usual pairing shares a diagonal. In an 8 x 8
    // box the centre of pixel (4, 7) is (4.5, 7.5), below both diagonals, so only the rectangle
    // path fills it. tl + 2 is the bottom right corner, so the four vertices must be added in this
    // order.
    const int pattern[6] = { tl, tr, tl + 2, tl, tr, bl };
    indices->insert(indices->end(), pattern, pattern + 6);
}

// With legs of 8, 28 pixel centres lie inside and 8 more exactly on the long edge. The count of 36
// used by the caller includes those 8.
static void PixwerkTest_AddTriangle(ImDrawList& list, std::vector<int>* indices, float x, float y, ImU32 col)
{
    const int a = PixwerkTestDrawData::AddVertex(list, x, y, col);
    PixwerkTestDrawData::AddVertex(list, x + 8, y, col);
    PixwerkTestDrawData::AddVertex(list, x, y + 8, col);
    indices->push_back(a); indices->push_back(a + 1); indices->push_back(a + 2);
}

// Six indices are tried as a rectangle. If that fails, three are drawn as a triangle and the next
// try starts three further on. For Tri1, RectB the try at 0 mixes the triangle with half of the
// rectangle and fails, and the try at 3 succeeds. One or two indices left at the end are ignored.
TEST(PixwerkDriver, IndicesAreOfferedAsRectanglesAtEveryTriangleBoundary)
{
    enum Piece { RectA, RectB, Tri1, Tri2, GradientRect, Extra };
    struct Row { const char* name; std::vector<Piece> pieces; bool rect_a, rect_b, tri1, tri2; int changed; };
    // Rectangles: 8 x 8 = 64 pixels each; a triangle of legs 8 covers 36 pixel centres.
    const Row rows[] = {
        { "one rectangle",                       { RectA },                  true,  false, false, false, 64 },
        { "two rectangles, offers at 0 and 6",   { RectA, RectB },           true,  true,  false, false, 128 },
        { "rectangle after a triangle",          { Tri1, RectB },            false, true,  true,  false, 36 + 64 },
        { "twelve, first offers fail",           { Tri1, Tri2, RectB },      false, true,  true,  true,  36 + 36 + 64 },
        { "three indices",                       { Tri1 },                   false, false, true,  false, 36 },
        { "five indices",                        { Tri1, Extra, Extra },     false, false, true,  false, 36 },
        { "seven indices",                       { RectA, Extra },           true,  false, false, false, 64 },
        { "eight indices",                       { RectA, Extra, Extra },    true,  false, false, false, 64 },
        { "accepted box drawn as triangles",     { GradientRect },           false, false, false, false, -1 },
    };
    PixwerkTestContext ctx;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        PixwerkTestDrawData dd;
        ImDrawList& list = dd.AddList();
        std::vector<int> idx;
        for (Piece piece : row.pieces)
            switch (piece)
            {
            case RectA:        PixwerkTest_AddOddlyPairedRect(list, &idx, 0, 0, 8, 8, kRed, kRed); break;
            case RectB:        PixwerkTest_AddOddlyPairedRect(list, &idx, 10, 0, 18, 8, kRed, kRed); break;
            case GradientRect: PixwerkTest_AddOddlyPairedRect(list, &idx, 0, 0, 8, 8, kRed, kWhite); break;
            case Tri1:         PixwerkTest_AddTriangle(list, &idx, 20, 0, kGreen); break;
            case Tri2:         PixwerkTest_AddTriangle(list, &idx, 30, 0, kBlue); break;
            // Repeats a valid vertex, so the index itself is harmless and only the incomplete
            // triangle is under test.
            case Extra:        idx.push_back(0); break;
            }
        // All pieces go into a single command, because the walk over the indices starts again with
        // each command.
        ImDrawCmd cmd;
        cmd.ClipRect = ImVec4(0, 0, 100, 100);
        cmd.TexRef = PixwerkTest_NoTexture();
        for (int i : idx)
            list.IdxBuffer.push_back((ImDrawIdx)i);
        cmd.ElemCount = (unsigned int)idx.size();
        list.CmdBuffer.push_back(cmd);
        PixwerkTestBuffer buffer(40, 10, kClear);
        ImGui_ImplPixwerk_RenderDrawData(&dd.Data, &buffer.Fb);

        EXPECT_EQ(buffer.At(4, 7), row.rect_a ? kRed : kClear);
        EXPECT_EQ(buffer.At(14, 7), row.rect_b ? kRed : kClear);
        EXPECT_EQ(buffer.At(21, 1), row.tri1 ? kGreen : kClear);
        EXPECT_EQ(buffer.At(31, 1), row.tri2 ? kBlue : kClear);
        if (row.changed >= 0)
            EXPECT_EQ(buffer.Changed(kClear), row.changed);
        else
            EXPECT_NE(buffer.At(4, 1), kClear);   // the triangles themselves were drawn
    }
}

// The decoy's first three vertices, (-100, 100), (100, -100) and (100, 100), form a triangle over
// the whole framebuffer. An offset that is ignored therefore paints (12, 12) green, while indices
// 0, 1, 2 plus 100 give the small red triangle of 36 pixels.
TEST(PixwerkDriver, VertexOffsetIsAddedToEveryIndex)
{
    PixwerkTestContext ctx;
    PixwerkTestDrawData dd;
    ImDrawList& list = dd.AddList();
    for (int i = 0; i < 100; i++)   // a decoy covering everything, at the indices without the offset
        PixwerkTestDrawData::AddVertex(list, i % 3 == 0 ? -100.0f : 100.0f, i % 3 == 1 ? -100.0f : 100.0f, kGreen);
    PixwerkTestDrawData::AddVertex(list, 0, 0, kRed);
    PixwerkTestDrawData::AddVertex(list, 8, 0, kRed);
    PixwerkTestDrawData::AddVertex(list, 0, 8, kRed);
    PixwerkTestDrawData::AddCommand(list, ImVec4(0, 0, 100, 100), PixwerkTest_NoTexture(), { 0, 1, 2 }, 100);
    PixwerkTestBuffer buffer(16, 16, kClear);
    ImGui_ImplPixwerk_RenderDrawData(&dd.Data, &buffer.Fb);
    EXPECT_EQ(buffer.At(1, 1), kRed);
    EXPECT_EQ(buffer.At(12, 12), kClear);
    EXPECT_EQ(buffer.Changed(kClear), 36);
}

struct PixwerkTestCallbackLog
{
    // The addresses themselves are logged, to check that a callback receives the real list and
    // command and not copies. They can be compared after rendering because nothing is added to the
    // lists after that.
    std::vector<std::pair<const ImDrawList*, const ImDrawCmd*>> Calls;
};

static void PixwerkTest_LogCallback(const ImDrawList* list, const ImDrawCmd* cmd)
{
    ((PixwerkTestCallbackLog*)cmd->UserCallbackData)->Calls.emplace_back(list, cmd);
}

// Each callback command carries six indices for a red 16 x 16 rectangle or none at all. If one
// were drawn, far more than the final 8 pixels, two rectangles of 2 x 2, would change. The
// rectangles queued after the callbacks show that the walk goes on.
TEST(PixwerkDriver, CallbacksRunInPlaceOfDrawingAndTheResetMarkerIsSkipped)
{
    PixwerkTestContext ctx;
    PixwerkTestCallbackLog log;
    PixwerkTestDrawData dd;
    ImDrawList& first = dd.AddList();
    ImDrawList& second = dd.AddList();
    // Callback commands with indices that would otherwise draw a rectangle over everything.
    PixwerkTestDrawData::AddVertex(first, 0, 0, kRed);
    PixwerkTestDrawData::AddVertex(first, 16, 0, kRed);
    PixwerkTestDrawData::AddVertex(first, 16, 16, kRed);
    PixwerkTestDrawData::AddVertex(first, 0, 16, kRed);
    PixwerkTestDrawData::AddCallback(first, PixwerkTest_LogCallback, &log, { 0, 1, 2, 0, 2, 3 });
    // Both spellings of the reset request that the Dear ImGui in use has: the old marker value, and the
    // callback that Init registers from 1.92.8 on.
#ifdef ImDrawCallback_ResetRenderState
    PixwerkTestDrawData::AddCallback(first, ImDrawCallback_ResetRenderState, &log, { 0, 1, 2, 0, 2, 3 });
#endif
#if IMGUI_VERSION_NUM >= 19280
    ASSERT_NE(ImGui::GetPlatformIO().DrawCallback_ResetRenderState, nullptr);
    // Passes the log as its data like the others, so a reset request that ended in the logging
    // callback would raise the count above 2.
    PixwerkTestDrawData::AddCallback(first, ImGui::GetPlatformIO().DrawCallback_ResetRenderState, &log, { 0, 1, 2, 0, 2, 3 });
#endif
    PixwerkTestDrawData::AddRect(first, 0, 0, 2, 2, kGreen);
    PixwerkTestDrawData::AddCallback(second, PixwerkTest_LogCallback, &log);
    PixwerkTestDrawData::AddRect(second, 4, 0, 6, 2, kBlue);
    PixwerkTestBuffer buffer(16, 16, kClear);
    ImGui_ImplPixwerk_RenderDrawData(&dd.Data, &buffer.Fb);

    // The reset requests add no entry: one call per list is left, in list order.
    ASSERT_EQ(log.Calls.size(), 2u);
    EXPECT_EQ(log.Calls[0].first, &first);
    EXPECT_EQ(log.Calls[0].second, &first.CmdBuffer[0]);
    EXPECT_EQ(log.Calls[1].first, &second);
    EXPECT_EQ(log.Calls[1].second, &second.CmdBuffer[0]);
    EXPECT_EQ(buffer.At(1, 1), kGreen);
    EXPECT_EQ(buffer.At(5, 1), kBlue);
    EXPECT_EQ(buffer.Changed(kClear), 8);
}

// The nearest-colour memo answers exactly what the full search answers, colliding colours included.
TEST(PixwerkPaletteMemo, AnswersAreThoseOfTheFullSearch)
{
    // Entries are spread over the channels by a multiplication that wraps. Every third one is
    // forced opaque, so alpha varies between entries as well.
    ImU32 palette[40];
    for (int i = 0; i < 40; i++)
        palette[i] = (ImU32)(i * 0x2F1B3D07u) | (i % 3 == 0 ? 0xFF000000u : 0u);
    const ImGui_ImplPixwerk_PixelFormat format = { 8, 1, 0, 0, 0, 0, 0, 0, 0, 0, 8, 8, 8, 8, palette, 40, nullptr };
    ImGui_ImplPixwerk_PaletteMemo memo;
    ImGui_ImplPixwerk_ClearPaletteMemo(&memo);
    // Far more colours than slots, each asked several times, in an order that mixes hits and evictions.
    uint32_t state = 12345u;
    int filled = 0;
    for (int i = 0; i < 200000; i++)
    {
        state = state * 1664525u + 1013904223u;
        // At most 5000 different colours come up in 200000 steps, about 40 requests for each. The
        // multiplier is odd, so different values stay different colours, spread over all four
        // channels.
        const ImU32 colour = (state >> 8) % 5000u * 0x9E3779B1u;
        const ImU8 r = (ImU8)colour, g = (ImU8)(colour >> 8), b = (ImU8)(colour >> 16), a = (ImU8)(colour >> 24);
        const ImU32 want = ImGui_ImplPixwerk_MapNearestPaletteColor(&format, r, g, b, a);
        // An assertion, so the first wrong answer ends the loop instead of being reported up to
        // 200000 times.
        ASSERT_EQ(ImGui_ImplPixwerk_MapNearestPaletteColorMemo(&memo, &format, r, g, b, a), want) << "colour " << std::hex << colour << " at step " << std::dec << i;
    }
    for (int s = 0; s < ImGui_ImplPixwerk_PaletteMemo::Size; s++)
        filled += memo.Indices[s] != 0xFFFFFFFFu;
    // Guards against a memo that stores nothing: it would still answer correctly above. 0xFFFFFFFF
    // marks a slot without an entry.
    EXPECT_GT(filled, ImGui_ImplPixwerk_PaletteMemo::Size / 2);
}

// A program may change its palette between frames: the second frame maps its colours anew, exactly
// as a backend that never drew the first one.
TEST(PixwerkPaletteMemo, PaletteChangedBetweenFramesIsSearchedAgain)
{
    ImU32 palette[8] = { 0xFF000000u, 0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu, 0xFF808080u, 0xFF204080u, 0xFF806040u };
    const ImGui_ImplPixwerk_PixelFormat format = { 8, 1, 0, 0, 0, 0, 0, 0, 0, 0, 8, 8, 8, 8, palette, 8, nullptr };
    // The context parameter is not read; it makes the caller have one alive. The opaque rectangle
    // covers all 16 x 8 pixels before the translucent one blends, so the index 0 that the buffer
    // starts with does not influence the result.
    auto render = [&](PixwerkTestContext&, std::vector<unsigned char>* pixels) {
        PixwerkTestDrawData dd;
        ImDrawList& list = dd.AddList();
        PixwerkTestDrawData::AddRect(list, 0, 0, 16, 8, IM_COL32(200, 40, 90, 255));      // opaque: one lookup
        PixwerkTestDrawData::AddRect(list, 4, 2, 12, 6, IM_COL32(10, 250, 120, 128));     // translucent: a lookup per background
        pixels->assign(16 * 8, 0);
        ImGui_ImplPixwerk_Framebuffer fb = { pixels->data(), 16, 8, 16, &format };
        ImGui_ImplPixwerk_RenderDrawData(&dd.Data, &fb);
    };
    std::vector<unsigned char> first, second, fresh;
    {
        PixwerkTestContext ctx;
        render(ctx, &first);
        // Entry k moves to 7 - k, while the format and the address of the palette stay the same. A
        // check of the pointer or the number of entries would miss the change.
        std::reverse(palette, palette + 8);     // same colours, other indices
        render(ctx, &second);
    }
    {
        // A new context brings a new backend, which has no answers from the first palette.
        PixwerkTestContext ctx;
        render(ctx, &fresh);
    }
    // Shows that the reversal changes the picture. If both frames were equal, stale answers would
    // pass the comparison below.
    EXPECT_NE(first, second);
    EXPECT_EQ(second, fresh);
}
