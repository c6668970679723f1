// Times the backend against an earlier revision of itself, both compiled into this one
// process and run alternately on the same frame, so machine noise hits both alike.
// Also checks that both produce the same bytes.
//   pixwerk_bench_ab --scene NAME [--format BGRA8888|RGB565|XRGB8888|Indexed8|Indexed8Nearest] [--reps N]
#include "bench_common.h"
#include "imgui_impl_pixwerk.h"
#include <math.h>
#include <stdint.h>
#include <string.h>
#include <stdio.h>
#include <vector>

// The public functions are renamed so that calls inside the old revision stay unambiguous.
#define ImGui_ImplPixwerk_Init                  Baseline_Init
// These macros take effect only after imgui_impl_pixwerk.h has been read, so the current backend
// keeps its own names. The old source below defines the Baseline_ names inside its namespace, and
// the #undef lines then let main call the current functions again.
#define ImGui_ImplPixwerk_Shutdown              Baseline_Shutdown
#define ImGui_ImplPixwerk_NewFrame              Baseline_NewFrame
#define ImGui_ImplPixwerk_RenderDrawData        Baseline_RenderDrawData
#define ImGui_ImplPixwerk_UpdateTexture         Baseline_UpdateTexture
#define ImGui_ImplPixwerk_GetBuiltinPixelFormat Baseline_GetBuiltinPixelFormat
namespace pixwerk_baseline
{
#include PIXWERK_BENCH_BASELINE_SOURCE
}
#undef ImGui_ImplPixwerk_Init
#undef ImGui_ImplPixwerk_Shutdown
#undef ImGui_ImplPixwerk_NewFrame
#undef ImGui_ImplPixwerk_RenderDrawData
#undef ImGui_ImplPixwerk_UpdateTexture
#undef ImGui_ImplPixwerk_GetBuiltinPixelFormat

static ImU32 GBench_Palette332[256];
// Packs red into bits 7 to 5, green into bits 4 to 2 and blue into bits 1 and 0, the layout in
// which Bench_MakeFormat fills the palette. For example, (255, 128, 64) gives 224 | 16 | 1 = 241,
// and entry 241 holds (255, 145, 85).
static ImU32 Bench_MapPalette332(const ImGui_ImplPixwerk_PixelFormat*, ImU8 r, ImU8 g, ImU8 b, ImU8)
{
    return (ImU32)((r >> 5) << 5 | (g >> 5) << 2 | (b >> 6));
}

// Returns false for an unknown name and leaves *f as it was. The indexed formats point at
// GBench_Palette332, which is static so that it outlives the call.
static bool Bench_MakeFormat(const std::string& name, ImGui_ImplPixwerk_PixelFormat* f)
{
    if (name == "BGRA8888")
        *f = *ImGui_ImplPixwerk_GetBuiltinPixelFormat(ImGui_ImplPixwerk_BuiltinFormat_BGRA8888);
    else if (name == "RGB565")
        *f = *ImGui_ImplPixwerk_GetBuiltinPixelFormat(ImGui_ImplPixwerk_BuiltinFormat_RGB565);
    else if (name == "XRGB8888")
    {
        const ImGui_ImplPixwerk_PixelFormat x = { 32, 4, 0xFF0000u, 0xFF00u, 0xFFu, 0u, 16, 8, 0, 0, 0, 0, 0, 8, nullptr, 0, nullptr };
        *f = x;
    }
    else if (name == "Indexed8" || name == "Indexed8Nearest")
    {
        // Multiplying before the integer division keeps the steps even and lets the top level
        // reach 255: level 3 of 7 gives 765 / 7 = 109.
        for (int i = 0; i < 256; i++)
            GBench_Palette332[i] = IM_COL32(((i >> 5) & 7) * 255 / 7, ((i >> 2) & 7) * 255 / 7, (i & 3) * 255 / 3, 255);
        // Indexed8Nearest: the same palette without the program's mapping, so the backend searches it.
        const ImGui_ImplPixwerk_PixelFormat x = { 8, 1, 0u, 0u, 0u, 0u, 0, 0, 0, 0, 0, 0, 0, 0, GBench_Palette332, 256, name == "Indexed8" ? Bench_MapPalette332 : nullptr };
        *f = x;
    }
    else
        return false;
    return true;
}

