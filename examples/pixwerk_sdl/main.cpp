// Dear ImGui: standalone example application for SDL2 + Pixwerk (drawing with the processor alone)
// The window surface is SDL's own software surface. We keep a framebuffer in exactly its pixel format,
// copied from SDL's description of that format, so presenting is one blit between identical formats
// and no table of known formats is needed: RGB888, RGB565, a palette, whatever the window system gives.

// Learn about Dear ImGui:
// - FAQ                  https://dearimgui.com/faq
// - Getting Started      https://dearimgui.com/getting-started
// - Introduction, links and more at the top of imgui.cpp

#include "imgui.h"
#include "imgui_impl_sdl2.h"
#include "imgui_impl_pixwerk.h"
#include "example_common.h"
#include <SDL.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>

// The host framebuffer. Format.Palette points into Palette, Pixwerk into Storage and at Format:
// once built, the record must stay where it is.
struct ExampleFramebuffer
{
    ImVector<unsigned char>         Storage;        // Height rows of Pitch bytes; grows, never shrinks
    ImVector<ImU32>                 Palette;        // copy of the window surface's palette, empty without one
    ImGui_ImplPixwerk_PixelFormat   Format;
    ImGui_ImplPixwerk_Framebuffer   Pixwerk;        // what the renderer draws into
    SDL_Surface*                    Surface;        // SDL's view of Storage (borrowed bytes); freed by its owner, not here
    Uint32                          SurfaceFormat;  // SDL format enumerator the record was last built for

    ExampleFramebuffer() : Surface(NULL), SurfaceFormat(0) { memset(&Format, 0, sizeof(Format)); memset(&Pixwerk, 0, sizeof(Pixwerk)); }
    ~ExampleFramebuffer() { Palette.clear(); Storage.clear(); }
    ExampleFramebuffer(const ExampleFramebuffer&) = delete;
    ExampleFramebuffer& operator=(const ExampleFramebuffer&) = delete;
};

// The byte count has to fit the int size of an ImVector. Compared in 64 bits, so that a product
// which would wrap around in int (65537 x 65537 is 131073 mod 2^32) cannot slip through.
static bool FramebufferByteCountFits(int width, int height, int bytes_per_pixel)
{
    return (long long)width * (long long)height <= (long long)INT_MAX / (long long)bytes_per_pixel;
}

// Builds or rebuilds the framebuffer for a window surface. False when the record is not usable.
static bool RecreateFramebuffer(ExampleFramebuffer* framebuffer, SDL_Surface* surface)
{
    if (framebuffer->Surface)
    {
        SDL_FreeSurface(framebuffer->Surface);
        framebuffer->Surface = NULL;
    }

    if (surface == NULL || surface->format == NULL)
        return false;
    const SDL_PixelFormat* sdl_format = surface->format;
    const int w = surface->w;
    const int h = surface->h;
    const int bytes_per_pixel = sdl_format->BytesPerPixel;
    // The renderer stores 1 to 4 bytes per pixel; SDL never reports more, but nothing else would draw.
    if (w < 1 || h < 1 || bytes_per_pixel < 1 || bytes_per_pixel > 4 || !FramebufferByteCountFits(w, h, bytes_per_pixel))
        return false;

    // SDL keeps its losses before its shifts and we keep the shifts first: copy by name.
    ImGui_ImplPixwerk_PixelFormat* format = &framebuffer->Format;
    memset(format, 0, sizeof(*format));
    format->BitsPerPixel = sdl_format->BitsPerPixel;
    format->BytesPerPixel = sdl_format->BytesPerPixel;
    format->RMask = sdl_format->Rmask;
    format->GMask = sdl_format->Gmask;
    format->BMask = sdl_format->Bmask;
    format->AMask = sdl_format->Amask;
    format->RShift = sdl_format->Rshift;
    format->GShift = sdl_format->Gshift;
    format->BShift = sdl_format->Bshift;
    format->AShift = sdl_format->Ashift;
    format->RLoss = sdl_format->Rloss;
    format->GLoss = sdl_format->Gloss;
    format->BLoss = sdl_format->Bloss;
    format->ALoss = sdl_format->Aloss;

    // No MapPaletteColor: the renderer's own nearest-colour search picks the indices.
    framebuffer->Palette.clear();
    const SDL_Palette* sdl_palette = sdl_format->palette;
    if (sdl_palette != NULL && sdl_palette->colors != NULL && sdl_palette->ncolors >= 1)
    {
        framebuffer->Palette.resize(sdl_palette->ncolors);
        for (int i = 0; i < sdl_palette->ncolors; i++)
        {
            const SDL_Color& c = sdl_palette->colors[i];
            framebuffer->Palette[i] = (ImU32)c.r | ((ImU32)c.g << 8) | ((ImU32)c.b << 16) | ((ImU32)c.a << 24);
        }
        format->Palette = framebuffer->Palette.Data;
        format->PaletteSize = sdl_palette->ncolors;
    }

    // New bytes are left as they are: every frame clears all of them before rendering.
    const int pitch = w * bytes_per_pixel;
    framebuffer->Storage.resize(pitch * h);

    framebuffer->Pixwerk.Pixels = framebuffer->Storage.Data;
    framebuffer->Pixwerk.Width = w;
    framebuffer->Pixwerk.Height = h;
    framebuffer->Pixwerk.Pitch = pitch;
    framebuffer->Pixwerk.Format = format;
    framebuffer->SurfaceFormat = sdl_format->format;

    framebuffer->Surface = SDL_CreateRGBSurfaceWithFormatFrom(framebuffer->Storage.Data, w, h, sdl_format->BitsPerPixel, pitch, sdl_format->format);
    return framebuffer->Surface != NULL;
}

