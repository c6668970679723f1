// The backend as built here (its own source file in this executable) against the same backend
// built with IMGUI_DISABLE_SSE and included below, on the same frames: a build without SSE2 must
// give the same bytes.
#include "imgui.h"
#include "imgui_impl_pixwerk.h"
#include <float.h>      // what the backend includes, here outside the namespace below
#include <math.h>
#include <stdint.h>
#include <string.h>
#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>  // so that a copy which wrongly keeps its SSE2 paths still builds, and the test says so
#endif
#if (defined(__SSE2__) || defined(_M_X64)) && !defined(IMGUI_DISABLE_SSE)
// Taken before IMGUI_DISABLE_SSE is defined below for the second copy. After that point the
// condition would be false in every build, and the byte comparison would skip itself even where
// the first copy has SSE2 paths.
static const bool kBuiltWithSse = true;
#else
static const bool kBuiltWithSse = false;
#endif

// The second copy: its public functions renamed, everything else in a namespace of its own.
#ifndef IMGUI_DISABLE_SSE
#define IMGUI_DISABLE_SSE
#define PIXWERK_TEST_UNDEFINE_DISABLE_SSE
#endif
// The header above has already declared these functions globally. Without new names, a call inside
// the included source that passes an argument of a global type would find both the global function
// and the one in pixwerk_plain, through argument-dependent lookup, and be ambiguous.
#define ImGui_ImplPixwerk_Init                  Plain_Init
#define ImGui_ImplPixwerk_Shutdown              Plain_Shutdown
#define ImGui_ImplPixwerk_NewFrame              Plain_NewFrame
#define ImGui_ImplPixwerk_RenderDrawData        Plain_RenderDrawData
#define ImGui_ImplPixwerk_UpdateTexture         Plain_UpdateTexture
#define ImGui_ImplPixwerk_GetBuiltinPixelFormat Plain_GetBuiltinPixelFormat
namespace pixwerk_plain
{
#include "imgui_impl_pixwerk.cpp"
#if defined(IMGUI_IMPL_PIXWERK_SSE2)
// Read from the macro that the included source sets for itself, so it tells what that copy was
// built with and not what was asked of it.
static const bool kPlainHasSse = true;
#else
static const bool kPlainHasSse = false;
#endif
}
#undef ImGui_ImplPixwerk_Init
#undef ImGui_ImplPixwerk_Shutdown
#undef ImGui_ImplPixwerk_NewFrame
#undef ImGui_ImplPixwerk_RenderDrawData
#undef ImGui_ImplPixwerk_UpdateTexture
#undef ImGui_ImplPixwerk_GetBuiltinPixelFormat
#ifdef PIXWERK_TEST_UNDEFINE_DISABLE_SSE
#undef IMGUI_DISABLE_SSE
#endif

#include "../driver/driver_test_support.h"
#include <gtest/gtest.h>
#include <functional>

