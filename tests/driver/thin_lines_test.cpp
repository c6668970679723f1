// Thin lines and outlines through real Dear ImGui frames: drawn as geometry for this backend, so they
// come out anti-aliased although every texel is sampled at its nearest; the cases around the font
// atlas and the style, and the way back to textured lines for a program that wants them.
#include "driver_test_support.h"
#include "bench_common.h"   // Bench_WritePng
#include <gtest/gtest.h>
#include <math.h>
#include <functional>
#include <memory>

namespace {

const int kWidth = 160, kHeight = 96;
const ImU32 kBackground = IM_COL32(20, 24, 32, 255);
const ImU32 kLineCol = IM_COL32(255, 255, 255, 255);

struct Segment { ImVec2 A, B; };

// Shallow, diagonal and steep lines of width 1, with room between them, beside one circle outline.
const Segment kSegments[] = {
    { ImVec2(6, 10),  ImVec2(90, 16) },
    { ImVec2(6, 24),  ImVec2(90, 40) },
    { ImVec2(6, 48),  ImVec2(50, 90) },
    { ImVec2(60, 50), ImVec2(72, 90) },
    { ImVec2(90, 52), ImVec2(80, 90) },
};
const ImVec2 kCircleCenter(124, 48);
const float kCircleRadius = 28.0f;

void PixwerkTest_DrawThinLines()
{
    ImDrawList* draw_list = ImGui::GetForegroundDrawList();
    for (const Segment& s : kSegments)
        draw_list->AddLine(s.A, s.B, kLineCol, 1.0f);
    draw_list->AddCircle(kCircleCenter, kCircleRadius, kLineCol, 0, 1.0f);
}

// One frame of the scene in the current context, over the background colour.
std::vector<unsigned char> PixwerkTest_RenderThinLines()
{
    PixwerkTestBuffer buffer(kWidth, kHeight, kBackground);
    ImGui_ImplPixwerk_NewFrame();
    ImGui::NewFrame();
    PixwerkTest_DrawThinLines();
    ImGui::Render();
    ImGui_ImplPixwerk_RenderDrawData(ImGui::GetDrawData(), &buffer.Fb);
    return buffer.Bytes;
}

bool PixwerkTest_IsPartial(const std::vector<unsigned char>& bytes, int x, int y)
{
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight)
        return false;
    const unsigned char* p = &bytes[((size_t)y * kWidth + x) * 4];
    const ImU32 col = IM_COL32(p[0], p[1], p[2], p[3]);     // the buffer's bytes R, G, B, A
    return col != kBackground && col != kLineCol;
}

// Points along the lines and around the circle, one per pixel of length, that have no partly
// covered pixel within one pixel of them: a line drawn stepped or dashed leaves many.
int PixwerkTest_CountHardPoints(const std::vector<unsigned char>& bytes, int* points)
{
    int hard = 0;
    *points = 0;
    auto visit = [&](float fx, float fy) {
        const int x = (int)floorf(fx), y = (int)floorf(fy);
        bool partial = false;
        for (int dy = -1; dy <= 1; dy++)
            for (int dx = -1; dx <= 1; dx++)
                partial |= PixwerkTest_IsPartial(bytes, x + dx, y + dy);
        hard += partial ? 0 : 1;
        (*points)++;
    };
    for (const Segment& s : kSegments)
    {
        const float length = sqrtf((s.B.x - s.A.x) * (s.B.x - s.A.x) + (s.B.y - s.A.y) * (s.B.y - s.A.y));
        for (int i = 1; i < (int)length; i++)
            visit(s.A.x + (s.B.x - s.A.x) * i / length, s.A.y + (s.B.y - s.A.y) * i / length);
    }
    for (int i = 0; i < 160; i++)
        visit(kCircleCenter.x + kCircleRadius * cosf(i * 6.2831853f / 160), kCircleCenter.y + kCircleRadius * sinf(i * 6.2831853f / 160));
    return hard;
}

// A program's own way to switch textured lines off, which never needed this backend's help.
std::vector<unsigned char> PixwerkTest_RenderWithTexturedLinesSwitchedOff()
{
    PixwerkTestContext ctx;
    ImGui::GetStyle().AntiAliasedLinesUseTex = false;
    ImGui::GetIO().Fonts->Flags &= ~ImFontAtlasFlags_NoBakedLines;
    return PixwerkTest_RenderThinLines();
}

// The way back to textured lines that the header documents.
void PixwerkTest_AskForTexturedLines()
{
    ImGui::GetStyle().AntiAliasedLinesUseTex = true;
    ImGui::GetIO().Fonts->Flags &= ~ImFontAtlasFlags_NoBakedLines;
}

bool PixwerkTest_FrameLatchesTexturedLines()
{
    ImGui::NewFrame();
    const bool textured = (ImGui::GetForegroundDrawList()->Flags & ImDrawListFlags_AntiAliasedLinesUseTex) != 0;
    ImGui::EndFrame();
    return textured;
}

} // namespace

TEST(PixwerkThinLines, DefaultStyleGivesAntiAliasedLinesIdenticalToTexturedLinesOff)
{
    const std::vector<unsigned char> reference = PixwerkTest_RenderWithTexturedLinesSwitchedOff();
    PixwerkTestContext ctx;
    const std::vector<unsigned char> drawn = PixwerkTest_RenderThinLines();

    int points = 0;
    EXPECT_EQ(PixwerkTest_CountHardPoints(drawn, &points), 0) << "of " << points << " points along the lines";
    EXPECT_GT(points, 400);
    EXPECT_TRUE(drawn == reference);
}