// After a resize event: fetch the window surface again (it becomes the blit target) and rebuild the
// framebuffer only when its size or format changed, so the RESIZED + SIZE_CHANGED pair rebuilds once.
// False when the framebuffer cannot follow.
static bool FollowWindowSurface(SDL_Window* window, ExampleFramebuffer* framebuffer, SDL_Surface** window_surface, int* built_w, int* built_h)
{
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    *window_surface = surface;
    if (surface == NULL)
        return false;
    if (surface->w == *built_w && surface->h == *built_h && surface->format->format == framebuffer->SurfaceFormat)
        return true;
    if (!RecreateFramebuffer(framebuffer, surface))
        return false;
    *built_w = surface->w;
    *built_h = surface->h;
    return true;
}

struct ExampleSizeLine
{
    int                                     WindowWidth;
    int                                     WindowHeight;
    const ImGui_ImplPixwerk_Framebuffer*    Framebuffer;
};

static void ShowSizeLine(void* user_data)
{
    const ExampleSizeLine* line = (const ExampleSizeLine*)user_data;
    ImGui::Text("Window %d x %d | Framebuffer %d x %d", line->WindowWidth, line->WindowHeight, line->Framebuffer->Width, line->Framebuffer->Height);
}

// Tests compile this file themselves, with the entry point renamed.
#ifndef PIXWERK_SDL_MAIN
#define PIXWERK_SDL_MAIN main
#endif

// Main code
int PIXWERK_SDL_MAIN(int, char**)
{
    // Built before the Dear ImGui context exists and freed after it is gone: Dear ImGui's allocator works without one.
    ExampleFramebuffer framebuffer;

    // Setup SDL
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0)
    {
        printf("Error: %s\n", SDL_GetError());
        return -1;
    }

    // From 2.0.18: Enable native IME.