namespace {

// Keeps the top 3 bits of red, 3 of green and 2 of blue, and ignores alpha. (255, 128, 64) gives 7
// << 5 | 4 << 2 | 1 = 241, the index where Targets() puts the matching colour, so the two must
// change together.
ImU32 MapPalette332(const ImGui_ImplPixwerk_PixelFormat*, ImU8 r, ImU8 g, ImU8 b, ImU8)
{
    return (ImU32)((r >> 5) << 5 | (g >> 5) << 2 | (b >> 6));
}

struct Target { const char* Name; ImGui_ImplPixwerk_PixelFormat Format; };

std::vector<Target> Targets()
{
    // Static because the Indexed332 format still points at it after this function returns.
    static ImU32 palette[256];
    // The inverse of MapPalette332, red in the low byte: entry 241 has the fields 7, 4 and 1,
    // which widen to 255, 145 and 85.
    for (int i = 0; i < 256; i++)
        palette[i] = (ImU32)(((i >> 5) & 7) * 255 / 7) | (ImU32)(((i >> 2) & 7) * 255 / 7) << 8 | (ImU32)((i & 3) * 255 / 3) << 16 | 0xFF000000u;
    std::vector<Target> targets;
    const struct { const char* Name; ImGui_ImplPixwerk_BuiltinFormat Format; } builtins[] = {
        { "RGBA8888", ImGui_ImplPixwerk_BuiltinFormat_RGBA8888 }, { "BGRA8888", ImGui_ImplPixwerk_BuiltinFormat_BGRA8888 },
        { "ABGR8888", ImGui_ImplPixwerk_BuiltinFormat_ABGR8888 }, { "RGB565", ImGui_ImplPixwerk_BuiltinFormat_RGB565 },
        { "RGB888", ImGui_ImplPixwerk_BuiltinFormat_RGB888 },
    };
    for (const auto& b : builtins)
        targets.push_back({ b.Name, *ImGui_ImplPixwerk_GetBuiltinPixelFormat(b.Format) });
    // The masks leave the top byte of each pixel to no channel, yet the test compares that byte
    // too.
    targets.push_back({ "XRGB8888", { 32, 4, 0xFF0000u, 0xFF00u, 0xFFu, 0u, 16, 8, 0, 0, 0, 0, 0, 8, nullptr, 0, nullptr } });
    targets.push_back({ "Indexed332", { 8, 1, 0, 0, 0, 0, 0, 0, 0, 0, 8, 8, 8, 8, palette, 256, MapPalette332 } });
    return targets;
}

// Shapes that reach every wide path: opaque and translucent runs, triangle edges, and images in
// white and in a tint, over a user texture of varied texels.
void ShapesScene(ImTextureID image)
{
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    for (int i = 0; i < 24; i++)
    {
        const float x = (float)((i * 53) % 300), y = (float)((i * 31) % 200);
        const ImU32 col = IM_COL32((i * 40) & 255, (i * 90) & 255, (i * 20) & 255, i % 3 == 0 ? 255 : (i * 37) & 255);
        dl->AddRectFilled(ImVec2(x + 0.3f, y + 0.6f), ImVec2(x + 7 + i * 3.7f, y + 5 + i * 1.3f), col);
        dl->AddCircleFilled(ImVec2(x + 20, y + 15), 4.0f + i, col);
        // The XOR flips the two middle bytes of the packed colour and keeps alpha, so the triangle
        // is as opaque or translucent as the shapes before it.
        dl->AddTriangleFilled(ImVec2(x, y), ImVec2(x + 90.5f, y + 13.25f), ImVec2(x + 31, y + 77.75f), col ^ 0x00FFFF00u);
        // The size grows from 0 x 0 at i = 0 to 207 x 115 at i = 23, so the 37 x 23 texels are
        // shrunk up to i = 4 and enlarged from i = 5.
        dl->AddImage(ImTextureRef(image), ImVec2(x + 5, y + 40), ImVec2(x + 5 + 9 * i, y + 40 + 5 * i), ImVec2(0, 0), ImVec2(1, 1),
                     i % 2 ? IM_COL32_WHITE : col);
    }
    for (int i = 0; i < 12; i++)    // long lines and a curve across the frame: row starts skipped without walking
    {
        const ImU32 col = IM_COL32(255 - i * 20, i * 20, 128, 120 + i * 10);
        dl->AddLine(ImVec2(0.0f, 30.0f * i), ImVec2(1280.0f, 720.0f - 41.0f * i), col, 1.0f + 0.5f * (float)i);
    }
    dl->AddBezierCubic(ImVec2(0, 700), ImVec2(500, 0), ImVec2(800, 720), ImVec2(1280, 10), IM_COL32(90, 250, 120, 230), 2.5f);
}

} // namespace

TEST(PixwerkSse, DisablingSseLeavesNoWidePath)
{
    EXPECT_FALSE(pixwerk_plain::kPlainHasSse);
}

