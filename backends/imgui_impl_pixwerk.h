// dear imgui: Renderer Backend drawing with the processor alone, into a framebuffer you own
// This needs to be used along with a Platform Backend (e.g. SDL2, OSX) or with no platform at all (headless).
// (Requires: Dear ImGui 1.92.0 or later with the textures API; tested with 1.92.0 to 1.92.9b and the main branch after it.)

// Implemented features:
//  [X] Renderer: User texture binding. Use an 'ImGui_ImplPixwerk_Texture*' as texture identifier. Read the FAQ about ImTextureID/ImTextureRef!
//  [X] Renderer: Large meshes support (64k+ vertices) even with 16-bit indices (ImGuiBackendFlags_RendererHasVtxOffset).
//  [X] Renderer: Texture updates support for dynamic font atlas (ImGuiBackendFlags_RendererHasTextures).
//  [X] Renderer: Standard draw callback DrawCallback_ResetRenderState (1.92.8+; there is no render state, so it draws nothing and changes nothing).
//  [X] Renderer: Ten built-in pixel formats, any mask/shift/loss format, and palette (indexed) formats with an optional colour-mapping callback.
//  [X] Renderer: Axis-aligned rectangles (backgrounds, glyphs, images) drawn as row fills; everything else through an edge-function triangle rasteriser.
// Missing features or Issues:
//  [ ] Renderer: Missing support for DrawCallback_SetSamplerLinear, DrawCallback_SetSamplerNearest callbacks: textures are always sampled at the nearest texel, clamped at the borders (no bilinear filtering, no wrapping).
//  [ ] Renderer: Multi-viewports.
//  [ ] Renderer: No render state exposed in GetPlatformIO().Renderer_RenderState.
//  [ ] Renderer: No textured lines: they need bilinear filtering. Init sets style.AntiAliasedLinesUseTex = false and, on an atlas that no
//      other context uses yet, ImFontAtlasFlags_NoBakedLines, so Dear ImGui draws thin lines and outlines as anti-aliased geometry.
//      To get textured (stepped) lines back, undo both right after Init. On a shared atlas a style reset (= ImGuiStyle()) brings them back.

// You can use unmodified imgui_impl_* files in your project. See examples/ folder for examples of using this.
// Prefer including the entire imgui/ repository into your project (either as a copy or as a submodule), and only build the backends you need.
// Learn about Dear ImGui:
// - FAQ                  https://dearimgui.com/faq
// - Getting Started      https://dearimgui.com/getting-started
// - Documentation        https://dearimgui.com/docs (same as your local docs/ folder).
// - Introduction, links and more at the top of imgui.cpp

// Build requirements (pixels are exact down to the rounding of every float operation, identical on every compiler and machine):
// - Build imgui_impl_pixwerk.cpp with -ffp-contract=off and never with -ffast-math: otherwise the compiler may fuse
//   and reorder float operations, and pixels change.
// - Float expressions must be evaluated in float (FLT_EVAL_METHOD 0). On 32-bit x86 build with -msse2 -mfpmath=sse:
//   the x87 default keeps excess precision and the build stops with an #error.
// - IMGUI_DISABLE_SSE turns off the SSE2 paths; the pixels stay the same.
// - IMGUI_USE_BGRA_PACKED_COLOR: vertex colours are read with IM_COL32_R_SHIFT etc., so IM_COL32 colours come out right.
//   Palette entries do not follow it: they describe pixel memory like the masks do, with red in bits 0-7,
//   green 8-15, blue 16-23 and alpha 24-31 in every build. MapPaletteColor receives the four channels, never a packed word.

// The backend never clears, resizes or presents the framebuffer: showing the pixels is the host's business.
// It allocates only its state record, one small record per Dear ImGui texture and a vertex buffer reused from frame to frame.

// Usage:
//   ImGui_ImplPixwerk_Init();
//   every frame: ImGui_ImplPixwerk_NewFrame(); ImGui::NewFrame(); ...; ImGui::Render();
//                (clear your pixels); ImGui_ImplPixwerk_RenderDrawData(ImGui::GetDrawData(), &framebuffer);
//   ImGui_ImplPixwerk_Shutdown();

#pragma once
#include "imgui.h"      // IMGUI_IMPL_API
#ifndef IMGUI_DISABLE

