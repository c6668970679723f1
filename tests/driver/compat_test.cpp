// What differs between Dear ImGui releases and the options a project sets: where the draw lists
// are listed, the reset request, the layout of packed colours, and one demo frame at known pixels.
// Built and run against every Dear ImGui tree that tools/compat.sh is given.
#include "driver_test_support.h"
#include <gtest/gtest.h>

namespace {

// Framebuffer memory holds bytes R, G, B, A whatever layout IM_COL32 has.
struct Bytes4 { int R, G, B, A; };
bool operator==(const Bytes4& a, const Bytes4& b) { return a.R == b.R && a.G == b.G && a.B == b.B && a.A == b.A; }
void PrintTo(const Bytes4& c, std::ostream* os) { *os << "(" << c.R << "," << c.G << "," << c.B << "," << c.A << ")"; }

Bytes4 BytesAt(const PixwerkTestBuffer& buffer, int x, int y)
{
    const unsigned char* p = &buffer.Bytes[((size_t)y * buffer.Fb.Width + x) * 4];
    return Bytes4{ p[0], p[1], p[2], p[3] };
}

ImDrawList* FilledRectList(ImDrawList* list, ImVec2 min, ImVec2 max, ImU32 col)
{
    list->_ResetForNewFrame();
    list->PushClipRect(ImVec2(0, 0), ImVec2(64, 64));
    list->PushTexture(ImTextureRef((ImTextureID)0));
    list->AddRectFilled(min, max, col);
    return list;
}

} // namespace

// 1.92.9's Render() leaves CmdListsCount at 0, and from 1.92.9b AddDrawList() does not count:
// the lists themselves are what is drawn.
TEST(PixwerkCompat, EveryListedDrawListIsDrawnWhateverCmdListsCountSays)
{
    PixwerkTestContext ctx;
    ImDrawList first(ImGui::GetDrawListSharedData()), second(ImGui::GetDrawListSharedData());
    FilledRectList(&first, ImVec2(0, 0), ImVec2(4, 4), IM_COL32(255, 0, 0, 255));
    FilledRectList(&second, ImVec2(4, 0), ImVec2(8, 4), IM_COL32(0, 0, 255, 255));

    struct Row { const char* Name; bool ZeroCount; };
    const Row rows[] = { { "AddDrawList", false }, { "CmdListsCount left at 0", true } };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.Name);
        ImDrawData dd;
        dd.Valid = true;
        dd.DisplayPos = ImVec2(0, 0);
        dd.DisplaySize = ImVec2(8, 4);
        dd.FramebufferScale = ImVec2(1, 1);
        dd.AddDrawList(&first);
        dd.AddDrawList(&second);
#if !defined(IMGUI_DISABLE_OBSOLETE_FUNCTIONS) || IMGUI_VERSION_NUM < 19290
        if (row.ZeroCount)
            dd.CmdListsCount = 0;
#else
        if (row.ZeroCount)
            continue;   // no CmdListsCount to disagree with
#endif
        PixwerkTestBuffer buffer(8, 4);
        ImGui_ImplPixwerk_RenderDrawData(&dd, &buffer.Fb);
        EXPECT_EQ(BytesAt(buffer, 1, 1), (Bytes4{ 255, 0, 0, 255 }));
        EXPECT_EQ(BytesAt(buffer, 6, 2), (Bytes4{ 0, 0, 255, 255 }));
    }
}

// Vertex colours are IM_COL32 values in either layout; framebuffer bytes are R, G, B, A.
TEST(PixwerkCompat, VertexColoursAreReadInTheImCol32Layout)
{
    PixwerkTestContext ctx;
    const struct { Bytes4 Want; ImU32 Col; } rows[] = {
        { { 255, 0, 0, 255 },    IM_COL32(255, 0, 0, 255) },
        { { 10, 20, 30, 255 },   IM_COL32(10, 20, 30, 255) },
        { { 0, 0, 255, 255 },    IM_COL32(0, 0, 255, 255) },
        { { 200, 100, 50, 255 }, ImGui::ColorConvertFloat4ToU32(ImVec4(200 / 255.0f, 100 / 255.0f, 50 / 255.0f, 1.0f)) },
    };
    for (const auto& row : rows)
    {
        PixwerkTestDrawData dd;
        PixwerkTestDrawData::AddRect(dd.AddList(), 0, 0, 2, 2, row.Col);
        PixwerkTestBuffer buffer(2, 2);
        ImGui_ImplPixwerk_RenderDrawData(&dd.Data, &buffer.Fb);
        EXPECT_EQ(BytesAt(buffer, 1, 1), row.Want) << "IM_COL32 word " << std::hex << row.Col;
    }
}

// Palette entries describe pixel memory, red in bits 0-7, in every build: the same palette picks
// the same entries whatever IMGUI_USE_BGRA_PACKED_COLOR says.
TEST(PixwerkCompat, PaletteEntriesKeepRedInTheLowByteInEveryBuild)
{
    PixwerkTestContext ctx;
    static const ImU32 palette[] = { 0xFF000000u, 0xFF0000FFu /* red */, 0xFFFF0000u /* blue */, 0x80FF0000u /* half blue */ };
    const ImGui_ImplPixwerk_PixelFormat indexed = { 8, 1, 0, 0, 0, 0, 0, 0, 0, 0, 8, 8, 8, 8, palette, IM_ARRAYSIZE(palette), nullptr };
    PixwerkTestDrawData dd;
    ImDrawList& list = dd.AddList();
    PixwerkTestDrawData::AddRect(list, 0, 0, 1, 1, IM_COL32(255, 0, 0, 255));
    PixwerkTestDrawData::AddRect(list, 1, 0, 2, 1, IM_COL32(0, 0, 255, 255));
    // Blending reads the entry under the pixel: half red over entry 2 (blue) gives (128, 0, 127, 255), nearest to red.
    PixwerkTestDrawData::AddRect(list, 2, 0, 3, 1, IM_COL32(255, 0, 0, 128));
    unsigned char pixels[3] = { 0, 0, 2 };
    ImGui_ImplPixwerk_Framebuffer fb = { pixels, 3, 1, 3, &indexed };
    ImGui_ImplPixwerk_RenderDrawData(&dd.Data, &fb);
    EXPECT_EQ(pixels[0], 1);
    EXPECT_EQ(pixels[1], 2);
    EXPECT_EQ(pixels[2], 1);
}