TEST(PixwerkSse, WithAndWithoutSseGiveTheSameBytes)
{
    if (!kBuiltWithSse)
        GTEST_SKIP() << "this build has no SSE2 paths: both copies are the plain one";

    PixwerkTestContext ctx(true, ImVec2(1280, 720));
    ImGuiIO& io = ImGui::GetIO();
    void* wide_data = io.BackendRendererUserData;
#if IMGUI_VERSION_NUM >= 19280
    const ImDrawCallback wide_reset = ImGui::GetPlatformIO().DrawCallback_ResetRenderState;
#endif
    // Both copies keep their data behind this one pointer. It is emptied so that Plain_Init stores
    // its own, then set back to the first copy's.
    io.BackendRendererUserData = nullptr;
    pixwerk_plain::Plain_Init();
    void* plain_data = io.BackendRendererUserData;
    io.BackendRendererUserData = wide_data;
#if IMGUI_VERSION_NUM >= 19280
    ImGui::GetPlatformIO().DrawCallback_ResetRenderState = wide_reset;
#endif

    std::vector<unsigned char> image_texels(37 * 23 * 4);
    for (size_t i = 0; i < image_texels.size(); i++)
        image_texels[i] = (unsigned char)(i % 4 != 3 ? (i * 67) % 256 : i % 12 == 3 ? 255 : (i * 29) % 256);   // a third of the texels opaque
    ImGui_ImplPixwerk_Texture image = { image_texels.data(), 37, 23, 37 * 4, nullptr };

    const std::function<void()> scenes[] = {
        [] { ImGui::ShowDemoWindow(); },
        [&] { ShapesScene((ImTextureID)(intptr_t)&image); },
    };
    for (const Target& target : Targets())
        for (int scene = 0; scene < IM_ARRAYSIZE(scenes); scene++)
        {
            SCOPED_TRACE(std::string(target.Name) + (scene == 0 ? " demo" : " shapes"));
            const int width = 1280, height = 720, bpp = target.Format.BytesPerPixel;
            std::vector<unsigned char> wide((size_t)width * height * bpp), plain(wide.size());
            ImGui_ImplPixwerk_Framebuffer fb_wide = { wide.data(), width, height, width * bpp, &target.Format };
            ImGui_ImplPixwerk_Framebuffer fb_plain = { plain.data(), width, height, width * bpp, &target.Format };
            for (int frame = 0; frame < 2; frame++)
            {
                ImGui_ImplPixwerk_NewFrame();
                ImGui::NewFrame();
                scenes[scene]();
                ImGui::Render();
                // Both buffers start from the same bytes, as blending reads them. The period of 7
                // shares no factor with 1 to 4 bytes per pixel, so neighbouring pixels differ. The
                // refill also means that only the second frame is compared.
                for (size_t i = 0; i < wide.size(); i++)
                    wide[i] = plain[i] = (unsigned char)(0x40 + (i % 7) * 9);
                ImGui_ImplPixwerk_RenderDrawData(ImGui::GetDrawData(), &fb_wide);   // serves the texture requests
                // Swapped for this one call: the next frame's NewFrame and texture requests belong
                // to the first copy.
                io.BackendRendererUserData = plain_data;
                pixwerk_plain::Plain_RenderDrawData(ImGui::GetDrawData(), &fb_plain);
                io.BackendRendererUserData = wide_data;
            }
            size_t first = 0;
            while (first < wide.size() && wide[first] == plain[first])
                first++;
            EXPECT_EQ(first, wide.size()) << "first differing byte at row " << first / (size_t)(width * bpp)
                                          << ", byte " << first % (size_t)(width * bpp);
        }
    // The cast names the type inside the namespace, so that copy's own destructor runs. The
    // context still holds wide_data and is not affected.
    IM_DELETE((pixwerk_plain::ImGui_ImplPixwerk_Data*)plain_data);
}