// Description of a pixel layout. The raw value of a pixel is the integer formed by its BytesPerPixel bytes
// (1, 2 and 4 bytes in native byte order, 3 bytes least significant first); masks and shifts refer to it.
// A format with a non-null Palette and PaletteSize > 0 is indexed: its raw value is the palette index.
struct ImGui_ImplPixwerk_PixelFormat
{
    int             BitsPerPixel;
    int             BytesPerPixel;      // 1 to 4
    ImU32           RMask, GMask, BMask, AMask;         // 0 = channel not stored
    ImU8            RShift, GShift, BShift, AShift;     // bit position of each channel's lowest bit
    ImU8            RLoss, GLoss, BLoss, ALoss;         // 8 minus the channel's bit count
    const ImU32*    Palette;            // entries with red in bits 0-7, green 8-15, blue 16-23, alpha 24-31 (IM_COL32 unless IMGUI_USE_BGRA_PACKED_COLOR); not owned
    int             PaletteSize;
    ImU32           (*MapPaletteColor)(const ImGui_ImplPixwerk_PixelFormat* format, ImU8 r, ImU8 g, ImU8 b, ImU8 a); // null = nearest colour
};

// The ten built-in formats. The names of 32- and 24-bit formats give the byte order in memory (little-endian),
// those of 16-bit formats the channels from the most significant bit down.
// The underlying type is fixed so that any int, negative ones included, is a valid value to pass.
enum ImGui_ImplPixwerk_BuiltinFormat : int
{
    ImGui_ImplPixwerk_BuiltinFormat_RGBA8888 = 0,   // bytes R, G, B, A (ImTextureFormat_RGBA32); used wherever a format pointer is null
    ImGui_ImplPixwerk_BuiltinFormat_BGRA8888 = 1,   // bytes B, G, R, A (the common 0xAARRGGBB word)
    ImGui_ImplPixwerk_BuiltinFormat_ARGB8888 = 2,   // bytes A, R, G, B
    ImGui_ImplPixwerk_BuiltinFormat_ABGR8888 = 3,   // bytes A, B, G, R
    ImGui_ImplPixwerk_BuiltinFormat_RGB565   = 4,   // 16-bit: R 11-15, G 5-10, B 0-4
    ImGui_ImplPixwerk_BuiltinFormat_ARGB1555 = 5,   // 16-bit: A 15, R 10-14, G 5-9, B 0-4
    ImGui_ImplPixwerk_BuiltinFormat_RGBA4444 = 6,   // 16-bit: R 12-15, G 8-11, B 4-7, A 0-3
    ImGui_ImplPixwerk_BuiltinFormat_RGB888   = 7,   // bytes R, G, B
    ImGui_ImplPixwerk_BuiltinFormat_BGR888   = 8,   // bytes B, G, R
    ImGui_ImplPixwerk_BuiltinFormat_Alpha8   = 9,   // one alpha byte (ImTextureFormat_Alpha8)
    ImGui_ImplPixwerk_BuiltinFormat_COUNT    = 10
};

// The render target: owned by the caller, borrowed for one ImGui_ImplPixwerk_RenderDrawData() call.
// Pixels must address Height rows of Pitch bytes, each holding at least Width * BytesPerPixel bytes.
struct ImGui_ImplPixwerk_Framebuffer
{
    unsigned char*                          Pixels;
    int                                     Width;
    int                                     Height;
    int                                     Pitch;      // bytes from one row to the next
    const ImGui_ImplPixwerk_PixelFormat*    Format;     // null = RGBA8888
};

// A texture that draw commands can sample. Its address, as ImTextureID, is the texture identifier.
// The backend makes these for Dear ImGui's own textures; you may make your own for your images.
struct ImGui_ImplPixwerk_Texture
{
    const unsigned char*                    Pixels;
    int                                     Width;
    int                                     Height;
    int                                     Pitch;
    const ImGui_ImplPixwerk_PixelFormat*    Format;     // null = RGBA8888
};

// Follow "Getting Started" link, then see the README's "Using the backend" and this project's examples/pixwerk_sdl/ to learn about using this backend!
IMGUI_IMPL_API bool     ImGui_ImplPixwerk_Init();
IMGUI_IMPL_API void     ImGui_ImplPixwerk_Shutdown();
IMGUI_IMPL_API void     ImGui_ImplPixwerk_NewFrame();
IMGUI_IMPL_API void     ImGui_ImplPixwerk_RenderDrawData(ImDrawData* draw_data, ImGui_ImplPixwerk_Framebuffer* framebuffer);

// Called by ImGui_ImplPixwerk_RenderDrawData(). Only call it yourself to serve a request outside a frame.
IMGUI_IMPL_API void     ImGui_ImplPixwerk_UpdateTexture(ImTextureData* tex);

// Descriptions of the built-in formats (null for a number outside 0..9); the same address on every call.
IMGUI_IMPL_API const ImGui_ImplPixwerk_PixelFormat* ImGui_ImplPixwerk_GetBuiltinPixelFormat(ImGui_ImplPixwerk_BuiltinFormat format);

#endif // #ifndef IMGUI_DISABLE