int main(int argc, char** argv)
{
    BenchArgs args;
    if (!Bench_ParseArgs(argc, argv, &args, "BGRA8888"))
    {
        fprintf(stderr, "usage: %s --scene demo|text|shapes|image|lines [--format BGRA8888|RGB565|XRGB8888|Indexed8|Indexed8Nearest] [--reps N]\n", argv[0]);
        return 1;
    }
    ImGui_ImplPixwerk_PixelFormat format;
    if (!Bench_MakeFormat(args.Format, &format))
        return 1;
    const size_t bytes = (size_t)Bench_Width * Bench_Height * format.BytesPerPixel;
    std::vector<unsigned char> clear(bytes), mine(bytes), theirs(bytes);
    // The pattern repeats after 7 bytes with values from 64 to 118. Since 7 shares no factor with
    // 1, 2 or 4 bytes per pixel, neighbouring pixels differ.
    for (size_t i = 0; i < bytes; i++)
        clear[i] = (unsigned char)(0x40 + (i % 7) * 9);     // a busy, deterministic background
    ImGui_ImplPixwerk_Framebuffer fb_mine = { mine.data(), Bench_Width, Bench_Height, Bench_Width * format.BytesPerPixel, &format };
    ImGui_ImplPixwerk_Framebuffer fb_theirs = { theirs.data(), Bench_Width, Bench_Height, Bench_Width * format.BytesPerPixel, &format };
    ImGui_ImplPixwerk_Texture image = { Bench_GetImagePixels(), Bench_ImageSize, Bench_ImageSize, Bench_ImageSize * 4, nullptr };

    Bench_CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // Both revisions find their state through the one BackendRendererUserData slot. The baseline's
    // pointer is saved and the slot emptied before the second Init, or the first record would be
    // lost.
    pixwerk_baseline::Baseline_Init();
    void* baseline_data = io.BackendRendererUserData;
    io.BackendRendererUserData = nullptr;
    ImGui_ImplPixwerk_Init();
    void* current_data = io.BackendRendererUserData;

    ImDrawData* draw_data = nullptr;
    // Only the current backend renders these frames. The last frame's draw data stays valid for
    // the timed loop because no further ImGui::NewFrame is called.
    for (int frame = 0; frame < Bench_WarmupFrames; frame++)
    {
        ImGui_ImplPixwerk_NewFrame();
        draw_data = Bench_BuildFrame(args.Scene, (ImTextureID)(intptr_t)&image);
        memcpy(mine.data(), clear.data(), bytes);
        ImGui_ImplPixwerk_RenderDrawData(draw_data, &fb_mine);
    }

    std::vector<double> t_mine, t_theirs;
    size_t first_diff = (size_t)-1;
    for (int rep = 0; rep < args.Reps; rep++)
    {
        // Restoring the background and switching the user data slot both happen outside the timed
        // span, so the samples hold rendering alone.
        memcpy(theirs.data(), clear.data(), bytes);
        io.BackendRendererUserData = baseline_data;
        double t0 = Bench_NowMs();
        pixwerk_baseline::Baseline_RenderDrawData(draw_data, &fb_theirs);
        t_theirs.push_back(Bench_NowMs() - t0);
        // The slot must point at the current backend's record again before its RenderDrawData, and
        // also before the Shutdown after the loop.
        io.BackendRendererUserData = current_data;

        memcpy(mine.data(), clear.data(), bytes);
        t0 = Bench_NowMs();
        ImGui_ImplPixwerk_RenderDrawData(draw_data, &fb_mine);
        t_mine.push_back(Bench_NowMs() - t0);
        // One comparison is enough to find a difference, as later repetitions draw the same data
        // over the same background. It runs after both timers have stopped.
        if (rep == 0)
            for (size_t i = 0; i < bytes; i++)
                if (mine[i] != theirs[i]) { first_diff = i; break; }
    }
    const BenchStats a = Bench_ComputeStats(t_theirs), b = Bench_ComputeStats(t_mine);
    // A ratio below 1 means the current code is faster: 2.0 ms before and 1.5 ms now print 0.750.
    printf("AB scene=%s format=%s baseline_ms=%.3f current_ms=%.3f ratio=%.3f bytes=%s",
           Bench_SceneName(args.Scene), args.Format.c_str(), a.Median, b.Median, b.Median / a.Median, first_diff == (size_t)-1 ? "identical" : "DIFFERENT");
    // Turns a byte offset into a pixel position. With 4 bytes per pixel and a width of 1280,
    // offset 5130 is pixel 1282, printed as (2,1).
    if (first_diff != (size_t)-1)
        printf(" first_diff_pixel=(%d,%d)", (int)(first_diff / format.BytesPerPixel % Bench_Width), (int)(first_diff / format.BytesPerPixel / Bench_Width));
    printf("\n");

    ImGui_ImplPixwerk_Shutdown();
    io.BackendRendererUserData = baseline_data;
    io.BackendRendererName = "imgui_impl_pixwerk";
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset | ImGuiBackendFlags_RendererHasTextures;
    // The textures were served by the current backend; the baseline only frees its own record.
    IM_DELETE((pixwerk_baseline::ImGui_ImplPixwerk_Data*)baseline_data);
    // The record was just deleted, so the slot is cleared before DestroyContext, which expects
    // renderer backends to be gone.
    io.BackendRendererUserData = nullptr;
    ImGui::DestroyContext();
    // Exit status 3 means the bytes differ, which a calling script can tell from 1 for bad
    // arguments.
    return first_diff == (size_t)-1 ? 0 : 3;
}
