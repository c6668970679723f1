// Times SDL2's software renderer, through Dear ImGui's official SDL_Renderer2
// backend, on the same fixed frame, into an ARGB8888 or RGB565 SDL surface.
//   pixwerk_bench_sdl --scene demo|text|shapes|image|lines [--format ARGB8888|RGB565] [--reps N] [--png DIR]
#include "bench_common.h"
#include "imgui_impl_sdlrenderer2.h"
#include <SDL.h>
#include <stdio.h>
#include <string.h>
#include <vector>

// Warms the scene up, then redraws the last frame's draw data args.Reps times and times each draw
// until SDL has executed it. The software renderer writes directly into a surface in memory, from
// which the PNG is made afterwards. That surface has to outlive the renderer, and the draw data is
// valid only until the next frame starts or the Dear ImGui context is destroyed.
int main(int argc, char** argv)
{
    BenchArgs args;
    if (!Bench_ParseArgs(argc, argv, &args, "ARGB8888"))
    {
        fprintf(stderr, "usage: %s --scene demo|text|shapes|image|lines [--format ARGB8888|RGB565] [--reps N] [--png DIR]\n", argv[0]);
        return 1;
    }
    Uint32 sdl_format;
    if (args.Format == "ARGB8888")
        sdl_format = SDL_PIXELFORMAT_ARGB8888;
    else if (args.Format == "RGB565")
        sdl_format = SDL_PIXELFORMAT_RGB565;
    else
    {
        fprintf(stderr, "bench: unknown format %s\n", args.Format.c_str());
        return 1;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, Bench_Width, Bench_Height, SDL_BITSPERPIXEL(sdl_format), sdl_format);
    // A failed surface also leaves the renderer null, so one check covers both steps and
    // SDL_GetError describes the one that failed.
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!renderer)
    {
        fprintf(stderr, "bench: SDL software renderer: %s\n", SDL_GetError());
        return 1;
    }
    // SDL names packed formats from the high bits down, so on a little-endian host ABGR8888 lies
    // in memory as R, G, B, A, the byte order of the image.
    SDL_Texture* image = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, Bench_ImageSize, Bench_ImageSize);
    SDL_UpdateTexture(image, nullptr, Bench_GetImagePixels(), Bench_ImageSize * 4);
    SDL_SetTextureBlendMode(image, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(image, SDL_ScaleModeNearest);

    Bench_CreateContext();
    ImGui_ImplSDLRenderer2_Init(renderer);
    ImDrawData* draw_data = nullptr;
    for (int frame = 0; frame < Bench_WarmupFrames; frame++)
    {
        ImGui_ImplSDLRenderer2_NewFrame();
        draw_data = Bench_BuildFrame(args.Scene, (ImTextureID)(intptr_t)image);
        SDL_SetRenderDrawColor(renderer, 115, 140, 153, 255);
        SDL_RenderClear(renderer);
        ImGui_ImplSDLRenderer2_RenderDrawData(draw_data, renderer);
        SDL_RenderFlush(renderer);
    }
    Bench_CheckDrawData(draw_data);

    std::vector<double> samples;
    for (int rep = 0; rep < args.Reps; rep++)
    {
        SDL_SetRenderDrawColor(renderer, 115, 140, 153, 255);
        SDL_RenderClear(renderer);
        // SDL queues render commands. This flush runs the clear before the clock starts, and the
        // one after the draw brings the rasterising into the sample.
        SDL_RenderFlush(renderer);
        const double t0 = Bench_NowMs();
        ImGui_ImplSDLRenderer2_RenderDrawData(draw_data, renderer);
        SDL_RenderFlush(renderer);
        samples.push_back(Bench_NowMs() - t0);
    }
    Bench_PrintResult(args, "sdl-software", draw_data, Bench_ComputeStats(samples), nullptr);

    if (!args.PngDir.empty())
    {
        // RGB24 is R, G, B in byte order on any host, as Bench_WritePng takes it. A null result
        // skips the PNG.
        SDL_Surface* rgb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB24, 0);
        if (rgb)
        {
            std::vector<unsigned char> packed((size_t)Bench_Width * Bench_Height * 3);
            // Copied row by row because SDL may pad rows: the source advances by its pitch, the
            // destination by 1280 * 3 = 3840 bytes.
            for (int y = 0; y < Bench_Height; y++)
                memcpy(&packed[(size_t)y * Bench_Width * 3], (const unsigned char*)rgb->pixels + (size_t)y * rgb->pitch, (size_t)Bench_Width * 3);
            Bench_WritePng(Bench_PngPath(args, "sdl-software"), packed.data(), Bench_Width, Bench_Height);
            SDL_FreeSurface(rgb);
        }
    }
    // The order matters: the backend and the image use the renderer, and the renderer uses the
    // surface, so each goes before what it depends on.
    ImGui_ImplSDLRenderer2_Shutdown();
    ImGui::DestroyContext();
    SDL_DestroyTexture(image);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    return 0;
}