#ifdef SDL_HINT_IME_SHOW_UI
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
#endif

    // Create window with SDL's own software surface
    float main_scale = ImGui_ImplSDL2_GetContentScaleForDisplay(0);
    SDL_WindowFlags window_flags = (SDL_WindowFlags)(SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Window* window = SDL_CreateWindow("Dear ImGui SDL2+Pixwerk Example", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, (int)(1280.0f * main_scale), (int)(720.0f * main_scale), window_flags);
    if (window == NULL)
    {
        printf("Error creating window: %s\n", SDL_GetError());
        return -1;
    }
    SDL_Surface* window_surface = SDL_GetWindowSurface(window);
    if (window_surface == NULL)
    {
        printf("Error getting window surface: %s\n", SDL_GetError());
        return -1;
    }
    if (!RecreateFramebuffer(&framebuffer, window_surface))
    {
        printf("Error creating framebuffer: %s\n", SDL_GetError());
        return -1;
    }
    int built_w = window_surface->w;
    int built_h = window_surface->h;

    // Setup Dear ImGui context
    IMGUI_CHECKVERSION();
    ImGui::CreateContext(NULL);
    ImGuiIO& io = ImGui::GetIO();
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;     // Enable Keyboard Controls
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableGamepad;      // Enable Gamepad Controls

    // Setup Dear ImGui style
    ImGui::StyleColorsDark(NULL);

    // Setup scaling
    ImGuiStyle& style = ImGui::GetStyle();
    style.ScaleAllSizes(main_scale);        // Bake a fixed style scale. (until we have a solution for dynamic style scaling, changing this requires resetting Style + calling this again)
    style.FontScaleDpi = main_scale;        // Set initial font scale. (using io.ConfigDpiScaleFonts=true makes this unnecessary. We leave both here for documentation purpose)

    // Setup Platform/Renderer backends
    ImGui_ImplSDL2_InitForOther(window);
    ImGui_ImplSDL2_SetGamepadMode(ImGui_ImplSDL2_GamepadMode_AutoFirst, NULL, 0);
    ImGui_ImplPixwerk_Init();

    // Our state
    ExampleState state;
    ExampleTimingHistory raster_times;
    ExampleTimingHistory present_times;

    // Main loop
    bool done = false;
    while (!done)
    {
        // Poll and handle events (inputs, window resize, etc.)
        SDL_Event event;
        while (SDL_PollEvent(&event))
        {
            ImGui_ImplSDL2_ProcessEvent(&event);
            if (event.type == SDL_QUIT)
                done = true;
            if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE && event.window.windowID == SDL_GetWindowID(window))
                done = true;
            if (event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_RESIZED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
            {
                if (!FollowWindowSurface(window, &framebuffer, &window_surface, &built_w, &built_h))
                {
                    printf("Error creating framebuffer after resize: %s\n", SDL_GetError());
                    return -1;
                }
            }
        }
        if (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED)
        {
            SDL_Delay(10);
            continue;
        }

        // Start the Dear ImGui frame
        ImGui_ImplPixwerk_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();

        ExampleSizeLine size_line;
        size_line.WindowWidth = 0;
        size_line.WindowHeight = 0;
        size_line.Framebuffer = &framebuffer.Pixwerk;
        SDL_GetWindowSize(window, &size_line.WindowWidth, &size_line.WindowHeight);
        Example_BuildWindows(&state, raster_times, present_times, ShowSizeLine, &size_line);

        // Rendering
        ImGui::Render();
        double raster_start = Example_GetMilliseconds();
        Uint32 clear_pixel = SDL_MapRGBA(framebuffer.Surface->format,
            Example_ColorChannelToByte(state.clear_color.x), Example_ColorChannelToByte(state.clear_color.y),
            Example_ColorChannelToByte(state.clear_color.z), Example_ColorChannelToByte(state.clear_color.w));
        SDL_FillRect(framebuffer.Surface, NULL, clear_pixel);
        ImGui_ImplPixwerk_RenderDrawData(ImGui::GetDrawData(), &framebuffer.Pixwerk);
        raster_times.AddSample(Example_GetMilliseconds() - raster_start);

        double present_start = Example_GetMilliseconds();
        SDL_BlitSurface(framebuffer.Surface, NULL, window_surface, NULL);
        SDL_UpdateWindowSurface(window);
        present_times.AddSample(Example_GetMilliseconds() - present_start);
    }

    // Cleanup
    ImGui_ImplPixwerk_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(NULL);

    if (framebuffer.Surface)
        SDL_FreeSurface(framebuffer.Surface);
    SDL_DestroyWindow(window);
    SDL_Quit();

    return 0;
}