// Each row: how a program sets up its context around Init, and whether its lines end up textured.
TEST(PixwerkThinLines, ProgramSetUpAroundInit)
{
    struct Row
    {
        const char*           Name;
        std::function<void()> BeforeInit, AfterInit;
        bool                  Textured;
    };
    const Row rows[] = {
        { "atlas built before Init",
          [] {
              ImFontAtlas* atlas = ImGui::GetIO().Fonts;
              atlas->AddFontDefault();
              ASSERT_NE(atlas->TexUvLines[1].x, atlas->TexUvLines[1].z) << "the atlas should hold baked lines already";
          },
          [] {}, false },
        { "style reset after Init", [] {}, [] { ImGui::GetStyle() = ImGuiStyle(); }, false },
        { "textured lines asked for after Init", [] {}, PixwerkTest_AskForTexturedLines, true },
        { "atlas built before Init, textured lines asked for after Init", [] { ImGui::GetIO().Fonts->AddFontDefault(); }, PixwerkTest_AskForTexturedLines, true },
    };
    const std::vector<unsigned char> reference = PixwerkTest_RenderWithTexturedLinesSwitchedOff();
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.Name);
        PixwerkTestContext ctx(false);
        row.BeforeInit();
        ImGui_ImplPixwerk_Init();
        row.AfterInit();
        const std::vector<unsigned char> drawn = PixwerkTest_RenderThinLines();
        EXPECT_EQ(PixwerkTest_FrameLatchesTexturedLines(), row.Textured);
        int points = 0;
        if (row.Textured)
        {
            // Nearest texels of the baked profiles: the lines break into steps.
            EXPECT_GT(PixwerkTest_CountHardPoints(drawn, &points), points / 4);
            EXPECT_FALSE(drawn == reference);
        }
        else
        {
            EXPECT_EQ(PixwerkTest_CountHardPoints(drawn, &points), 0);
            EXPECT_TRUE(drawn == reference);
        }
    }
}

// An atlas that another context already uses keeps its baked lines for that context's renderer,
// which may filter bilinearly; the context drawn by this backend still latches geometry.
TEST(PixwerkThinLines, SharedAtlasKeepsTexturedLinesForTheOtherContext)
{
    PixwerkTestContext filtering(false);
    ImGui::GetIO().BackendFlags |= ImGuiBackendFlags_RendererHasTextures | ImGuiBackendFlags_RendererHasVtxOffset;
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    PixwerkTestContext pixwerk(true, ImVec2(320, 240), atlas);

    EXPECT_EQ(atlas->Flags & ImFontAtlasFlags_NoBakedLines, 0);
    // The atlas's owner starts each frame of the atlas first.
    ImGui::SetCurrentContext(filtering.Context);
    EXPECT_TRUE(PixwerkTest_FrameLatchesTexturedLines());
    ImGui::SetCurrentContext(pixwerk.Context);
    EXPECT_FALSE(PixwerkTest_FrameLatchesTexturedLines());

    // Here a style reset brings textured lines back: only the style flag holds them off.
    ImGui::GetStyle() = ImGuiStyle();
    ImGui::SetCurrentContext(filtering.Context);
    EXPECT_TRUE(PixwerkTest_FrameLatchesTexturedLines());
    ImGui::SetCurrentContext(pixwerk.Context);
    EXPECT_TRUE(PixwerkTest_FrameLatchesTexturedLines());
}

// A context that later shares an atlas set up by this backend draws its lines as geometry too.
TEST(PixwerkThinLines, AtlasSharedAfterInitCarriesNoBakedLines)
{
    PixwerkTestContext pixwerk;
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    PixwerkTest_RenderThinLines();
    std::unique_ptr<PixwerkTestContext> later(new PixwerkTestContext(false, ImVec2(320, 240), atlas));
    ImGui::GetIO().BackendFlags |= ImGuiBackendFlags_RendererHasTextures | ImGuiBackendFlags_RendererHasVtxOffset;
    EXPECT_NE(atlas->Flags & ImFontAtlasFlags_NoBakedLines, 0);
    EXPECT_FALSE(PixwerkTest_FrameLatchesTexturedLines());
    later.reset();

    // Some releases count a texture's contexts again only in a new frame: one more, so that
    // Shutdown sees the atlas texture as ours alone and frees its record.
    ImGui::SetCurrentContext(pixwerk.Context);
    PixwerkTest_RenderThinLines();
}

// The picture in the README: the lines as a program got them before (textured, nearest texels) and now.
TEST(PixwerkThinLines, WritesTheBeforeAndAfterPicture)
{
    std::vector<unsigned char> before, after;
    {
        PixwerkTestContext ctx;
        PixwerkTest_AskForTexturedLines();
        before = PixwerkTest_RenderThinLines();
    }
    {
        PixwerkTestContext ctx;
        after = PixwerkTest_RenderThinLines();
    }
    // Side by side with a gap, each pixel shown as 2 x 2 so the steps are visible.
    const int scale = 2, gap = 4;
    const int width = (2 * kWidth + gap) * scale, height = kHeight * scale;
    std::vector<unsigned char> rgb((size_t)width * height * 3, 255);
    for (int panel = 0; panel < 2; panel++)
        for (int y = 0; y < height; y++)
            for (int x = 0; x < kWidth * scale; x++)
            {
                const unsigned char* src = &(panel == 0 ? before : after)[((size_t)(y / scale) * kWidth + x / scale) * 4];
                memcpy(&rgb[((size_t)y * width + panel * (kWidth + gap) * scale + x) * 3], src, 3);
            }
    ASSERT_TRUE(Bench_WritePng(PIXWERK_THIN_LINES_PICTURE, rgb.data(), width, height)) << PIXWERK_THIN_LINES_PICTURE;
}