// From 1.92.8 a program asks for a reset through GetPlatformIO().DrawCallback_ResetRenderState, which
// the renderer registers. There is no render state here: the request draws nothing and changes nothing.
TEST(PixwerkCompat, ResetRenderStateRequestIsRegisteredAndDrawsNothing)
{
#if IMGUI_VERSION_NUM < 19280
    GTEST_SKIP() << "Dear ImGui " IMGUI_VERSION " has only the ImDrawCallback_ResetRenderState marker";
#else
    PixwerkTestContext ctx(false, ImVec2(16, 8));
    ImGuiPlatformIO& platform_io = ImGui::GetPlatformIO();
    EXPECT_EQ(platform_io.DrawCallback_ResetRenderState, nullptr);
    ImGui_ImplPixwerk_Init();
    ASSERT_NE(platform_io.DrawCallback_ResetRenderState, nullptr);
    // Sampling is always nearest: no sampler requests are offered.
    EXPECT_EQ(platform_io.DrawCallback_SetSamplerLinear, nullptr);
    EXPECT_EQ(platform_io.DrawCallback_SetSamplerNearest, nullptr);

    PixwerkTestBuffer buffer(16, 8);
    for (int frame = 0; frame < 2; frame++)
    {
        ImGui_ImplPixwerk_NewFrame();
        ImGui::NewFrame();
        ImDrawList* list = ImGui::GetForegroundDrawList();
        list->AddRectFilled(ImVec2(0, 0), ImVec2(4, 4), IM_COL32(255, 0, 0, 255));
        EXPECT_EQ(PIXWERK_CAPTURE_ASSERT(list->AddCallback(platform_io.DrawCallback_ResetRenderState, nullptr)), "");
#ifdef ImDrawCallback_ResetRenderState
        // The old marker still works, and Dear ImGui hands over the registered callback for it.
        list->AddCallback(ImDrawCallback_ResetRenderState, nullptr);
#endif
        list->AddRectFilled(ImVec2(8, 0), ImVec2(12, 4), IM_COL32(0, 255, 0, 255));
        ImGui::Render();
        buffer.Clear(0);
        ImGui_ImplPixwerk_RenderDrawData(ImGui::GetDrawData(), &buffer.Fb);
    }
    EXPECT_EQ(BytesAt(buffer, 1, 1), (Bytes4{ 255, 0, 0, 255 }));
    EXPECT_EQ(BytesAt(buffer, 9, 1), (Bytes4{ 0, 255, 0, 255 }));
    EXPECT_EQ(buffer.Changed(0), 32);

    // Shutdown leaves no pointer into the backend behind.
    ImGui_ImplPixwerk_Shutdown();
    EXPECT_EQ(platform_io.DrawCallback_ResetRenderState, nullptr);
#endif
}

// The demo window at the place and size it takes on first use, in Dear ImGui's dark style, third frame.
// The pixels checked come from style colours that every 1.92 release shares, blended over the clear colour.
TEST(PixwerkCompat, DemoFrameHasItsKnownPixels)
{
    PixwerkTestContext ctx(true, ImVec2(1280, 720));
    const ImGui_ImplPixwerk_PixelFormat* bgra = ImGui_ImplPixwerk_GetBuiltinPixelFormat(ImGui_ImplPixwerk_BuiltinFormat_BGRA8888);
    std::vector<unsigned char> pixels((size_t)1280 * 720 * 4);
    ImGui_ImplPixwerk_Framebuffer fb = { pixels.data(), 1280, 720, 1280 * 4, bgra };
    for (int frame = 0; frame < 3; frame++)
    {
        ImGui_ImplPixwerk_NewFrame();
        ImGui::NewFrame();
        ImGui::ShowDemoWindow();
        ImGui::Render();
        for (size_t i = 0; i < pixels.size(); i += 4)
        {
            // BGRA8888 bytes B, G, R, A of the clear colour (114, 144, 154)
            pixels[i + 0] = 154; pixels[i + 1] = 144; pixels[i + 2] = 114; pixels[i + 3] = 255;
        }
        ImGui_ImplPixwerk_RenderDrawData(ImGui::GetDrawData(), &fb);
    }
    auto at = [&](int x, int y) {
        const unsigned char* p = &pixels[((size_t)y * 1280 + x) * 4];
        return Bytes4{ p[2], p[1], p[0], p[3] };
    };
    // The window spans (650, 20) to (1200, 700); its title bar is 19 pixels high, the menu bar below it.
    EXPECT_EQ(at(600, 300), (Bytes4{ 114, 144, 154, 255 }));  // outside: the clear colour
    EXPECT_EQ(at(1000, 25), (Bytes4{ 41, 74, 122, 255 }));    // TitleBgActive (0.16, 0.29, 0.48), focused on appearing
    EXPECT_EQ(at(1150, 47), (Bytes4{ 36, 36, 36, 255 }));     // MenuBarBg (0.14, 0.14, 0.14)
    EXPECT_EQ(at(653, 420), (Bytes4{ 21, 22, 23, 255 }));     // WindowBg (15, 15, 15, 240) over the clear colour
}
