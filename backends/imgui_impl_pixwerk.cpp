// dear imgui: Renderer Backend drawing with the processor alone, into a framebuffer you own
// This needs to be used along with a Platform Backend (e.g. SDL2, OSX) or with no platform at all (headless).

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
// Build this file with -ffp-contract=off and without -ffast-math, with float expressions evaluated in float
// (see imgui_impl_pixwerk.h): every pixel depends on the rounding of each float operation.

// CHANGELOG
//  2026-12-30: Init has Dear ImGui draw thin lines as geometry: its textured lines need bilinear filtering.
//  2026-12-30: Dear ImGui 1.92.0 to 1.92.9b and the main branch after it: draw lists taken from CmdLists (CmdListsCount is left at 0 by 1.92.9), GetPlatformIO().DrawCallback_ResetRenderState registered (1.92.8+),
//              builds with IMGUI_DISABLE_OBSOLETE_FUNCTIONS, vertex colours follow IMGUI_USE_BGRA_PACKED_COLOR, IMGUI_DISABLE_SSE honoured, #error where floats are not evaluated in float.
//  2026-12-21: Initial version: pixel formats and codecs, blending, triangle rasteriser, rectangle fills and detection, texture requests, frame driver.

#include "imgui.h"
#ifndef IMGUI_DISABLE
#include "imgui_impl_pixwerk.h"
#include <float.h>      // FLT_EVAL_METHOD
#include <math.h>       // floorf, ceilf, fabsf, fmaf
#include <stdint.h>     // intptr_t
#include <string.h>     // memcpy, memset
#if (defined(__SSE2__) || defined(_M_X64)) && !defined(IMGUI_DISABLE_SSE)
#include <emmintrin.h>  // runs of one colour, four pixels at a time
#define IMGUI_IMPL_PIXWERK_SSE2
#endif

// Pixels depend on every float rounding: intermediate results kept in wider registers change them.
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD != 0
#error "imgui_impl_pixwerk needs float expressions evaluated in float (FLT_EVAL_METHOD 0): on 32-bit x86 build with -msse2 -mfpmath=sse"
#endif

// The per-pixel helpers belong inside the pixel loops; compilers otherwise stop inlining at some size.
#if defined(_MSC_VER)
#define IMGUI_IMPL_PIXWERK_INLINE __forceinline
#elif defined(__GNUC__)
#define IMGUI_IMPL_PIXWERK_INLINE inline __attribute__((always_inline))
#else
#define IMGUI_IMPL_PIXWERK_INLINE inline
#endif

// Pixel counters for profiling: a build may define these to see how much work a frame does
// (pixels visited by a scan, read-modify-written by a blend, stored without reading, shaded
// from texels read ahead of their turn).
#ifndef IMGUI_IMPL_PIXWERK_COUNT_VISITED
#define IMGUI_IMPL_PIXWERK_COUNT_VISITED(n) ((void)0)
#endif
#ifndef IMGUI_IMPL_PIXWERK_COUNT_BLENDED
#define IMGUI_IMPL_PIXWERK_COUNT_BLENDED(n) ((void)0)
#endif
#ifndef IMGUI_IMPL_PIXWERK_COUNT_STORED
#define IMGUI_IMPL_PIXWERK_COUNT_STORED(n)  ((void)0)
#endif
#ifndef IMGUI_IMPL_PIXWERK_COUNT_READ_AHEAD
#define IMGUI_IMPL_PIXWERK_COUNT_READ_AHEAD(n) ((void)0)
#endif
#ifndef IMGUI_IMPL_PIXWERK_COUNT_SKIPPED
#define IMGUI_IMPL_PIXWERK_COUNT_SKIPPED(n) ((void)0)
#endif
// Pixels drawn several at a time by a group path (tests use it to see that path taken).
#ifndef IMGUI_IMPL_PIXWERK_COUNT_GROUPED
#define IMGUI_IMPL_PIXWERK_COUNT_GROUPED(n) ((void)0)
#endif
#ifndef IMGUI_IMPL_PIXWERK_COUNT_UNWALKED_ROWS
#define IMGUI_IMPL_PIXWERK_COUNT_UNWALKED_ROWS(n) ((void)0)
#endif
#ifndef IMGUI_IMPL_PIXWERK_COUNT_LOCKSTEP
#define IMGUI_IMPL_PIXWERK_COUNT_LOCKSTEP(n) ((void)0)
#endif
#ifndef IMGUI_IMPL_PIXWERK_COUNT_SETTLED_BEFORE_CARRY
#define IMGUI_IMPL_PIXWERK_COUNT_SETTLED_BEFORE_CARRY(n) ((void)0)
#endif
#ifndef IMGUI_IMPL_PIXWERK_COUNT_BOUNDED_IN_FOURS
#define IMGUI_IMPL_PIXWERK_COUNT_BOUNDED_IN_FOURS(n) ((void)0)
#endif
#ifndef IMGUI_IMPL_PIXWERK_COUNT_ROWS_OF_FOUR
#define IMGUI_IMPL_PIXWERK_COUNT_ROWS_OF_FOUR(n) ((void)0)
#endif
#ifndef IMGUI_IMPL_PIXWERK_COUNT_VARYING_ROWS_OF_FOUR
#define IMGUI_IMPL_PIXWERK_COUNT_VARYING_ROWS_OF_FOUR(n) ((void)0)
#endif
#ifndef IMGUI_IMPL_PIXWERK_COUNT_WORD_RUNS
#define IMGUI_IMPL_PIXWERK_COUNT_WORD_RUNS(n) ((void)0)
#endif
#ifndef IMGUI_IMPL_PIXWERK_COUNT_VARYING_WORDS
#define IMGUI_IMPL_PIXWERK_COUNT_VARYING_WORDS(n) ((void)0)
#endif
#ifndef IMGUI_IMPL_PIXWERK_COUNT_ROWS_OF_EIGHT
#define IMGUI_IMPL_PIXWERK_COUNT_ROWS_OF_EIGHT(n) ((void)0)
#endif
#ifndef IMGUI_IMPL_PIXWERK_COUNT_VARYING_CODEC
#define IMGUI_IMPL_PIXWERK_COUNT_VARYING_CODEC(n) ((void)0)
#endif

//-----------------------------------------------------------------------------
// [SECTION] Pixel formats and surface descriptions
//-----------------------------------------------------------------------------

// Channels a format does not store have mask 0, shift 0 and loss 8.
static const ImGui_ImplPixwerk_PixelFormat GImGui_ImplPixwerk_BuiltinFormats[ImGui_ImplPixwerk_BuiltinFormat_COUNT] =
{
    //  bits bytes RMask        GMask        BMask        AMask        RS  GS  BS  AS  RL GL BL AL  palette
    {   32,  4,    0x000000FF,  0x0000FF00,  0x00FF0000,  0xFF000000,  0,  8,  16, 24, 0, 0, 0, 0,  nullptr, 0, nullptr },  // RGBA8888
    {   32,  4,    0x00FF0000,  0x0000FF00,  0x000000FF,  0xFF000000,  16, 8,  0,  24, 0, 0, 0, 0,  nullptr, 0, nullptr },  // BGRA8888
    {   32,  4,    0x0000FF00,  0x00FF0000,  0xFF000000,  0x000000FF,  8,  16, 24, 0,  0, 0, 0, 0,  nullptr, 0, nullptr },  // ARGB8888
    {   32,  4,    0xFF000000,  0x00FF0000,  0x0000FF00,  0x000000FF,  24, 16, 8,  0,  0, 0, 0, 0,  nullptr, 0, nullptr },  // ABGR8888
    {   16,  2,    0x0000F800,  0x000007E0,  0x0000001F,  0x00000000,  11, 5,  0,  0,  3, 2, 3, 8,  nullptr, 0, nullptr },  // RGB565
    {   16,  2,    0x00007C00,  0x000003E0,  0x0000001F,  0x00008000,  10, 5,  0,  15, 3, 3, 3, 7,  nullptr, 0, nullptr },  // ARGB1555
    {   16,  2,    0x0000F000,  0x00000F00,  0x000000F0,  0x0000000F,  12, 8,  4,  0,  4, 4, 4, 4,  nullptr, 0, nullptr },  // RGBA4444
    {   24,  3,    0x000000FF,  0x0000FF00,  0x00FF0000,  0x00000000,  0,  8,  16, 0,  0, 0, 0, 8,  nullptr, 0, nullptr },  // RGB888
    {   24,  3,    0x00FF0000,  0x0000FF00,  0x000000FF,  0x00000000,  16, 8,  0,  0,  0, 0, 0, 8,  nullptr, 0, nullptr },  // BGR888
    {   8,   1,    0x00000000,  0x00000000,  0x00000000,  0x000000FF,  0,  0,  0,  0,  8, 8, 8, 0,  nullptr, 0, nullptr },  // Alpha8
};

const ImGui_ImplPixwerk_PixelFormat* ImGui_ImplPixwerk_GetBuiltinPixelFormat(ImGui_ImplPixwerk_BuiltinFormat format)
{
    if ((int)format < 0 || (int)format >= ImGui_ImplPixwerk_BuiltinFormat_COUNT)
        return nullptr;
    return &GImGui_ImplPixwerk_BuiltinFormats[(int)format];
}

static const ImGui_ImplPixwerk_PixelFormat* ImGui_ImplPixwerk_GetDefaultPixelFormat()
{
    return ImGui_ImplPixwerk_GetBuiltinPixelFormat(ImGui_ImplPixwerk_BuiltinFormat_RGBA8888);
}

// Values 0 to 9 are the built-in formats with the same numbers.
enum ImGui_ImplPixwerk_FormatClass
{
    ImGui_ImplPixwerk_FormatClass_RGBA8888 = 0,
    ImGui_ImplPixwerk_FormatClass_BGRA8888 = 1,
    ImGui_ImplPixwerk_FormatClass_ARGB8888 = 2,
    ImGui_ImplPixwerk_FormatClass_ABGR8888 = 3,
    ImGui_ImplPixwerk_FormatClass_RGB565   = 4,
    ImGui_ImplPixwerk_FormatClass_ARGB1555 = 5,
    ImGui_ImplPixwerk_FormatClass_RGBA4444 = 6,
    ImGui_ImplPixwerk_FormatClass_RGB888   = 7,
    ImGui_ImplPixwerk_FormatClass_BGR888   = 8,
    ImGui_ImplPixwerk_FormatClass_Alpha8   = 9,
    ImGui_ImplPixwerk_FormatClass_Indexed  = 10,
    ImGui_ImplPixwerk_FormatClass_Generic  = 11
};

// What direct access to 32-bit pixels needs.
struct ImGui_ImplPixwerk_FastFormat32
{
    ImU32   RMask, GMask, BMask, AMask;
    ImU8    RShift, GShift, BShift, AShift;
    bool    HasAlpha;
    bool    Valid;

    ImGui_ImplPixwerk_FastFormat32() { RMask = GMask = BMask = AMask = 0; RShift = GShift = BShift = AShift = 0; HasAlpha = Valid = false; }
};

struct ImGui_ImplPixwerk_SurfaceInfo;
struct ImGui_ImplPixwerk_PaletteMemo;
typedef void  (*ImGui_ImplPixwerk_ReadRGBAFunc)(const ImGui_ImplPixwerk_SurfaceInfo& surface, int x, int y, ImU8* r, ImU8* g, ImU8* b, ImU8* a);
typedef ImU8  (*ImGui_ImplPixwerk_ReadAlphaFunc)(const ImGui_ImplPixwerk_SurfaceInfo& surface, int x, int y);
typedef ImU32 (*ImGui_ImplPixwerk_PackFunc)(const ImGui_ImplPixwerk_SurfaceInfo& surface, ImU8 r, ImU8 g, ImU8 b, ImU8 a);

// A framebuffer or texture as the drawing operations see it. The format is resolved once
// into the three function slots, so per-pixel code never branches on the format.
struct ImGui_ImplPixwerk_SurfaceInfo
{
    unsigned char*                          Pixels;
    int                                     Pitch;
    int                                     Width;
    int                                     Height;
    const ImGui_ImplPixwerk_PixelFormat*    Format;
    ImGui_ImplPixwerk_FormatClass           FormatClass;
    ImGui_ImplPixwerk_FastFormat32          Fast;
    ImGui_ImplPixwerk_ReadRGBAFunc          ReadRGBA;
    ImGui_ImplPixwerk_ReadAlphaFunc         ReadAlpha;
    ImGui_ImplPixwerk_PackFunc              Pack;
    bool                                    UseFastPath;
    bool                                    HasAlpha;
    bool                                    IsAlpha8;
    bool                                    OverlapsTarget;     // a bound texture sharing bytes with the framebuffer (set when it is bound)
    ImGui_ImplPixwerk_PaletteMemo*          PaletteMemo;        // nearest palette colours found so far, for a target whose palette stays as it is during the frame

    ImGui_ImplPixwerk_SurfaceInfo()
    {
        Pixels = nullptr; Pitch = Width = Height = 0; Format = nullptr; FormatClass = ImGui_ImplPixwerk_FormatClass_RGBA8888;
        ReadRGBA = nullptr; ReadAlpha = nullptr; Pack = nullptr; UseFastPath = HasAlpha = IsAlpha8 = OverlapsTarget = false; PaletteMemo = nullptr;
    }
};

static bool ImGui_ImplPixwerk_MatchesFormat(const ImGui_ImplPixwerk_PixelFormat* a, const ImGui_ImplPixwerk_PixelFormat* b)
{
    return a->BitsPerPixel == b->BitsPerPixel && a->BytesPerPixel == b->BytesPerPixel
        && a->RMask == b->RMask && a->GMask == b->GMask && a->BMask == b->BMask && a->AMask == b->AMask
        && a->RShift == b->RShift && a->GShift == b->GShift && a->BShift == b->BShift && a->AShift == b->AShift
        && a->RLoss == b->RLoss && a->GLoss == b->GLoss && a->BLoss == b->BLoss && a->ALoss == b->ALoss;
}

static bool ImGui_ImplPixwerk_IsIndexedFormat(const ImGui_ImplPixwerk_PixelFormat* format)
{
    return format->Palette != nullptr && format->PaletteSize > 0;
}

static ImGui_ImplPixwerk_FormatClass ImGui_ImplPixwerk_ClassifyFormat(const ImGui_ImplPixwerk_PixelFormat* format)
{
    if (format == nullptr)
        format = ImGui_ImplPixwerk_GetDefaultPixelFormat();
    if (ImGui_ImplPixwerk_IsIndexedFormat(format))
        return ImGui_ImplPixwerk_FormatClass_Indexed;
    for (int n = 0; n < ImGui_ImplPixwerk_BuiltinFormat_COUNT; n++)
        if (ImGui_ImplPixwerk_MatchesFormat(format, &GImGui_ImplPixwerk_BuiltinFormats[n]))
            return (ImGui_ImplPixwerk_FormatClass)n;
    return ImGui_ImplPixwerk_FormatClass_Generic;
}

static ImGui_ImplPixwerk_FastFormat32 ImGui_ImplPixwerk_BuildFastFormat(const ImGui_ImplPixwerk_PixelFormat* format)
{
    ImGui_ImplPixwerk_FastFormat32 fast;
    if (format == nullptr || format->BitsPerPixel != 32 || format->BytesPerPixel != 4)
        return fast;
    if (format->RLoss != 0 || format->GLoss != 0 || format->BLoss != 0 || (format->AMask != 0 && format->ALoss != 0))
        return fast;
    fast.RMask = format->RMask; fast.GMask = format->GMask; fast.BMask = format->BMask; fast.AMask = format->AMask;
    fast.RShift = format->RShift; fast.GShift = format->GShift; fast.BShift = format->BShift; fast.AShift = format->AShift;
    fast.HasAlpha = (format->AMask != 0);
    fast.Valid = true;
    return fast;
}

static bool ImGui_ImplPixwerk_CanUseFastPath(const void* pixels, int pitch)
{
    return pixels != nullptr && pitch > 0 && (pitch % 4) == 0 && ((size_t)pixels % 4) == 0;
}

//-----------------------------------------------------------------------------
// [SECTION] Pixel codecs
//-----------------------------------------------------------------------------

// Pixel addresses are formed in 64 bits so that surfaces beyond 2 GiB address correctly.
static inline unsigned char* ImGui_ImplPixwerk_PixelAddress(const ImGui_ImplPixwerk_SurfaceInfo& surface, int x, int y, int pixel_size)
{
    return surface.Pixels + ((ImS64)y * (ImS64)surface.Pitch + (ImS64)x * (ImS64)pixel_size);
}

// Bytes are copied rather than loaded through a wider pointer: pixels need not be aligned.
static inline ImU32 ImGui_ImplPixwerk_ReadPixelRaw(const ImGui_ImplPixwerk_SurfaceInfo& surface, int x, int y)
{
    const int bpp = surface.Format->BytesPerPixel;
    if (bpp < 1 || bpp > 4)
        return 0;
    const unsigned char* p = ImGui_ImplPixwerk_PixelAddress(surface, x, y, bpp);
    switch (bpp)
    {
    case 1: return p[0];
    case 2: { ImU16 v; memcpy(&v, p, 2); return v; }
    case 3: return (ImU32)p[0] | ((ImU32)p[1] << 8) | ((ImU32)p[2] << 16);
    default: { ImU32 v; memcpy(&v, p, 4); return v; }
    }
}

static inline void ImGui_ImplPixwerk_WritePixelRaw(const ImGui_ImplPixwerk_SurfaceInfo& surface, int x, int y, ImU32 value)
{
    const int bpp = surface.Format->BytesPerPixel;
    if (bpp < 1 || bpp > 4)
        return;
    unsigned char* p = ImGui_ImplPixwerk_PixelAddress(surface, x, y, bpp);
    switch (bpp)
    {
    case 1: p[0] = (unsigned char)value; break;
    case 2: { ImU16 v = (ImU16)value; memcpy(p, &v, 2); break; }
    case 3: p[0] = (unsigned char)value; p[1] = (unsigned char)(value >> 8); p[2] = (unsigned char)(value >> 16); break;
    default: memcpy(p, &value, 4); break;
    }
}

// n-bit field to 8 bits, rounded to nearest.
static inline ImU8 ImGui_ImplPixwerk_ExpandBits(ImU32 value, int n)
{
    if (n <= 0)
        return 0;
    if (n >= 8)
        return (ImU8)value;
    const ImU32 m = (1u << n) - 1u;
    return (ImU8)((value * 255u + (m >> 1)) / m);
}

// 8 bits to an n-bit field, rounded to nearest.
static inline ImU32 ImGui_ImplPixwerk_CompressBits(ImU8 value, int n)
{
    if (n <= 0)
        return 0;
    if (n >= 8)
        return value;
    const ImU32 m = (1u << n) - 1u;
    return ((ImU32)value * m + 127u) / 255u;
}

// Shifts of 32 or more would be undefined in C++: such a channel reads 0 and packs nothing.
static inline ImU32 ImGui_ImplPixwerk_ShiftRight(ImU32 value, int shift) { return shift < 32 ? value >> shift : 0u; }
static inline ImU32 ImGui_ImplPixwerk_ShiftLeft(ImU32 value, int shift)  { return shift < 32 ? value << shift : 0u; }

static inline void ImGui_ImplPixwerk_UnpackCanonicalRGBA(ImU32 color, ImU8* r, ImU8* g, ImU8* b, ImU8* a)
{
    *r = (ImU8)(color & 0xFF);
    *g = (ImU8)((color >> 8) & 0xFF);
    *b = (ImU8)((color >> 16) & 0xFF);
    *a = (ImU8)((color >> 24) & 0xFF);
}

// Only the four 8888 built-in classes (targets and textures alike) and word targets of three
// colour bytes without alpha (XRGB8888 and its channel orders) come here: all their shifts are
// below 32. The latter keep their own class's slot functions.
static inline void ImGui_ImplPixwerk_UnpackFastRGBA(const ImGui_ImplPixwerk_FastFormat32& fast, ImU32 raw, ImU8* r, ImU8* g, ImU8* b, ImU8* a)
{
    *r = (ImU8)((raw & fast.RMask) >> fast.RShift);
    *g = (ImU8)((raw & fast.GMask) >> fast.GShift);
    *b = (ImU8)((raw & fast.BMask) >> fast.BShift);
    *a = fast.HasAlpha ? (ImU8)((raw & fast.AMask) >> fast.AShift) : (ImU8)255;
}

static inline ImU32 ImGui_ImplPixwerk_PackFastRGBA(const ImGui_ImplPixwerk_FastFormat32& fast, ImU8 r, ImU8 g, ImU8 b, ImU8 a)
{
    ImU32 raw = (((ImU32)r << fast.RShift) & fast.RMask) | (((ImU32)g << fast.GShift) & fast.GMask) | (((ImU32)b << fast.BShift) & fast.BMask);
    if (fast.HasAlpha)
        raw |= ((ImU32)a << fast.AShift) & fast.AMask;
    return raw;
}

static inline ImU8 ImGui_ImplPixwerk_UnpackGenericChannel(ImU32 raw, ImU32 mask, int shift, int loss)
{
    return ImGui_ImplPixwerk_ExpandBits(ImGui_ImplPixwerk_ShiftRight(raw & mask, shift), 8 - loss);
}

static inline ImU32 ImGui_ImplPixwerk_PackGenericChannel(ImU8 value, ImU32 mask, int shift, int loss)
{
    return ImGui_ImplPixwerk_ShiftLeft(ImGui_ImplPixwerk_CompressBits(value, 8 - loss), shift) & mask;
}

static void ImGui_ImplPixwerk_UnpackGenericRGBA(const ImGui_ImplPixwerk_PixelFormat* format, ImU32 raw, ImU8* r, ImU8* g, ImU8* b, ImU8* a)
{
    *r = format->RMask ? ImGui_ImplPixwerk_UnpackGenericChannel(raw, format->RMask, format->RShift, format->RLoss) : (ImU8)0;
    *g = format->GMask ? ImGui_ImplPixwerk_UnpackGenericChannel(raw, format->GMask, format->GShift, format->GLoss) : (ImU8)0;
    *b = format->BMask ? ImGui_ImplPixwerk_UnpackGenericChannel(raw, format->BMask, format->BShift, format->BLoss) : (ImU8)0;
    *a = format->AMask ? ImGui_ImplPixwerk_UnpackGenericChannel(raw, format->AMask, format->AShift, format->ALoss) : (ImU8)255;
}

static ImU32 ImGui_ImplPixwerk_PackGenericRGBA(const ImGui_ImplPixwerk_PixelFormat* format, ImU8 r, ImU8 g, ImU8 b, ImU8 a)
{
    ImU32 raw = 0;
    if (format->RMask) raw |= ImGui_ImplPixwerk_PackGenericChannel(r, format->RMask, format->RShift, format->RLoss);
    if (format->GMask) raw |= ImGui_ImplPixwerk_PackGenericChannel(g, format->GMask, format->GShift, format->GLoss);
    if (format->BMask) raw |= ImGui_ImplPixwerk_PackGenericChannel(b, format->BMask, format->BShift, format->BLoss);
    if (format->AMask) raw |= ImGui_ImplPixwerk_PackGenericChannel(a, format->AMask, format->AShift, format->ALoss);
    return raw;
}

// Squared distance over all four channels; ties go to the lowest index, an exact match ends the search.
static ImU32 ImGui_ImplPixwerk_MapNearestPaletteColor(const ImGui_ImplPixwerk_PixelFormat* format, ImU8 r, ImU8 g, ImU8 b, ImU8 a)
{
    if (format->Palette == nullptr || format->PaletteSize <= 0)
        return 0;
    ImU32 best_distance = 0xFFFFFFFFu;
    ImU32 best_index = 0;
    for (int i = 0; i < format->PaletteSize; i++)
    {
        ImU8 pr, pg, pb, pa;
        ImGui_ImplPixwerk_UnpackCanonicalRGBA(format->Palette[i], &pr, &pg, &pb, &pa);
        const int dr = (int)pr - (int)r, dg = (int)pg - (int)g, db = (int)pb - (int)b, da = (int)pa - (int)a;
        const ImU32 d = (ImU32)(dr * dr) + (ImU32)(dg * dg) + (ImU32)(db * db) + (ImU32)(da * da);
        if (d < best_distance)
        {
            best_distance = d;
            best_index = (ImU32)i;
            if (d == 0)
                break;
        }
    }
    return best_index;
}

// Per-format readers, alpha readers and packers: the functions a surface's slots point at.

static void ImGui_ImplPixwerk_ReadRGBAFast32(const ImGui_ImplPixwerk_SurfaceInfo& surface, int x, int y, ImU8* r, ImU8* g, ImU8* b, ImU8* a)
{
    ImGui_ImplPixwerk_UnpackFastRGBA(surface.Fast, ImGui_ImplPixwerk_ReadPixelRaw(surface, x, y), r, g, b, a);
}

static ImU8 ImGui_ImplPixwerk_ReadAlphaFast32(const ImGui_ImplPixwerk_SurfaceInfo& surface, int x, int y)
{
    if (!surface.Fast.HasAlpha)
        return 255;
    return (ImU8)((ImGui_ImplPixwerk_ReadPixelRaw(surface, x, y) & surface.Fast.AMask) >> surface.Fast.AShift);
}

static ImU32 ImGui_ImplPixwerk_PackFast32(const ImGui_ImplPixwerk_SurfaceInfo& surface, ImU8 r, ImU8 g, ImU8 b, ImU8 a)
{
    return ImGui_ImplPixwerk_PackFastRGBA(surface.Fast, r, g, b, a);
}

static ImU8 ImGui_ImplPixwerk_ReadAlphaOpaqueSurface(const ImGui_ImplPixwerk_SurfaceInfo&, int, int)
{
    return 255;
}

// The fixed layouts split a raw value apart from reading it: drawing reaches their pixels directly too.
static IMGUI_IMPL_PIXWERK_INLINE void ImGui_ImplPixwerk_UnpackRGB565(ImU32 raw, ImU8* r, ImU8* g, ImU8* b, ImU8* a)
{
    *r = ImGui_ImplPixwerk_ExpandBits((raw >> 11) & 0x1F, 5);
    *g = ImGui_ImplPixwerk_ExpandBits((raw >> 5) & 0x3F, 6);
    *b = ImGui_ImplPixwerk_ExpandBits(raw & 0x1F, 5);
    *a = 255;
}

static void ImGui_ImplPixwerk_ReadRGBARGB565(const ImGui_ImplPixwerk_SurfaceInfo& surface, int x, int y, ImU8* r, ImU8* g, ImU8* b, ImU8* a)
{
    ImGui_ImplPixwerk_UnpackRGB565(ImGui_ImplPixwerk_ReadPixelRaw(surface, x, y), r, g, b, a);
}

static ImU32 ImGui_ImplPixwerk_PackRGB565(const ImGui_ImplPixwerk_SurfaceInfo&, ImU8 r, ImU8 g, ImU8 b, ImU8)
{
    return (ImGui_ImplPixwerk_CompressBits(r, 5) << 11) | (ImGui_ImplPixwerk_CompressBits(g, 6) << 5) | ImGui_ImplPixwerk_CompressBits(b, 5);
}

static IMGUI_IMPL_PIXWERK_INLINE void ImGui_ImplPixwerk_UnpackARGB1555(ImU32 raw, ImU8* r, ImU8* g, ImU8* b, ImU8* a)
{
    *r = ImGui_ImplPixwerk_ExpandBits((raw >> 10) & 0x1F, 5);
    *g = ImGui_ImplPixwerk_ExpandBits((raw >> 5) & 0x1F, 5);
    *b = ImGui_ImplPixwerk_ExpandBits(raw & 0x1F, 5);
    *a = (raw & 0x8000) ? (ImU8)255 : (ImU8)0;
}

static void ImGui_ImplPixwerk_ReadRGBAARGB1555(const ImGui_ImplPixwerk_SurfaceInfo& surface, int x, int y, ImU8* r, ImU8* g, ImU8* b, ImU8* a)
{
    ImGui_ImplPixwerk_UnpackARGB1555(ImGui_ImplPixwerk_ReadPixelRaw(surface, x, y), r, g, b, a);
}

static ImU8 ImGui_ImplPixwerk_ReadAlphaARGB1555(const ImGui_ImplPixwerk_SurfaceInfo& surface, int x, int y)
{
    return (ImGui_ImplPixwerk_ReadPixelRaw(surface, x, y) & 0x8000) ? (ImU8)255 : (ImU8)0;
}

static ImU32 ImGui_ImplPixwerk_PackARGB1555(const ImGui_ImplPixwerk_SurfaceInfo&, ImU8 r, ImU8 g, ImU8 b, ImU8 a)
{
    return (a >= 128 ? 0x8000u : 0u) | (ImGui_ImplPixwerk_CompressBits(r, 5) << 10) | (ImGui_ImplPixwerk_CompressBits(g, 5) << 5) | ImGui_ImplPixwerk_CompressBits(b, 5);
}

static IMGUI_IMPL_PIXWERK_INLINE void ImGui_ImplPixwerk_UnpackRGBA4444(ImU32 raw, ImU8* r, ImU8* g, ImU8* b, ImU8* a)
{
    *r = ImGui_ImplPixwerk_ExpandBits((raw >> 12) & 0xF, 4);
    *g = ImGui_ImplPixwerk_ExpandBits((raw >> 8) & 0xF, 4);
    *b = ImGui_ImplPixwerk_ExpandBits((raw >> 4) & 0xF, 4);
    *a = ImGui_ImplPixwerk_ExpandBits(raw & 0xF, 4);
}

static void ImGui_ImplPixwerk_ReadRGBARGBA4444(const ImGui_ImplPixwerk_SurfaceInfo& surface, int x, int y, ImU8* r, ImU8* g, ImU8* b, ImU8* a)
{
    ImGui_ImplPixwerk_UnpackRGBA4444(ImGui_ImplPixwerk_ReadPixelRaw(surface, x, y), r, g, b, a);
}

static ImU8 ImGui_ImplPixwerk_ReadAlphaRGBA4444(const ImGui_ImplPixwerk_SurfaceInfo& surface, int x, int y)
{
    return ImGui_ImplPixwerk_ExpandBits(ImGui_ImplPixwerk_ReadPixelRaw(surface, x, y) & 0xF, 4);
}

static ImU32 ImGui_ImplPixwerk_PackRGBA4444(const ImGui_ImplPixwerk_SurfaceInfo&, ImU8 r, ImU8 g, ImU8 b, ImU8 a)
{
    return (ImGui_ImplPixwerk_CompressBits(r, 4) << 12) | (ImGui_ImplPixwerk_CompressBits(g, 4) << 8) | (ImGui_ImplPixwerk_CompressBits(b, 4) << 4) | ImGui_ImplPixwerk_CompressBits(a, 4);
}

static void ImGui_ImplPixwerk_ReadRGBARGB888(const ImGui_ImplPixwerk_SurfaceInfo& surface, int x, int y, ImU8* r, ImU8* g, ImU8* b, ImU8* a)
{
    const unsigned char* p = ImGui_ImplPixwerk_PixelAddress(surface, x, y, 3);
    *r = p[0]; *g = p[1]; *b = p[2]; *a = 255;
}

static ImU32 ImGui_ImplPixwerk_PackRGB888(const ImGui_ImplPixwerk_SurfaceInfo&, ImU8 r, ImU8 g, ImU8 b, ImU8)
{
    return (ImU32)r | ((ImU32)g << 8) | ((ImU32)b << 16);
}

static void ImGui_ImplPixwerk_ReadRGBABGR888(const ImGui_ImplPixwerk_SurfaceInfo& surface, int x, int y, ImU8* r, ImU8* g, ImU8* b, ImU8* a)
{
    const unsigned char* p = ImGui_ImplPixwerk_PixelAddress(surface, x, y, 3);
    *b = p[0]; *g = p[1]; *r = p[2]; *a = 255;
}

static ImU32 ImGui_ImplPixwerk_PackBGR888(const ImGui_ImplPixwerk_SurfaceInfo&, ImU8 r, ImU8 g, ImU8 b, ImU8)
{
    return (ImU32)b | ((ImU32)g << 8) | ((ImU32)r << 16);
}

static void ImGui_ImplPixwerk_ReadRGBAAlpha8Surface(const ImGui_ImplPixwerk_SurfaceInfo& surface, int x, int y, ImU8* r, ImU8* g, ImU8* b, ImU8* a)
{
    *r = 255; *g = 255; *b = 255;
    *a = *ImGui_ImplPixwerk_PixelAddress(surface, x, y, 1);
}

static ImU8 ImGui_ImplPixwerk_ReadAlphaAlpha8Surface(const ImGui_ImplPixwerk_SurfaceInfo& surface, int x, int y)
{
    return *ImGui_ImplPixwerk_PixelAddress(surface, x, y, 1);
}

static ImU32 ImGui_ImplPixwerk_PackAlpha8Surface(const ImGui_ImplPixwerk_SurfaceInfo&, ImU8, ImU8, ImU8, ImU8 a)
{
    return a;
}

static IMGUI_IMPL_PIXWERK_INLINE void ImGui_ImplPixwerk_UnpackIndexed(const ImGui_ImplPixwerk_PixelFormat* format, ImU32 index, ImU8* r, ImU8* g, ImU8* b, ImU8* a)
{
    if (format->Palette != nullptr && index < (ImU32)format->PaletteSize)
        ImGui_ImplPixwerk_UnpackCanonicalRGBA(format->Palette[index], r, g, b, a);
    else
        *r = *g = *b = *a = 0;
}

static void ImGui_ImplPixwerk_ReadRGBAIndexedSurface(const ImGui_ImplPixwerk_SurfaceInfo& surface, int x, int y, ImU8* r, ImU8* g, ImU8* b, ImU8* a)
{
    ImGui_ImplPixwerk_UnpackIndexed(surface.Format, ImGui_ImplPixwerk_ReadPixelRaw(surface, x, y), r, g, b, a);
}

static ImU8 ImGui_ImplPixwerk_ReadAlphaIndexedSurface(const ImGui_ImplPixwerk_SurfaceInfo& surface, int x, int y)
{
    const ImU32 index = ImGui_ImplPixwerk_ReadPixelRaw(surface, x, y);
    const ImGui_ImplPixwerk_PixelFormat* format = surface.Format;
    if (format->Palette != nullptr && index < (ImU32)format->PaletteSize)
        return (ImU8)(format->Palette[index] >> 24);
    return 0;
}

// Colours already mapped by the nearest-colour search during one frame, one per slot, the slot
// chosen by the colour. A colour is answered only from its own slot's entry, so the answer is
// always the search's own; a colour that lands on a taken slot is searched again and replaces it.
struct ImGui_ImplPixwerk_PaletteMemo
{
    enum { Size = 1024 };
    ImU32 Colors[Size];
    ImU32 Indices[Size];    // 0xFFFFFFFF: empty (the search never returns it, PaletteSize being an int)
};

static void ImGui_ImplPixwerk_ClearPaletteMemo(ImGui_ImplPixwerk_PaletteMemo* memo)
{
    memset(memo->Indices, 0xFF, sizeof(memo->Indices));
}

static ImU32 ImGui_ImplPixwerk_MapNearestPaletteColorMemo(ImGui_ImplPixwerk_PaletteMemo* memo, const ImGui_ImplPixwerk_PixelFormat* format, ImU8 r, ImU8 g, ImU8 b, ImU8 a)
{
    const ImU32 color = (ImU32)r | ((ImU32)g << 8) | ((ImU32)b << 16) | ((ImU32)a << 24);
    const ImU32 slot = (color * 2654435761u) >> 22;
    if (memo->Indices[slot] != 0xFFFFFFFFu && memo->Colors[slot] == color)
        return memo->Indices[slot];
    const ImU32 index = ImGui_ImplPixwerk_MapNearestPaletteColor(format, r, g, b, a);
    memo->Colors[slot] = color;
    memo->Indices[slot] = index;
    return index;
}

static ImU32 ImGui_ImplPixwerk_PackIndexedSurface(const ImGui_ImplPixwerk_SurfaceInfo& surface, ImU8 r, ImU8 g, ImU8 b, ImU8 a)
{
    const ImGui_ImplPixwerk_PixelFormat* format = surface.Format;
    if (format->MapPaletteColor)
        return format->MapPaletteColor(format, r, g, b, a);
    if (surface.PaletteMemo)
        return ImGui_ImplPixwerk_MapNearestPaletteColorMemo(surface.PaletteMemo, format, r, g, b, a);
    return ImGui_ImplPixwerk_MapNearestPaletteColor(format, r, g, b, a);
}

static void ImGui_ImplPixwerk_ReadRGBAGenericSurface(const ImGui_ImplPixwerk_SurfaceInfo& surface, int x, int y, ImU8* r, ImU8* g, ImU8* b, ImU8* a)
{
    ImGui_ImplPixwerk_UnpackGenericRGBA(surface.Format, ImGui_ImplPixwerk_ReadPixelRaw(surface, x, y), r, g, b, a);
}

static ImU8 ImGui_ImplPixwerk_ReadAlphaGenericSurface(const ImGui_ImplPixwerk_SurfaceInfo& surface, int x, int y)
{
    const ImGui_ImplPixwerk_PixelFormat* format = surface.Format;
    if (format->AMask == 0)
        return 255;
    return ImGui_ImplPixwerk_UnpackGenericChannel(ImGui_ImplPixwerk_ReadPixelRaw(surface, x, y), format->AMask, format->AShift, format->ALoss);
}

static ImU32 ImGui_ImplPixwerk_PackGenericSurface(const ImGui_ImplPixwerk_SurfaceInfo& surface, ImU8 r, ImU8 g, ImU8 b, ImU8 a)
{
    return ImGui_ImplPixwerk_PackGenericRGBA(surface.Format, r, g, b, a);
}

// Surface descriptions: classify once, choose the fast path once, fill the slots once.

// The functions of each format class, one row per class in the order of its values.
struct ImGui_ImplPixwerk_FormatSlots
{
    ImGui_ImplPixwerk_ReadRGBAFunc  ReadRGBA;
    ImGui_ImplPixwerk_ReadAlphaFunc ReadAlpha;
    ImGui_ImplPixwerk_PackFunc      Pack;
};

static const ImGui_ImplPixwerk_FormatSlots GImGui_ImplPixwerk_FormatSlots[] =
{
    { ImGui_ImplPixwerk_ReadRGBAFast32,          ImGui_ImplPixwerk_ReadAlphaFast32,          ImGui_ImplPixwerk_PackFast32 },          // RGBA8888
    { ImGui_ImplPixwerk_ReadRGBAFast32,          ImGui_ImplPixwerk_ReadAlphaFast32,          ImGui_ImplPixwerk_PackFast32 },          // BGRA8888
    { ImGui_ImplPixwerk_ReadRGBAFast32,          ImGui_ImplPixwerk_ReadAlphaFast32,          ImGui_ImplPixwerk_PackFast32 },          // ARGB8888
    { ImGui_ImplPixwerk_ReadRGBAFast32,          ImGui_ImplPixwerk_ReadAlphaFast32,          ImGui_ImplPixwerk_PackFast32 },          // ABGR8888
    { ImGui_ImplPixwerk_ReadRGBARGB565,          ImGui_ImplPixwerk_ReadAlphaOpaqueSurface,   ImGui_ImplPixwerk_PackRGB565 },          // RGB565
    { ImGui_ImplPixwerk_ReadRGBAARGB1555,        ImGui_ImplPixwerk_ReadAlphaARGB1555,        ImGui_ImplPixwerk_PackARGB1555 },        // ARGB1555
    { ImGui_ImplPixwerk_ReadRGBARGBA4444,        ImGui_ImplPixwerk_ReadAlphaRGBA4444,        ImGui_ImplPixwerk_PackRGBA4444 },        // RGBA4444
    { ImGui_ImplPixwerk_ReadRGBARGB888,          ImGui_ImplPixwerk_ReadAlphaOpaqueSurface,   ImGui_ImplPixwerk_PackRGB888 },          // RGB888
    { ImGui_ImplPixwerk_ReadRGBABGR888,          ImGui_ImplPixwerk_ReadAlphaOpaqueSurface,   ImGui_ImplPixwerk_PackBGR888 },          // BGR888
    { ImGui_ImplPixwerk_ReadRGBAAlpha8Surface,   ImGui_ImplPixwerk_ReadAlphaAlpha8Surface,   ImGui_ImplPixwerk_PackAlpha8Surface },   // Alpha8
    { ImGui_ImplPixwerk_ReadRGBAIndexedSurface,  ImGui_ImplPixwerk_ReadAlphaIndexedSurface,  ImGui_ImplPixwerk_PackIndexedSurface },  // Indexed
    { ImGui_ImplPixwerk_ReadRGBAGenericSurface,  ImGui_ImplPixwerk_ReadAlphaGenericSurface,  ImGui_ImplPixwerk_PackGenericSurface },  // Generic
};
static_assert(IM_ARRAYSIZE(GImGui_ImplPixwerk_FormatSlots) == ImGui_ImplPixwerk_FormatClass_Generic + 1, "one row of slots per format class");

static void ImGui_ImplPixwerk_InitSurfaceInfo(ImGui_ImplPixwerk_SurfaceInfo* info, const unsigned char* pixels, int pitch, int width, int height, const ImGui_ImplPixwerk_PixelFormat* format)
{
    // Textures are described through the same record but only ever read.
    info->Pixels = const_cast<unsigned char*>(pixels);
    info->Pitch = pitch;
    info->Width = width;
    info->Height = height;
    info->Format = format ? format : ImGui_ImplPixwerk_GetDefaultPixelFormat();
    info->FormatClass = ImGui_ImplPixwerk_ClassifyFormat(info->Format);
    info->Fast = ImGui_ImplPixwerk_BuildFastFormat(info->Format);
    info->HasAlpha = info->Format->AMask != 0 || info->FormatClass == ImGui_ImplPixwerk_FormatClass_Alpha8;
    info->IsAlpha8 = info->FormatClass == ImGui_ImplPixwerk_FormatClass_Alpha8;
    info->UseFastPath = info->FormatClass <= ImGui_ImplPixwerk_FormatClass_ABGR8888 && info->Fast.Valid && ImGui_ImplPixwerk_CanUseFastPath(info->Pixels, info->Pitch);
    info->OverlapsTarget = false;
    info->PaletteMemo = nullptr;
    const ImGui_ImplPixwerk_FormatSlots& slots = GImGui_ImplPixwerk_FormatSlots[info->FormatClass];
    info->ReadRGBA = slots.ReadRGBA;
    info->ReadAlpha = slots.ReadAlpha;
    info->Pack = slots.Pack;
}

// True while a surface's slots hold the functions InitSurfaceInfo chose for its class. Those are
// pure, so drawing may read a texel once and reuse it, or inline the same body, and nothing changes.
static bool ImGui_ImplPixwerk_HasOwnSlots(const ImGui_ImplPixwerk_SurfaceInfo& info)
{
    const ImGui_ImplPixwerk_FormatSlots& slots = GImGui_ImplPixwerk_FormatSlots[info.FormatClass];
    return info.ReadRGBA == slots.ReadRGBA && info.ReadAlpha == slots.ReadAlpha;
}

// Whether drawing may read a texel before the pixel it shades is drawn: read one fixed texel once,
// read a group of texels ahead, or visit the pixels of a rectangle out of row order. That needs
// pure slots and texels that the drawing itself cannot change, so a texture over the
// framebuffer's own bytes (a magnifier, a feedback effect) is read pixel after pixel.
// Every shortcut that reads texels early must ask this.
static inline bool ImGui_ImplPixwerk_CanReadTexelsAhead(const ImGui_ImplPixwerk_SurfaceInfo& texture)
{
    return !texture.OverlapsTarget && ImGui_ImplPixwerk_HasOwnSlots(texture);
}

static void ImGui_ImplPixwerk_InitBufferInfo(ImGui_ImplPixwerk_SurfaceInfo* info, const ImGui_ImplPixwerk_Framebuffer* framebuffer)
{
    if (framebuffer == nullptr)
        ImGui_ImplPixwerk_InitSurfaceInfo(info, nullptr, 0, 0, 0, nullptr);
    else
        ImGui_ImplPixwerk_InitSurfaceInfo(info, framebuffer->Pixels, framebuffer->Pitch, framebuffer->Width, framebuffer->Height, framebuffer->Format);
}

static void ImGui_ImplPixwerk_InitTextureInfo(ImGui_ImplPixwerk_SurfaceInfo* info, const ImGui_ImplPixwerk_Texture* texture)
{
    if (texture == nullptr)
        ImGui_ImplPixwerk_InitSurfaceInfo(info, nullptr, 0, 0, 0, nullptr);
    else
        ImGui_ImplPixwerk_InitSurfaceInfo(info, texture->Pixels, texture->Pitch, texture->Width, texture->Height, texture->Format);
}

//-----------------------------------------------------------------------------
// [SECTION] Blending
//-----------------------------------------------------------------------------

// x * y / 255 rounded to nearest, without a division.
static inline ImU32 ImGui_ImplPixwerk_Mul255(ImU32 x, ImU32 y)
{
    const ImU32 t = x * y + 128u;
    return ((t + (t >> 8)) >> 8) & 0xFFu;
}

static inline void ImGui_ImplPixwerk_ReadPixelRGBA(const ImGui_ImplPixwerk_SurfaceInfo& surface, int x, int y, ImU8* r, ImU8* g, ImU8* b, ImU8* a)
{
    surface.ReadRGBA(surface, x, y, r, g, b, a);
}

static inline ImU8 ImGui_ImplPixwerk_ReadPixelAlpha(const ImGui_ImplPixwerk_SurfaceInfo& surface, int x, int y)
{
    return surface.ReadAlpha(surface, x, y);
}

// Framebuffer words are copied, not dereferenced: the caller's memory is bytes to us.
static inline ImU32 ImGui_ImplPixwerk_LoadWord(const ImU32* word)    { ImU32 v; memcpy(&v, word, 4); return v; }
static inline void  ImGui_ImplPixwerk_StoreWord(ImU32* word, ImU32 v) { memcpy(word, &v, 4); }

// Straight-alpha source-over; the result colour is not divided by the result alpha.
static IMGUI_IMPL_PIXWERK_INLINE void ImGui_ImplPixwerk_BlendChannels(ImU8 r, ImU8 g, ImU8 b, ImU8 a, ImU8 dr, ImU8 dg, ImU8 db, ImU8 da, bool has_alpha, ImU8* out_r, ImU8* out_g, ImU8* out_b, ImU8* out_a)
{
    const ImU32 ia = 255u - a;
    *out_r = (ImU8)(ImGui_ImplPixwerk_Mul255(r, a) + ImGui_ImplPixwerk_Mul255(dr, ia));
    *out_g = (ImU8)(ImGui_ImplPixwerk_Mul255(g, a) + ImGui_ImplPixwerk_Mul255(dg, ia));
    *out_b = (ImU8)(ImGui_ImplPixwerk_Mul255(b, a) + ImGui_ImplPixwerk_Mul255(db, ia));
    *out_a = has_alpha ? (ImU8)(a + ImGui_ImplPixwerk_Mul255(da, ia)) : (ImU8)255;
}

static IMGUI_IMPL_PIXWERK_INLINE void ImGui_ImplPixwerk_BlendPixelFast(const ImGui_ImplPixwerk_SurfaceInfo& target, ImU32* word, ImU8 r, ImU8 g, ImU8 b, ImU8 a)
{
    if (a == 0)
        return;
    if (a == 255)
    {
        IMGUI_IMPL_PIXWERK_COUNT_STORED(1);
        ImGui_ImplPixwerk_StoreWord(word, ImGui_ImplPixwerk_PackFastRGBA(target.Fast, r, g, b, 255));
        return;
    }
    IMGUI_IMPL_PIXWERK_COUNT_BLENDED(1);
    ImU8 dr, dg, db, da;
    ImGui_ImplPixwerk_UnpackFastRGBA(target.Fast, ImGui_ImplPixwerk_LoadWord(word), &dr, &dg, &db, &da);
    ImU8 or_, og, ob, oa;
    ImGui_ImplPixwerk_BlendChannels(r, g, b, a, dr, dg, db, da, target.Fast.HasAlpha, &or_, &og, &ob, &oa);
    ImGui_ImplPixwerk_StoreWord(word, ImGui_ImplPixwerk_PackFastRGBA(target.Fast, or_, og, ob, oa));
}

static inline void ImGui_ImplPixwerk_BlendPixelGeneric(const ImGui_ImplPixwerk_SurfaceInfo& target, int x, int y, ImU8 r, ImU8 g, ImU8 b, ImU8 a)
{
    if (a == 0)
        return;
    if (a == 255)
    {
        IMGUI_IMPL_PIXWERK_COUNT_STORED(1);
        ImGui_ImplPixwerk_WritePixelRaw(target, x, y, target.Pack(target, r, g, b, 255));
        return;
    }
    IMGUI_IMPL_PIXWERK_COUNT_BLENDED(1);
    ImU8 dr, dg, db, da;
    ImGui_ImplPixwerk_ReadPixelRGBA(target, x, y, &dr, &dg, &db, &da);
    ImU8 or_, og, ob, oa;
    ImGui_ImplPixwerk_BlendChannels(r, g, b, a, dr, dg, db, da, target.HasAlpha, &or_, &og, &ob, &oa);
    ImGui_ImplPixwerk_WritePixelRaw(target, x, y, target.Pack(target, or_, og, ob, oa));
}

// One raw value stored into a run of pixels without reading them.
static inline void ImGui_ImplPixwerk_StoreRunFast(ImU32* word, int count, ImU32 raw)
{
    for (int i = 0; i < count; i++)
        ImGui_ImplPixwerk_StoreWord(word + i, raw);
}

static inline void ImGui_ImplPixwerk_StoreRunGeneric(const ImGui_ImplPixwerk_SurfaceInfo& target, int xs, int xe, int y, ImU32 raw)
{
    for (int x = xs; x <= xe; x++)
        ImGui_ImplPixwerk_WritePixelRaw(target, x, y, raw);
}

#ifdef IMGUI_IMPL_PIXWERK_SSE2
// Every channel a whole byte, alpha included: what the four-pixels-at-a-time paths need.
static inline bool ImGui_ImplPixwerk_HasByteChannels(const ImGui_ImplPixwerk_FastFormat32& fast)
{
    return fast.HasAlpha && (fast.RMask | fast.GMask | fast.BMask | fast.AMask) == 0xFFFFFFFFu
        && fast.RShift % 8 == 0 && fast.GShift % 8 == 0 && fast.BShift % 8 == 0 && fast.AShift % 8 == 0;
}
#endif

static inline bool ImGui_ImplPixwerk_IsByteMask(ImU32 mask, int shift)
{
    return shift < 32 && shift % 8 == 0 && mask == 0xFFu << shift;
}

// Three colour bytes and a fourth that holds nothing (SDL's XRGB8888 and its channel orders).
static inline bool ImGui_ImplPixwerk_IsByteWordWithoutAlpha(const ImGui_ImplPixwerk_FastFormat32& fast)
{
    return !fast.HasAlpha && ImGui_ImplPixwerk_IsByteMask(fast.RMask, fast.RShift) && ImGui_ImplPixwerk_IsByteMask(fast.GMask, fast.GShift)
        && ImGui_ImplPixwerk_IsByteMask(fast.BMask, fast.BShift) && fast.RShift != fast.GShift && fast.RShift != fast.BShift && fast.GShift != fast.BShift;
}

// One colour blended into a run of words, one pixel after the other: the run below ends with it,
// and its tests compare against it.
static void ImGui_ImplPixwerk_BlendRunFastReference(const ImGui_ImplPixwerk_SurfaceInfo& target, ImU32* word, int count, ImU8 r, ImU8 g, ImU8 b, ImU8 a)
{
    for (int i = 0; i < count; i++)
        ImGui_ImplPixwerk_BlendPixelFast(target, word + i, r, g, b, a);
}

// The same run, four pixels at a time. Every channel of an 8888 word is one byte, and the blend
// of each byte is Mul255(src, a) + Mul255(dst, 255 - a) (alpha: a + Mul255(dst, 255 - a)), whose
// integer steps all fit in 16-bit lanes, so the bytes come out exactly as one pixel at a time.
static void ImGui_ImplPixwerk_BlendRunFast(const ImGui_ImplPixwerk_SurfaceInfo& target, ImU32* word, int count, ImU8 r, ImU8 g, ImU8 b, ImU8 a)
{
    if (a == 0 || count <= 0)
        return;
    if (a == 255)
    {
        IMGUI_IMPL_PIXWERK_COUNT_STORED(count);
        ImGui_ImplPixwerk_StoreRunFast(word, count, ImGui_ImplPixwerk_PackFastRGBA(target.Fast, r, g, b, 255));
        return;
    }
    int i = 0;
#ifdef IMGUI_IMPL_PIXWERK_SSE2
    const ImGui_ImplPixwerk_FastFormat32& fast = target.Fast;
    const bool without_alpha = ImGui_ImplPixwerk_IsByteWordWithoutAlpha(fast);
    if ((without_alpha || ImGui_ImplPixwerk_HasByteChannels(fast)) && count >= 4)
    {
        IMGUI_IMPL_PIXWERK_COUNT_BLENDED(count & ~3);
        // Without alpha the fourth byte blends into something, but is stored as 0 like a packed colour.
        const __m128i keep = _mm_set1_epi32(without_alpha ? (int)(fast.RMask | fast.GMask | fast.BMask) : -1);
        // Source terms per byte: Mul255(c, a) for colours, a itself for alpha.
        const ImU32 src = ImGui_ImplPixwerk_PackFastRGBA(fast, (ImU8)ImGui_ImplPixwerk_Mul255(r, a), (ImU8)ImGui_ImplPixwerk_Mul255(g, a), (ImU8)ImGui_ImplPixwerk_Mul255(b, a), a);
        const __m128i zero = _mm_setzero_si128();
        const __m128i src16 = _mm_unpacklo_epi8(_mm_set1_epi32((int)src), zero);
        const __m128i ia16 = _mm_set1_epi16((short)(255 - a));
        const __m128i half = _mm_set1_epi16(128);
        for (; i + 4 <= count; i += 4)
        {
            const __m128i d = _mm_loadu_si128((const __m128i*)(const void*)(word + i));
            __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), ia16), half);
            __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), ia16), half);
            lo = _mm_add_epi16(_mm_srli_epi16(_mm_add_epi16(lo, _mm_srli_epi16(lo, 8)), 8), src16);
            hi = _mm_add_epi16(_mm_srli_epi16(_mm_add_epi16(hi, _mm_srli_epi16(hi, 8)), 8), src16);
            _mm_storeu_si128((__m128i*)(void*)(word + i), _mm_and_si128(_mm_packus_epi16(lo, hi), keep));
        }
    }
#endif
    ImGui_ImplPixwerk_BlendRunFastReference(target, word + i, count - i, r, g, b, a);
}

// An indexed target whose colours the program maps itself: its callback sees every colour packed,
// in the order of the pixels, so no shortcut may skip, repeat or reorder one.
static inline bool ImGui_ImplPixwerk_CallsProgramPalette(const ImGui_ImplPixwerk_SurfaceInfo& target)
{
    return target.FormatClass == ImGui_ImplPixwerk_FormatClass_Indexed && target.Format->MapPaletteColor != nullptr;
}

// One colour blended into pixels xs..xe of row y of any target. The result depends only on the
// pixel's raw value, so a run over a uniform background reads, blends and packs once.
static void ImGui_ImplPixwerk_BlendRunGeneric(const ImGui_ImplPixwerk_SurfaceInfo& target, int xs, int xe, int y, ImU8 r, ImU8 g, ImU8 b, ImU8 a)
{
    if (a == 0)
        return;
    if (ImGui_ImplPixwerk_CallsProgramPalette(target))
    {
        for (int x = xs; x <= xe; x++)
            ImGui_ImplPixwerk_BlendPixelGeneric(target, x, y, r, g, b, a);
        return;
    }
    if (a == 255)
    {
        IMGUI_IMPL_PIXWERK_COUNT_STORED(xe - xs + 1);
        ImGui_ImplPixwerk_StoreRunGeneric(target, xs, xe, y, target.Pack(target, r, g, b, 255));
        return;
    }
    ImU32 last_in = 0, last_out = 0;
    bool have_last = false;
    for (int x = xs; x <= xe; x++)
    {
        const ImU32 in = ImGui_ImplPixwerk_ReadPixelRaw(target, x, y);
        if (!have_last || in != last_in)
        {
            ImGui_ImplPixwerk_BlendPixelGeneric(target, x, y, r, g, b, a);
            last_in = in;
            last_out = ImGui_ImplPixwerk_ReadPixelRaw(target, x, y);
            have_last = true;
            continue;
        }
        IMGUI_IMPL_PIXWERK_COUNT_BLENDED(1);
        ImGui_ImplPixwerk_WritePixelRaw(target, x, y, last_out);
    }
}

// How the drawing operations reach target pixels. One description of the arithmetic is
// shared by both variants through these two policies, so Fast and Generic cannot drift apart.
// IsFast names the variant of the other drawing operations to call; IsCodec, below, a fixed layout's.
struct ImGui_ImplPixwerk_FastPixelAccess
{
    enum { IsFast = 1, IsCodec = 0, IsFixedLayout = 0 };
    ImU32* Word;

    inline void BeginRow(const ImGui_ImplPixwerk_SurfaceInfo& target, int xs, int y)
    {
        Word = reinterpret_cast<ImU32*>(ImGui_ImplPixwerk_PixelAddress(target, xs, y, 4));
    }
    IMGUI_IMPL_PIXWERK_INLINE void Blend(const ImGui_ImplPixwerk_SurfaceInfo& target, int, int, ImU8 r, ImU8 g, ImU8 b, ImU8 a) { ImGui_ImplPixwerk_BlendPixelFast(target, Word, r, g, b, a); }
    inline void Advance() { Word++; }
    static inline void BlendRun(const ImGui_ImplPixwerk_SurfaceInfo& target, int xs, int xe, int y, ImU8 r, ImU8 g, ImU8 b, ImU8 a)
    {
        ImGui_ImplPixwerk_BlendRunFast(target, reinterpret_cast<ImU32*>(ImGui_ImplPixwerk_PixelAddress(target, xs, y, 4)), xe - xs + 1, r, g, b, a);
    }
    static inline ImU32 PackOpaque(const ImGui_ImplPixwerk_SurfaceInfo& target, ImU8 r, ImU8 g, ImU8 b) { return ImGui_ImplPixwerk_PackFastRGBA(target.Fast, r, g, b, 255); }
    static inline void StoreRun(const ImGui_ImplPixwerk_SurfaceInfo& target, int xs, int xe, int y, ImU32 raw)
    {
        ImGui_ImplPixwerk_StoreRunFast(reinterpret_cast<ImU32*>(ImGui_ImplPixwerk_PixelAddress(target, xs, y, 4)), xe - xs + 1, raw);
    }
};

struct ImGui_ImplPixwerk_GenericPixelAccess
{
    enum { IsFast = 0, IsCodec = 0, IsFixedLayout = 0 };
    inline void BeginRow(const ImGui_ImplPixwerk_SurfaceInfo&, int, int) {}
    inline void Blend(const ImGui_ImplPixwerk_SurfaceInfo& target, int x, int y, ImU8 r, ImU8 g, ImU8 b, ImU8 a) { ImGui_ImplPixwerk_BlendPixelGeneric(target, x, y, r, g, b, a); }
    inline void Advance() {}
    static inline void BlendRun(const ImGui_ImplPixwerk_SurfaceInfo& target, int xs, int xe, int y, ImU8 r, ImU8 g, ImU8 b, ImU8 a)
    {
        ImGui_ImplPixwerk_BlendRunGeneric(target, xs, xe, y, r, g, b, a);
    }
    // On an indexed target this is the one palette lookup of a solid rectangle.
    static inline ImU32 PackOpaque(const ImGui_ImplPixwerk_SurfaceInfo& target, ImU8 r, ImU8 g, ImU8 b) { return target.Pack(target, r, g, b, 255); }
    static inline void StoreRun(const ImGui_ImplPixwerk_SurfaceInfo& target, int xs, int xe, int y, ImU32 raw) { ImGui_ImplPixwerk_StoreRunGeneric(target, xs, xe, y, raw); }
};

// The 16-bit built-in layouts and 8-bit palettes, reached without the function slots: each codec
// holds the bodies of its class's slot functions, so the Generic variant's arithmetic runs on them
// with the same results and, for a palette, the same calls in the same order.
struct ImGui_ImplPixwerk_CodecRGB565
{
    enum { Bytes = 2 };
    static inline void Unpack(const ImGui_ImplPixwerk_SurfaceInfo&, ImU32 raw, ImU8* r, ImU8* g, ImU8* b, ImU8* a) { ImGui_ImplPixwerk_UnpackRGB565(raw, r, g, b, a); }
    static inline ImU32 Pack(const ImGui_ImplPixwerk_SurfaceInfo& target, ImU8 r, ImU8 g, ImU8 b, ImU8 a) { return ImGui_ImplPixwerk_PackRGB565(target, r, g, b, a); }
};

struct ImGui_ImplPixwerk_CodecARGB1555
{
    enum { Bytes = 2 };
    static inline void Unpack(const ImGui_ImplPixwerk_SurfaceInfo&, ImU32 raw, ImU8* r, ImU8* g, ImU8* b, ImU8* a) { ImGui_ImplPixwerk_UnpackARGB1555(raw, r, g, b, a); }
    static inline ImU32 Pack(const ImGui_ImplPixwerk_SurfaceInfo& target, ImU8 r, ImU8 g, ImU8 b, ImU8 a) { return ImGui_ImplPixwerk_PackARGB1555(target, r, g, b, a); }
};

struct ImGui_ImplPixwerk_CodecRGBA4444
{
    enum { Bytes = 2 };
    static inline void Unpack(const ImGui_ImplPixwerk_SurfaceInfo&, ImU32 raw, ImU8* r, ImU8* g, ImU8* b, ImU8* a) { ImGui_ImplPixwerk_UnpackRGBA4444(raw, r, g, b, a); }
    static inline ImU32 Pack(const ImGui_ImplPixwerk_SurfaceInfo& target, ImU8 r, ImU8 g, ImU8 b, ImU8 a) { return ImGui_ImplPixwerk_PackRGBA4444(target, r, g, b, a); }
};

struct ImGui_ImplPixwerk_CodecIndexed8
{
    enum { Bytes = 1 };
    static inline void Unpack(const ImGui_ImplPixwerk_SurfaceInfo& target, ImU32 raw, ImU8* r, ImU8* g, ImU8* b, ImU8* a) { ImGui_ImplPixwerk_UnpackIndexed(target.Format, raw, r, g, b, a); }
    static inline ImU32 Pack(const ImGui_ImplPixwerk_SurfaceInfo& target, ImU8 r, ImU8 g, ImU8 b, ImU8 a)
    {
        const ImGui_ImplPixwerk_PixelFormat* format = target.Format;
        if (format->MapPaletteColor)
            return format->MapPaletteColor(format, r, g, b, a);
        return ImGui_ImplPixwerk_PackIndexedSurface(target, r, g, b, a);
    }
};

// Raw access of ImGui_ImplPixwerk_ReadPixelRaw and ImGui_ImplPixwerk_WritePixelRaw for 1 or 2 bytes.
template <int Bytes>
static inline ImU32 ImGui_ImplPixwerk_LoadPixelBytes(const unsigned char* p)
{
    if (Bytes == 1)
        return p[0];
    ImU16 v;
    memcpy(&v, p, 2);
    return v;
}

template <int Bytes>
static inline void ImGui_ImplPixwerk_StorePixelBytes(unsigned char* p, ImU32 value)
{
    if (Bytes == 1)
    {
        p[0] = (unsigned char)value;
        return;
    }
    const ImU16 v = (ImU16)value;
    memcpy(p, &v, 2);
}

// One raw value stored into a run of pixels of a fixed layout without reading them.
template <int Bytes>
static IMGUI_IMPL_PIXWERK_INLINE void ImGui_ImplPixwerk_StoreRunBytes(unsigned char* pixel, int count, ImU32 raw)
{
    for (int i = 0; i < count; i++, pixel += Bytes)
        ImGui_ImplPixwerk_StorePixelBytes<Bytes>(pixel, raw);
}

// What one translucent blend stores over a pixel holding raw: a function of raw alone.
template <typename Codec>
static IMGUI_IMPL_PIXWERK_INLINE ImU32 ImGui_ImplPixwerk_BlendRawCodec(const ImGui_ImplPixwerk_SurfaceInfo& target, ImU32 raw, ImU8 r, ImU8 g, ImU8 b, ImU8 a)
{
    ImU8 dr, dg, db, da;
    Codec::Unpack(target, raw, &dr, &dg, &db, &da);
    ImU8 or_, og, ob, oa;
    ImGui_ImplPixwerk_BlendChannels(r, g, b, a, dr, dg, db, da, target.HasAlpha, &or_, &og, &ob, &oa);
    return Codec::Pack(target, or_, og, ob, oa);
}

// ImGui_ImplPixwerk_BlendPixelGeneric with the slots' bodies in place of the calls through them.
template <typename Codec>
static IMGUI_IMPL_PIXWERK_INLINE void ImGui_ImplPixwerk_BlendPixelCodec(const ImGui_ImplPixwerk_SurfaceInfo& target, unsigned char* pixel, ImU8 r, ImU8 g, ImU8 b, ImU8 a)
{
    if (a == 0)
        return;
    if (a == 255)
    {
        IMGUI_IMPL_PIXWERK_COUNT_STORED(1);
        ImGui_ImplPixwerk_StorePixelBytes<Codec::Bytes>(pixel, Codec::Pack(target, r, g, b, 255));
        return;
    }
    IMGUI_IMPL_PIXWERK_COUNT_BLENDED(1);
    ImGui_ImplPixwerk_StorePixelBytes<Codec::Bytes>(pixel, ImGui_ImplPixwerk_BlendRawCodec<Codec>(target, ImGui_ImplPixwerk_LoadPixelBytes<Codec::Bytes>(pixel), r, g, b, a));
}

// A run on an 8-bit palette the program maps: the program still sees every pixel's colour, in
// order, but the blend before it is done once per stored index.
static void ImGui_ImplPixwerk_BlendRunMappedByProgram(const ImGui_ImplPixwerk_SurfaceInfo& target, unsigned char* pixel, int count, ImU8 r, ImU8 g, ImU8 b, ImU8 a)
{
    // Local copies: each byte stored could alias the records they come from.
    const ImGui_ImplPixwerk_PixelFormat* format = target.Format;
    ImU32 (*const map)(const ImGui_ImplPixwerk_PixelFormat*, ImU8, ImU8, ImU8, ImU8) = format->MapPaletteColor;
    const bool has_alpha = target.HasAlpha;
    if (a == 255)
    {
        IMGUI_IMPL_PIXWERK_COUNT_STORED(count);
        for (int i = 0; i < count; i++)
            pixel[i] = (unsigned char)map(format, r, g, b, 255);
        return;
    }
    IMGUI_IMPL_PIXWERK_COUNT_BLENDED(count);
    ImU32 last_in = 0;
    ImU8 or_ = 0, og = 0, ob = 0, oa = 0;
    for (int i = 0; i < count; i++)
    {
        const ImU32 in = pixel[i];
        if (i == 0 || in != last_in)
        {
            ImU8 dr, dg, db, da;
            ImGui_ImplPixwerk_UnpackIndexed(format, in, &dr, &dg, &db, &da);
            ImGui_ImplPixwerk_BlendChannels(r, g, b, a, dr, dg, db, da, has_alpha, &or_, &og, &ob, &oa);
            last_in = in;
        }
        pixel[i] = (unsigned char)map(format, or_, og, ob, oa);
    }
}

// Runs blended several pixels at a time ahead of the codec loop: only RGB565 has them (below).
template <typename Codec>
static inline int ImGui_ImplPixwerk_BlendRunGroups(Codec*, unsigned char*, int, ImU8, ImU8, ImU8, ImU8)
{
    return 0;
}

#ifdef IMGUI_IMPL_PIXWERK_SSE2
// The quotient of each 16-bit lane by a constant divisor, as a product's high half and a shift;
// the caller keeps the lanes in the range where that is exact.
static inline __m128i ImGui_ImplPixwerk_DivideLanes(__m128i x, int magic, int shift)
{
    return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16((short)magic)), shift);
}

// Mul255 in 16-bit lanes of bytes: x * y + 128 and every step after it fit the lane.
static inline __m128i ImGui_ImplPixwerk_Mul255Lanes(__m128i x, __m128i y)
{
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, y), _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// ExpandBits and CompressBits for the widths of RGB565 in 16-bit lanes. Their divisions by 31, 63
// and 255 become high products (8457 >> 2 for v * 255 + 15 up to 7920, 16645 >> 4 for v * 255 + 31
// up to 16096, 32897 >> 7 for any 16-bit value), exact over those ranges.
static inline __m128i ImGui_ImplPixwerk_ExpandLanes5(__m128i v) { return ImGui_ImplPixwerk_DivideLanes(_mm_add_epi16(_mm_mullo_epi16(v, _mm_set1_epi16(255)), _mm_set1_epi16(15)), 8457, 2); }
static inline __m128i ImGui_ImplPixwerk_ExpandLanes6(__m128i v) { return ImGui_ImplPixwerk_DivideLanes(_mm_add_epi16(_mm_mullo_epi16(v, _mm_set1_epi16(255)), _mm_set1_epi16(31)), 16645, 4); }
static inline __m128i ImGui_ImplPixwerk_CompressLanes(__m128i c, int m) { return ImGui_ImplPixwerk_DivideLanes(_mm_add_epi16(_mm_mullo_epi16(c, _mm_set1_epi16((short)m)), _mm_set1_epi16(127)), 32897, 7); }

// PackRGB565 of bytes, one colour per 16-bit lane.
static IMGUI_IMPL_PIXWERK_INLINE __m128i ImGui_ImplPixwerk_PackRGB565Lanes(__m128i r, __m128i g, __m128i b)
{
    return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(ImGui_ImplPixwerk_CompressLanes(r, 31), 11), _mm_slli_epi16(ImGui_ImplPixwerk_CompressLanes(g, 63), 5)),
                        ImGui_ImplPixwerk_CompressLanes(b, 31));
}

// RGB565 pixels d, one per 16-bit lane, blended as the codec does: each channel expanded, then
// src + Mul255(channel, ia) with the source term already multiplied by alpha, then narrowed.
static IMGUI_IMPL_PIXWERK_INLINE __m128i ImGui_ImplPixwerk_BlendRGB565Lanes(__m128i d, __m128i sr, __m128i sg, __m128i sb, __m128i ia)
{
    const __m128i dr = ImGui_ImplPixwerk_ExpandLanes5(_mm_srli_epi16(d, 11));
    const __m128i dg = ImGui_ImplPixwerk_ExpandLanes6(_mm_and_si128(_mm_srli_epi16(d, 5), _mm_set1_epi16(0x3F)));
    const __m128i db = ImGui_ImplPixwerk_ExpandLanes5(_mm_and_si128(d, _mm_set1_epi16(0x1F)));
    const __m128i r = _mm_add_epi16(sr, ImGui_ImplPixwerk_Mul255Lanes(dr, ia));
    const __m128i g = _mm_add_epi16(sg, ImGui_ImplPixwerk_Mul255Lanes(dg, ia));
    const __m128i b = _mm_add_epi16(sb, ImGui_ImplPixwerk_Mul255Lanes(db, ia));
    return ImGui_ImplPixwerk_PackRGB565Lanes(r, g, b);
}

// One translucent colour over eight RGB565 pixels at a time.
static inline int ImGui_ImplPixwerk_BlendRunGroups(ImGui_ImplPixwerk_CodecRGB565*, unsigned char* pixel, int count, ImU8 r, ImU8 g, ImU8 b, ImU8 a)
{
    const __m128i sr = _mm_set1_epi16((short)ImGui_ImplPixwerk_Mul255(r, a)), sg = _mm_set1_epi16((short)ImGui_ImplPixwerk_Mul255(g, a)), sb = _mm_set1_epi16((short)ImGui_ImplPixwerk_Mul255(b, a));
    const __m128i ia = _mm_set1_epi16((short)(255 - a));
    // Eight pixels equal to the eight before them (a window's background) take the same result.
    __m128i last_in = _mm_setzero_si128(), last_out = _mm_setzero_si128();
    int i = 0;
    for (; i + 8 <= count; i += 8, pixel += 16)
    {
        IMGUI_IMPL_PIXWERK_COUNT_GROUPED(8);
        const __m128i d = _mm_loadu_si128((const __m128i*)(const void*)pixel);
        if (i == 0 || _mm_movemask_epi8(_mm_cmpeq_epi16(d, last_in)) != 0xFFFF)
        {
            last_in = d;
            last_out = ImGui_ImplPixwerk_BlendRGB565Lanes(d, sr, sg, sb, ia);
        }
        _mm_storeu_si128((__m128i*)(void*)pixel, last_out);
    }
    return i;
}
#endif

// One shaded pixel of a triangle through a layout's codec: the codec's own blend, but for RGB565 (below).
template <typename Codec>
static IMGUI_IMPL_PIXWERK_INLINE void ImGui_ImplPixwerk_BlendShadedPixel(Codec*, const ImGui_ImplPixwerk_SurfaceInfo& target, unsigned char* pixel, ImU8 r, ImU8 g, ImU8 b, ImU8 a)
{
    ImGui_ImplPixwerk_BlendPixelCodec<Codec>(target, pixel, r, g, b, a);
}

#ifdef IMGUI_IMPL_PIXWERK_SSE2
// BlendPixelCodec for one RGB565 pixel with its three channels side by side in 16-bit lanes: the
// expansions of BlendRGB565Lanes with each lane's divisor (a 5-bit quotient's shift of 2 made 4 by
// a product of 4, exact as the quotient is at most 1022), the blend, and the narrowing.
static IMGUI_IMPL_PIXWERK_INLINE void ImGui_ImplPixwerk_BlendShadedPixel(ImGui_ImplPixwerk_CodecRGB565*, const ImGui_ImplPixwerk_SurfaceInfo& target, unsigned char* pixel, ImU8 r, ImU8 g, ImU8 b, ImU8 a)
{
    if (a == 0 || a == 255)
    {
        ImGui_ImplPixwerk_BlendPixelCodec<ImGui_ImplPixwerk_CodecRGB565>(target, pixel, r, g, b, a);
        return;
    }
    IMGUI_IMPL_PIXWERK_COUNT_BLENDED(1);
    const ImU32 d = ImGui_ImplPixwerk_LoadPixelBytes<2>(pixel);
    const __m128i v = _mm_setr_epi16((short)(d >> 11), (short)((d >> 5) & 0x3F), (short)(d & 0x1F), 0, 0, 0, 0, 0);
    const __m128i q = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(v, _mm_set1_epi16(255)), _mm_setr_epi16(15, 31, 15, 0, 0, 0, 0, 0)), _mm_setr_epi16(8457, 16645, 8457, 0, 0, 0, 0, 0));
    const __m128i expanded = _mm_srli_epi16(_mm_mullo_epi16(q, _mm_setr_epi16(4, 1, 4, 0, 0, 0, 0, 0)), 4);
    const __m128i src = _mm_setr_epi16(r, g, b, 0, 0, 0, 0, 0);
    const __m128i blended = _mm_add_epi16(ImGui_ImplPixwerk_Mul255Lanes(src, _mm_set1_epi16(a)), ImGui_ImplPixwerk_Mul255Lanes(expanded, _mm_set1_epi16((short)(255 - a))));
    const __m128i narrowed = ImGui_ImplPixwerk_DivideLanes(_mm_add_epi16(_mm_mullo_epi16(blended, _mm_setr_epi16(31, 63, 31, 0, 0, 0, 0, 0)), _mm_set1_epi16(127)), 32897, 7);
    const ImU32 raw = ((ImU32)_mm_extract_epi16(narrowed, 0) << 11) | ((ImU32)_mm_extract_epi16(narrowed, 1) << 5) | (ImU32)_mm_extract_epi16(narrowed, 2);
    ImGui_ImplPixwerk_StorePixelBytes<2>(pixel, raw);
}
#endif

// ImGui_ImplPixwerk_BlendRunGeneric over a fixed layout: a run over a uniform background blends once.
template <typename Codec>
static void ImGui_ImplPixwerk_BlendRunCodec(const ImGui_ImplPixwerk_SurfaceInfo& target, int xs, int xe, int y, ImU8 r, ImU8 g, ImU8 b, ImU8 a)
{
    if (a == 0)
        return;
    unsigned char* pixel = ImGui_ImplPixwerk_PixelAddress(target, xs, y, Codec::Bytes);
    if (ImGui_ImplPixwerk_CallsProgramPalette(target))
    {
        ImGui_ImplPixwerk_BlendRunMappedByProgram(target, pixel, xe - xs + 1, r, g, b, a);
        return;
    }
    if (a == 255)
    {
        IMGUI_IMPL_PIXWERK_COUNT_STORED(xe - xs + 1);
        ImGui_ImplPixwerk_StoreRunBytes<Codec::Bytes>(pixel, xe - xs + 1, Codec::Pack(target, r, g, b, 255));
        return;
    }
    IMGUI_IMPL_PIXWERK_COUNT_BLENDED(xe - xs + 1);
    const int done = ImGui_ImplPixwerk_BlendRunGroups((Codec*)nullptr, pixel, xe - xs + 1, r, g, b, a);
    if (done > xe - xs)
        return;
    pixel += done * Codec::Bytes;
    ImU32 last_in = ImGui_ImplPixwerk_LoadPixelBytes<Codec::Bytes>(pixel);
    ImU32 last_out = ImGui_ImplPixwerk_BlendRawCodec<Codec>(target, last_in, r, g, b, a);
    for (int x = xs + done; x <= xe; x++, pixel += Codec::Bytes)
    {
        const ImU32 in = ImGui_ImplPixwerk_LoadPixelBytes<Codec::Bytes>(pixel);
        if (in != last_in)
        {
            last_in = in;
            last_out = ImGui_ImplPixwerk_BlendRawCodec<Codec>(target, in, r, g, b, a);
        }
        ImGui_ImplPixwerk_StorePixelBytes<Codec::Bytes>(pixel, last_out);
    }
}

// Triangles on a fixed layout: their runs of one colour go through the layout's codec, their
// shaded pixels through the slots. One scan serves every fixed layout, so the file stays small
// enough for the compiler to keep inlining the 8888 scan.
static void ImGui_ImplPixwerk_BlendRunFixedLayout(const ImGui_ImplPixwerk_SurfaceInfo& target, int xs, int xe, int y, ImU8 r, ImU8 g, ImU8 b, ImU8 a)
{
    switch (target.FormatClass)
    {
    case ImGui_ImplPixwerk_FormatClass_RGB565:   ImGui_ImplPixwerk_BlendRunCodec<ImGui_ImplPixwerk_CodecRGB565>(target, xs, xe, y, r, g, b, a); break;
    case ImGui_ImplPixwerk_FormatClass_ARGB1555: ImGui_ImplPixwerk_BlendRunCodec<ImGui_ImplPixwerk_CodecARGB1555>(target, xs, xe, y, r, g, b, a); break;
    case ImGui_ImplPixwerk_FormatClass_RGBA4444: ImGui_ImplPixwerk_BlendRunCodec<ImGui_ImplPixwerk_CodecRGBA4444>(target, xs, xe, y, r, g, b, a); break;
    case ImGui_ImplPixwerk_FormatClass_Indexed:  ImGui_ImplPixwerk_BlendRunCodec<ImGui_ImplPixwerk_CodecIndexed8>(target, xs, xe, y, r, g, b, a); break;
    default:                                     ImGui_ImplPixwerk_BlendRunGeneric(target, xs, xe, y, r, g, b, a); break;
    }
}

// A shaded pixel of a triangle on a fixed layout: one direct call in place of the slots' three.
static void ImGui_ImplPixwerk_BlendPixelFixedLayout(const ImGui_ImplPixwerk_SurfaceInfo& target, int x, int y, ImU8 r, ImU8 g, ImU8 b, ImU8 a)
{
    switch (target.FormatClass)
    {
    case ImGui_ImplPixwerk_FormatClass_RGB565:   ImGui_ImplPixwerk_BlendPixelCodec<ImGui_ImplPixwerk_CodecRGB565>(target, ImGui_ImplPixwerk_PixelAddress(target, x, y, 2), r, g, b, a); break;
    case ImGui_ImplPixwerk_FormatClass_ARGB1555: ImGui_ImplPixwerk_BlendPixelCodec<ImGui_ImplPixwerk_CodecARGB1555>(target, ImGui_ImplPixwerk_PixelAddress(target, x, y, 2), r, g, b, a); break;
    case ImGui_ImplPixwerk_FormatClass_RGBA4444: ImGui_ImplPixwerk_BlendPixelCodec<ImGui_ImplPixwerk_CodecRGBA4444>(target, ImGui_ImplPixwerk_PixelAddress(target, x, y, 2), r, g, b, a); break;
    case ImGui_ImplPixwerk_FormatClass_Indexed:  ImGui_ImplPixwerk_BlendPixelCodec<ImGui_ImplPixwerk_CodecIndexed8>(target, ImGui_ImplPixwerk_PixelAddress(target, x, y, 1), r, g, b, a); break;
    default:                                     ImGui_ImplPixwerk_BlendPixelGeneric(target, x, y, r, g, b, a); break;
    }
}

struct ImGui_ImplPixwerk_FixedLayoutTriangleAccess : ImGui_ImplPixwerk_GenericPixelAccess
{
    enum { IsFast = 0, IsCodec = 0, IsFixedLayout = 1 };
    inline void Blend(const ImGui_ImplPixwerk_SurfaceInfo& target, int x, int y, ImU8 r, ImU8 g, ImU8 b, ImU8 a) { ImGui_ImplPixwerk_BlendPixelFixedLayout(target, x, y, r, g, b, a); }
    static inline void BlendRun(const ImGui_ImplPixwerk_SurfaceInfo& target, int xs, int xe, int y, ImU8 r, ImU8 g, ImU8 b, ImU8 a)
    {
        ImGui_ImplPixwerk_BlendRunFixedLayout(target, xs, xe, y, r, g, b, a);
    }
};

// Rectangles on a fixed layout, every pixel through the codec.
template <typename Codec>
struct ImGui_ImplPixwerk_CodecPixelAccess
{
    enum { IsFast = 0, IsCodec = 1, IsFixedLayout = 0 };
    unsigned char* Pixel;

    inline void BeginRow(const ImGui_ImplPixwerk_SurfaceInfo& target, int xs, int y) { Pixel = ImGui_ImplPixwerk_PixelAddress(target, xs, y, Codec::Bytes); }
    IMGUI_IMPL_PIXWERK_INLINE void Blend(const ImGui_ImplPixwerk_SurfaceInfo& target, int, int, ImU8 r, ImU8 g, ImU8 b, ImU8 a) { ImGui_ImplPixwerk_BlendPixelCodec<Codec>(target, Pixel, r, g, b, a); }
    inline void Advance() { Pixel += Codec::Bytes; }
    static inline void BlendRun(const ImGui_ImplPixwerk_SurfaceInfo& target, int xs, int xe, int y, ImU8 r, ImU8 g, ImU8 b, ImU8 a)
    {
        ImGui_ImplPixwerk_BlendRunCodec<Codec>(target, xs, xe, y, r, g, b, a);
    }
    static inline ImU32 PackOpaque(const ImGui_ImplPixwerk_SurfaceInfo& target, ImU8 r, ImU8 g, ImU8 b) { return Codec::Pack(target, r, g, b, 255); }
    static inline void StoreRun(const ImGui_ImplPixwerk_SurfaceInfo& target, int xs, int xe, int y, ImU32 raw)
    {
        ImGui_ImplPixwerk_StoreRunBytes<Codec::Bytes>(ImGui_ImplPixwerk_PixelAddress(target, xs, y, Codec::Bytes), xe - xs + 1, raw);
    }
};

//-----------------------------------------------------------------------------
// [SECTION] Triangle rasteriser
//-----------------------------------------------------------------------------

// One vertex in framebuffer pixels; colour channels are whole numbers 0 to 255.
struct ImGui_ImplPixwerk_RasterVertex
{
    float X, Y;
    float U, V;
    float R, G, B, A;
};

// a * b + c with one rounding. Without a hardware multiply-add, fmaf() is a slow library call,
// so the sum is formed in double instead: the float product is exact there and only the addition
// rounds. Rounding that double to float gives the fused result unless it landed exactly on a
// midpoint between two floats (a second rounding could then go the wrong way), or outside the
// normal float range: those rare cases ask fmaf().
static IMGUI_IMPL_PIXWERK_INLINE float ImGui_ImplPixwerk_Fma(float a, float b, float c)
{
#if defined(__FMA__) || defined(__aarch64__) || defined(_M_ARM64)
    return fmaf(a, b, c);
#else
    const double sum = (double)a * (double)b + (double)c;
    ImU64 bits;
    memcpy(&bits, &sum, sizeof(bits));
    const ImU64 exponent = (bits >> 52) & 0x7FF;
    if ((exponent >= 897 && exponent <= 1149 && (bits & 0x1FFFFFFFu) != 0x10000000u) || sum == 0.0)
        return (float)sum;
    return fmaf(a, b, c);
#endif
}

// Twice the signed area of (a, b, p). The first product is fused with the subtraction.
static inline float ImGui_ImplPixwerk_Edge(float ax, float ay, float bx, float by, float px, float py)
{
    const float second = (by - ay) * (px - ax);
    return ImGui_ImplPixwerk_Fma(bx - ax, py - ay, -second);
}

static inline float ImGui_ImplPixwerk_WeightedSum(float c0, float c1, float c2, float a0, float a1, float a2)
{
    return ImGui_ImplPixwerk_Fma(c2, a2, ImGui_ImplPixwerk_Fma(c0, a0, c1 * a1));
}

static inline ImU8 ImGui_ImplPixwerk_ClampByte(float value)
{
    if (!(value > 0.0f))        // also catches NaN
        return 0;
    if (value >= 255.0f)
        return 255;
    const float rounded = value + 0.5f;
    return (ImU8)(int)rounded;
}

static inline int ImGui_ImplPixwerk_ClampInt(int value, int lo, int hi)
{
    if (value < lo)
        return lo;
    if (value > hi)
        return hi;
    return value;
}

// Float to int, rounding toward zero, saturating at the int limits; NaN gives 0.
static IMGUI_IMPL_PIXWERK_INLINE int ImGui_ImplPixwerk_TruncSaturate(float value)
{
    if (value != value)
        return 0;
    if (value >= 2147483648.0f)
        return 0x7FFFFFFF;
    if (value <= -2147483648.0f)
        return (int)0x80000000;
    return (int)value;
}

// Nearest texel along one axis: coordinate 0 selects the first texel, 1 the last.
static IMGUI_IMPL_PIXWERK_INLINE int ImGui_ImplPixwerk_TexelIndex(float coord, int max_index)
{
    return ImGui_ImplPixwerk_ClampInt(ImGui_ImplPixwerk_TruncSaturate(ImGui_ImplPixwerk_Fma(coord, (float)max_index, 0.5f)), 0, max_index);
}

// Clamps an integral float into [lo, hi] before converting it; false for NaN.
// Compared in double so that no int limit is rounded on the way.
static inline bool ImGui_ImplPixwerk_ClampToInt(float value, int lo, int hi, int* out)
{
    if (value != value)
        return false;
    const double v = (double)value;
    *out = v < (double)lo ? lo : v > (double)hi ? hi : (int)v;
    return true;
}

// The vertex colour multiplied by a texel already read: every channel, or alpha alone for an alpha-only texture.
static inline void ImGui_ImplPixwerk_MultiplyByTexel(ImU8 tr, ImU8 tg, ImU8 tb, ImU8 ta, bool alpha_only, ImU8* r, ImU8* g, ImU8* b, ImU8* a)
{
    *a = (ImU8)ImGui_ImplPixwerk_Mul255(*a, ta);
    if (alpha_only)
        return;
    *r = (ImU8)ImGui_ImplPixwerk_Mul255(*r, tr);
    *g = (ImU8)ImGui_ImplPixwerk_Mul255(*g, tg);
    *b = (ImU8)ImGui_ImplPixwerk_Mul255(*b, tb);
}

// The texel at (tx, ty) through the texture's slots; an alpha-only texture's colour is not read.
static inline void ImGui_ImplPixwerk_ReadTexel(const ImGui_ImplPixwerk_SurfaceInfo& texture, bool alpha_only, int tx, int ty, ImU8* tr, ImU8* tg, ImU8* tb, ImU8* ta)
{
    if (alpha_only)
    {
        *tr = *tg = *tb = 255;
        *ta = ImGui_ImplPixwerk_ReadPixelAlpha(texture, tx, ty);
        return;
    }
    ImGui_ImplPixwerk_ReadPixelRGBA(texture, tx, ty, tr, tg, tb, ta);
}

// The vertex colour modulated by the texel at (tx, ty).
static inline void ImGui_ImplPixwerk_ModulateTexel(const ImGui_ImplPixwerk_SurfaceInfo& texture, bool alpha_only, int tx, int ty, ImU8* r, ImU8* g, ImU8* b, ImU8* a)
{
    ImU8 tr, tg, tb, ta;
    ImGui_ImplPixwerk_ReadTexel(texture, alpha_only, tx, ty, &tr, &tg, &tb, &ta);
    ImGui_ImplPixwerk_MultiplyByTexel(tr, tg, tb, ta, alpha_only, r, g, b, a);
}

// Per-attribute start value with its column and row steps.
struct ImGui_ImplPixwerk_Gradient
{
    float Start, StepX, StepY;
};

static inline ImGui_ImplPixwerk_Gradient ImGui_ImplPixwerk_SetupGradient(float a0, float a1, float a2, const float* wx, const float* wy, const float* w)
{
    ImGui_ImplPixwerk_Gradient gradient;
    gradient.StepX = ImGui_ImplPixwerk_WeightedSum(wx[0], wx[1], wx[2], a0, a1, a2);
    gradient.StepY = ImGui_ImplPixwerk_WeightedSum(wy[0], wy[1], wy[2], a0, a1, a2);
    gradient.Start = ImGui_ImplPixwerk_WeightedSum(w[0], w[1], w[2], a0, a1, a2);
    return gradient;
}

// The six gradients of a triangle: R, G, B, A, U, V.
static void ImGui_ImplPixwerk_SetupGradients(const ImGui_ImplPixwerk_RasterVertex& p0, const ImGui_ImplPixwerk_RasterVertex& p1, const ImGui_ImplPixwerk_RasterVertex& p2,
                                             const float* wx, const float* wy, const float* w, ImGui_ImplPixwerk_Gradient* out)
{
    out[0] = ImGui_ImplPixwerk_SetupGradient(p0.R, p1.R, p2.R, wx, wy, w);
    out[1] = ImGui_ImplPixwerk_SetupGradient(p0.G, p1.G, p2.G, wx, wy, w);
    out[2] = ImGui_ImplPixwerk_SetupGradient(p0.B, p1.B, p2.B, wx, wy, w);
    out[3] = ImGui_ImplPixwerk_SetupGradient(p0.A, p1.A, p2.A, wx, wy, w);
    out[4] = ImGui_ImplPixwerk_SetupGradient(p0.U, p1.U, p2.U, wx, wy, w);
    out[5] = ImGui_ImplPixwerk_SetupGradient(p0.V, p1.V, p2.V, wx, wy, w);
}

// A triangle's edge functions and attribute gradients, anchored at the centre of its box's first
// pixel: e0 is the edge P1->P2, e1 P2->P0, e2 P0->P1, each multiplied by the winding sign.
struct ImGui_ImplPixwerk_TriangleSetup
{
    float                       EdgeDx[4], EdgeDy[4], EdgeRow[4];  // the fourth lane is unused
    ImGui_ImplPixwerk_Gradient  Grads[6];                           // R, G, B, A, U, V
};

// The set-up as written; false for a triangle of zero area.
static bool ImGui_ImplPixwerk_SetupTrianglePlain(const ImGui_ImplPixwerk_RasterVertex& p0, const ImGui_ImplPixwerk_RasterVertex& p1, const ImGui_ImplPixwerk_RasterVertex& p2,
                                                 int xs, int ys, ImGui_ImplPixwerk_TriangleSetup* out)
{
    float area = ImGui_ImplPixwerk_Edge(p0.X, p0.Y, p1.X, p1.Y, p2.X, p2.Y);
    if (area == 0.0f)
        return false;
    const float s = area < 0.0f ? -1.0f : 1.0f;
    area = area * s;
    float* e_dx = out->EdgeDx;
    float* e_dy = out->EdgeDy;
    float* e_row = out->EdgeRow;
    e_dx[0] = (p1.Y - p2.Y) * s; e_dx[1] = (p2.Y - p0.Y) * s; e_dx[2] = (p0.Y - p1.Y) * s; e_dx[3] = 0.0f;
    e_dy[0] = (p2.X - p1.X) * s; e_dy[1] = (p0.X - p2.X) * s; e_dy[2] = (p1.X - p0.X) * s; e_dy[3] = 0.0f;
    const float inv = 1.0f / area;
    const float w_dx[3] = { e_dx[0] * inv, e_dx[1] * inv, e_dx[2] * inv };
    const float w_dy[3] = { e_dy[0] * inv, e_dy[1] * inv, e_dy[2] * inv };
    const float px = (float)xs + 0.5f;
    const float py = (float)ys + 0.5f;
    e_row[0] = ImGui_ImplPixwerk_Edge(p1.X, p1.Y, p2.X, p2.Y, px, py) * s;
    e_row[1] = ImGui_ImplPixwerk_Edge(p2.X, p2.Y, p0.X, p0.Y, px, py) * s;
    e_row[2] = ImGui_ImplPixwerk_Edge(p0.X, p0.Y, p1.X, p1.Y, px, py) * s;
    e_row[3] = 0.0f;
    const float w[3] = { e_row[0] * inv, e_row[1] * inv, e_row[2] * inv };
    ImGui_ImplPixwerk_SetupGradients(p0, p1, p2, w_dx, w_dy, w, out->Grads);
    return true;
}

// The set-up is a good part of a small triangle's cost where the build cannot assume a hardware
// multiply-add. A processor that has one gets a copy compiled for it, chosen at run time, that
// makes the same operations four lanes at a time: the four edge functions (the doubled area
// first), then each gradient for R, G, B and A together and for U and V together. The hardware
// and the emulation both give the fused result, so the same floats.
#if defined(IMGUI_IMPL_PIXWERK_SSE2) && !defined(__FMA__) && (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#define IMGUI_IMPL_PIXWERK_RUNTIME_FMA
#include <immintrin.h>

// c0 * a0 + c1 * a1 + c2 * a2 in the order of the weighted sum, lane by lane.
__attribute__((target("fma"))) static inline __m128 ImGui_ImplPixwerk_WeightedSum4(__m128 c0, __m128 c1, __m128 c2, __m128 a0, __m128 a1, __m128 a2)
{
    return _mm_fmadd_ps(c2, a2, _mm_fmadd_ps(c0, a0, _mm_mul_ps(c1, a1)));
}

__attribute__((target("fma"))) static bool ImGui_ImplPixwerk_SetupTriangleFma(const ImGui_ImplPixwerk_RasterVertex& p0, const ImGui_ImplPixwerk_RasterVertex& p1, const ImGui_ImplPixwerk_RasterVertex& p2,
                                                                            int xs, int ys, ImGui_ImplPixwerk_TriangleSetup* out)
{
    // Lanes: edge P0->P1 at P2 (the doubled area), then e0, e1, e2 at the first pixel's centre.
    const float px = (float)xs + 0.5f;
    const float py = (float)ys + 0.5f;
    const __m128 ax = _mm_setr_ps(p0.X, p1.X, p2.X, p0.X), ay = _mm_setr_ps(p0.Y, p1.Y, p2.Y, p0.Y);
    const __m128 bx = _mm_setr_ps(p1.X, p2.X, p0.X, p1.X), by = _mm_setr_ps(p1.Y, p2.Y, p0.Y, p1.Y);
    const __m128 qx = _mm_setr_ps(p2.X, px, px, px), qy = _mm_setr_ps(p2.Y, py, py, py);
    const __m128 edge = _mm_fmsub_ps(_mm_sub_ps(bx, ax), _mm_sub_ps(qy, ay), _mm_mul_ps(_mm_sub_ps(by, ay), _mm_sub_ps(qx, ax)));
    float area = _mm_cvtss_f32(edge);
    if (area == 0.0f)
        return false;
    const float s = area < 0.0f ? -1.0f : 1.0f;
    area = area * s;
    const __m128 sv = _mm_set1_ps(s);
    // Lanes 1 to 3 to lanes 0 to 2; lane 3 then holds the area's lane and is not used.
    const __m128 dx = _mm_mul_ps(_mm_sub_ps(ay, by), sv), dy = _mm_mul_ps(_mm_sub_ps(bx, ax), sv), row = _mm_mul_ps(edge, sv);
    const __m128 e_dx = _mm_shuffle_ps(dx, dx, _MM_SHUFFLE(0, 3, 2, 1));
    const __m128 e_dy = _mm_shuffle_ps(dy, dy, _MM_SHUFFLE(0, 3, 2, 1));
    const __m128 e_row = _mm_shuffle_ps(row, row, _MM_SHUFFLE(0, 3, 2, 1));
    _mm_storeu_ps(out->EdgeDx, e_dx);
    _mm_storeu_ps(out->EdgeDy, e_dy);
    _mm_storeu_ps(out->EdgeRow, e_row);
    const __m128 inv = _mm_set1_ps(1.0f / area);
    const __m128 w_dx = _mm_mul_ps(e_dx, inv), w_dy = _mm_mul_ps(e_dy, inv), w = _mm_mul_ps(e_row, inv);

    // R, G, B, A of each vertex lie together; U and V too.
    const __m128 c0 = _mm_loadu_ps(&p0.R), c1 = _mm_loadu_ps(&p1.R), c2 = _mm_loadu_ps(&p2.R);
    float colour[3][4];
    _mm_storeu_ps(colour[0], ImGui_ImplPixwerk_WeightedSum4(_mm_shuffle_ps(w_dx, w_dx, 0x00), _mm_shuffle_ps(w_dx, w_dx, 0x55), _mm_shuffle_ps(w_dx, w_dx, 0xAA), c0, c1, c2));
    _mm_storeu_ps(colour[1], ImGui_ImplPixwerk_WeightedSum4(_mm_shuffle_ps(w_dy, w_dy, 0x00), _mm_shuffle_ps(w_dy, w_dy, 0x55), _mm_shuffle_ps(w_dy, w_dy, 0xAA), c0, c1, c2));
    _mm_storeu_ps(colour[2], ImGui_ImplPixwerk_WeightedSum4(_mm_shuffle_ps(w, w, 0x00), _mm_shuffle_ps(w, w, 0x55), _mm_shuffle_ps(w, w, 0xAA), c0, c1, c2));
    // U, V across and U, V down in one register; U, V at the start in another.
    const __m128 t0 = _mm_setr_ps(p0.U, p0.V, p0.U, p0.V), t1 = _mm_setr_ps(p1.U, p1.V, p1.U, p1.V), t2 = _mm_setr_ps(p2.U, p2.V, p2.U, p2.V);
    float steps[4], starts[4];
    _mm_storeu_ps(steps, ImGui_ImplPixwerk_WeightedSum4(_mm_shuffle_ps(w_dx, w_dy, 0x00), _mm_shuffle_ps(w_dx, w_dy, 0x55), _mm_shuffle_ps(w_dx, w_dy, 0xAA), t0, t1, t2));
    _mm_storeu_ps(starts, ImGui_ImplPixwerk_WeightedSum4(_mm_shuffle_ps(w, w, 0x00), _mm_shuffle_ps(w, w, 0x55), _mm_shuffle_ps(w, w, 0xAA), t0, t1, t2));
    for (int k = 0; k < 4; k++)
    {
        out->Grads[k].StepX = colour[0][k];
        out->Grads[k].StepY = colour[1][k];
        out->Grads[k].Start = colour[2][k];
    }
    for (int k = 0; k < 2; k++)
    {
        out->Grads[4 + k].StepX = steps[k];
        out->Grads[4 + k].StepY = steps[2 + k];
        out->Grads[4 + k].Start = starts[k];
    }
    return true;
}

static bool ImGui_ImplPixwerk_DetectFma()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("fma") != 0;
}
static const bool GImGui_ImplPixwerk_HasFma = ImGui_ImplPixwerk_DetectFma();
#endif

static IMGUI_IMPL_PIXWERK_INLINE bool ImGui_ImplPixwerk_SetupTriangle(const ImGui_ImplPixwerk_RasterVertex& p0, const ImGui_ImplPixwerk_RasterVertex& p1, const ImGui_ImplPixwerk_RasterVertex& p2,
                                                                     int xs, int ys, ImGui_ImplPixwerk_TriangleSetup* out)
{
#ifdef IMGUI_IMPL_PIXWERK_RUNTIME_FMA
    if (GImGui_ImplPixwerk_HasFma)
        return ImGui_ImplPixwerk_SetupTriangleFma(p0, p1, p2, xs, ys, out);
#endif
    return ImGui_ImplPixwerk_SetupTrianglePlain(p0, p1, p2, xs, ys, out);
}

// Least and greatest of three, starting from the first: a NaN there makes the box empty.
static inline float ImGui_ImplPixwerk_MinOf(float a, float b, float c)
{
    if (b < a) a = b;
    if (c < a) a = c;
    return a;
}

static inline float ImGui_ImplPixwerk_MaxOf(float a, float b, float c)
{
    if (b > a) a = b;
    if (c > a) a = c;
    return a;
}

// Bounds of an attribute over the whole box, as the scan accumulates it: from its start value,
// at most width - 1 column steps and height - 1 row steps, each addition rounding by at most half
// an ulp of a value no larger than twice the attribute's reach. False when nothing can be said.
template <typename Gradient>
static inline bool ImGui_ImplPixwerk_GradientBounds(const Gradient& gradient, int width, int height, float* out_lo, float* out_hi)
{
    const double start = (double)gradient.Start, step_x = fabs((double)gradient.StepX), step_y = fabs((double)gradient.StepY);
    const double drift = (double)(width - 1) * step_x + (double)(height - 1) * step_y;
    const double reach = fabs(start) + drift;
    if (!(reach < 1e30) || (double)width + (double)height > 1048576.0)    // also NaN
        return false;
    // One ulp of a float is at most 2^-23 of its magnitude (plus the smallest subnormal).
    const double rounding = (double)(width + height) * (2.0 * reach * (1.0 / 8388608.0) + 1e-45);
    *out_lo = (float)(start - drift - rounding);
    *out_hi = (float)(start + drift + rounding);
    return true;
}

// True when an attribute converts to the same byte at every pixel of the box.
template <typename Gradient>
static inline bool ImGui_ImplPixwerk_GradientConstantByte(const Gradient& gradient, int width, int height, ImU8* out)
{
    float lo, hi;
    if (!ImGui_ImplPixwerk_GradientBounds(gradient, width, height, &lo, &hi))
        return false;
    const ImU8 byte = ImGui_ImplPixwerk_ClampByte(lo);
    if (ImGui_ImplPixwerk_ClampByte(hi) != byte)
        return false;
    *out = byte;
    return true;
}

// True when a texture coordinate selects the same texel at every pixel of the box (Dear ImGui's
// untextured shapes all sample its one white texel).
template <typename Gradient>
static inline bool ImGui_ImplPixwerk_GradientConstantTexel(const Gradient& gradient, int width, int height, int max_index, int* out)
{
    float lo, hi;
    if (!ImGui_ImplPixwerk_GradientBounds(gradient, width, height, &lo, &hi))
        return false;
    const int texel = ImGui_ImplPixwerk_TexelIndex(lo, max_index);
    if (ImGui_ImplPixwerk_TexelIndex(hi, max_index) != texel)
        return false;
    *out = texel;
    return true;
}

// Which of R, G, B, A convert to one byte each all over the box (bits 0 to 3), with those bytes.
// These and the three above are the reference of the checks in registers below (templates, so
// that builds with those do not see unused functions).
template <typename Gradient>
static inline int ImGui_ImplPixwerk_ConstantBytesPlain(const Gradient* grads, int width, int height, ImU8* out)
{
    int mask = 0;
    for (int k = 0; k < 4; k++)
        mask |= ImGui_ImplPixwerk_GradientConstantByte(grads[k], width, height, &out[k]) ? 1 << k : 0;
    return mask;
}

// Whether U and V select one texel all over the box, and which.
template <typename Gradient>
static inline bool ImGui_ImplPixwerk_ConstantTexelPlain(const Gradient& grad_u, const Gradient& grad_v, int width, int height, int wmax, int hmax, int* tx, int* ty)
{
    return ImGui_ImplPixwerk_GradientConstantTexel(grad_u, width, height, wmax, tx) && ImGui_ImplPixwerk_GradientConstantTexel(grad_v, width, height, hmax, ty);
}

#ifdef IMGUI_IMPL_PIXWERK_SSE2
// GradientBounds of two gradients at once, the same double operations lane by lane: lower bounds
// in lanes 0 and 1, upper bounds in lanes 2 and 3. Returns the lanes (bits 0 and 1) that hold bounds.
static IMGUI_IMPL_PIXWERK_INLINE int ImGui_ImplPixwerk_GradientBounds2(const ImGui_ImplPixwerk_Gradient& a, const ImGui_ImplPixwerk_Gradient& b, int width, int height, __m128* out)
{
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi32(-1));
    const __m128d abs_mask = _mm_castsi128_pd(_mm_srli_epi64(_mm_castpd_si128(magnitude), 1));
    const __m128d start = _mm_setr_pd((double)a.Start, (double)b.Start);
    const __m128d step_x = _mm_and_pd(_mm_setr_pd((double)a.StepX, (double)b.StepX), abs_mask);
    const __m128d step_y = _mm_and_pd(_mm_setr_pd((double)a.StepY, (double)b.StepY), abs_mask);
    const __m128d drift = _mm_add_pd(_mm_mul_pd(_mm_set1_pd((double)(width - 1)), step_x), _mm_mul_pd(_mm_set1_pd((double)(height - 1)), step_y));
    const __m128d reach = _mm_add_pd(_mm_and_pd(start, abs_mask), drift);
    const int ok = _mm_movemask_pd(_mm_cmplt_pd(reach, _mm_set1_pd(1e30)));     // ordered: NaN fails
    const __m128d per_addition = _mm_add_pd(_mm_mul_pd(_mm_mul_pd(_mm_set1_pd(2.0), reach), _mm_set1_pd(1.0 / 8388608.0)), _mm_set1_pd(1e-45));
    const __m128d rounding = _mm_mul_pd(_mm_set1_pd((double)(width + height)), per_addition);
    const __m128 lo = _mm_cvtpd_ps(_mm_sub_pd(_mm_sub_pd(start, drift), rounding));
    const __m128 hi = _mm_cvtpd_ps(_mm_add_pd(_mm_add_pd(start, drift), rounding));
    *out = _mm_movelh_ps(lo, hi);
    return (double)width + (double)height > 1048576.0 ? 0 : ok;
}

// ClampByte of four values.
static IMGUI_IMPL_PIXWERK_INLINE __m128i ImGui_ImplPixwerk_ClampByte4(__m128 v)
{
    const __m128i rounded = _mm_cvttps_epi32(_mm_add_ps(v, _mm_set1_ps(0.5f)));
    const __m128i positive = _mm_castps_si128(_mm_cmpgt_ps(v, _mm_setzero_ps()));     // NaN is not
    const __m128i full = _mm_castps_si128(_mm_cmpge_ps(v, _mm_set1_ps(255.0f)));
    const __m128i byte = _mm_or_si128(_mm_and_si128(full, _mm_set1_epi32(255)), _mm_andnot_si128(full, rounded));
    return _mm_and_si128(positive, byte);
}

// ConstantBytesPlain with the four channels side by side.
static IMGUI_IMPL_PIXWERK_INLINE int ImGui_ImplPixwerk_ConstantBytes(const ImGui_ImplPixwerk_Gradient* grads, int width, int height, ImU8* out)
{
    __m128 rg, ba;
    const int ok = ImGui_ImplPixwerk_GradientBounds2(grads[0], grads[1], width, height, &rg) | (ImGui_ImplPixwerk_GradientBounds2(grads[2], grads[3], width, height, &ba) << 2);
    const __m128i lo = ImGui_ImplPixwerk_ClampByte4(_mm_shuffle_ps(rg, ba, _MM_SHUFFLE(1, 0, 1, 0)));
    const __m128i hi = ImGui_ImplPixwerk_ClampByte4(_mm_shuffle_ps(rg, ba, _MM_SHUFFLE(3, 2, 3, 2)));
    const int mask = ok & _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(lo, hi)));
    int bytes[4];
    _mm_storeu_si128((__m128i*)bytes, lo);
    for (int k = 0; k < 4; k++)
        if (mask & (1 << k))
            out[k] = (ImU8)bytes[k];
    return mask;
}

// ConstantTexelPlain with both bounds of U and V found together.
static IMGUI_IMPL_PIXWERK_INLINE bool ImGui_ImplPixwerk_ConstantTexel(const ImGui_ImplPixwerk_Gradient& grad_u, const ImGui_ImplPixwerk_Gradient& grad_v, int width, int height, int wmax, int hmax, int* tx, int* ty)
{
    __m128 bounds;
    if (ImGui_ImplPixwerk_GradientBounds2(grad_u, grad_v, width, height, &bounds) != 3)
        return false;
    float b[4];
    _mm_storeu_ps(b, bounds);
    const int u = ImGui_ImplPixwerk_TexelIndex(b[0], wmax), v = ImGui_ImplPixwerk_TexelIndex(b[1], hmax);
    if (ImGui_ImplPixwerk_TexelIndex(b[2], wmax) != u || ImGui_ImplPixwerk_TexelIndex(b[3], hmax) != v)
        return false;
    *tx = u;
    *ty = v;
    return true;
}
#else
static inline int ImGui_ImplPixwerk_ConstantBytes(const ImGui_ImplPixwerk_Gradient* grads, int width, int height, ImU8* out) { return ImGui_ImplPixwerk_ConstantBytesPlain(grads, width, height, out); }
static inline bool ImGui_ImplPixwerk_ConstantTexel(const ImGui_ImplPixwerk_Gradient& grad_u, const ImGui_ImplPixwerk_Gradient& grad_v, int width, int height, int wmax, int hmax, int* tx, int* ty)
{
    return ImGui_ImplPixwerk_ConstantTexelPlain(grad_u, grad_v, width, height, wmax, hmax, tx, ty);
}
#endif

// A colour channel that converts to the same byte all over the box, replaced by that byte with
// no steps: every pixel still gets the same byte, and nothing needs carrying along a row.
static inline void ImGui_ImplPixwerk_FlattenChannel(ImGui_ImplPixwerk_Gradient* gradient, ImU8 byte)
{
    gradient->Start = (float)byte;
    gradient->StepX = 0.0f;
    gradient->StepY = 0.0f;
}

#ifdef IMGUI_IMPL_PIXWERK_SSE2
// The uncovered start of a row, walked with four values to a register: the same float additions,
// lane by lane, so every value arrives where the scalar walk would have left it. Stops at the first
// covered column, or where an edge that cannot grow is negative (the row is done then); the scalar
// loop takes over from there. Colours and texture coordinates are carried when given.
static IMGUI_IMPL_PIXWERK_INLINE void ImGui_ImplPixwerk_WalkUncovered(const float* e_dx, const bool* e_cannot_grow, const float* c_dx, const float* t_dx, bool carry_uv, int xe,
                                                   int* x, float* e0, float* e1, float* e2, float* r, float* g, float* b, float* a, float* u, float* v)
{
    const int dead = (e_cannot_grow[0] ? 1 : 0) | (e_cannot_grow[1] ? 2 : 0) | (e_cannot_grow[2] ? 4 : 0);
    const __m128 zero = _mm_setzero_ps();
    __m128 ev = _mm_setr_ps(*e0, *e1, *e2, 0.0f);
    const __m128 ed = _mm_setr_ps(e_dx[0], e_dx[1], e_dx[2], 0.0f);
    int covered = _mm_movemask_ps(_mm_cmpge_ps(ev, zero)) & 7;     // ordered: NaN is not covered
    if (covered == 7 || (~covered & dead) != 0 || *x > xe)
        return;
    int n = *x;
    if (c_dx == nullptr)
    {
        do
        {
            ev = _mm_add_ps(ev, ed);
            n++;
            covered = _mm_movemask_ps(_mm_cmpge_ps(ev, zero)) & 7;
        } while (n <= xe && covered != 7 && (~covered & dead) == 0);
    }
    else
    {
        __m128 cv = _mm_setr_ps(*r, *g, *b, *a), tv = _mm_setr_ps(*u, *v, 0.0f, 0.0f);
        const __m128 cd = _mm_setr_ps(c_dx[0], c_dx[1], c_dx[2], c_dx[3]);
        const __m128 td = carry_uv ? _mm_setr_ps(t_dx[0], t_dx[1], 0.0f, 0.0f) : zero;
        do
        {
            ev = _mm_add_ps(ev, ed);
            cv = _mm_add_ps(cv, cd);
            tv = _mm_add_ps(tv, td);
            n++;
            covered = _mm_movemask_ps(_mm_cmpge_ps(ev, zero)) & 7;
        } while (n <= xe && covered != 7 && (~covered & dead) == 0);
        float c[4], t[4];
        _mm_storeu_ps(c, cv);
        _mm_storeu_ps(t, tv);
        *r = c[0]; *g = c[1]; *b = c[2]; *a = c[3];
        if (carry_uv)
        {
            *u = t[0];
            *v = t[1];
        }
    }
    float e[4];
    _mm_storeu_ps(e, ev);
    *e0 = e[0]; *e1 = e[1]; *e2 = e[2];
    *x = n;
}
#endif

// A negative edge value that cannot grow along the row ends the row's coverage.
static inline bool ImGui_ImplPixwerk_RowIsDone(float e0, float e1, float e2, const bool* e_cannot_grow)
{
    return (!(e0 >= 0.0f) && e_cannot_grow[0]) || (!(e1 >= 0.0f) && e_cannot_grow[1]) || (!(e2 >= 0.0f) && e_cannot_grow[2]);
}

// Repeated additions of one float step, in closed form. Inside one binade every addition moves
// the value by the same whole number of ulps: the step rounded to the binade's ulp, except for an
// exact tie, which goes to the even neighbour and from there keeps the same even move. So a binade
// is crossed at once, and only the additions that leave it, or that start from zero, a subnormal,
// a value that is not finite or the top binade, are made one at a time. A step that is itself a
// whole number of ulps adds exactly, down through zero and up again, until the value outgrows the
// binade. With UntilNonNegative the additions stop as soon as the value is >= 0. Returns the
// number of additions made.
static inline ImU32 ImGui_ImplPixwerk_FloatBits(float f) { ImU32 b; memcpy(&b, &f, 4); return b; }
static inline float ImGui_ImplPixwerk_BitsFloat(ImU32 b) { float f; memcpy(&f, &b, 4); return f; }

template <bool UntilNonNegative>
static inline int ImGui_ImplPixwerk_AddRepeated(float* value, float step, int count)
{
    const ImU32 step_bits = ImGui_ImplPixwerk_FloatBits(step);
    const int step_exp = (int)((step_bits >> 23) & 0xFF);
    const ImU32 step_mant = (step_bits & 0x7FFFFFu) | (step_exp != 0 ? 0x800000u : 0u);
    const int step_scale = step_exp != 0 ? step_exp : 1;
    float v = *value;
    int done = 0;
    while (done < count && !(UntilNonNegative && v >= 0.0f))
    {
        ImU32 bits = ImGui_ImplPixwerk_FloatBits(v);
        const int exp = (int)((bits >> 23) & 0xFF);
        // The step is step_mant / 2^shift ulps of v; shift <= 0 leaves the binade at once.
        const int shift = exp - step_scale;
        if (exp != 0 && exp < 254 && step_exp != 0xFF && shift > 0)
        {
            ImU32 move = 0, rem = 0, half = 1;    // far below half an ulp
            if (shift < 26)
            {
                rem = step_mant & ((1u << shift) - 1u);
                half = 1u << (shift - 1);
                move = step_mant >> shift;
            }
            ImU32 q = (bits & 0x7FFFFFu) | 0x800000u;
            const bool grows = (bits >> 31) == (step_bits >> 31);
            const ImU32 left = (ImU32)(count - done);
            if (rem == 0 && move != 0)
            {
                // Whole ulps: every sum is exact while its magnitude stays below the binade's top.
                ImU32 k = (grows ? 0xFFFFFFu - q : q + 0xFFFFFFu) / move;
                if (UntilNonNegative && !grows && (bits >> 31) != 0)
                {
                    const ImU32 to_zero = (q + move - 1u) / move;
                    k = k < to_zero ? k : to_zero;
                }
                k = k < left ? k : left;
                if (k > 0)
                {
                    const ImS64 n = ((bits >> 31) ? -(ImS64)q : (ImS64)q) + ((step_bits >> 31) ? -(ImS64)k * move : (ImS64)k * move);
                    ImU64 unit_bits = (ImU64)(exp - 150 + 1023) << 52;
                    double unit;
                    memcpy(&unit, &unit_bits, sizeof(unit));
                    v = (float)((double)n * unit);
                    done += (int)k;
                    if (done == count || (UntilNonNegative && v >= 0.0f))
                        break;
                    bits = ImGui_ImplPixwerk_FloatBits(v);  // the addition that leaves the binade follows
                }
            }
            else if (rem != half || (q & 1u) == 0)
            {
                move += (rem > half || (rem == half && (move & 1u))) ? 1u : 0u;
                if (move == 0)
                {
                    done = count;   // below half an ulp: the value never moves again
                    break;
                }
                // Stay a whole ulp inside the binade, so that every exact sum rounds on its grid.
                const ImU32 room = grows ? 0xFFFFFFu - q : (q > 0x800001u ? q - 0x800001u : 0u);
                ImU32 k = room / move;
                k = k < left ? k : left;
                if (k > 0)
                {
                    q = grows ? q + k * move : q - k * move;
                    bits = (bits & 0xFF800000u) | (q & 0x7FFFFFu);
                    v = ImGui_ImplPixwerk_BitsFloat(bits);
                    done += (int)k;
                    if (done == count)
                        break;  // else the addition that leaves the binade follows
                }
            }
        }
        const float next = v + step;
        done++;
        if (ImGui_ImplPixwerk_FloatBits(next) == bits)
        {
            done = count;   // a fixed point: stuck, or not finite
            break;
        }
        v = next;
    }
    *value = v;
    return done;
}

// The float that `count` additions of `step` to `value` give, one after the other.
static inline float ImGui_ImplPixwerk_RepeatAdd(float value, float step, int count)
{
    ImGui_ImplPixwerk_AddRepeated<false>(&value, step, count);
    return value;
}

#ifdef IMGUI_IMPL_PIXWERK_SSE2
// Several values, each with its own count, given the same step: the closed form of AddRepeated
// made one binade per round for four values to a register, four registers at a time, so that the
// serial chains of several rows overlap. A lane crosses its binade in closed form where
// AddRepeated's rounded move applies (a normal value below the top binade, the step one to 25
// binades below it, not a tie from an odd ulp); anywhere else it makes one plain addition per
// round. The move is the step in ulps rounded to nearest even, as the additions round. The
// division by the move is done in float: a quotient of integers below 2^23 that is not whole lies
// at least 1/move below the next integer, farther than the float spacing there, so the rounded
// quotient truncates to the integer quotient. Lanes still counting after a few rounds finish one
// by one.
static const int ImGui_ImplPixwerk_LockstepRounds = 24;

struct ImGui_ImplPixwerk_LockstepStep
{
    __m128 Step, StepMant;
    __m128i StepScale, StepSign;
};

// The step's significand (with its hidden bit), its exponent as AddRepeated scales by it, and its sign bit.
struct ImGui_ImplPixwerk_StepParts
{
    float Mant;
    int Scale, Sign;
};

static IMGUI_IMPL_PIXWERK_INLINE ImGui_ImplPixwerk_StepParts ImGui_ImplPixwerk_DecodeStep(float step)
{
    const ImU32 step_bits = ImGui_ImplPixwerk_FloatBits(step);
    const int step_exp = (int)((step_bits >> 23) & 0xFF);
    ImGui_ImplPixwerk_StepParts parts;
    parts.Mant = (float)((step_bits & 0x7FFFFFu) | (step_exp != 0 ? 0x800000u : 0u));
    parts.Scale = step_exp != 0 ? step_exp : 1;
    parts.Sign = (int)(step_bits & 0x80000000u);
    return parts;
}

static IMGUI_IMPL_PIXWERK_INLINE ImGui_ImplPixwerk_LockstepStep ImGui_ImplPixwerk_SetupLockstepStep(float step)
{
    const ImGui_ImplPixwerk_StepParts parts = ImGui_ImplPixwerk_DecodeStep(step);
    ImGui_ImplPixwerk_LockstepStep out;
    out.Step = _mm_set1_ps(step);
    out.StepMant = _mm_set1_ps(parts.Mant);
    out.StepScale = _mm_set1_epi32(parts.Scale);
    out.StepSign = _mm_set1_epi32(parts.Sign);
    return out;
}

static IMGUI_IMPL_PIXWERK_INLINE __m128i ImGui_ImplPixwerk_Select(__m128i mask, __m128i a, __m128i b) { return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b)); }

// One round for four lanes; returns the lanes that were still counting.
static IMGUI_IMPL_PIXWERK_INLINE __m128i ImGui_ImplPixwerk_LockstepRound(const ImGui_ImplPixwerk_LockstepStep& st, __m128i* bits_io, __m128i* left_io)
{
    const __m128i one = _mm_set1_epi32(1), zero = _mm_setzero_si128();
    const __m128i bits = *bits_io, left = *left_io;
    const __m128i active = _mm_cmpgt_epi32(left, zero);
    const __m128i exp = _mm_and_si128(_mm_srli_epi32(bits, 23), _mm_set1_epi32(0xFF));
    const __m128i shift = _mm_sub_epi32(exp, st.StepScale);
    __m128i closed = _mm_and_si128(_mm_cmpgt_epi32(exp, zero), _mm_cmplt_epi32(exp, _mm_set1_epi32(254)));
    closed = _mm_and_si128(closed, _mm_and_si128(_mm_cmpgt_epi32(shift, zero), _mm_cmplt_epi32(shift, _mm_set1_epi32(26))));
    // The step in ulps of the value's binade: exact, as a power of two scales it.
    const __m128i safe_shift = ImGui_ImplPixwerk_Select(closed, shift, one);
    const __m128 ulps = _mm_mul_ps(st.StepMant, _mm_castsi128_ps(_mm_slli_epi32(_mm_sub_epi32(_mm_set1_epi32(127), safe_shift), 23)));
    const __m128i move = _mm_cvtps_epi32(ulps);
    const __m128 move_f = _mm_cvtepi32_ps(move);
    const __m128 off = _mm_and_ps(_mm_sub_ps(ulps, move_f), _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)));
    const __m128i q = _mm_or_si128(_mm_and_si128(bits, _mm_set1_epi32(0x7FFFFF)), _mm_set1_epi32(0x800000));
    const __m128i tie_from_odd = _mm_and_si128(_mm_castps_si128(_mm_cmpeq_ps(off, _mm_set1_ps(0.5f))), _mm_cmpeq_epi32(_mm_and_si128(q, one), one));
    closed = _mm_andnot_si128(tie_from_odd, closed);
    closed = _mm_and_si128(closed, _mm_cmpgt_epi32(move, zero));
    // Room to move while staying a whole ulp inside the binade, as AddRepeated keeps it.
    const __m128i shrinks = _mm_srai_epi32(_mm_xor_si128(bits, st.StepSign), 31);
    const __m128i room_up = _mm_sub_epi32(_mm_set1_epi32(0xFFFFFF), q);
    __m128i room_down = _mm_sub_epi32(q, _mm_set1_epi32(0x800001));
    room_down = _mm_andnot_si128(_mm_srai_epi32(room_down, 31), room_down);
    const __m128 room_f = _mm_cvtepi32_ps(_mm_and_si128(closed, ImGui_ImplPixwerk_Select(shrinks, room_down, room_up)));
    const __m128 divisor = _mm_or_ps(_mm_and_ps(_mm_castsi128_ps(closed), move_f), _mm_andnot_ps(_mm_castsi128_ps(closed), _mm_set1_ps(1.0f)));
    __m128i k = _mm_cvttps_epi32(_mm_div_ps(room_f, divisor));
    k = ImGui_ImplPixwerk_Select(_mm_cmpgt_epi32(k, left), left, k);
    const __m128i km = _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(k), divisor));   // at most the room: exact
    const __m128i q2 = _mm_add_epi32(q, _mm_sub_epi32(_mm_xor_si128(km, shrinks), shrinks));
    const __m128i moved = _mm_or_si128(_mm_and_si128(bits, _mm_set1_epi32((int)0xFF800000u)), _mm_and_si128(q2, _mm_set1_epi32(0x7FFFFF)));
    // Then one addition, the one that leaves the binade; a value it leaves as it was never moves again.
    const __m128i left2 = _mm_sub_epi32(left, k);
    const __m128i next = _mm_castps_si128(_mm_add_ps(_mm_castsi128_ps(moved), st.Step));
    const __m128i adds = _mm_cmpgt_epi32(left2, zero);
    const __m128i fixed = _mm_cmpeq_epi32(next, moved);
    *bits_io = ImGui_ImplPixwerk_Select(active, ImGui_ImplPixwerk_Select(adds, next, moved), bits);
    *left_io = ImGui_ImplPixwerk_Select(active, _mm_andnot_si128(_mm_and_si128(adds, fixed), _mm_add_epi32(left2, adds)), left);
    return active;
}

// Lanes that are still counting after the rounds finish one by one; the additions made in lockstep
// are counted.
static void ImGui_ImplPixwerk_FinishLanes(float* values, float step, const int* counts, const int* rest, int lanes)
{
    ImS64 lockstep = 0;
    for (int i = 0; i < lanes; i++)
    {
        lockstep += (ImS64)counts[i] - (rest[i] > 0 ? rest[i] : 0);
        if (rest[i] > 0)
            ImGui_ImplPixwerk_AddRepeated<false>(&values[i], step, rest[i]);
    }
    IMGUI_IMPL_PIXWERK_COUNT_LOCKSTEP(lockstep);
    IM_UNUSED(lockstep);
}

static void ImGui_ImplPixwerk_RepeatAdd16Lockstep(float* values, float step, const int* counts)
{
    const ImGui_ImplPixwerk_LockstepStep st = ImGui_ImplPixwerk_SetupLockstepStep(step);
    __m128i bits[4], left[4];
    for (int j = 0; j < 4; j++)
    {
        bits[j] = _mm_castps_si128(_mm_loadu_ps(values + 4 * j));
        left[j] = _mm_loadu_si128((const __m128i*)(counts + 4 * j));
    }
    for (int rounds = 0; rounds < ImGui_ImplPixwerk_LockstepRounds; rounds++)
    {
        // Counts are never negative: the rounds end as soon as every lane is done.
        __m128i left_any = _mm_setzero_si128();
        for (int j = 0; j < 4; j++)
        {
            ImGui_ImplPixwerk_LockstepRound(st, &bits[j], &left[j]);
            left_any = _mm_or_si128(left_any, left[j]);
        }
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(left_any, _mm_setzero_si128())) == 0xFFFF)
            break;
    }
    int rest[16];
    for (int j = 0; j < 4; j++)
    {
        _mm_storeu_ps(values + 4 * j, _mm_castsi128_ps(bits[j]));
        _mm_storeu_si128((__m128i*)(rest + 4 * j), left[j]);
    }
    ImGui_ImplPixwerk_FinishLanes(values, step, counts, rest, 16);
}

#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
// The same rounds eight lanes to a register where the processor has AVX2, chosen at run time.
#define IMGUI_IMPL_PIXWERK_RUNTIME_AVX2
#include <immintrin.h>

struct ImGui_ImplPixwerk_LockstepStep8
{
    __m256 Step, StepMant;
    __m256i StepScale, StepSign;
};

__attribute__((target("avx2"))) static inline __m256i ImGui_ImplPixwerk_Select8(__m256i mask, __m256i a, __m256i b) { return _mm256_blendv_epi8(b, a, mask); }

__attribute__((target("avx2"))) static inline __m256i ImGui_ImplPixwerk_LockstepRound8(const ImGui_ImplPixwerk_LockstepStep8& st, __m256i* bits_io, __m256i* left_io)
{
    const __m256i one = _mm256_set1_epi32(1), zero = _mm256_setzero_si256();
    const __m256i bits = *bits_io, left = *left_io;
    const __m256i active = _mm256_cmpgt_epi32(left, zero);
    const __m256i exp = _mm256_and_si256(_mm256_srli_epi32(bits, 23), _mm256_set1_epi32(0xFF));
    const __m256i shift = _mm256_sub_epi32(exp, st.StepScale);
    __m256i closed = _mm256_and_si256(_mm256_cmpgt_epi32(exp, zero), _mm256_cmpgt_epi32(_mm256_set1_epi32(254), exp));
    closed = _mm256_and_si256(closed, _mm256_and_si256(_mm256_cmpgt_epi32(shift, zero), _mm256_cmpgt_epi32(_mm256_set1_epi32(26), shift)));
    const __m256i safe_shift = ImGui_ImplPixwerk_Select8(closed, shift, one);
    const __m256 ulps = _mm256_mul_ps(st.StepMant, _mm256_castsi256_ps(_mm256_slli_epi32(_mm256_sub_epi32(_mm256_set1_epi32(127), safe_shift), 23)));
    const __m256i move = _mm256_cvtps_epi32(ulps);
    const __m256 move_f = _mm256_cvtepi32_ps(move);
    const __m256 off = _mm256_and_ps(_mm256_sub_ps(ulps, move_f), _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF)));
    const __m256i q = _mm256_or_si256(_mm256_and_si256(bits, _mm256_set1_epi32(0x7FFFFF)), _mm256_set1_epi32(0x800000));
    const __m256i tie_from_odd = _mm256_and_si256(_mm256_castps_si256(_mm256_cmp_ps(off, _mm256_set1_ps(0.5f), _CMP_EQ_OQ)), _mm256_cmpeq_epi32(_mm256_and_si256(q, one), one));
    closed = _mm256_andnot_si256(tie_from_odd, closed);
    closed = _mm256_and_si256(closed, _mm256_cmpgt_epi32(move, zero));
    const __m256i shrinks = _mm256_srai_epi32(_mm256_xor_si256(bits, st.StepSign), 31);
    const __m256i room_up = _mm256_sub_epi32(_mm256_set1_epi32(0xFFFFFF), q);
    const __m256i room_down = _mm256_max_epi32(_mm256_sub_epi32(q, _mm256_set1_epi32(0x800001)), zero);
    const __m256 room_f = _mm256_cvtepi32_ps(_mm256_and_si256(closed, ImGui_ImplPixwerk_Select8(shrinks, room_down, room_up)));
    const __m256 divisor = _mm256_blendv_ps(_mm256_set1_ps(1.0f), move_f, _mm256_castsi256_ps(closed));
    const __m256i k = _mm256_min_epi32(_mm256_cvttps_epi32(_mm256_div_ps(room_f, divisor)), left);
    const __m256i km = _mm256_mullo_epi32(k, move);     // k is 0 where the lane makes no closed move
    const __m256i q2 = _mm256_add_epi32(q, _mm256_sub_epi32(_mm256_xor_si256(km, shrinks), shrinks));
    const __m256i moved = _mm256_or_si256(_mm256_and_si256(bits, _mm256_set1_epi32((int)0xFF800000u)), _mm256_and_si256(q2, _mm256_set1_epi32(0x7FFFFF)));
    const __m256i left2 = _mm256_sub_epi32(left, k);
    const __m256i next = _mm256_castps_si256(_mm256_add_ps(_mm256_castsi256_ps(moved), st.Step));
    const __m256i adds = _mm256_cmpgt_epi32(left2, zero);
    const __m256i fixed = _mm256_cmpeq_epi32(next, moved);
    *bits_io = ImGui_ImplPixwerk_Select8(active, ImGui_ImplPixwerk_Select8(adds, next, moved), bits);
    *left_io = ImGui_ImplPixwerk_Select8(active, _mm256_andnot_si256(_mm256_and_si256(adds, fixed), _mm256_add_epi32(left2, adds)), left);
    return active;
}

__attribute__((target("avx2"))) static void ImGui_ImplPixwerk_RepeatAdd32LockstepAvx2(float* values, float step, const int* counts)
{
    const ImGui_ImplPixwerk_StepParts parts = ImGui_ImplPixwerk_DecodeStep(step);
    ImGui_ImplPixwerk_LockstepStep8 st;
    st.Step = _mm256_set1_ps(step);
    st.StepMant = _mm256_set1_ps(parts.Mant);
    st.StepScale = _mm256_set1_epi32(parts.Scale);
    st.StepSign = _mm256_set1_epi32(parts.Sign);
    __m256i bits[4], left[4];
    for (int j = 0; j < 4; j++)
    {
        bits[j] = _mm256_castps_si256(_mm256_loadu_ps(values + 8 * j));
        left[j] = _mm256_loadu_si256((const __m256i*)(counts + 8 * j));
    }
    for (int rounds = 0; rounds < ImGui_ImplPixwerk_LockstepRounds; rounds++)
    {
        // Counts are never negative: the rounds end as soon as every lane is done.
        __m256i left_any = _mm256_setzero_si256();
        for (int j = 0; j < 4; j++)
        {
            ImGui_ImplPixwerk_LockstepRound8(st, &bits[j], &left[j]);
            left_any = _mm256_or_si256(left_any, left[j]);
        }
        if (_mm256_testz_si256(left_any, left_any))
            break;
    }
    int rest[32];
    for (int j = 0; j < 4; j++)
    {
        _mm256_storeu_ps(values + 8 * j, _mm256_castsi256_ps(bits[j]));
        _mm256_storeu_si256((__m256i*)(rest + 8 * j), left[j]);
    }
    ImGui_ImplPixwerk_FinishLanes(values, step, counts, rest, 32);
}

static bool ImGui_ImplPixwerk_DetectAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}
static const bool GImGui_ImplPixwerk_HasAvx2 = ImGui_ImplPixwerk_DetectAvx2();
#endif
#endif

// RepeatAdd for 32 values and counts, one step; the plain loop is the reference of the others.
static void ImGui_ImplPixwerk_RepeatAdd32(float* values, float step, const int* counts)
{
#ifdef IMGUI_IMPL_PIXWERK_SSE2
    if (step == step && step - step == 0.0f && step != 0.0f)   // finite and not zero
    {
#ifdef IMGUI_IMPL_PIXWERK_RUNTIME_AVX2
        if (GImGui_ImplPixwerk_HasAvx2)
        {
            ImGui_ImplPixwerk_RepeatAdd32LockstepAvx2(values, step, counts);
            return;
        }
#endif
        ImGui_ImplPixwerk_RepeatAdd16Lockstep(values, step, counts);
        ImGui_ImplPixwerk_RepeatAdd16Lockstep(values + 16, step, counts + 16);
        return;
    }
#endif
    for (int i = 0; i < 32; i++)
        values[i] = ImGui_ImplPixwerk_RepeatAdd(values[i], step, counts[i]);
}

// A row's edge values carried from its current column to its first covered one without walking.
// Along a row each edge value moves one way only (float addition is monotonic): an edge that is
// negative and grows turns non-negative at one column, found in closed form, and the row is covered
// from the last of these on, provided that the edges which shrink are still non-negative there.
// At most `remaining` columns are skipped. False when the row covers nothing. The edges that grow
// are left non-negative but not at their exact values, which coverage no longer depends on.
static inline bool ImGui_ImplPixwerk_SkipToCovered(float* e, const float* e_dx, int remaining, int* out_skip)
{
    int arrive[3];
    int skip = 0;
    for (int i = 0; i < 3; i++)
    {
        arrive[i] = 0;
        if (e[i] >= 0.0f)
            continue;
        if (!(e_dx[i] > 0.0f))
            return false;
        arrive[i] = ImGui_ImplPixwerk_AddRepeated<true>(&e[i], e_dx[i], remaining);
        if (!(e[i] >= 0.0f))
            return false;
        if (arrive[i] > skip)
            skip = arrive[i];
    }
    // An edge that grows stays non-negative once it is, so only those that shrink are carried.
    for (int i = 0; i < 3; i++)
        if (arrive[i] < skip && !(e_dx[i] > 0.0f))
        {
            e[i] = ImGui_ImplPixwerk_RepeatAdd(e[i], e_dx[i], skip - arrive[i]);
            if (!(e[i] >= 0.0f))
                return false;
        }
    *out_skip = skip;
    return true;
}

// Columns a row walks before it considers skipping the rest of its uncovered start, and the
// least estimated distance for which the skip pays: the walk costs one addition per column, the
// closed form some per binade crossed for each value carried (measured on the benchmark's lines,
// shapes and demo scenes).
static const int ImGui_ImplPixwerk_WalkBeforeSkip = 8;
static const float ImGui_ImplPixwerk_SkipAtLeast = 24.0f;

// The walk of an uncovered row start from column *x up to column walk_end, carrying what is given.
static IMGUI_IMPL_PIXWERK_INLINE void ImGui_ImplPixwerk_WalkUncoveredTo(const float* e_dx, const bool* e_cannot_grow, const float* c_dx, const float* t_dx, bool carry_uv, int walk_end,
                                                     int* x, float* e, float* c, float* t)
{
#ifdef IMGUI_IMPL_PIXWERK_SSE2
    ImGui_ImplPixwerk_WalkUncovered(e_dx, e_cannot_grow, c_dx, t_dx, carry_uv, walk_end, x, &e[0], &e[1], &e[2],
                                    c ? &c[0] : nullptr, c ? &c[1] : nullptr, c ? &c[2] : nullptr, c ? &c[3] : nullptr, t ? &t[0] : nullptr, t ? &t[1] : nullptr);
#endif
    for (; *x <= walk_end; ++*x)
    {
        if ((e[0] >= 0.0f && e[1] >= 0.0f && e[2] >= 0.0f) || ImGui_ImplPixwerk_RowIsDone(e[0], e[1], e[2], e_cannot_grow))
            break;
        e[0] += e_dx[0]; e[1] += e_dx[1]; e[2] += e_dx[2];
        if (c_dx)
        {
            c[0] += c_dx[0]; c[1] += c_dx[1]; c[2] += c_dx[2]; c[3] += c_dx[3];
            if (carry_uv)
            {
                t[0] += t_dx[0];
                t[1] += t_dx[1];
            }
        }
    }
}

// Whether the uncovered columns still ahead look many enough for the closed form to beat the walk.
static inline bool ImGui_ImplPixwerk_SkipPays(const float* e, const float* e_dx, int remaining)
{
    if (remaining <= 0)
        return true;
    const float enough = (float)remaining < ImGui_ImplPixwerk_SkipAtLeast ? (float)remaining : ImGui_ImplPixwerk_SkipAtLeast;
    for (int i = 0; i < 3; i++)
        if (e[i] < 0.0f && e_dx[i] > 0.0f && -e[i] >= enough * e_dx[i])
            return true;
    return false;
}

// Colours (and texture coordinates) carried over `count` columns in closed form; a step of zero
// leaves a value as it is.
static void ImGui_ImplPixwerk_CarryAttributes(const float* c_dx, const float* t_dx, bool carry_uv, int count, float* c, float* t)
{
    if (!c_dx)
        return;
    for (int k = 0; k < 4; k++)
        if (c_dx[k] != 0.0f)
            c[k] = ImGui_ImplPixwerk_RepeatAdd(c[k], c_dx[k], count);
    if (carry_uv)
        for (int k = 0; k < 2; k++)
            if (t_dx[k] != 0.0f)
                t[k] = ImGui_ImplPixwerk_RepeatAdd(t[k], t_dx[k], count);
}

// The closed-form part of finding a row's first covered column: edges, then what is carried.
static bool ImGui_ImplPixwerk_SkipUncovered(const float* e_dx, const float* c_dx, const float* t_dx, bool carry_uv, int xe, int* x, float* e, float* c, float* t)
{
    int skip = 0;
    if (!ImGui_ImplPixwerk_SkipToCovered(e, e_dx, xe - *x, &skip))
        return false;
    IMGUI_IMPL_PIXWERK_COUNT_SKIPPED(skip);
    IMGUI_IMPL_PIXWERK_COUNT_VISITED(-(ImS64)skip);  // the row's count runs from its first column
    ImGui_ImplPixwerk_CarryAttributes(c_dx, t_dx, carry_uv, skip, c, t);
    *x += skip;
    return true;
}

// How far the float sum of k additions of d to v can be from the exact sum e = v + k d (taken in
// double). Each addition rounds by at most 2^-24 of the magnitude it reaches (or half the least
// subnormal); the exact magnitudes along a one-way walk are convex in k, so their sum is at most k
// times the mean of its ends. The factor 1.07 covers the walk's own drift for k < 2^16, the last
// term the double sum's rounding.
static inline double ImGui_ImplPixwerk_SumError(double v, double d, double k, double e)
{
    return k * ((fabs(v) + fabs(d) + fabs(e)) * (1.07 / 33554432.0) + 1e-45) + (fabs(v) + k * fabs(d)) * 1e-15;
}

enum ImGui_ImplPixwerk_RunKind { ImGui_ImplPixwerk_RunKind_Empty, ImGui_ImplPixwerk_RunKind_Found, ImGui_ImplPixwerk_RunKind_Undecided };

// The covered run of a row from its current column, told from the exact sums alone wherever they
// lie farther from zero than the rounding bound: each edge's sign at a column is then the float
// walk's sign. An edge that grows bounds the run's start (its first column >= 0), one that shrinks
// its end (its last column >= 0), each found through the step's reciprocal and then checked on the
// exact sums. Offsets from the current column, at most `remaining`; Undecided
// where some sum comes too close to zero, or a value is not finite, and the row must be walked.
static ImGui_ImplPixwerk_RunKind ImGui_ImplPixwerk_RunByBounds(const float* e, const float* e_dx, const double* e_inv_dx, int remaining, int* out_first, int* out_last)
{
    double first = 0.0, last = (double)remaining;
    if (remaining >= (1 << 16))
        return ImGui_ImplPixwerk_RunKind_Undecided;
    for (int i = 0; i < 3; i++)
    {
        const double v = e[i], d = e_dx[i];
        if (!(fabs(v) < 1e30) || !(fabs(d) < 1e30))
            return ImGui_ImplPixwerk_RunKind_Undecided;
        if (d > 0.0 && v < 0.0)
        {
            const double k = ceil(-v * e_inv_dx[i]);  // first column whose exact sum is >= 0, checked below
            if (k > last)
            {
                if (v + last * d < -ImGui_ImplPixwerk_SumError(v, d, last, v + last * d))
                    return ImGui_ImplPixwerk_RunKind_Empty;
                return ImGui_ImplPixwerk_RunKind_Undecided;
            }
            // Where both tests pass, the exact sums at k - 1 and k lie within d of zero: one bound,
            // taken for d, covers both.
            const double at = v + k * d, before = v + (k - 1.0) * d, error = ImGui_ImplPixwerk_SumError(v, d, k, d);
            if (!(at >= error) || !(before < -error))
                return ImGui_ImplPixwerk_RunKind_Undecided;
            first = k > first ? k : first;
        }
        else if (d < 0.0 && v >= 0.0)
        {
            const double k = floor(-v * e_inv_dx[i]); // last column whose exact sum is >= 0, checked below
            if (k >= last)
            {
                if (!(v + last * d >= ImGui_ImplPixwerk_SumError(v, d, last, v + last * d)))
                    return ImGui_ImplPixwerk_RunKind_Undecided;
                continue;
            }
            const double at = v + k * d, after = v + (k + 1.0) * d, error = ImGui_ImplPixwerk_SumError(v, d, k + 1.0, d);
            if (!(at >= error) || !(after < -error))
                return ImGui_ImplPixwerk_RunKind_Undecided;
            last = k;
        }
        else if (v < 0.0)
            return ImGui_ImplPixwerk_RunKind_Empty;     // negative and cannot grow
        else if (v != v)
            return ImGui_ImplPixwerk_RunKind_Undecided;
    }
    if (first > last)
        return ImGui_ImplPixwerk_RunKind_Empty;
    *out_first = (int)first;
    *out_last = (int)last;
    return ImGui_ImplPixwerk_RunKind_Found;
}

#ifdef IMGUI_IMPL_PIXWERK_RUNTIME_AVX2
__attribute__((target("avx2"))) static inline __m256d ImGui_ImplPixwerk_SumError4(__m256d v, __m256d d, __m256d k, __m256d e)
{
    const __m256d abs_mask = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFFLL));
    const __m256d av = _mm256_and_pd(v, abs_mask), ad = _mm256_and_pd(d, abs_mask), ae = _mm256_and_pd(e, abs_mask);
    const __m256d per_add = _mm256_add_pd(_mm256_mul_pd(_mm256_add_pd(_mm256_add_pd(av, ad), ae), _mm256_set1_pd(1.07 / 33554432.0)), _mm256_set1_pd(1e-45));
    return _mm256_add_pd(_mm256_mul_pd(k, per_add), _mm256_mul_pd(_mm256_add_pd(av, _mm256_mul_pd(k, ad)), _mm256_set1_pd(1e-15)));
}

// RunByBounds for four rows of one triangle at once, lane by lane the same decisions: a lane stops
// at the first edge that decides it, as the scalar function returns there. Edge values are given
// edge by edge, four rows each.
__attribute__((target("avx2"))) static void ImGui_ImplPixwerk_RunByBounds4(const float* e, const float* e_dx, const double* e_inv_dx, const int* remaining,
                                                                         ImGui_ImplPixwerk_RunKind* out_kind, int* out_first, int* out_last)
{
    const __m256d zero = _mm256_setzero_pd(), one = _mm256_set1_pd(1.0), big = _mm256_set1_pd(1e30);
    const __m256d abs_mask = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFFLL));
    const __m128i rem = _mm_loadu_si128((const __m128i*)remaining);
    __m256d first = zero, last = _mm256_cvtepi32_pd(rem);
    __m256d undecided = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm_cmpgt_epi32(rem, _mm_set1_epi32((1 << 16) - 1))));
    __m256d empty = zero;
    for (int i = 0; i < 3; i++)
    {
        const double dd = e_dx[i];
        const __m256d v = _mm256_cvtps_pd(_mm_loadu_ps(e + 4 * i)), d = _mm256_set1_pd(dd), inv = _mm256_set1_pd(e_inv_dx[i]);
        __m256d live = _mm256_andnot_pd(_mm256_or_pd(undecided, empty), _mm256_castsi256_pd(_mm256_set1_epi64x(-1)));
        const __m256d finite = fabs(dd) < 1e30 ? _mm256_cmp_pd(_mm256_and_pd(v, abs_mask), big, _CMP_LT_OQ) : zero;
        undecided = _mm256_or_pd(undecided, _mm256_andnot_pd(finite, live));
        live = _mm256_and_pd(live, finite);
        // Columns of the exact crossing, kept below 2^20 so that they convert; beyond `last` anyway.
        const __m256d x = _mm256_min_pd(_mm256_mul_pd(_mm256_sub_pd(zero, v), inv), _mm256_set1_pd(1048576.0));
        if (dd > 0.0)
        {
            const __m256d neg = _mm256_and_pd(live, _mm256_cmp_pd(v, zero, _CMP_LT_OQ));
            const __m256d k = _mm256_round_pd(x, _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC);
            const __m256d over = _mm256_and_pd(neg, _mm256_cmp_pd(k, last, _CMP_GT_OQ));
            if (_mm256_movemask_pd(over) != 0)  // most rows cross inside their run
            {
                const __m256d end = _mm256_add_pd(v, _mm256_mul_pd(last, d));
                const __m256d never = _mm256_cmp_pd(end, _mm256_sub_pd(zero, ImGui_ImplPixwerk_SumError4(v, d, last, end)), _CMP_LT_OQ);
                empty = _mm256_or_pd(empty, _mm256_and_pd(over, never));
                undecided = _mm256_or_pd(undecided, _mm256_andnot_pd(never, over));
            }
            const __m256d inside = _mm256_andnot_pd(over, neg);
            if (_mm256_movemask_pd(inside) != 0)    // an edge already >= 0 in every row bounds nothing
            {
                const __m256d at = _mm256_add_pd(v, _mm256_mul_pd(k, d)), before = _mm256_add_pd(v, _mm256_mul_pd(_mm256_sub_pd(k, one), d));
                const __m256d error = ImGui_ImplPixwerk_SumError4(v, d, k, d);
                const __m256d ok = _mm256_and_pd(_mm256_cmp_pd(at, error, _CMP_GE_OQ), _mm256_cmp_pd(before, _mm256_sub_pd(zero, error), _CMP_LT_OQ));
                undecided = _mm256_or_pd(undecided, _mm256_andnot_pd(ok, inside));
                first = _mm256_blendv_pd(first, _mm256_max_pd(first, k), _mm256_and_pd(inside, ok));
            }
        }
        else if (dd < 0.0)
        {
            const __m256d pos = _mm256_and_pd(live, _mm256_cmp_pd(v, zero, _CMP_GE_OQ));
            empty = _mm256_or_pd(empty, _mm256_andnot_pd(pos, live));     // negative and cannot grow
            const __m256d k = _mm256_round_pd(x, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
            const __m256d beyond = _mm256_and_pd(pos, _mm256_cmp_pd(k, last, _CMP_GE_OQ));
            if (_mm256_movemask_pd(beyond) != 0)
            {
                const __m256d end = _mm256_add_pd(v, _mm256_mul_pd(last, d));
                const __m256d holds = _mm256_cmp_pd(end, ImGui_ImplPixwerk_SumError4(v, d, last, end), _CMP_GE_OQ);
                undecided = _mm256_or_pd(undecided, _mm256_andnot_pd(holds, beyond));
            }
            const __m256d inside = _mm256_andnot_pd(beyond, pos);
            if (_mm256_movemask_pd(inside) != 0)    // an edge >= 0 to the end of every row bounds nothing
            {
                const __m256d at = _mm256_add_pd(v, _mm256_mul_pd(k, d)), after = _mm256_add_pd(v, _mm256_mul_pd(_mm256_add_pd(k, one), d));
                const __m256d error = ImGui_ImplPixwerk_SumError4(v, d, _mm256_add_pd(k, one), d);
                const __m256d ok = _mm256_and_pd(_mm256_cmp_pd(at, error, _CMP_GE_OQ), _mm256_cmp_pd(after, _mm256_sub_pd(zero, error), _CMP_LT_OQ));
                undecided = _mm256_or_pd(undecided, _mm256_andnot_pd(ok, inside));
                last = _mm256_blendv_pd(last, k, _mm256_and_pd(inside, ok));
            }
        }
        else
            empty = _mm256_or_pd(empty, _mm256_and_pd(live, _mm256_cmp_pd(v, zero, _CMP_LT_OQ)));
    }
    // Whole numbers below 2^20 here: they convert exactly.
    const int u = _mm256_movemask_pd(undecided), m = _mm256_movemask_pd(_mm256_or_pd(empty, _mm256_cmp_pd(first, last, _CMP_GT_OQ)));
    const __m128i not_found = _mm_cmpgt_epi32(_mm_and_si128(_mm_set1_epi32(u | m), _mm_setr_epi32(1, 2, 4, 8)), _mm_setzero_si128());
    _mm_storeu_si128((__m128i*)out_first, _mm_andnot_si128(not_found, _mm256_cvttpd_epi32(first)));
    _mm_storeu_si128((__m128i*)out_last, _mm_andnot_si128(not_found, _mm256_cvttpd_epi32(last)));
    for (int j = 0; j < 4; j++)
        out_kind[j] = (u >> j) & 1 ? ImGui_ImplPixwerk_RunKind_Undecided : (m >> j) & 1 ? ImGui_ImplPixwerk_RunKind_Empty : ImGui_ImplPixwerk_RunKind_Found;
}
#endif

// A row's uncovered start that a short walk did not get through: skipped in closed form when it
// looks long enough, walked to the end otherwise. Leaves the running values at the first covered
// column; false when the row covers nothing up to xe.
static bool ImGui_ImplPixwerk_ContinueUncovered(const float* e_dx, const bool* e_cannot_grow, const float* c_dx, const float* t_dx, bool carry_uv, int xe,
                                                int* x, float* e, float* c, float* t)
{
    if (ImGui_ImplPixwerk_SkipPays(e, e_dx, xe - *x))
        return ImGui_ImplPixwerk_SkipUncovered(e_dx, c_dx, t_dx, carry_uv, xe, x, e, c, t);
    ImGui_ImplPixwerk_WalkUncoveredTo(e_dx, e_cannot_grow, c_dx, t_dx, carry_uv, xe, x, e, c, t);
    return *x <= xe && !ImGui_ImplPixwerk_RowIsDone(e[0], e[1], e[2], e_cannot_grow);
}

// The end of the short walk that a row's uncovered start begins with. A row whose neighbour above
// was first covered far from the box's edge most likely is too (long thin triangles): it goes to
// the closed form at once, which finds coverage just as well where the guess is wrong.
static inline int ImGui_ImplPixwerk_ShortWalkEnd(int x, int xe, int first_above)
{
    if (first_above - x >= 2 * ImGui_ImplPixwerk_WalkBeforeSkip)
    {
        IMGUI_IMPL_PIXWERK_COUNT_UNWALKED_ROWS(1);
        return x - 1;
    }
    return xe - x > ImGui_ImplPixwerk_WalkBeforeSkip ? x + ImGui_ImplPixwerk_WalkBeforeSkip - 1 : xe;
}

// True when a short walk stopped at its own end, short of coverage and of the row's end. Without
// the register walk there is none, and a long row goes to the closed form from its first column.
static inline bool ImGui_ImplPixwerk_WalkStoppedShort(int x, int walk_end, int xe, float e0, float e1, float e2, const bool* e_cannot_grow)
{
#ifndef IMGUI_IMPL_PIXWERK_SSE2
    walk_end = x - 1 + (walk_end < xe ? 0 : 1);
#endif
    return x > walk_end && x <= xe && !(e0 >= 0.0f && e1 >= 0.0f && e2 >= 0.0f) && !ImGui_ImplPixwerk_RowIsDone(e0, e1, e2, e_cannot_grow);
}

// The columns of one row whose centres the triangle covers, walking the edge values exactly as
// the full scan would. Along a row each edge value moves one way only (float addition is
// monotonic), so the covered columns are one run, and an edge that is negative and cannot grow
// ends the row. False when the row covers nothing.
static IMGUI_IMPL_PIXWERK_INLINE bool ImGui_ImplPixwerk_EdgeRun(const float* e_start, const float* e_dx, const double* e_inv_dx, const bool* e_cannot_grow, int xs, int xe, int first_above, int* out_first, int* out_last)
{
    float e0 = e_start[0], e1 = e_start[1], e2 = e_start[2];
    int x = xs;
    const int walk_end = ImGui_ImplPixwerk_ShortWalkEnd(xs, xe, first_above);
#ifdef IMGUI_IMPL_PIXWERK_SSE2
    ImGui_ImplPixwerk_WalkUncovered(e_dx, e_cannot_grow, nullptr, nullptr, false, walk_end, &x, &e0, &e1, &e2, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
#endif
    if (ImGui_ImplPixwerk_WalkStoppedShort(x, walk_end, xe, e0, e1, e2, e_cannot_grow))
    {
        float e[3] = { e0, e1, e2 };
        int first, last;
        const ImGui_ImplPixwerk_RunKind kind = ImGui_ImplPixwerk_RunByBounds(e, e_dx, e_inv_dx, xe - x, &first, &last);
        if (kind == ImGui_ImplPixwerk_RunKind_Empty)
            return false;
        if (kind == ImGui_ImplPixwerk_RunKind_Found)
        {
            IMGUI_IMPL_PIXWERK_COUNT_SKIPPED(first);
            IMGUI_IMPL_PIXWERK_COUNT_VISITED(x - xs);
            *out_first = x + first;
            *out_last = x + last;
            return true;
        }
        if (!ImGui_ImplPixwerk_ContinueUncovered(e_dx, e_cannot_grow, nullptr, nullptr, false, xe, &x, e, nullptr, nullptr))
            return false;
        e0 = e[0]; e1 = e[1]; e2 = e[2];
    }
    for (; x <= xe; x++)
    {
        if (e0 >= 0.0f && e1 >= 0.0f && e2 >= 0.0f)
            break;
        if (ImGui_ImplPixwerk_RowIsDone(e0, e1, e2, e_cannot_grow))
            return false;
        e0 += e_dx[0]; e1 += e_dx[1]; e2 += e_dx[2];
    }
    if (x > xe)
        return false;
    *out_first = x;
    for (; x <= xe; x++)
    {
        if (!(e0 >= 0.0f && e1 >= 0.0f && e2 >= 0.0f))
            break;
        e0 += e_dx[0]; e1 += e_dx[1]; e2 += e_dx[2];
    }
    IMGUI_IMPL_PIXWERK_COUNT_VISITED(x - xs);
    *out_last = x - 1;
    return true;
}

// Where one row of a triangle with varying colour starts to be drawn, found before the rows around
// it are drawn, so that carrying colours to the starts can be done for several rows at once.
struct ImGui_ImplPixwerk_RowStart
{
    int X, End;         // the columns to visit
    int WalkStart;      // where the row's count of visited columns starts
    int Carry;          // columns the colours (and coordinates) are still to be carried over
    bool Undecided;     // an uncovered start that the bounds did not settle
    float E[3], C[4], T[2];
};

static const int ImGui_ImplPixwerk_RowBatch = 32;   // one row per lane of RepeatAdd32
static const int ImGui_ImplPixwerk_BatchFromWidth = 64;

// A row's values at the box's first column. Its run is told by the bounds, whatever its start:
// they settle a row that begins near the box's edge for less than walking there costs.
static IMGUI_IMPL_PIXWERK_INLINE void ImGui_ImplPixwerk_FindRowStart(const float* e_row, const float* c_row, const float* t_row, int xs, int xe, ImGui_ImplPixwerk_RowStart* row)
{
    row->X = xs;
    row->End = xe;
    row->WalkStart = xs;
    row->Carry = 0;
    row->Undecided = false;
    row->E[0] = e_row[0]; row->E[1] = e_row[1]; row->E[2] = e_row[2];
    row->C[0] = c_row[0]; row->C[1] = c_row[1]; row->C[2] = c_row[2]; row->C[3] = c_row[3];
    row->T[0] = t_row[0]; row->T[1] = t_row[1];
}

// A row's run as the bounds told it.
static IMGUI_IMPL_PIXWERK_INLINE void ImGui_ImplPixwerk_ApplyRunBounds(ImGui_ImplPixwerk_RunKind kind, int first, int last, int xe, ImGui_ImplPixwerk_RowStart* row)
{
    if (kind == ImGui_ImplPixwerk_RunKind_Found)
    {
        // The run is known: its edges need no tests.
        IMGUI_IMPL_PIXWERK_COUNT_SKIPPED(first);
        row->Carry = first;
        row->WalkStart += first;
        row->X += first;
        row->End = row->X + (last - first);
        row->E[0] = row->E[1] = row->E[2] = FLT_MAX;
    }
    else if (kind == ImGui_ImplPixwerk_RunKind_Empty)
    {
        row->WalkStart += xe + 1 - row->X;
        row->X = xe + 1;
    }
    else
        row->Undecided = true;
}

// A row the bounds left undecided: its first covered column found in closed form before the
// batch's carry, so that its colours are carried there with the other rows'. Its edges are then
// tested as it is drawn.
static void ImGui_ImplPixwerk_SettleRowStart(const float* e_dx, int xe, ImGui_ImplPixwerk_RowStart* row)
{
    int skip = 0;
    row->Undecided = false;
    IMGUI_IMPL_PIXWERK_COUNT_SETTLED_BEFORE_CARRY(1);
    if (!ImGui_ImplPixwerk_SkipToCovered(row->E, e_dx, xe - row->X, &skip))
    {
        row->WalkStart += xe + 1 - row->X;   // nothing left to visit in this row
        row->X = xe + 1;
        return;
    }
    IMGUI_IMPL_PIXWERK_COUNT_SKIPPED(skip);
    row->Carry = skip;
    row->WalkStart += skip;
    row->X += skip;
}

// The colours (and coordinates) of a batch of rows carried to their runs' starts, all rows at
// once per channel; a step of zero leaves a channel as it is.
static void ImGui_ImplPixwerk_CarryRowStarts(const float* c_dx, const float* t_dx, bool carry_uv, ImGui_ImplPixwerk_RowStart* rows, int count)
{
    int carry[ImGui_ImplPixwerk_RowBatch];
    int any = 0;
    for (int i = 0; i < ImGui_ImplPixwerk_RowBatch; i++)
    {
        carry[i] = i < count ? rows[i].Carry : 0;
        any |= carry[i];
    }
    if (any == 0)
        return;
    if (count == 1)
    {
        ImGui_ImplPixwerk_CarryAttributes(c_dx, t_dx, carry_uv, carry[0], rows[0].C, rows[0].T);
        return;
    }
    float lanes[ImGui_ImplPixwerk_RowBatch];
    for (int k = 0; k < (carry_uv ? 6 : 4); k++)
    {
        const float step = k < 4 ? c_dx[k] : t_dx[k - 4];
        if (step == 0.0f)
            continue;
        for (int i = 0; i < ImGui_ImplPixwerk_RowBatch; i++)
            lanes[i] = i < count ? (k < 4 ? rows[i].C[k] : rows[i].T[k - 4]) : 0.0f;
        ImGui_ImplPixwerk_RepeatAdd32(lanes, step, carry);
        for (int i = 0; i < count; i++)
            (k < 4 ? rows[i].C[k] : rows[i].T[k - 4]) = lanes[i];
    }
}

#ifdef IMGUI_IMPL_PIXWERK_SSE2
// How the covered pixels of a triangle whose colour varies are blended into words of byte
// channels, prepared once per triangle: a pixel converts only the channels that vary and blends
// all four bytes in 16-bit lanes.
struct ImGui_ImplPixwerk_VaryingWordBlend
{
    bool ColorFixed;    // R, G and B are one byte each over the whole box: only alpha is converted
    bool TexelWhite;    // the texel's colour is 255, 255, 255: the colour needs no product
    bool Textured;
    ImU8 TexelA;
    int Lane[4];        // the channel (R, G, B, A) whose value goes into each byte of the word
    ImU32 Keep;         // the bytes a packed colour keeps (all but the unused byte of a word without alpha)
    ImU32 Opaque;       // ColorFixed: the colour times the texel, packed with alpha 255
    __m128i Src16;      // ColorFixed: the colour times the texel in word order, 255 in the fourth byte
    __m128i Texel16;    // the texel's colour in word order, 255 in the fourth byte
    __m128i Fourth16;   // 255 in the lane of the byte that is not a colour
    float CDx[4];       // the colour steps in word order
};
#endif

// What the scan of a triangle whose colour varies takes over from the set-up.
struct ImGui_ImplPixwerk_VaryingScan
{
    int Xs, Xe, Ys, Ye, Wmax, Hmax;
    bool Sample;                // texels are read per pixel; else Texel modulates every pixel
    bool Textured;
    ImU8 Texel[4];
    float ERow[3], EDx[3], EDy[3];
    bool ECannotGrow[3];
    double EInvDx[3];
    float CRow[4], CDx[4], CDy[4], TRow[2], TDx[2], TDy[2];
    bool ColorFixed;            // R, G and B are one byte each over the whole box (and no texel is read per pixel)
    bool TexelWhite;            // Texel's colour is 255, 255, 255
    ImU8 FixedColor[3];         // ColorFixed: those bytes times Texel
#ifdef IMGUI_IMPL_PIXWERK_SSE2
    const ImGui_ImplPixwerk_VaryingWordBlend* Words;    // null where the pixels are blended one by one
#endif
};

// One row's covered run as DrawVaryingRun draws it, on a fixed layout (RGB565 and the other 16-bit
// layouts, 8-bit palettes) through its codec, with no texel read per pixel: the channels fixed over
// the box and the texel's products are taken from the set-up.
template <typename Codec>
static int ImGui_ImplPixwerk_DrawVaryingRunCodec(const ImGui_ImplPixwerk_SurfaceInfo& target, const ImGui_ImplPixwerk_VaryingScan& scan, int x, int row_end, int y, const float* e, const float* c)
{
    float e0 = e[0], e1 = e[1], e2 = e[2], r = c[0], g = c[1], b = c[2], a = c[3];
    const float* e_dx = scan.EDx;
    const float* c_dx = scan.CDx;
    const ImU8 tr = scan.Texel[0], tg = scan.Texel[1], tb = scan.Texel[2], ta = scan.Texel[3];
    const bool color_fixed = scan.ColorFixed, texel_white = scan.TexelWhite, textured = scan.Textured;
    unsigned char* pixel = ImGui_ImplPixwerk_PixelAddress(target, x, y, Codec::Bytes);
    bool covered_before = false;
    for (; x <= row_end; x++, pixel += Codec::Bytes)
    {
        if (e0 >= 0.0f && e1 >= 0.0f && e2 >= 0.0f)
        {
            IMGUI_IMPL_PIXWERK_COUNT_VARYING_CODEC(1);
            if (textured)
                IMGUI_IMPL_PIXWERK_COUNT_READ_AHEAD(1);
            ImU8 ca = ImGui_ImplPixwerk_ClampByte(a);
            if (ta != 255)
                ca = (ImU8)ImGui_ImplPixwerk_Mul255(ca, ta);
            ImU8 cr = scan.FixedColor[0], cg = scan.FixedColor[1], cb = scan.FixedColor[2];
            if (!color_fixed)
            {
                cr = ImGui_ImplPixwerk_ClampByte(r); cg = ImGui_ImplPixwerk_ClampByte(g); cb = ImGui_ImplPixwerk_ClampByte(b);
                if (!texel_white)
                {
                    cr = (ImU8)ImGui_ImplPixwerk_Mul255(cr, tr); cg = (ImU8)ImGui_ImplPixwerk_Mul255(cg, tg); cb = (ImU8)ImGui_ImplPixwerk_Mul255(cb, tb);
                }
            }
            ImGui_ImplPixwerk_BlendShadedPixel((Codec*)nullptr, target, pixel, cr, cg, cb, ca);
            covered_before = true;
        }
        else if (covered_before || ImGui_ImplPixwerk_RowIsDone(e0, e1, e2, scan.ECannotGrow))
            break;
        e0 += e_dx[0]; e1 += e_dx[1]; e2 += e_dx[2];
        r += c_dx[0]; g += c_dx[1]; b += c_dx[2]; a += c_dx[3];
    }
    return x;
}

#ifdef IMGUI_IMPL_PIXWERK_SSE2
// The word blend of a triangle's varying pixels, for a target of byte channels (with alpha, or
// three colours and an unused byte) when no texel is read per pixel. const_rgb: R, G and B are the
// bytes fixed[0..2] over the whole box; texel: the one texel every pixel is multiplied by. False for
// any other target.
static inline bool ImGui_ImplPixwerk_PrepareVaryingWordBlend(const ImGui_ImplPixwerk_SurfaceInfo& target, bool textured, bool const_rgb, const ImU8* fixed, const ImU8* texel,
                                                             const float* c_dx, ImGui_ImplPixwerk_VaryingWordBlend* out)
{
    const ImGui_ImplPixwerk_FastFormat32& fast = target.Fast;
    const bool without_alpha = ImGui_ImplPixwerk_IsByteWordWithoutAlpha(fast);
    if (!without_alpha && !ImGui_ImplPixwerk_HasByteChannels(fast))
        return false;
    // Without alpha the byte no colour uses carries alpha's lane; what it blends into is dropped.
    const int shifts[3] = { fast.RShift, fast.GShift, fast.BShift };
    int fourth = without_alpha ? 0 : fast.AShift / 8;
    if (without_alpha)
        while (fourth * 8 == shifts[0] || fourth * 8 == shifts[1] || fourth * 8 == shifts[2])
            fourth++;
    out->Lane[fourth] = 3;
    for (int k = 0; k < 3; k++)
        out->Lane[shifts[k] / 8] = k;
    ImU8 src[4], tex[4];
    for (int i = 0; i < 4; i++)
    {
        const int k = out->Lane[i];
        tex[i] = k == 3 ? (ImU8)255 : texel[k];
        src[i] = k == 3 ? (ImU8)255 : (ImU8)ImGui_ImplPixwerk_Mul255(fixed[k], texel[k]);
        out->CDx[i] = c_dx[k];
    }
    out->ColorFixed = const_rgb;
    out->TexelWhite = texel[0] == 255 && texel[1] == 255 && texel[2] == 255;
    out->Textured = textured;
    out->TexelA = texel[3];
    out->Keep = without_alpha ? fast.RMask | fast.GMask | fast.BMask : 0xFFFFFFFFu;
    out->Opaque = ((ImU32)src[0] | (ImU32)src[1] << 8 | (ImU32)src[2] << 16 | (ImU32)src[3] << 24) & out->Keep;
    out->Src16 = _mm_setr_epi16(src[0], src[1], src[2], src[3], 0, 0, 0, 0);
    out->Texel16 = _mm_setr_epi16(tex[0], tex[1], tex[2], tex[3], 255, 255, 255, 255);
    out->Fourth16 = _mm_setr_epi16(fourth == 0 ? 255 : 0, fourth == 1 ? 255 : 0, fourth == 2 ? 255 : 0, fourth == 3 ? 255 : 0, 0, 0, 0, 0);
    return true;
}

// BlendChannels on one word of byte channels: the source bytes in the low four 16-bit lanes,
// 255 in the alpha byte's (Mul255(255, a) is a), and a from 1 to 254. Every lane of
// Mul255(src, a) + Mul255(dst, 255 - a) stays below 65536 on the way and ends at most 255.
static IMGUI_IMPL_PIXWERK_INLINE ImU32 ImGui_ImplPixwerk_BlendWordLanes(__m128i src16, ImU32 a, ImU32 dst)
{
    const __m128i both = _mm_unpacklo_epi64(src16, _mm_unpacklo_epi8(_mm_cvtsi32_si128((int)dst), _mm_setzero_si128()));
    // 255 - a is a ^ 255 for a byte: one register holds a for the source and 255 - a for the pixel.
    const __m128i factor = _mm_xor_si128(_mm_set1_epi16((short)a), _mm_setr_epi16(0, 0, 0, 0, 255, 255, 255, 255));
    __m128i t = _mm_add_epi16(_mm_mullo_epi16(both, factor), _mm_set1_epi16(128));
    t = _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    const __m128i sum = _mm_add_epi16(t, _mm_srli_si128(t, 8));
    return (ImU32)_mm_cvtsi128_si32(_mm_packus_epi16(sum, sum));
}

// One row's covered run as DrawVaryingRun draws it, on a word target through the prepared blend.
// The colour is carried in word order, four floats to a register, each lane making the additions
// its channel makes; with ColorFixed only alpha is carried.
template <bool ColorFixed>
static IMGUI_IMPL_PIXWERK_INLINE int ImGui_ImplPixwerk_DrawVaryingRunWords(const ImGui_ImplPixwerk_SurfaceInfo& target, const ImGui_ImplPixwerk_VaryingScan& scan,
                                                 int x, int row_end, int y, const float* e, const float* c)
{
    const ImGui_ImplPixwerk_VaryingWordBlend& blend = *scan.Words;
    float e0 = e[0], e1 = e[1], e2 = e[2], a = c[3];
    const float e_dx0 = scan.EDx[0], e_dx1 = scan.EDx[1], e_dx2 = scan.EDx[2], a_dx = scan.CDx[3];
    const ImU32 keep = blend.Keep, texel_a = blend.TexelA;
    const bool texel_white = blend.TexelWhite, textured = blend.Textured;
    const __m128i src_fixed = blend.Src16, texel16 = blend.Texel16, fourth16 = blend.Fourth16;
    __m128 cv = ColorFixed ? _mm_setzero_ps() : _mm_setr_ps(c[blend.Lane[0]], c[blend.Lane[1]], c[blend.Lane[2]], c[blend.Lane[3]]);
    const __m128 cd = ColorFixed ? _mm_setzero_ps() : _mm_loadu_ps(blend.CDx);
    ImU32* word = reinterpret_cast<ImU32*>(ImGui_ImplPixwerk_PixelAddress(target, x, y, 4));
    bool covered_before = false;
    for (; x <= row_end; x++, word++)
    {
        if (e0 >= 0.0f && e1 >= 0.0f && e2 >= 0.0f)
        {
            IMGUI_IMPL_PIXWERK_COUNT_VARYING_WORDS(1);
            if (textured)
                IMGUI_IMPL_PIXWERK_COUNT_READ_AHEAD(1);
            ImU32 ca = ImGui_ImplPixwerk_ClampByte(a);
            if (texel_a != 255)
                ca = ImGui_ImplPixwerk_Mul255(ca, texel_a);
            if (ca != 0)
            {
                __m128i src = src_fixed;
                if (!ColorFixed)
                {
                    src = _mm_packs_epi32(ImGui_ImplPixwerk_ClampByte4(cv), _mm_setzero_si128());
                    if (!texel_white)
                        src = ImGui_ImplPixwerk_Mul255Lanes(src, texel16);
                    src = _mm_or_si128(src, fourth16);
                }
                if (ca == 255)
                {
                    IMGUI_IMPL_PIXWERK_COUNT_STORED(1);
                    ImGui_ImplPixwerk_StoreWord(word, ColorFixed ? blend.Opaque : (ImU32)_mm_cvtsi128_si32(_mm_packus_epi16(src, src)) & keep);
                }
                else
                {
                    IMGUI_IMPL_PIXWERK_COUNT_BLENDED(1);
                    ImGui_ImplPixwerk_StoreWord(word, ImGui_ImplPixwerk_BlendWordLanes(src, ca, ImGui_ImplPixwerk_LoadWord(word)) & keep);
                }
            }
            covered_before = true;
        }
        else if (covered_before || ImGui_ImplPixwerk_RowIsDone(e0, e1, e2, scan.ECannotGrow))
            break;
        e0 += e_dx0; e1 += e_dx1; e2 += e_dx2;
        a += a_dx;
        if (!ColorFixed)
            cv = _mm_add_ps(cv, cd);
    }
    return x;
}
#endif

// The rows of a triangle whose colour varies over its box (anti-aliased fringes, gradients,
// sampled textures), kept out of RenderTriangle so that its one-colour scan stays as compiled.
// One row's covered run from column x to at most row_end, shaded pixel by pixel from the running
// values; returns the column after the last one visited.
template <typename PixelAccess>
static IMGUI_IMPL_PIXWERK_INLINE int ImGui_ImplPixwerk_DrawVaryingRun(const ImGui_ImplPixwerk_SurfaceInfo& target, const ImGui_ImplPixwerk_SurfaceInfo* texture, bool alpha_only, const ImGui_ImplPixwerk_VaryingScan& scan,
                                            int x, int row_end, int y, const float* e, const float* c, const float* t)
{
    float e0 = e[0], e1 = e[1], e2 = e[2], r = c[0], g = c[1], b = c[2], a = c[3], u = t[0], v = t[1];
    PixelAccess access;
    const float* e_dx = scan.EDx;
    const float* c_dx = scan.CDx;
    const float* t_dx = scan.TDx;
    const bool sample = scan.Sample;
#ifdef IMGUI_IMPL_PIXWERK_SSE2
    if (PixelAccess::IsFast && scan.Words)
        return scan.Words->ColorFixed ? ImGui_ImplPixwerk_DrawVaryingRunWords<true>(target, scan, x, row_end, y, e, c)
                                      : ImGui_ImplPixwerk_DrawVaryingRunWords<false>(target, scan, x, row_end, y, e, c);
#endif
    if (PixelAccess::IsFixedLayout && !sample)
        switch (target.FormatClass)
        {
        case ImGui_ImplPixwerk_FormatClass_RGB565:   return ImGui_ImplPixwerk_DrawVaryingRunCodec<ImGui_ImplPixwerk_CodecRGB565>(target, scan, x, row_end, y, e, c);
        case ImGui_ImplPixwerk_FormatClass_ARGB1555: return ImGui_ImplPixwerk_DrawVaryingRunCodec<ImGui_ImplPixwerk_CodecARGB1555>(target, scan, x, row_end, y, e, c);
        case ImGui_ImplPixwerk_FormatClass_RGBA4444: return ImGui_ImplPixwerk_DrawVaryingRunCodec<ImGui_ImplPixwerk_CodecRGBA4444>(target, scan, x, row_end, y, e, c);
        case ImGui_ImplPixwerk_FormatClass_Indexed:  return ImGui_ImplPixwerk_DrawVaryingRunCodec<ImGui_ImplPixwerk_CodecIndexed8>(target, scan, x, row_end, y, e, c);
        default: break;
        }
    bool covered_before = false;
    access.BeginRow(target, x, y);
    for (; x <= row_end; x++)
    {
        if (e0 >= 0.0f && e1 >= 0.0f && e2 >= 0.0f)
        {
            ImU8 cr = ImGui_ImplPixwerk_ClampByte(r), cg = ImGui_ImplPixwerk_ClampByte(g), cb = ImGui_ImplPixwerk_ClampByte(b), ca = ImGui_ImplPixwerk_ClampByte(a);
            if (sample)
                ImGui_ImplPixwerk_ModulateTexel(*texture, alpha_only, ImGui_ImplPixwerk_TexelIndex(u, scan.Wmax), ImGui_ImplPixwerk_TexelIndex(v, scan.Hmax), &cr, &cg, &cb, &ca);
            else if (texture)
            {
                IMGUI_IMPL_PIXWERK_COUNT_READ_AHEAD(1);
                ImGui_ImplPixwerk_MultiplyByTexel(scan.Texel[0], scan.Texel[1], scan.Texel[2], scan.Texel[3], alpha_only, &cr, &cg, &cb, &ca);
            }
            access.Blend(target, x, y, cr, cg, cb, ca);
            covered_before = true;
        }
        else if (covered_before || ImGui_ImplPixwerk_RowIsDone(e0, e1, e2, scan.ECannotGrow))
            break;  // the covered columns of a row are one run: nothing further in this row
        e0 += e_dx[0]; e1 += e_dx[1]; e2 += e_dx[2];
        r += c_dx[0]; g += c_dx[1]; b += c_dx[2]; a += c_dx[3];
        if (sample)
        {
            u += t_dx[0];
            v += t_dx[1];
        }
        access.Advance();
    }
    return x;
}

// One row on its own: it finds its start, carries its colours there and is drawn. Returns where
// the row was first covered (first_above when it covers nothing), the guess for the row below.
template <typename PixelAccess>
static IMGUI_IMPL_PIXWERK_INLINE int ImGui_ImplPixwerk_ScanOneRow(const ImGui_ImplPixwerk_SurfaceInfo& target, const ImGui_ImplPixwerk_SurfaceInfo* texture, bool alpha_only, const ImGui_ImplPixwerk_VaryingScan& scan,
                                                                  int y, const float* e_row, const float* c_row, const float* t_row, int first_above)
{
    const int xs = scan.Xs, xe = scan.Xe;
    const bool sample = scan.Sample;
    const float* e_dx = scan.EDx;
    const bool* e_cannot_grow = scan.ECannotGrow;
    const float* c_dx = scan.CDx;
    const float* t_dx = scan.TDx;
    float e0 = e_row[0], e1 = e_row[1], e2 = e_row[2];
    float r = c_row[0], g = c_row[1], b = c_row[2], a = c_row[3], u = t_row[0], v = t_row[1];
    int x = xs;
    const int walk_end = ImGui_ImplPixwerk_ShortWalkEnd(xs, xe, first_above);
#ifdef IMGUI_IMPL_PIXWERK_SSE2
    ImGui_ImplPixwerk_WalkUncovered(e_dx, e_cannot_grow, c_dx, t_dx, sample, walk_end, &x, &e0, &e1, &e2, &r, &g, &b, &a, &u, &v);
#endif
    int walk_start = xs;
    int row_end = xe;
    if (ImGui_ImplPixwerk_WalkStoppedShort(x, walk_end, xe, e0, e1, e2, e_cannot_grow))
    {
        float e[3] = { e0, e1, e2 }, c[4] = { r, g, b, a }, t[2] = { u, v };
        int first = 0, last = 0;
        const ImGui_ImplPixwerk_RunKind kind = ImGui_ImplPixwerk_SkipPays(e, e_dx, xe - x) ? ImGui_ImplPixwerk_RunByBounds(e, e_dx, scan.EInvDx, xe - x, &first, &last) : ImGui_ImplPixwerk_RunKind_Undecided;
        if (kind == ImGui_ImplPixwerk_RunKind_Found)
        {
            // The run is known: the attributes are carried to its start, and its edges need no tests.
            ImGui_ImplPixwerk_CarryAttributes(c_dx, t_dx, sample, first, c, t);
            IMGUI_IMPL_PIXWERK_COUNT_SKIPPED(first);
            walk_start += first;
            x += first;
            row_end = x + (last - first);
            e[0] = e[1] = e[2] = FLT_MAX;
        }
        else if (kind == ImGui_ImplPixwerk_RunKind_Empty || !ImGui_ImplPixwerk_ContinueUncovered(e_dx, e_cannot_grow, c_dx, t_dx, sample, xe, &x, e, c, t))
        {
            walk_start += xe + 1 - x;   // nothing left to visit in this row
            x = xe + 1;
        }
        e0 = e[0]; e1 = e[1]; e2 = e[2];
        r = c[0]; g = c[1]; b = c[2]; a = c[3]; u = t[0]; v = t[1];
    }
    if (x <= xe)
        first_above = x;
    const float e[3] = { e0, e1, e2 }, c[4] = { r, g, b, a }, t[2] = { u, v };
    x = ImGui_ImplPixwerk_DrawVaryingRun<PixelAccess>(target, texture, alpha_only, scan, x, row_end, y, e, c, t);
    IMGUI_IMPL_PIXWERK_COUNT_VISITED(x - walk_start);
    IM_UNUSED(walk_start);
    return first_above;
}

// A row's start values carried to the row below, as the scan adds them.
static IMGUI_IMPL_PIXWERK_INLINE void ImGui_ImplPixwerk_NextRow(const ImGui_ImplPixwerk_VaryingScan& scan, float* e_row, float* c_row, float* t_row)
{
    e_row[0] += scan.EDy[0]; e_row[1] += scan.EDy[1]; e_row[2] += scan.EDy[2];
    c_row[0] += scan.CDy[0]; c_row[1] += scan.CDy[1]; c_row[2] += scan.CDy[2]; c_row[3] += scan.CDy[3];
    if (scan.Sample)
    {
        t_row[0] += scan.TDy[0];
        t_row[1] += scan.TDy[1];
    }
}

// Rows one at a time: each finds its start, carries its colours there and is drawn.
template <typename PixelAccess>
static IMGUI_IMPL_PIXWERK_INLINE void ImGui_ImplPixwerk_ScanRowsOneByOne(const ImGui_ImplPixwerk_SurfaceInfo& target, const ImGui_ImplPixwerk_SurfaceInfo* texture, bool alpha_only, const ImGui_ImplPixwerk_VaryingScan& scan)
{
    float e_row[3] = { scan.ERow[0], scan.ERow[1], scan.ERow[2] };
    float c_row[4] = { scan.CRow[0], scan.CRow[1], scan.CRow[2], scan.CRow[3] }, t_row[2] = { scan.TRow[0], scan.TRow[1] };
    int first_above = scan.Xs;
    for (int y = scan.Ys; y <= scan.Ye; y++)
    {
        first_above = ImGui_ImplPixwerk_ScanOneRow<PixelAccess>(target, texture, alpha_only, scan, y, e_row, c_row, t_row, first_above);
        ImGui_ImplPixwerk_NextRow(scan, e_row, c_row, t_row);
    }
}

#ifdef IMGUI_IMPL_PIXWERK_SSE2
// Narrow boxes whose colour varies: four rows at a time, one to a register lane, walked from the
// box's left edge with the attributes they carry. Each lane makes the additions its row's scan
// makes, so coverage is decided on the same values; a lane's attributes stop moving at its first
// covered column (adding zero leaves a float as it is), where its run is drawn from.
// Boxes narrower than these have their rows walked in groups from the left edge; in wider ones the
// walk costs more than the batched carry (measured on the benchmark's lines and shapes scenes).
static const int ImGui_ImplPixwerk_VaryingRowsOfFourWidth = 128;
static const int ImGui_ImplPixwerk_VaryingRowsOfEightWidth = 192;

// The starts of the runs of up to four rows (lanes from `lanes` on are not walked): first and last
// covered column (first > last for a row that covers nothing), and in c and t the attributes at the
// first covered column. Colours carries R, G, B besides A, Coords carries U and V. Returns the
// columns walked.
template <bool Colours, bool Coords>
static IMGUI_IMPL_PIXWERK_INLINE int ImGui_ImplPixwerk_VaryingRunsOfFour(const ImGui_ImplPixwerk_VaryingScan& scan, int lanes, const float (*e)[4], float (*c)[4], float (*t)[4], int* out_first, int* out_last)
{
    __m128 e0 = _mm_loadu_ps(e[0]), e1 = _mm_loadu_ps(e[1]), e2 = _mm_loadu_ps(e[2]);
    const __m128 d0 = _mm_set1_ps(scan.EDx[0]), d1 = _mm_set1_ps(scan.EDx[1]), d2 = _mm_set1_ps(scan.EDx[2]);
    __m128 a = _mm_loadu_ps(c[3]);
    const __m128 da = _mm_set1_ps(scan.CDx[3]);
    __m128 r = Colours ? _mm_loadu_ps(c[0]) : a, g = Colours ? _mm_loadu_ps(c[1]) : a, b = Colours ? _mm_loadu_ps(c[2]) : a;
    __m128 u = Coords ? _mm_loadu_ps(t[0]) : a, v = Coords ? _mm_loadu_ps(t[1]) : a;
    const __m128 zero = _mm_setzero_ps(), all = _mm_cmpeq_ps(zero, zero), one = _mm_set1_ps(1.0f);
    const __m128 dr = _mm_set1_ps(scan.CDx[0]), dg = _mm_set1_ps(scan.CDx[1]), db = _mm_set1_ps(scan.CDx[2]), du = _mm_set1_ps(scan.TDx[0]), dv = _mm_set1_ps(scan.TDx[1]);
    const __m128 dead0 = scan.ECannotGrow[0] ? all : zero, dead1 = scan.ECannotGrow[1] ? all : zero, dead2 = scan.ECannotGrow[2] ? all : zero;
    static const ImU32 unused_lanes[5][4] = { { ~0u, ~0u, ~0u, ~0u }, { 0, ~0u, ~0u, ~0u }, { 0, 0, ~0u, ~0u }, { 0, 0, 0, ~0u }, { 0, 0, 0, 0 } };
    const __m128 unused = _mm_loadu_ps(reinterpret_cast<const float*>(unused_lanes[lanes]));
    __m128 seen = zero, first = zero, length = zero;
    const int count = scan.Xe - scan.Xs + 1;
    int n = 0;
    while (n < count)
    {
        // Whether every row is finished is asked every other column: a finished row is never
        // covered again, so the column walked beyond changes nothing.
        __m128 c0 = zero, c1 = zero, c2 = zero, covered = zero;
        for (int k = 0; k < 2 && n < count; k++, n++)
        {
            c0 = _mm_cmpge_ps(e0, zero);    // ordered: NaN is not covered
            c1 = _mm_cmpge_ps(e1, zero);
            c2 = _mm_cmpge_ps(e2, zero);
            covered = _mm_and_ps(_mm_and_ps(c0, c1), c2);
            seen = _mm_or_ps(seen, covered);
            first = _mm_add_ps(first, _mm_andnot_ps(seen, one));
            length = _mm_add_ps(length, _mm_and_ps(covered, one));
            a = _mm_add_ps(a, _mm_andnot_ps(seen, da));
            if (Colours)
            {
                r = _mm_add_ps(r, _mm_andnot_ps(seen, dr));
                g = _mm_add_ps(g, _mm_andnot_ps(seen, dg));
                b = _mm_add_ps(b, _mm_andnot_ps(seen, db));
            }
            if (Coords)
            {
                u = _mm_add_ps(u, _mm_andnot_ps(seen, du));
                v = _mm_add_ps(v, _mm_andnot_ps(seen, dv));
            }
            e0 = _mm_add_ps(e0, d0);
            e1 = _mm_add_ps(e1, d1);
            e2 = _mm_add_ps(e2, d2);
        }
        const __m128 dead = _mm_or_ps(_mm_or_ps(_mm_andnot_ps(c0, dead0), _mm_andnot_ps(c1, dead1)), _mm_andnot_ps(c2, dead2));
        if (_mm_movemask_ps(_mm_or_ps(_mm_or_ps(_mm_andnot_ps(covered, seen), dead), unused)) == 15)
            break;
    }
    _mm_storeu_ps(c[3], a);
    if (Colours)
    {
        _mm_storeu_ps(c[0], r);
        _mm_storeu_ps(c[1], g);
        _mm_storeu_ps(c[2], b);
    }
    if (Coords)
    {
        _mm_storeu_ps(t[0], u);
        _mm_storeu_ps(t[1], v);
    }
    const __m128i firsts = _mm_add_epi32(_mm_set1_epi32(scan.Xs), _mm_cvttps_epi32(first));
    _mm_storeu_si128((__m128i*)out_first, firsts);
    _mm_storeu_si128((__m128i*)out_last, _mm_sub_epi32(_mm_add_epi32(firsts, _mm_cvttps_epi32(length)), _mm_set1_epi32(1)));
    return n;
}

#ifdef IMGUI_IMPL_PIXWERK_RUNTIME_AVX2
// The walk of VaryingRunsOfFour for eight rows, where the processor has AVX2: the same additions
// lane by lane, the attributes A, R, G, B, U, V given and returned in registers.
template <bool Colours, bool Coords>
__attribute__((target("avx2"))) static inline __attribute__((always_inline)) int ImGui_ImplPixwerk_WalkEight(const ImGui_ImplPixwerk_VaryingScan& scan, int lanes, __m256 e0, __m256 e1, __m256 e2, __m256* attributes, int* out_first, int* out_last)
{
    const __m256 d0 = _mm256_set1_ps(scan.EDx[0]), d1 = _mm256_set1_ps(scan.EDx[1]), d2 = _mm256_set1_ps(scan.EDx[2]);
    __m256 a = attributes[0], r = attributes[1], g = attributes[2], b = attributes[3], u = attributes[4], v = attributes[5];
    const __m256 da = _mm256_set1_ps(scan.CDx[3]);
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
    const __m256 dr = _mm256_set1_ps(scan.CDx[0]), dg = _mm256_set1_ps(scan.CDx[1]), db = _mm256_set1_ps(scan.CDx[2]), du = _mm256_set1_ps(scan.TDx[0]), dv = _mm256_set1_ps(scan.TDx[1]);
    const int dead0 = scan.ECannotGrow[0] ? 0xFF : 0, dead1 = scan.ECannotGrow[1] ? 0xFF : 0, dead2 = scan.ECannotGrow[2] ? 0xFF : 0;
    const int unused = 0xFF & ~((1 << lanes) - 1);
    __m256 seen = zero, first = zero, length = zero;
    const int count = scan.Xe - scan.Xs + 1;
    int n = 0;
    while (n < count)
    {
        __m256 c0 = zero, c1 = zero, c2 = zero, covered = zero;
        for (int k = 0; k < 2 && n < count; k++, n++)
        {
            c0 = _mm256_cmp_ps(e0, zero, _CMP_GE_OQ);   // ordered: NaN is not covered
            c1 = _mm256_cmp_ps(e1, zero, _CMP_GE_OQ);
            c2 = _mm256_cmp_ps(e2, zero, _CMP_GE_OQ);
            covered = _mm256_and_ps(_mm256_and_ps(c0, c1), c2);
            seen = _mm256_or_ps(seen, covered);
            first = _mm256_add_ps(first, _mm256_andnot_ps(seen, one));
            length = _mm256_add_ps(length, _mm256_and_ps(covered, one));
            a = _mm256_add_ps(a, _mm256_andnot_ps(seen, da));
            if (Colours)
            {
                r = _mm256_add_ps(r, _mm256_andnot_ps(seen, dr));
                g = _mm256_add_ps(g, _mm256_andnot_ps(seen, dg));
                b = _mm256_add_ps(b, _mm256_andnot_ps(seen, db));
            }
            if (Coords)
            {
                u = _mm256_add_ps(u, _mm256_andnot_ps(seen, du));
                v = _mm256_add_ps(v, _mm256_andnot_ps(seen, dv));
            }
            e0 = _mm256_add_ps(e0, d0);
            e1 = _mm256_add_ps(e1, d1);
            e2 = _mm256_add_ps(e2, d2);
        }
        const int dead = (~_mm256_movemask_ps(c0) & dead0) | (~_mm256_movemask_ps(c1) & dead1) | (~_mm256_movemask_ps(c2) & dead2);
        if ((_mm256_movemask_ps(_mm256_andnot_ps(covered, seen)) | dead | unused) == 0xFF)
            break;
    }
    attributes[0] = a; attributes[1] = r; attributes[2] = g; attributes[3] = b; attributes[4] = u; attributes[5] = v;
    const __m256i firsts = _mm256_add_epi32(_mm256_set1_epi32(scan.Xs), _mm256_cvttps_epi32(first));
    _mm256_storeu_si256((__m256i*)out_first, firsts);
    _mm256_storeu_si256((__m256i*)out_last, _mm256_sub_epi32(_mm256_add_epi32(firsts, _mm256_cvttps_epi32(length)), _mm256_set1_epi32(1)));
    return n;
}

// VaryingRunsOfFour for eight rows, where the processor has AVX2: the same additions lane by lane.
template <bool Colours, bool Coords>
__attribute__((target("avx2"))) static int ImGui_ImplPixwerk_VaryingRunsOfEight(const ImGui_ImplPixwerk_VaryingScan& scan, int lanes, const float (*e)[8], float (*c)[8], float (*t)[8], int* out_first, int* out_last)
{
    __m256 attributes[6] = { _mm256_loadu_ps(c[3]), _mm256_loadu_ps(c[0]), _mm256_loadu_ps(c[1]), _mm256_loadu_ps(c[2]), _mm256_loadu_ps(t[0]), _mm256_loadu_ps(t[1]) };
    const int n = ImGui_ImplPixwerk_WalkEight<Colours, Coords>(scan, lanes, _mm256_loadu_ps(e[0]), _mm256_loadu_ps(e[1]), _mm256_loadu_ps(e[2]), attributes, out_first, out_last);
    _mm256_storeu_ps(c[3], attributes[0]);
    _mm256_storeu_ps(c[0], attributes[1]);
    _mm256_storeu_ps(c[1], attributes[2]);
    _mm256_storeu_ps(c[2], attributes[3]);
    _mm256_storeu_ps(t[0], attributes[4]);
    _mm256_storeu_ps(t[1], attributes[5]);
    return n;
}

// The same for eight rows that carry alpha alone, their starts made in registers from the first
// row's edge values and alpha: the additions of the row steps the scan makes, four values to a
// register, then turned into one register per value (eight values stored one by one and read back
// as one stalled every group). The alphas at the rows' first covered columns go to out_alpha.
__attribute__((target("avx2"))) static int ImGui_ImplPixwerk_AlphaRunsOfEight(const ImGui_ImplPixwerk_VaryingScan& scan, int lanes, const float* row, float* out_alpha, int* out_first, int* out_last)
{
    const __m128 dy = _mm_setr_ps(scan.EDy[0], scan.EDy[1], scan.EDy[2], scan.CDy[3]);
    __m128 rows[8];
    rows[0] = _mm_loadu_ps(row);
    for (int k = 1; k < 8; k++)
        rows[k] = _mm_add_ps(rows[k - 1], dy);
    const __m256 p0 = _mm256_insertf128_ps(_mm256_castps128_ps256(rows[0]), rows[4], 1), p1 = _mm256_insertf128_ps(_mm256_castps128_ps256(rows[1]), rows[5], 1);
    const __m256 p2 = _mm256_insertf128_ps(_mm256_castps128_ps256(rows[2]), rows[6], 1), p3 = _mm256_insertf128_ps(_mm256_castps128_ps256(rows[3]), rows[7], 1);
    const __m256 t0 = _mm256_unpacklo_ps(p0, p1), t1 = _mm256_unpackhi_ps(p0, p1), t2 = _mm256_unpacklo_ps(p2, p3), t3 = _mm256_unpackhi_ps(p2, p3);
    __m256 attributes[6];
    attributes[0] = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
    for (int k = 1; k < 6; k++)
        attributes[k] = attributes[0];
    const int n = ImGui_ImplPixwerk_WalkEight<false, false>(scan, lanes, _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0)), _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2)),
                                                          _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0)), attributes, out_first, out_last);
    _mm256_storeu_ps(out_alpha, attributes[0]);
    return n;
}
#endif

// The starts of the runs of a group of rows, four or eight to a register.
template <bool Colours, bool Coords>
static IMGUI_IMPL_PIXWERK_INLINE int ImGui_ImplPixwerk_VaryingRuns(const ImGui_ImplPixwerk_VaryingScan& scan, int lanes, const float (*e)[4], float (*c)[4], float (*t)[4], int* out_first, int* out_last)
{
    return ImGui_ImplPixwerk_VaryingRunsOfFour<Colours, Coords>(scan, lanes, e, c, t, out_first, out_last);
}
#ifdef IMGUI_IMPL_PIXWERK_RUNTIME_AVX2
template <bool Colours, bool Coords>
static IMGUI_IMPL_PIXWERK_INLINE int ImGui_ImplPixwerk_VaryingRuns(const ImGui_ImplPixwerk_VaryingScan& scan, int lanes, const float (*e)[8], float (*c)[8], float (*t)[8], int* out_first, int* out_last)
{
    return ImGui_ImplPixwerk_VaryingRunsOfEight<Colours, Coords>(scan, lanes, e, c, t, out_first, out_last);
}
#endif

// The rows of a narrow box four or eight at a time: their starts walked together, then each row's
// run drawn from its first covered column, top to bottom as always. The last group may hold fewer rows.
template <typename PixelAccess, bool Colours, bool Coords, int Rows>
static void ImGui_ImplPixwerk_ScanRowsInGroups(const ImGui_ImplPixwerk_SurfaceInfo& target, const ImGui_ImplPixwerk_SurfaceInfo* texture, bool alpha_only, const ImGui_ImplPixwerk_VaryingScan& scan)
{
    float e_row[3] = { scan.ERow[0], scan.ERow[1], scan.ERow[2] };
    float c_row[4] = { scan.CRow[0], scan.CRow[1], scan.CRow[2], scan.CRow[3] }, t_row[2] = { scan.TRow[0], scan.TRow[1] };
    const float known[3] = { FLT_MAX, FLT_MAX, FLT_MAX };   // the run's ends are known: its edges need no tests
#ifdef IMGUI_IMPL_PIXWERK_RUNTIME_AVX2
    if (Rows == 8 && !Colours && !Coords)
    {
        for (int y = scan.Ys; y <= scan.Ye; y += 8)
        {
            const int lanes = scan.Ye - y + 1 < 8 ? scan.Ye - y + 1 : 8;
            const float row[4] = { e_row[0], e_row[1], e_row[2], c_row[3] };
            float alpha[8];
            int firsts[8], lasts[8];
            const int walked = ImGui_ImplPixwerk_AlphaRunsOfEight(scan, lanes, row, alpha, firsts, lasts);
            IMGUI_IMPL_PIXWERK_COUNT_VISITED((ImS64)walked * lanes);
            IMGUI_IMPL_PIXWERK_COUNT_VARYING_ROWS_OF_FOUR(lanes);
            IM_UNUSED(walked);
            for (int k = 0; k < lanes; k++)
            {
                if (firsts[k] <= lasts[k])
                {
                    const float cr[4] = { c_row[0], c_row[1], c_row[2], alpha[k] };
                    ImGui_ImplPixwerk_DrawVaryingRun<PixelAccess>(target, texture, alpha_only, scan, firsts[k], lasts[k], y + k, known, cr, t_row);
                }
                ImGui_ImplPixwerk_NextRow(scan, e_row, c_row, t_row);
            }
        }
        return;
    }
#endif
    for (int y = scan.Ys; y <= scan.Ye; y += Rows)
    {
        const int lanes = scan.Ye - y + 1 < Rows ? scan.Ye - y + 1 : Rows;
        float e[3][Rows], c[4][Rows], t[2][Rows];
        for (int k = 0; k < Rows; k++)
        {
            for (int i = 0; i < 3; i++)
                e[i][k] = e_row[i];
            for (int i = 0; i < 4; i++)
                c[i][k] = c_row[i];
            t[0][k] = t_row[0];
            t[1][k] = t_row[1];
            if (k < lanes)
                ImGui_ImplPixwerk_NextRow(scan, e_row, c_row, t_row);
        }
        int firsts[Rows], lasts[Rows];
        const int walked = ImGui_ImplPixwerk_VaryingRuns<Colours, Coords>(scan, lanes, e, c, t, firsts, lasts);
        IMGUI_IMPL_PIXWERK_COUNT_VISITED((ImS64)walked * lanes);
        IMGUI_IMPL_PIXWERK_COUNT_VARYING_ROWS_OF_FOUR(lanes);
        IM_UNUSED(walked);
        for (int k = 0; k < lanes; k++)
            if (firsts[k] <= lasts[k])
            {
                const float cr[4] = { c[0][k], c[1][k], c[2][k], c[3][k] }, tr[2] = { t[0][k], t[1][k] };
                ImGui_ImplPixwerk_DrawVaryingRun<PixelAccess>(target, texture, alpha_only, scan, firsts[k], lasts[k], y + k, known, cr, tr);
            }
    }
}

// The widest box whose rows go in groups, as the processor allows.
static inline int ImGui_ImplPixwerk_VaryingGroupWidth()
{
#ifdef IMGUI_IMPL_PIXWERK_RUNTIME_AVX2
    if (GImGui_ImplPixwerk_HasAvx2)
        return ImGui_ImplPixwerk_VaryingRowsOfEightWidth;
#endif
    return ImGui_ImplPixwerk_VaryingRowsOfFourWidth;
}

// ScanRowsInGroups as the processor allows: eight rows to a register with AVX2, else four.
template <typename PixelAccess, bool Colours, bool Coords>
static IMGUI_IMPL_PIXWERK_INLINE void ImGui_ImplPixwerk_ScanRowsInFours(const ImGui_ImplPixwerk_SurfaceInfo& target, const ImGui_ImplPixwerk_SurfaceInfo* texture, bool alpha_only, const ImGui_ImplPixwerk_VaryingScan& scan)
{
#ifdef IMGUI_IMPL_PIXWERK_RUNTIME_AVX2
    if (GImGui_ImplPixwerk_HasAvx2)
    {
        ImGui_ImplPixwerk_ScanRowsInGroups<PixelAccess, Colours, Coords, 8>(target, texture, alpha_only, scan);
        return;
    }
#endif
    ImGui_ImplPixwerk_ScanRowsInGroups<PixelAccess, Colours, Coords, 4>(target, texture, alpha_only, scan);
}
#endif

// The runs of a batch's rows as the bounds tell them, four rows at a time where the processor has AVX2.
static void ImGui_ImplPixwerk_BoundRows(const ImGui_ImplPixwerk_VaryingScan& scan, ImGui_ImplPixwerk_RowStart* rows, int count)
{
    int n = 0;
#ifdef IMGUI_IMPL_PIXWERK_RUNTIME_AVX2
    if (GImGui_ImplPixwerk_HasAvx2)
        for (; n + 4 <= count; n += 4)
        {
            float e[12];
            int remaining[4], first[4], last[4];
            ImGui_ImplPixwerk_RunKind kind[4];
            for (int j = 0; j < 4; j++)
            {
                const ImGui_ImplPixwerk_RowStart& row = rows[n + j];
                e[j] = row.E[0]; e[4 + j] = row.E[1]; e[8 + j] = row.E[2];
                remaining[j] = scan.Xe - row.X;
            }
            ImGui_ImplPixwerk_RunByBounds4(e, scan.EDx, scan.EInvDx, remaining, kind, first, last);
            IMGUI_IMPL_PIXWERK_COUNT_BOUNDED_IN_FOURS(4);
            for (int j = 0; j < 4; j++)
                ImGui_ImplPixwerk_ApplyRunBounds(kind[j], first[j], last[j], scan.Xe, &rows[n + j]);
        }
#endif
    for (; n < count; n++)
    {
        ImGui_ImplPixwerk_RowStart& row = rows[n];
        int first = 0, last = 0;
        const ImGui_ImplPixwerk_RunKind kind = ImGui_ImplPixwerk_RunByBounds(row.E, scan.EDx, scan.EInvDx, scan.Xe - row.X, &first, &last);
        ImGui_ImplPixwerk_ApplyRunBounds(kind, first, last, scan.Xe, &row);
    }
}

// Rows in batches: where each row of a batch starts is found first, then their colours are carried
// there together, then the rows are drawn top to bottom as always.
template <typename PixelAccess>
static IMGUI_IMPL_PIXWERK_INLINE void ImGui_ImplPixwerk_ScanRowsInBatches(const ImGui_ImplPixwerk_SurfaceInfo& target, const ImGui_ImplPixwerk_SurfaceInfo* texture, bool alpha_only, const ImGui_ImplPixwerk_VaryingScan& scan)
{
    const int xs = scan.Xs, xe = scan.Xe, ye = scan.Ye;
    const bool sample = scan.Sample;
    float e_row[3] = { scan.ERow[0], scan.ERow[1], scan.ERow[2] };
    float c_row[4] = { scan.CRow[0], scan.CRow[1], scan.CRow[2], scan.CRow[3] }, t_row[2] = { scan.TRow[0], scan.TRow[1] };
    for (int y0 = scan.Ys; y0 <= ye; y0 += ImGui_ImplPixwerk_RowBatch)
    {
        const int rows_in_batch = ye - y0 + 1 < ImGui_ImplPixwerk_RowBatch ? ye - y0 + 1 : ImGui_ImplPixwerk_RowBatch;
        ImGui_ImplPixwerk_RowStart rows[ImGui_ImplPixwerk_RowBatch];
        for (int i = 0; i < rows_in_batch; i++)
        {
            ImGui_ImplPixwerk_FindRowStart(e_row, c_row, t_row, xs, xe, &rows[i]);
            ImGui_ImplPixwerk_NextRow(scan, e_row, c_row, t_row);
        }
        ImGui_ImplPixwerk_BoundRows(scan, rows, rows_in_batch);
        for (int i = 0; i < rows_in_batch; i++)
            if (rows[i].Undecided)
                ImGui_ImplPixwerk_SettleRowStart(scan.EDx, xe, &rows[i]);
        ImGui_ImplPixwerk_CarryRowStarts(scan.CDx, scan.TDx, sample, rows, rows_in_batch);
        for (int i = 0; i < rows_in_batch; i++)
        {
            const ImGui_ImplPixwerk_RowStart& row = rows[i];
            const int x = ImGui_ImplPixwerk_DrawVaryingRun<PixelAccess>(target, texture, alpha_only, scan, row.X, row.End, y0 + i, row.E, row.C, row.T);
            IMGUI_IMPL_PIXWERK_COUNT_VISITED(x - row.WalkStart);
            IM_UNUSED(x);
        }
    }
}

#ifdef IMGUI_IMPL_PIXWERK_SSE2
// One translucent colour blended into the runs of words of a whole triangle, prepared once: the
// arithmetic of BlendRunFast's four-word loop, which gives the bytes of one pixel at a time, made
// on four, two or one word, so that a short run (fans and fringes) needs no set-up and no tail.
struct ImGui_ImplPixwerk_WordRunBlend
{
    __m128i Src16, InvAlpha16, Keep;
};

// False where BlendRunFast would not take its four-word loop, or where it needs no blend.
static inline bool ImGui_ImplPixwerk_PrepareWordRunBlend(const ImGui_ImplPixwerk_SurfaceInfo& target, ImU8 r, ImU8 g, ImU8 b, ImU8 a, ImGui_ImplPixwerk_WordRunBlend* out)
{
    const ImGui_ImplPixwerk_FastFormat32& fast = target.Fast;
    const bool without_alpha = ImGui_ImplPixwerk_IsByteWordWithoutAlpha(fast);
    if (a == 0 || a == 255 || !(without_alpha || ImGui_ImplPixwerk_HasByteChannels(fast)))
        return false;
    const ImU32 src = ImGui_ImplPixwerk_PackFastRGBA(fast, (ImU8)ImGui_ImplPixwerk_Mul255(r, a), (ImU8)ImGui_ImplPixwerk_Mul255(g, a), (ImU8)ImGui_ImplPixwerk_Mul255(b, a), a);
    out->Src16 = _mm_unpacklo_epi8(_mm_set1_epi32((int)src), _mm_setzero_si128());
    out->InvAlpha16 = _mm_set1_epi16((short)(255 - a));
    out->Keep = _mm_set1_epi32(without_alpha ? (int)(fast.RMask | fast.GMask | fast.BMask) : -1);
    return true;
}

static IMGUI_IMPL_PIXWERK_INLINE __m128i ImGui_ImplPixwerk_BlendWords(const ImGui_ImplPixwerk_WordRunBlend& blend, __m128i d)
{
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
    __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), blend.InvAlpha16), half);
    __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), blend.InvAlpha16), half);
    lo = _mm_add_epi16(_mm_srli_epi16(_mm_add_epi16(lo, _mm_srli_epi16(lo, 8)), 8), blend.Src16);
    hi = _mm_add_epi16(_mm_srli_epi16(_mm_add_epi16(hi, _mm_srli_epi16(hi, 8)), 8), blend.Src16);
    return _mm_and_si128(_mm_packus_epi16(lo, hi), blend.Keep);
}

static IMGUI_IMPL_PIXWERK_INLINE void ImGui_ImplPixwerk_BlendWordRun(const ImGui_ImplPixwerk_WordRunBlend& blend, ImU32* word, int count)
{
    IMGUI_IMPL_PIXWERK_COUNT_BLENDED(count);
    IMGUI_IMPL_PIXWERK_COUNT_WORD_RUNS(count);
    int i = 0;
    for (; i + 4 <= count; i += 4)
        _mm_storeu_si128((__m128i*)(void*)(word + i), ImGui_ImplPixwerk_BlendWords(blend, _mm_loadu_si128((const __m128i*)(const void*)(word + i))));
    if (i + 2 <= count)
    {
        _mm_storel_epi64((__m128i*)(void*)(word + i), ImGui_ImplPixwerk_BlendWords(blend, _mm_loadl_epi64((const __m128i*)(const void*)(word + i))));
        i += 2;
    }
    if (i < count)
        ImGui_ImplPixwerk_StoreWord(word + i, (ImU32)_mm_cvtsi128_si32(ImGui_ImplPixwerk_BlendWords(blend, _mm_cvtsi32_si128((int)ImGui_ImplPixwerk_LoadWord(word + i)))));
}

// Widest box whose one-colour rows are found four at a time by walking the box from its left edge,
// and how far from that edge the rows above may have begun for the next four to be walked so
// (measured on the benchmark's shapes scene: fans of circles and their outlines).
static const int ImGui_ImplPixwerk_RowsOfFourWidth = 64;
static const int ImGui_ImplPixwerk_RowsOfFourReach = 16;
// Eight rows to a register walk farther for the same cost (measured on the shapes and lines scenes).
static const int ImGui_ImplPixwerk_RowsOfEightReach = 32;

// The covered runs of four rows of a narrow box, one row to a lane: each lane makes the additions
// that its row's scan makes, so coverage is decided on the same values. A row is finished once it
// was covered and no longer is, or once an edge that cannot grow is negative; the walk ends when
// all four are. first > last for a row that covers nothing.
static IMGUI_IMPL_PIXWERK_INLINE void ImGui_ImplPixwerk_EdgeRunsOfFour(const float (*e_rows)[4], const float* e_dx, const bool* e_cannot_grow, int xs, int xe, int* out_first, int* out_last)
{
    __m128 e0 = _mm_loadu_ps(e_rows[0]), e1 = _mm_loadu_ps(e_rows[1]), e2 = _mm_loadu_ps(e_rows[2]);
    const __m128 d0 = _mm_set1_ps(e_dx[0]), d1 = _mm_set1_ps(e_dx[1]), d2 = _mm_set1_ps(e_dx[2]);
    const __m128 zero = _mm_setzero_ps(), all = _mm_cmpeq_ps(zero, zero);
    const __m128 dead0 = e_cannot_grow[0] ? all : zero, dead1 = e_cannot_grow[1] ? all : zero, dead2 = e_cannot_grow[2] ? all : zero;
    const __m128 none = _mm_set1_ps(16777216.0f), one = _mm_set1_ps(1.0f);
    __m128 column = zero, first = none, last = _mm_set1_ps(-1.0f), seen = zero;
    const int count = xe - xs + 1;
    int n = 0;
    while (n < count)
    {
        // Whether every row is finished is asked every other column: a finished row is never
        // covered again, so the column walked beyond changes nothing.
        __m128 c0 = zero, c1 = zero, c2 = zero, covered = zero;
        for (int k = 0; k < 2 && n < count; k++, n++)
        {
            c0 = _mm_cmpge_ps(e0, zero);    // ordered: NaN is not covered
            c1 = _mm_cmpge_ps(e1, zero);
            c2 = _mm_cmpge_ps(e2, zero);
            covered = _mm_and_ps(_mm_and_ps(c0, c1), c2);
            const __m128 at = _mm_and_ps(covered, column);
            first = _mm_min_ps(first, _mm_or_ps(at, _mm_andnot_ps(covered, none)));
            last = _mm_or_ps(at, _mm_andnot_ps(covered, last));
            seen = _mm_or_ps(seen, covered);
            e0 = _mm_add_ps(e0, d0);
            e1 = _mm_add_ps(e1, d1);
            e2 = _mm_add_ps(e2, d2);
            column = _mm_add_ps(column, one);
        }
        const __m128 dead = _mm_or_ps(_mm_or_ps(_mm_andnot_ps(c0, dead0), _mm_andnot_ps(c1, dead1)), _mm_andnot_ps(c2, dead2));
        if (_mm_movemask_ps(_mm_or_ps(_mm_andnot_ps(covered, seen), dead)) == 15)
            break;
    }
    IMGUI_IMPL_PIXWERK_COUNT_VISITED(4 * n);
    const __m128i base = _mm_set1_epi32(xs);
    _mm_storeu_si128((__m128i*)out_first, _mm_add_epi32(base, _mm_cvttps_epi32(first)));
    _mm_storeu_si128((__m128i*)out_last, _mm_add_epi32(base, _mm_cvttps_epi32(last)));
}

#ifdef IMGUI_IMPL_PIXWERK_RUNTIME_AVX2
// EdgeRunsOfFour for eight rows, one to a lane, where the processor has AVX2.
__attribute__((target("avx2"))) static void ImGui_ImplPixwerk_EdgeRunsOfEight(const float (*e_rows)[8], const float* e_dx, const bool* e_cannot_grow, int xs, int xe, int* out_first, int* out_last)
{
    __m256 e0 = _mm256_loadu_ps(e_rows[0]), e1 = _mm256_loadu_ps(e_rows[1]), e2 = _mm256_loadu_ps(e_rows[2]);
    const __m256 d0 = _mm256_set1_ps(e_dx[0]), d1 = _mm256_set1_ps(e_dx[1]), d2 = _mm256_set1_ps(e_dx[2]);
    const __m256 zero = _mm256_setzero_ps(), all = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
    const __m256 dead0 = e_cannot_grow[0] ? all : zero, dead1 = e_cannot_grow[1] ? all : zero, dead2 = e_cannot_grow[2] ? all : zero;
    const __m256 none = _mm256_set1_ps(16777216.0f), one = _mm256_set1_ps(1.0f);
    __m256 column = zero, first = none, last = _mm256_set1_ps(-1.0f), seen = zero;
    const int count = xe - xs + 1;
    int n = 0;
    while (n < count)
    {
        __m256 c0 = zero, c1 = zero, c2 = zero, covered = zero;
        for (int k = 0; k < 2 && n < count; k++, n++)
        {
            c0 = _mm256_cmp_ps(e0, zero, _CMP_GE_OQ);   // ordered: NaN is not covered
            c1 = _mm256_cmp_ps(e1, zero, _CMP_GE_OQ);
            c2 = _mm256_cmp_ps(e2, zero, _CMP_GE_OQ);
            covered = _mm256_and_ps(_mm256_and_ps(c0, c1), c2);
            const __m256 at = _mm256_and_ps(covered, column);
            first = _mm256_min_ps(first, _mm256_or_ps(at, _mm256_andnot_ps(covered, none)));
            last = _mm256_or_ps(at, _mm256_andnot_ps(covered, last));
            seen = _mm256_or_ps(seen, covered);
            e0 = _mm256_add_ps(e0, d0);
            e1 = _mm256_add_ps(e1, d1);
            e2 = _mm256_add_ps(e2, d2);
            column = _mm256_add_ps(column, one);
        }
        const __m256 dead = _mm256_or_ps(_mm256_or_ps(_mm256_andnot_ps(c0, dead0), _mm256_andnot_ps(c1, dead1)), _mm256_andnot_ps(c2, dead2));
        if (_mm256_movemask_ps(_mm256_or_ps(_mm256_andnot_ps(covered, seen), dead)) == 255)
            break;
    }
    IMGUI_IMPL_PIXWERK_COUNT_VISITED(8 * n);
    const __m256i base = _mm256_set1_epi32(xs);
    _mm256_storeu_si256((__m256i*)(void*)out_first, _mm256_add_epi32(base, _mm256_cvttps_epi32(first)));
    _mm256_storeu_si256((__m256i*)(void*)out_last, _mm256_add_epi32(base, _mm256_cvttps_epi32(last)));
}
#endif
#endif

#ifndef IMGUI_IMPL_PIXWERK_SSE2
struct ImGui_ImplPixwerk_WordRunBlend {};
#endif

// One run of a one-colour triangle, through the blend prepared for the triangle where there is one.
template <typename PixelAccess>
static IMGUI_IMPL_PIXWERK_INLINE void ImGui_ImplPixwerk_BlendTriangleRun(const ImGui_ImplPixwerk_SurfaceInfo& target, const ImGui_ImplPixwerk_WordRunBlend* blend, int first, int last, int y, ImU8 r, ImU8 g, ImU8 b, ImU8 a)
{
#ifdef IMGUI_IMPL_PIXWERK_SSE2
    if (PixelAccess::IsFast && blend)
    {
        ImGui_ImplPixwerk_BlendWordRun(*blend, reinterpret_cast<ImU32*>(ImGui_ImplPixwerk_PixelAddress(target, first, y, 4)), last - first + 1);
        return;
    }
#else
    IM_UNUSED(blend);
#endif
    PixelAccess::BlendRun(target, first, last, y, r, g, b, a);
}

template <typename PixelAccess>
static void ImGui_ImplPixwerk_RenderTriangle(const ImGui_ImplPixwerk_SurfaceInfo& target, const ImGui_ImplPixwerk_SurfaceInfo* texture, bool alpha_only,
                                             const ImGui_ImplPixwerk_RasterVertex& p0, const ImGui_ImplPixwerk_RasterVertex& p1, const ImGui_ImplPixwerk_RasterVertex& p2,
                                             int x0, int y0, int x1, int y1)
{
    // Bounding box, clamped in floating point so that no conversion overflows.
    float min_x = p0.X, max_x = p0.X, min_y = p0.Y, max_y = p0.Y;
    min_x = ImGui_ImplPixwerk_MinOf(min_x, p1.X, p2.X);
    max_x = ImGui_ImplPixwerk_MaxOf(max_x, p1.X, p2.X);
    min_y = ImGui_ImplPixwerk_MinOf(min_y, p1.Y, p2.Y);
    max_y = ImGui_ImplPixwerk_MaxOf(max_y, p1.Y, p2.Y);
    int xs, xe, ys, ye;
    if (!ImGui_ImplPixwerk_ClampToInt(floorf(min_x), x0, x1, &xs) || !ImGui_ImplPixwerk_ClampToInt(ceilf(max_x), x0, x1, &xe) ||
        !ImGui_ImplPixwerk_ClampToInt(floorf(min_y), y0, y1, &ys) || !ImGui_ImplPixwerk_ClampToInt(ceilf(max_y), y0, y1, &ye))
        return;
    xe -= 1;
    ye -= 1;
    if (xs > xe || ys > ye)
        return;

    ImGui_ImplPixwerk_TriangleSetup setup;
    if (!ImGui_ImplPixwerk_SetupTriangle(p0, p1, p2, xs, ys, &setup))
        return;
    const float e_dx[3] = { setup.EdgeDx[0], setup.EdgeDx[1], setup.EdgeDx[2] };
    const float e_dy[3] = { setup.EdgeDy[0], setup.EdgeDy[1], setup.EdgeDy[2] };
    float e_row[3] = { setup.EdgeRow[0], setup.EdgeRow[1], setup.EdgeRow[2] };
    const ImGui_ImplPixwerk_Gradient* grads = setup.Grads;
    ImGui_ImplPixwerk_Gradient grad_r = grads[0], grad_g = grads[1], grad_b = grads[2], grad_a = grads[3], grad_u = grads[4], grad_v = grads[5];
    const int wmax = texture ? texture->Width - 1 : 0;
    const int hmax = texture ? texture->Height - 1 : 0;
    const bool e_cannot_grow[3] = { !(e_dx[0] > 0.0f), !(e_dx[1] > 0.0f), !(e_dx[2] > 0.0f) };
    const double e_inv_dx[3] = { 1.0 / (double)e_dx[0], 1.0 / (double)e_dx[1], 1.0 / (double)e_dx[2] };

    // Most triangles have one colour and sample one texel (Dear ImGui's white texel) everywhere
    // in their box: shade once, then only the edge values are walked and each row's run filled.
    const int box_w = xe - xs + 1, box_h = ye - ys + 1;
    int fixed_tx = 0, fixed_ty = 0;
    const bool fixed_texel = texture == nullptr || (ImGui_ImplPixwerk_CanReadTexelsAhead(*texture) && ImGui_ImplPixwerk_ConstantTexel(grad_u, grad_v, box_w, box_h, wmax, hmax, &fixed_tx, &fixed_ty));
    ImU8 fixed[4] = { 0, 0, 0, 0 };
    const int const_mask = ImGui_ImplPixwerk_ConstantBytes(grads, box_w, box_h, fixed);
    ImU8 fr = fixed[0], fg = fixed[1], fb = fixed[2], fa = fixed[3];
    const bool const_r = (const_mask & 1) != 0, const_g = (const_mask & 2) != 0, const_b = (const_mask & 4) != 0, const_a = (const_mask & 8) != 0;
    if (fixed_texel && const_r && const_g && const_b && const_a)
    {
        if (texture)
            ImGui_ImplPixwerk_ModulateTexel(*texture, alpha_only, fixed_tx, fixed_ty, &fr, &fg, &fb, &fa);
        if (fa == 0)
            return;
        const ImGui_ImplPixwerk_WordRunBlend* blend = nullptr;
#ifdef IMGUI_IMPL_PIXWERK_SSE2
        ImGui_ImplPixwerk_WordRunBlend prepared;
        if (PixelAccess::IsFast && ImGui_ImplPixwerk_PrepareWordRunBlend(target, fr, fg, fb, fa, &prepared))
            blend = &prepared;
#endif
        int y = ys;
        int first = xs, last = xs;
#ifdef IMGUI_IMPL_PIXWERK_SSE2
        if (box_w <= ImGui_ImplPixwerk_RowsOfFourWidth)
        {
            // Bands of four rows whose runs begin near the box's left edge are walked together;
            // a band whose rows began far from it is followed by rows on their own.
            int band_first = xs;
#ifdef IMGUI_IMPL_PIXWERK_RUNTIME_AVX2
            if (GImGui_ImplPixwerk_HasAvx2)
                for (; y + 7 <= ye && band_first - xs <= ImGui_ImplPixwerk_RowsOfEightReach; y += 8)
                {
                    float rows[3][8];
                    int firsts[8], lasts[8];
                    for (int k = 0; k < 8; k++)
                    {
                        rows[0][k] = e_row[0]; rows[1][k] = e_row[1]; rows[2][k] = e_row[2];
                        e_row[0] += e_dy[0]; e_row[1] += e_dy[1]; e_row[2] += e_dy[2];
                    }
                    ImGui_ImplPixwerk_EdgeRunsOfEight(rows, e_dx, e_cannot_grow, xs, xe, firsts, lasts);
                    IMGUI_IMPL_PIXWERK_COUNT_ROWS_OF_EIGHT(8);
                    band_first = xe + 1;
                    for (int k = 0; k < 8; k++)
                        if (firsts[k] <= lasts[k])
                        {
                            band_first = firsts[k] < band_first ? firsts[k] : band_first;
                            if (texture)
                                IMGUI_IMPL_PIXWERK_COUNT_READ_AHEAD(lasts[k] - firsts[k] + 1);
                            ImGui_ImplPixwerk_BlendTriangleRun<PixelAccess>(target, blend, firsts[k], lasts[k], y + k, fr, fg, fb, fa);
                        }
                    if (band_first > xe)
                        band_first = xs;
                }
#endif
            for (; y + 3 <= ye; y += 4)
            {
                int firsts[4], lasts[4];
                if (band_first - xs <= ImGui_ImplPixwerk_RowsOfFourReach)
                {
                    float rows[3][4];
                    for (int k = 0; k < 4; k++)
                    {
                        rows[0][k] = e_row[0]; rows[1][k] = e_row[1]; rows[2][k] = e_row[2];
                        e_row[0] += e_dy[0]; e_row[1] += e_dy[1]; e_row[2] += e_dy[2];
                    }
                    ImGui_ImplPixwerk_EdgeRunsOfFour(rows, e_dx, e_cannot_grow, xs, xe, firsts, lasts);
                    IMGUI_IMPL_PIXWERK_COUNT_ROWS_OF_FOUR(4);
                }
                else
                    for (int k = 0; k < 4; k++)
                    {
                        if (ImGui_ImplPixwerk_EdgeRun(e_row, e_dx, e_inv_dx, e_cannot_grow, xs, xe, first, &first, &last))
                        {
                            firsts[k] = first;
                            lasts[k] = last;
                        }
                        else
                        {
                            firsts[k] = xe + 1;
                            lasts[k] = xe;
                        }
                        e_row[0] += e_dy[0]; e_row[1] += e_dy[1]; e_row[2] += e_dy[2];
                    }
                band_first = xe + 1;
                for (int k = 0; k < 4; k++)
                    if (firsts[k] <= lasts[k])
                    {
                        band_first = firsts[k] < band_first ? firsts[k] : band_first;
                        if (texture)
                            IMGUI_IMPL_PIXWERK_COUNT_READ_AHEAD(lasts[k] - firsts[k] + 1);
                        ImGui_ImplPixwerk_BlendTriangleRun<PixelAccess>(target, blend, firsts[k], lasts[k], y + k, fr, fg, fb, fa);
                    }
                if (band_first > xe)
                    band_first = xs;
            }
        }
#endif
#ifdef IMGUI_IMPL_PIXWERK_RUNTIME_AVX2
        // Wider boxes: the runs of four rows at a time told from the bounds, each from its row's
        // first column; a row the bounds leave undecided is found on its own.
        if (box_w > ImGui_ImplPixwerk_RowsOfFourWidth && GImGui_ImplPixwerk_HasAvx2)
            for (; y + 3 <= ye; y += 4)
            {
                float e[12];
                int remaining[4], firsts[4], lasts[4];
                ImGui_ImplPixwerk_RunKind kind[4];
                for (int k = 0; k < 4; k++)
                {
                    e[k] = e_row[0]; e[4 + k] = e_row[1]; e[8 + k] = e_row[2];
                    remaining[k] = xe - xs;
                    e_row[0] += e_dy[0]; e_row[1] += e_dy[1]; e_row[2] += e_dy[2];
                }
                ImGui_ImplPixwerk_RunByBounds4(e, e_dx, e_inv_dx, remaining, kind, firsts, lasts);
                IMGUI_IMPL_PIXWERK_COUNT_ROWS_OF_FOUR(4);
                for (int k = 0; k < 4; k++)
                {
                    if (kind[k] == ImGui_ImplPixwerk_RunKind_Found)
                    {
                        IMGUI_IMPL_PIXWERK_COUNT_SKIPPED(firsts[k]);
                        first = xs + firsts[k];
                        last = xs + lasts[k];
                    }
                    else
                    {
                        const float row[3] = { e[k], e[4 + k], e[8 + k] };
                        if (kind[k] == ImGui_ImplPixwerk_RunKind_Empty || !ImGui_ImplPixwerk_EdgeRun(row, e_dx, e_inv_dx, e_cannot_grow, xs, xe, first, &first, &last))
                            continue;
                    }
                    if (texture)
                        IMGUI_IMPL_PIXWERK_COUNT_READ_AHEAD(last - first + 1);
                    ImGui_ImplPixwerk_BlendTriangleRun<PixelAccess>(target, blend, first, last, y + k, fr, fg, fb, fa);
                }
            }
#endif
        for (; y <= ye; y++)
        {
            if (ImGui_ImplPixwerk_EdgeRun(e_row, e_dx, e_inv_dx, e_cannot_grow, xs, xe, first, &first, &last))
            {
                if (texture)
                    IMGUI_IMPL_PIXWERK_COUNT_READ_AHEAD(last - first + 1);
                ImGui_ImplPixwerk_BlendTriangleRun<PixelAccess>(target, blend, first, last, y, fr, fg, fb, fa);
            }
            e_row[0] += e_dy[0]; e_row[1] += e_dy[1]; e_row[2] += e_dy[2];
        }
        return;
    }
    // A fixed texel with varying colour (anti-aliased fringes): read the texel once.
    ImU8 tr = 255, tg = 255, tb = 255, ta = 255;
    if (texture && fixed_texel)
        ImGui_ImplPixwerk_ReadTexel(*texture, alpha_only, fixed_tx, fixed_ty, &tr, &tg, &tb, &ta);
    const bool sample = texture && !fixed_texel;
    // A channel that converts to one byte all over the box is carried as that byte with no steps.
    if (const_r) ImGui_ImplPixwerk_FlattenChannel(&grad_r, fr);
    if (const_g) ImGui_ImplPixwerk_FlattenChannel(&grad_g, fg);
    if (const_b) ImGui_ImplPixwerk_FlattenChannel(&grad_b, fb);
    if (const_a) ImGui_ImplPixwerk_FlattenChannel(&grad_a, fa);

    ImGui_ImplPixwerk_VaryingScan scan;
    scan.Xs = xs; scan.Xe = xe; scan.Ys = ys; scan.Ye = ye; scan.Wmax = wmax; scan.Hmax = hmax;
    scan.Sample = sample;
    scan.Textured = texture != nullptr;
    scan.ColorFixed = const_r && const_g && const_b && !sample;
    scan.TexelWhite = tr == 255 && tg == 255 && tb == 255;
    scan.FixedColor[0] = (ImU8)ImGui_ImplPixwerk_Mul255(fr, tr); scan.FixedColor[1] = (ImU8)ImGui_ImplPixwerk_Mul255(fg, tg); scan.FixedColor[2] = (ImU8)ImGui_ImplPixwerk_Mul255(fb, tb);
    scan.Texel[0] = tr; scan.Texel[1] = tg; scan.Texel[2] = tb; scan.Texel[3] = ta;
    for (int i = 0; i < 3; i++)
    {
        scan.ERow[i] = e_row[i]; scan.EDx[i] = e_dx[i]; scan.EDy[i] = e_dy[i];
        scan.ECannotGrow[i] = e_cannot_grow[i]; scan.EInvDx[i] = e_inv_dx[i];
    }
    const ImGui_ImplPixwerk_Gradient* channels[6] = { &grad_r, &grad_g, &grad_b, &grad_a, &grad_u, &grad_v };
    for (int k = 0; k < 6; k++)
    {
        float* row = k < 4 ? &scan.CRow[k] : &scan.TRow[k - 4];
        float* dx = k < 4 ? &scan.CDx[k] : &scan.TDx[k - 4];
        float* dy = k < 4 ? &scan.CDy[k] : &scan.TDy[k - 4];
        *row = channels[k]->Start; *dx = channels[k]->StepX; *dy = channels[k]->StepY;
    }
#ifdef IMGUI_IMPL_PIXWERK_SSE2
    ImGui_ImplPixwerk_VaryingWordBlend words;
    scan.Words = PixelAccess::IsFast && !sample && ImGui_ImplPixwerk_PrepareVaryingWordBlend(target, texture != nullptr, const_r && const_g && const_b, fixed, scan.Texel, scan.CDx, &words) ? &words : nullptr;
#endif
    // Rows of a narrow box are seldom carried far: they go in groups from the box's edge, or one at
    // a time. A run drawn from known ends starts its edges at FLT_MAX, which steps below
    // 1e30 keep non-negative across the box.
#ifdef IMGUI_IMPL_PIXWERK_SSE2
    if (box_w < ImGui_ImplPixwerk_VaryingGroupWidth() && fabsf(e_dx[0]) < 1e30f && fabsf(e_dx[1]) < 1e30f && fabsf(e_dx[2]) < 1e30f)
    {
        if (sample)
            ImGui_ImplPixwerk_ScanRowsInFours<PixelAccess, true, true>(target, texture, alpha_only, scan);
        else if (scan.CDx[0] != 0.0f || scan.CDx[1] != 0.0f || scan.CDx[2] != 0.0f)
            ImGui_ImplPixwerk_ScanRowsInFours<PixelAccess, true, false>(target, texture, alpha_only, scan);
        else
            ImGui_ImplPixwerk_ScanRowsInFours<PixelAccess, false, false>(target, texture, alpha_only, scan);
    }
    else
#endif
    if (box_w >= ImGui_ImplPixwerk_BatchFromWidth)
        ImGui_ImplPixwerk_ScanRowsInBatches<PixelAccess>(target, texture, alpha_only, scan);
    else
        ImGui_ImplPixwerk_ScanRowsOneByOne<PixelAccess>(target, texture, alpha_only, scan);
}

static void ImGui_ImplPixwerk_RenderTriangleFast(const ImGui_ImplPixwerk_SurfaceInfo& target, const ImGui_ImplPixwerk_SurfaceInfo* texture, bool alpha_only,
                                                 const ImGui_ImplPixwerk_RasterVertex& p0, const ImGui_ImplPixwerk_RasterVertex& p1, const ImGui_ImplPixwerk_RasterVertex& p2,
                                                 int x0, int y0, int x1, int y1)
{
    ImGui_ImplPixwerk_RenderTriangle<ImGui_ImplPixwerk_FastPixelAccess>(target, texture, alpha_only, p0, p1, p2, x0, y0, x1, y1);
}

static void ImGui_ImplPixwerk_RenderTriangleGeneric(const ImGui_ImplPixwerk_SurfaceInfo& target, const ImGui_ImplPixwerk_SurfaceInfo* texture, bool alpha_only,
                                                    const ImGui_ImplPixwerk_RasterVertex& p0, const ImGui_ImplPixwerk_RasterVertex& p1, const ImGui_ImplPixwerk_RasterVertex& p2,
                                                    int x0, int y0, int x1, int y1)
{
    ImGui_ImplPixwerk_RenderTriangle<ImGui_ImplPixwerk_GenericPixelAccess>(target, texture, alpha_only, p0, p1, p2, x0, y0, x1, y1);
}

//-----------------------------------------------------------------------------
// [SECTION] Rectangle fills
//-----------------------------------------------------------------------------

// The four corners of an axis-aligned rectangle, pointing into the converted vertices.
struct ImGui_ImplPixwerk_Quad
{
    const ImGui_ImplPixwerk_RasterVertex* TopLeft;
    const ImGui_ImplPixwerk_RasterVertex* TopRight;
    const ImGui_ImplPixwerk_RasterVertex* BottomRight;
    const ImGui_ImplPixwerk_RasterVertex* BottomLeft;
};

// The pixels whose centres lie in the closed rectangle, within the clip rectangle.
static inline bool ImGui_ImplPixwerk_QuadSpan(const ImGui_ImplPixwerk_Quad& quad, int x0, int y0, int x1, int y1, int* xs, int* xe, int* ys, int* ye)
{
    const int left = ImGui_ImplPixwerk_TruncSaturate(ceilf(quad.TopLeft->X - 0.5f));
    const int right = ImGui_ImplPixwerk_TruncSaturate(floorf(quad.TopRight->X - 0.5f));
    const int top = ImGui_ImplPixwerk_TruncSaturate(ceilf(quad.TopLeft->Y - 0.5f));
    const int bottom = ImGui_ImplPixwerk_TruncSaturate(floorf(quad.BottomLeft->Y - 0.5f));
    *xs = left > x0 ? left : x0;
    *xe = right < x1 - 1 ? right : x1 - 1;
    *ys = top > y0 ? top : y0;
    *ye = bottom < y1 - 1 ? bottom : y1 - 1;
    if (*xe < *xs || *ye < *ys)
        return false;
    IMGUI_IMPL_PIXWERK_COUNT_VISITED((ImS64)(*xe - *xs + 1) * (*ye - *ys + 1));
    return true;
}

// A colour channel of a vertex (a whole number 0 to 255) as a byte: truncated, low 8 bits.
static inline ImU8 ImGui_ImplPixwerk_ColorByte(float value)
{
    if (!(value >= 0.0f) || value >= 4294967296.0f)
        return 0;
    return (ImU8)((ImU32)value & 0xFF);
}

template <typename PixelAccess>
static void ImGui_ImplPixwerk_RenderSolidRect(const ImGui_ImplPixwerk_SurfaceInfo& target, const ImGui_ImplPixwerk_Quad& quad, int x0, int y0, int x1, int y1, ImU8 r, ImU8 g, ImU8 b, ImU8 a)
{
    int xs, xe, ys, ye;
    if (!ImGui_ImplPixwerk_QuadSpan(quad, x0, y0, x1, y1, &xs, &xe, &ys, &ye))
        return;
    if (a == 255)
    {
        // Opaque: packed once, stored without reading the target.
        const ImU32 raw = PixelAccess::PackOpaque(target, r, g, b);
        IMGUI_IMPL_PIXWERK_COUNT_STORED((ImS64)(xe - xs + 1) * (ye - ys + 1));
        for (int y = ys; y <= ye; y++)
            PixelAccess::StoreRun(target, xs, xe, y, raw);
        return;
    }
    if (a == 0)
        return;
    for (int y = ys; y <= ye; y++)
        PixelAccess::BlendRun(target, xs, xe, y, r, g, b, a);
}

// How a textured fill reads texels: through the texture's slots, or, for the two kinds of texture
// Dear ImGui makes (RGBA8888 and Alpha8), with the same functions' bodies inlined. Those two
// address texels directly (Bytes per texel) and are only used for an 8888 texture without the
// alpha-only flag and for an Alpha8 texture, the pairs the frame driver binds.
// ReadAt is ModulateAt for an opaque white vertex colour: Mul255(255, t) == t for every byte t.
struct ImGui_ImplPixwerk_TexelSlots
{
    static inline void Modulate(const ImGui_ImplPixwerk_SurfaceInfo& texture, bool alpha_only, int tx, int ty, ImU8* r, ImU8* g, ImU8* b, ImU8* a)
    {
        ImGui_ImplPixwerk_ModulateTexel(texture, alpha_only, tx, ty, r, g, b, a);
    }
};

struct ImGui_ImplPixwerk_TexelFast32
{
    enum { Bytes = 4 };
    static inline void ModulateAt(const ImGui_ImplPixwerk_SurfaceInfo& texture, bool, const unsigned char* texel, ImU8* r, ImU8* g, ImU8* b, ImU8* a)
    {
        ImU8 tr, tg, tb, ta;
        ReadAt(texture, false, texel, &tr, &tg, &tb, &ta);
        ImGui_ImplPixwerk_MultiplyByTexel(tr, tg, tb, ta, false, r, g, b, a);
    }
    static inline void ReadAt(const ImGui_ImplPixwerk_SurfaceInfo& texture, bool, const unsigned char* texel, ImU8* r, ImU8* g, ImU8* b, ImU8* a)
    {
        ImU32 raw;
        memcpy(&raw, texel, 4);
        ImGui_ImplPixwerk_UnpackFastRGBA(texture.Fast, raw, r, g, b, a);
    }
    static inline void Modulate(const ImGui_ImplPixwerk_SurfaceInfo& texture, bool alpha_only, int tx, int ty, ImU8* r, ImU8* g, ImU8* b, ImU8* a)
    {
        ModulateAt(texture, alpha_only, ImGui_ImplPixwerk_PixelAddress(texture, tx, ty, 4), r, g, b, a);
    }
};

struct ImGui_ImplPixwerk_TexelAlpha8
{
    enum { Bytes = 1 };
    // Its colour reads as white, so only alpha changes whatever the flag says.
    static inline void ModulateAt(const ImGui_ImplPixwerk_SurfaceInfo&, bool, const unsigned char* texel, ImU8* r, ImU8* g, ImU8* b, ImU8* a)
    {
        ImGui_ImplPixwerk_MultiplyByTexel(255, 255, 255, *texel, true, r, g, b, a);
    }
    static inline void ReadAt(const ImGui_ImplPixwerk_SurfaceInfo&, bool, const unsigned char* texel, ImU8*, ImU8*, ImU8*, ImU8* a)
    {
        *a = *texel;
    }
    static inline void Modulate(const ImGui_ImplPixwerk_SurfaceInfo& texture, bool alpha_only, int tx, int ty, ImU8* r, ImU8* g, ImU8* b, ImU8* a)
    {
        ModulateAt(texture, alpha_only, ImGui_ImplPixwerk_PixelAddress(texture, tx, ty, 1), r, g, b, a);
    }
};

// A textured rectangle's texture coordinates: their steps along x and y, and their values
// extended to the framebuffer origin, so that clipping never shifts the texture.
struct ImGui_ImplPixwerk_RectTexCoords
{
    float DuDx, DvDx, DuDy, DvDy;
    float UBase, VBase;
};

static inline ImGui_ImplPixwerk_RectTexCoords ImGui_ImplPixwerk_SetupRectTexCoords(const ImGui_ImplPixwerk_Quad& quad)
{
    const ImGui_ImplPixwerk_RasterVertex& tl = *quad.TopLeft;
    const ImGui_ImplPixwerk_RasterVertex& tr = *quad.TopRight;
    const ImGui_ImplPixwerk_RasterVertex& bl = *quad.BottomLeft;
    ImGui_ImplPixwerk_RectTexCoords tc;
    tc.DuDx = (tr.U - tl.U) / (tr.X - tl.X);
    tc.DvDx = (tr.V - tl.V) / (tr.X - tl.X);
    tc.DuDy = (bl.U - tl.U) / (bl.Y - tl.Y);
    tc.DvDy = (bl.V - tl.V) / (bl.Y - tl.Y);
    tc.UBase = ImGui_ImplPixwerk_Fma(-tl.Y, tc.DuDy, ImGui_ImplPixwerk_Fma(-tl.X, tc.DuDx, tl.U));
    tc.VBase = ImGui_ImplPixwerk_Fma(-tl.Y, tc.DvDy, ImGui_ImplPixwerk_Fma(-tl.X, tc.DvDx, tl.V));
    return tc;
}

// Row by row, pixel after pixel, each texel read just before its pixel is blended: the order in
// which a texture over the framebuffer's own bytes must be read. Sheared mappings, textures read
// through their slots and textures that may not be read ahead take this scan.
template <typename PixelAccess, typename TexelRead>
static void ImGui_ImplPixwerk_ScanTexturedRectInOrder(const ImGui_ImplPixwerk_SurfaceInfo& target, const ImGui_ImplPixwerk_SurfaceInfo& texture, bool alpha_only, const ImGui_ImplPixwerk_Quad& quad, int xs, int xe, int ys, int ye)
{
    const ImGui_ImplPixwerk_RasterVertex& tl = *quad.TopLeft;
    const ImU8 r = ImGui_ImplPixwerk_ColorByte(tl.R), g = ImGui_ImplPixwerk_ColorByte(tl.G), b = ImGui_ImplPixwerk_ColorByte(tl.B), a = ImGui_ImplPixwerk_ColorByte(tl.A);
    const ImGui_ImplPixwerk_RectTexCoords tc = ImGui_ImplPixwerk_SetupRectTexCoords(quad);
    const float dudx = tc.DuDx, dvdx = tc.DvDx, dudy = tc.DuDy, dvdy = tc.DvDy, u_base = tc.UBase, v_base = tc.VBase;
    const int wmax = texture.Width - 1;
    const int hmax = texture.Height - 1;

    PixelAccess access;
    for (int y = ys; y <= ye; y++)
    {
        const float px = (float)xs + 0.5f;
        const float py = (float)y + 0.5f;
        float u = ImGui_ImplPixwerk_Fma(py, dudy, ImGui_ImplPixwerk_Fma(px, dudx, u_base));
        float v = ImGui_ImplPixwerk_Fma(py, dvdy, ImGui_ImplPixwerk_Fma(px, dvdx, v_base));
        // Glyphs and upright images do not change v along a row (adding 0 keeps v, and -0 and +0
        // select the same texel), so their texel row is found once per row.
        const int row_ty = ImGui_ImplPixwerk_TexelIndex(v, hmax);
        const bool fixed_row = dvdx == 0.0f;
        access.BeginRow(target, xs, y);
        for (int x = xs; x <= xe; x++)
        {
            ImU8 cr = r, cg = g, cb = b, ca = a;
            TexelRead::Modulate(texture, alpha_only, ImGui_ImplPixwerk_TexelIndex(u, wmax), fixed_row ? row_ty : ImGui_ImplPixwerk_TexelIndex(v, hmax), &cr, &cg, &cb, &ca);
            access.Blend(target, x, y, cr, cg, cb, ca);
            access.Advance();
            u += dudx;
            v += dvdx;
        }
    }
}

// Texel columns the walk below keeps (8 bytes each, on the stack). Wide rows are walked out of row
// order 512 columns at a time (wider chunks lost nearest-colour memo hits on wide images); on a
// palette the program maps, rows stay in order and all the kept columns are found once.
static const int ImGui_ImplPixwerk_TexelColumnChunk = 512;
static const int ImGui_ImplPixwerk_TexelColumnsKept = 1024;

// Four texels at a time of an opaque white colour: only the fast target with an 8888 texture has
// them (see below); everything else goes one pixel after the other.
template <typename PixelAccess, typename TexelRead>
static inline int ImGui_ImplPixwerk_BlendTexelsWhite(PixelAccess*, TexelRead*, const ImGui_ImplPixwerk_SurfaceInfo&, const ImGui_ImplPixwerk_SurfaceInfo&, const unsigned char*, const ImS64*, int, int, int)
{
    return 0;
}

#ifdef IMGUI_IMPL_PIXWERK_SSE2
// A template, so that builds without the pixel counters do not see an unused function.
template <bool Opaque>
static inline int ImGui_ImplPixwerk_CountAlphaOf4(const ImU32* raw, int shift)
{
    int n = 0;
    for (int k = 0; k < 4; k++)
    {
        const ImU32 alpha = (raw[k] >> shift) & 0xFF;
        n += Opaque ? (alpha == 255) : (alpha != 0 && alpha != 255);
    }
    return n;
}

// Four texels into one register without a round trip through memory, which would stall on four
// small stores read back as one wide load; raw keeps them for the counters.
static IMGUI_IMPL_PIXWERK_INLINE __m128i ImGui_ImplPixwerk_GatherTexels4(const unsigned char* texels, const ImS64* offsets, ImU32* raw)
{
    for (int k = 0; k < 4; k++)
        memcpy(&raw[k], texels + offsets[k], 4);
    const __m128i lo = _mm_unpacklo_epi32(_mm_cvtsi32_si128((int)raw[0]), _mm_cvtsi32_si128((int)raw[1]));
    const __m128i hi = _mm_unpacklo_epi32(_mm_cvtsi32_si128((int)raw[2]), _mm_cvtsi32_si128((int)raw[3]));
    return _mm_unpacklo_epi64(lo, hi);
}

// The texel, moved to the target's byte layout, is the colour and its alpha the pixel's alpha. The
// blend is the one-colour run's, per pixel: Mul255(c, a) + Mul255(d, 255 - a) in 16-bit lanes, and
// with the alpha byte of the colour set to 255, Mul255(255, a) == a gives a + Mul255(da, 255 - a).
// Alpha 255 yields the texel and alpha 0 the target unchanged (Mul255(x, 255) == x), as the
// pixel-by-pixel path does by storing or skipping.
// A word target without alpha has its fourth byte where AlphaByte says: the texel's alpha is
// carried there through the blend, then that byte is stored as 0 as the packed colour has it, and
// pixels under a texel of alpha 0 keep all four bytes, since the pixel-by-pixel path skips them.
template <int AlphaByte, bool TargetHasAlpha>
static int ImGui_ImplPixwerk_BlendTexelsWhite4(const ImGui_ImplPixwerk_SurfaceInfo& target, const ImGui_ImplPixwerk_SurfaceInfo& texture, const unsigned char* texels, const ImS64* offsets, int count, ImU32* word)
{
    const ImGui_ImplPixwerk_FastFormat32& tf = texture.Fast;
    const ImGui_ImplPixwerk_FastFormat32& df = target.Fast;
    const int alpha_shift = AlphaByte * 8;
    const ImU32 alpha_mask = 0xFFu << alpha_shift;
    const bool same_layout = tf.RShift == df.RShift && tf.GShift == df.GShift && tf.BShift == df.BShift && tf.AShift == alpha_shift;
    const __m128i zero = _mm_setzero_si128(), byte = _mm_set1_epi32(0xFF);
    const __m128i rs = _mm_cvtsi32_si128(tf.RShift), gs = _mm_cvtsi32_si128(tf.GShift), bs = _mm_cvtsi32_si128(tf.BShift), as = _mm_cvtsi32_si128(tf.AShift);
    const __m128i rd = _mm_cvtsi32_si128(df.RShift), gd = _mm_cvtsi32_si128(df.GShift), bd = _mm_cvtsi32_si128(df.BShift), ad = _mm_cvtsi32_si128(alpha_shift);
    const __m128i alpha_lanes = _mm_unpacklo_epi8(_mm_set1_epi32((int)alpha_mask), zero);
    const __m128i colour_bytes = _mm_set1_epi32((int)~alpha_mask), alpha_bytes = _mm_set1_epi32((int)alpha_mask);
    const __m128i half = _mm_set1_epi16(128), full = _mm_set1_epi16(255);
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        ImU32 raw[4];
        __m128i t = ImGui_ImplPixwerk_GatherTexels4(texels, offsets + i, raw);
        if (!same_layout)
            t = _mm_or_si128(_mm_or_si128(_mm_sll_epi32(_mm_and_si128(_mm_srl_epi32(t, rs), byte), rd), _mm_sll_epi32(_mm_and_si128(_mm_srl_epi32(t, gs), byte), gd)),
                             _mm_or_si128(_mm_sll_epi32(_mm_and_si128(_mm_srl_epi32(t, bs), byte), bd), _mm_sll_epi32(_mm_and_si128(_mm_srl_epi32(t, as), byte), ad)));
        IMGUI_IMPL_PIXWERK_COUNT_STORED(ImGui_ImplPixwerk_CountAlphaOf4<true>(raw, tf.AShift));
        IMGUI_IMPL_PIXWERK_COUNT_BLENDED(ImGui_ImplPixwerk_CountAlphaOf4<false>(raw, tf.AShift));
        IMGUI_IMPL_PIXWERK_COUNT_READ_AHEAD(4);
        IMGUI_IMPL_PIXWERK_COUNT_GROUPED(4);
        // Four clear texels (most of a glyph) leave the pixels as they are; four opaque ones are the pixels.
        const __m128i alpha = _mm_and_si128(t, alpha_bytes);
        const int clear = _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero));
        if (clear == 0xFFFF)
            continue;
        if (clear == 0 && _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, alpha_bytes)) == 0xFFFF)
        {
            _mm_storeu_si128((__m128i*)(void*)(word + i), TargetHasAlpha ? t : _mm_and_si128(t, colour_bytes));
            continue;
        }
        const __m128i d = _mm_loadu_si128((const __m128i*)(const void*)(word + i));
        __m128i out[2];
        for (int h = 0; h < 2; h++)
        {
            const __m128i s16 = h == 0 ? _mm_unpacklo_epi8(t, zero) : _mm_unpackhi_epi8(t, zero);
            const __m128i d16 = h == 0 ? _mm_unpacklo_epi8(d, zero) : _mm_unpackhi_epi8(d, zero);
            const __m128i a16 = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, AlphaByte * 0x55), AlphaByte * 0x55);
            __m128i x = _mm_add_epi16(_mm_mullo_epi16(_mm_or_si128(s16, alpha_lanes), a16), half);
            __m128i y = _mm_add_epi16(_mm_mullo_epi16(d16, _mm_sub_epi16(full, a16)), half);
            x = _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
            y = _mm_srli_epi16(_mm_add_epi16(y, _mm_srli_epi16(y, 8)), 8);
            out[h] = _mm_add_epi16(x, y);
        }
        __m128i blended = _mm_packus_epi16(out[0], out[1]);
        if (!TargetHasAlpha)
        {
            const __m128i skipped = _mm_cmpeq_epi32(alpha, zero);
            blended = _mm_or_si128(_mm_andnot_si128(skipped, _mm_and_si128(blended, colour_bytes)), _mm_and_si128(skipped, d));
        }
        _mm_storeu_si128((__m128i*)(void*)(word + i), blended);
    }
    return i;
}

// Shorter spans (a glyph's row) go pixel by pixel: setting up the four-texel blend costs more there.
static const int ImGui_ImplPixwerk_WhiteGroupMinimum = 16;

// The byte of a word target without alpha that no colour names.
static inline int ImGui_ImplPixwerk_UnusedByte(const ImGui_ImplPixwerk_FastFormat32& fast)
{
    return (6 - fast.RShift / 8 - fast.GShift / 8 - fast.BShift / 8);
}

// Word targets with alpha are the four 8888 built-ins: alpha is their lowest or highest byte. Of
// the word targets without alpha, those whose unused byte is the lowest or highest come here too.
static inline int ImGui_ImplPixwerk_BlendTexelsWhite(ImGui_ImplPixwerk_FastPixelAccess*, ImGui_ImplPixwerk_TexelFast32*, const ImGui_ImplPixwerk_SurfaceInfo& target, const ImGui_ImplPixwerk_SurfaceInfo& texture,
    const unsigned char* texels, const ImS64* offsets, int count, int x, int y)
{
    if (count < ImGui_ImplPixwerk_WhiteGroupMinimum || !ImGui_ImplPixwerk_HasByteChannels(texture.Fast))
        return 0;
    ImU32* word = reinterpret_cast<ImU32*>(ImGui_ImplPixwerk_PixelAddress(target, x, y, 4));
    if (ImGui_ImplPixwerk_HasByteChannels(target.Fast))
        return target.Fast.AShift == 0 ? ImGui_ImplPixwerk_BlendTexelsWhite4<0, true>(target, texture, texels, offsets, count, word)
                                       : ImGui_ImplPixwerk_BlendTexelsWhite4<3, true>(target, texture, texels, offsets, count, word);
    if (!ImGui_ImplPixwerk_IsByteWordWithoutAlpha(target.Fast))
        return 0;
    const int unused = ImGui_ImplPixwerk_UnusedByte(target.Fast);
    if (unused == 0)
        return ImGui_ImplPixwerk_BlendTexelsWhite4<0, false>(target, texture, texels, offsets, count, word);
    if (unused == 3)
        return ImGui_ImplPixwerk_BlendTexelsWhite4<3, false>(target, texture, texels, offsets, count, word);
    return 0;
}
#endif

// An 8888 texture at an opaque white colour onto a fixed layout: what a pixel receives is a function
// of its texel alone, or of its texel and its own raw value when the texel is translucent, so a
// texel repeated over a uniform background (a magnified image) is packed or blended once. Every
// texel and pixel is still read in its turn, and a program that maps the palette colours still
// sees every pixel's colour, in order: only the blend before its call is reused.
template <typename Codec, bool ProgramMaps>
static void ImGui_ImplPixwerk_BlendTexelsWhiteCodec(const ImGui_ImplPixwerk_SurfaceInfo& target, const ImGui_ImplPixwerk_SurfaceInfo& texture, const unsigned char* texels, const ImS64* offsets, int count, int x, int y)
{
    const bool program_maps = ProgramMaps;
    const ImGui_ImplPixwerk_FastFormat32 tf = texture.Fast;
    unsigned char* pixel = ImGui_ImplPixwerk_PixelAddress(target, x, y, Codec::Bytes);
    bool have_opaque = false, have_blend = false;
    ImU32 opaque_texel = 0, opaque_out = 0, blend_texel = 0, blend_in = 0, blend_out = 0;
    ImU8 br = 0, bg = 0, bb = 0, ba = 0;
    for (int i = 0; i < count; i++, pixel += Codec::Bytes)
    {
        ImU32 texel;
        memcpy(&texel, texels + offsets[i], 4);
        ImU8 r, g, b, a;
        ImGui_ImplPixwerk_UnpackFastRGBA(tf, texel, &r, &g, &b, &a);
        if (a == 0)
            continue;
        if (a == 255)
        {
            IMGUI_IMPL_PIXWERK_COUNT_STORED(1);
            if (program_maps || !have_opaque || texel != opaque_texel)
            {
                opaque_out = Codec::Pack(target, r, g, b, 255);
                opaque_texel = texel;
                have_opaque = true;
            }
            ImGui_ImplPixwerk_StorePixelBytes<Codec::Bytes>(pixel, opaque_out);
            continue;
        }
        IMGUI_IMPL_PIXWERK_COUNT_BLENDED(1);
        const ImU32 in = ImGui_ImplPixwerk_LoadPixelBytes<Codec::Bytes>(pixel);
        const bool same = have_blend && texel == blend_texel && in == blend_in;
        if (!same)
        {
            ImU8 dr, dg, db, da;
            Codec::Unpack(target, in, &dr, &dg, &db, &da);
            ImGui_ImplPixwerk_BlendChannels(r, g, b, a, dr, dg, db, da, target.HasAlpha, &br, &bg, &bb, &ba);
            blend_texel = texel;
            blend_in = in;
            have_blend = true;
        }
        if (!same || program_maps)
            blend_out = Codec::Pack(target, br, bg, bb, ba);
        ImGui_ImplPixwerk_StorePixelBytes<Codec::Bytes>(pixel, blend_out);
    }
}

// Groups of texels ahead of the pixel-by-pixel codec loop: only RGB565 has them (below).
template <typename Codec>
static inline int ImGui_ImplPixwerk_BlendTexelsWhiteGroups(Codec*, const ImGui_ImplPixwerk_SurfaceInfo&, const unsigned char*, const ImS64*, int, unsigned char*)
{
    return 0;
}

#ifdef IMGUI_IMPL_PIXWERK_SSE2
// One channel of eight texels, one per 16-bit lane.
static inline __m128i ImGui_ImplPixwerk_TexelChannel8(__m128i t0, __m128i t1, __m128i shift)
{
    const __m128i byte = _mm_set1_epi32(0xFF);
    return _mm_packs_epi32(_mm_and_si128(_mm_srl_epi32(t0, shift), byte), _mm_and_si128(_mm_srl_epi32(t1, shift), byte));
}

// Eight RGB565 pixels at a time: the texel's bytes are the colour, its alpha the pixel's alpha, and
// the blend the run's below. Alpha 255 gives the texel narrowed (Mul255(c, 255) == c and the
// pixel's term is 0), so eight opaque texels are narrowed without reading the pixels, and pixels
// under texels of alpha 0 are left as they are.
static inline int ImGui_ImplPixwerk_BlendTexelsWhiteGroups(ImGui_ImplPixwerk_CodecRGB565*, const ImGui_ImplPixwerk_SurfaceInfo& texture, const unsigned char* texels, const ImS64* offsets, int count, unsigned char* pixel)
{
    if (count < ImGui_ImplPixwerk_WhiteGroupMinimum || !ImGui_ImplPixwerk_HasByteChannels(texture.Fast))
        return 0;
    const ImGui_ImplPixwerk_FastFormat32& tf = texture.Fast;
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
    const __m128i rs = _mm_cvtsi32_si128(tf.RShift), gs = _mm_cvtsi32_si128(tf.GShift), bs = _mm_cvtsi32_si128(tf.BShift), as = _mm_cvtsi32_si128(tf.AShift);
    int i = 0;
    for (; i + 8 <= count; i += 8, pixel += 16)
    {
        ImU32 raw[8];
        const __m128i t0 = ImGui_ImplPixwerk_GatherTexels4(texels, offsets + i, raw);
        const __m128i t1 = ImGui_ImplPixwerk_GatherTexels4(texels, offsets + i + 4, raw + 4);
        IMGUI_IMPL_PIXWERK_COUNT_STORED(ImGui_ImplPixwerk_CountAlphaOf4<true>(raw, tf.AShift) + ImGui_ImplPixwerk_CountAlphaOf4<true>(raw + 4, tf.AShift));
        IMGUI_IMPL_PIXWERK_COUNT_BLENDED(ImGui_ImplPixwerk_CountAlphaOf4<false>(raw, tf.AShift) + ImGui_ImplPixwerk_CountAlphaOf4<false>(raw + 4, tf.AShift));
        IMGUI_IMPL_PIXWERK_COUNT_READ_AHEAD(8);
        IMGUI_IMPL_PIXWERK_COUNT_GROUPED(8);
        const __m128i a = ImGui_ImplPixwerk_TexelChannel8(t0, t1, as);
        const __m128i clear = _mm_cmpeq_epi16(a, zero);
        if (_mm_movemask_epi8(clear) == 0xFFFF)
            continue;
        const __m128i r = ImGui_ImplPixwerk_TexelChannel8(t0, t1, rs), g = ImGui_ImplPixwerk_TexelChannel8(t0, t1, gs), b = ImGui_ImplPixwerk_TexelChannel8(t0, t1, bs);
        __m128i out;
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(a, full)) == 0xFFFF)
            out = ImGui_ImplPixwerk_PackRGB565Lanes(r, g, b);
        else
        {
            const __m128i d = _mm_loadu_si128((const __m128i*)(const void*)pixel);
            out = ImGui_ImplPixwerk_BlendRGB565Lanes(d, ImGui_ImplPixwerk_Mul255Lanes(r, a), ImGui_ImplPixwerk_Mul255Lanes(g, a), ImGui_ImplPixwerk_Mul255Lanes(b, a), _mm_sub_epi16(full, a));
            out = _mm_or_si128(_mm_andnot_si128(clear, out), _mm_and_si128(clear, d));
        }
        _mm_storeu_si128((__m128i*)(void*)pixel, out);
    }
    return i;
}
#endif

// The same for an RGBA8888 texture (Dear ImGui's own and most images) on an 8-bit palette the
// program maps, with the texel's byte order fixed and nothing but the program's call in the loop
// kept from one pixel to the next: the callback's calls are those of the loop above.
static void ImGui_ImplPixwerk_BlendTexelsWhiteMappedByProgram(const ImGui_ImplPixwerk_SurfaceInfo& target, const unsigned char* texels, const ImS64* offsets, int count, int x, int y)
{
    const ImGui_ImplPixwerk_PixelFormat* format = target.Format;
    ImU32 (*const map)(const ImGui_ImplPixwerk_PixelFormat*, ImU8, ImU8, ImU8, ImU8) = format->MapPaletteColor;
    const bool has_alpha = target.HasAlpha;
    unsigned char* pixel = ImGui_ImplPixwerk_PixelAddress(target, x, y, 1);
    bool have_blend = false;
    ImU32 blend_texel = 0, blend_in = 0;
    ImU8 br = 0, bg = 0, bb = 0, ba = 0;
    for (int i = 0; i < count; i++)
    {
        ImU32 texel;
        memcpy(&texel, texels + offsets[i], 4);
        const ImU8 a = (ImU8)(texel >> 24);
        if (a == 0)
            continue;
        if (a == 255)
        {
            IMGUI_IMPL_PIXWERK_COUNT_STORED(1);
            pixel[i] = (unsigned char)map(format, (ImU8)texel, (ImU8)(texel >> 8), (ImU8)(texel >> 16), 255);
            continue;
        }
        IMGUI_IMPL_PIXWERK_COUNT_BLENDED(1);
        const ImU32 in = pixel[i];
        if (!have_blend || texel != blend_texel || in != blend_in)
        {
            ImU8 dr, dg, db, da;
            ImGui_ImplPixwerk_UnpackIndexed(format, in, &dr, &dg, &db, &da);
            ImGui_ImplPixwerk_BlendChannels((ImU8)texel, (ImU8)(texel >> 8), (ImU8)(texel >> 16), a, dr, dg, db, da, has_alpha, &br, &bg, &bb, &ba);
            blend_texel = texel;
            blend_in = in;
            have_blend = true;
        }
        pixel[i] = (unsigned char)map(format, br, bg, bb, ba);
    }
}

template <typename Codec>
static inline int ImGui_ImplPixwerk_BlendTexelsWhite(ImGui_ImplPixwerk_CodecPixelAccess<Codec>*, ImGui_ImplPixwerk_TexelFast32*, const ImGui_ImplPixwerk_SurfaceInfo& target, const ImGui_ImplPixwerk_SurfaceInfo& texture,
    const unsigned char* texels, const ImS64* offsets, int count, int x, int y)
{
    const int done = ImGui_ImplPixwerk_BlendTexelsWhiteGroups((Codec*)nullptr, texture, texels, offsets, count, ImGui_ImplPixwerk_PixelAddress(target, x, y, Codec::Bytes));
    if (Codec::Bytes == 1 && ImGui_ImplPixwerk_CallsProgramPalette(target) && texture.FormatClass == ImGui_ImplPixwerk_FormatClass_RGBA8888)
        ImGui_ImplPixwerk_BlendTexelsWhiteMappedByProgram(target, texels, offsets, count, x, y);
    else if (ImGui_ImplPixwerk_CallsProgramPalette(target))
        ImGui_ImplPixwerk_BlendTexelsWhiteCodec<Codec, true>(target, texture, texels, offsets + done, count - done, x + done, y);
    else
        ImGui_ImplPixwerk_BlendTexelsWhiteCodec<Codec, false>(target, texture, texels, offsets + done, count - done, x + done, y);
    return count;
}

// The texel offsets of the next `count` columns, walking the column coordinate along.
static IMGUI_IMPL_PIXWERK_INLINE void ImGui_ImplPixwerk_FindTexelColumns(ImS64* offsets, int count, float* col, float col_dx, int col_max, ImS64 col_stride)
{
    for (int i = 0; i < count; i++)
    {
        offsets[i] = (ImS64)ImGui_ImplPixwerk_TexelIndex(*col, col_max) * col_stride;
        *col += col_dx;
    }
}

template <typename PixelAccess, typename TexelRead, bool White>
static inline void ImGui_ImplPixwerk_TexelSpan(const ImGui_ImplPixwerk_SurfaceInfo& target, const ImGui_ImplPixwerk_SurfaceInfo& texture, bool alpha_only, PixelAccess& access,
    const unsigned char* texels, const ImS64* offsets, int count, int x, int y, ImU8 r, ImU8 g, ImU8 b, ImU8 a)
{
    const int done = White ? ImGui_ImplPixwerk_BlendTexelsWhite((PixelAccess*)nullptr, (TexelRead*)nullptr, target, texture, texels, offsets, count, x, y) : 0;
    access.BeginRow(target, x + done, y);
    for (int i = done; i < count; i++)
    {
        ImU8 cr = r, cg = g, cb = b, ca = a;
        if (White)
            TexelRead::ReadAt(texture, alpha_only, texels + offsets[i], &cr, &cg, &cb, &ca);
        else
            TexelRead::ModulateAt(texture, alpha_only, texels + offsets[i], &cr, &cg, &cb, &ca);
        access.Blend(target, x + i, y, cr, cg, cb, ca);
        access.Advance();
    }
}

template <typename PixelAccess, typename TexelRead>
static IMGUI_IMPL_PIXWERK_INLINE void ImGui_ImplPixwerk_TexelSpanOfColour(bool white, const ImGui_ImplPixwerk_SurfaceInfo& target, const ImGui_ImplPixwerk_SurfaceInfo& texture, bool alpha_only, PixelAccess& access,
    const unsigned char* texels, const ImS64* offsets, int count, int x, int y, ImU8 r, ImU8 g, ImU8 b, ImU8 a)
{
    if (white)
        ImGui_ImplPixwerk_TexelSpan<PixelAccess, TexelRead, true>(target, texture, alpha_only, access, texels, offsets, count, x, y, r, g, b, a);
    else
        ImGui_ImplPixwerk_TexelSpan<PixelAccess, TexelRead, false>(target, texture, alpha_only, access, texels, offsets, count, x, y, r, g, b, a);
}

// Upright images and glyphs (dudy == 0, dvdx == 0) walk the same u sequence on every row: the row
// start fma(py, dudy, fma(px, dudx, u_base)) is the inner value for the finite py, up to the sign
// of a zero, and +0 and -0 reach the same texels. So each column's texel is found once per
// rectangle and the texel row once per row; a quarter turn (dudx == 0, dvdy == 0) swaps u and v.
template <typename PixelAccess, typename TexelRead>
static void ImGui_ImplPixwerk_ScanTexturedRect(const ImGui_ImplPixwerk_SurfaceInfo& target, const ImGui_ImplPixwerk_SurfaceInfo& texture, bool alpha_only, const ImGui_ImplPixwerk_Quad& quad, int xs, int xe, int ys, int ye)
{
    const ImGui_ImplPixwerk_RasterVertex& tl = *quad.TopLeft;
    const ImGui_ImplPixwerk_RectTexCoords tc = ImGui_ImplPixwerk_SetupRectTexCoords(quad);
    const float dudx = tc.DuDx, dvdx = tc.DvDx, dudy = tc.DuDy, dvdy = tc.DvDy, u_base = tc.UBase, v_base = tc.VBase;
    const bool upright = dudy == 0.0f && dvdx == 0.0f;
    const bool turned = dvdy == 0.0f && dudx == 0.0f;
    // Rows wider than one chunk are written chunk by chunk, out of row order, unless a program's
    // palette callback would see that order: then each row finds its columns' texels again.
    const int chunk = ImGui_ImplPixwerk_CallsProgramPalette(target) ? ImGui_ImplPixwerk_TexelColumnsKept : ImGui_ImplPixwerk_TexelColumnChunk;
    const bool program_sees_order = ImGui_ImplPixwerk_CallsProgramPalette(target) && xe - xs >= chunk;
    if (!upright && !turned)
    {
        ImGui_ImplPixwerk_ScanTexturedRectInOrder<PixelAccess, TexelRead>(target, texture, alpha_only, quad, xs, xe, ys, ye);
        return;
    }
    const ImU8 r = ImGui_ImplPixwerk_ColorByte(tl.R), g = ImGui_ImplPixwerk_ColorByte(tl.G), b = ImGui_ImplPixwerk_ColorByte(tl.B), a = ImGui_ImplPixwerk_ColorByte(tl.A);
    const bool white = r == 255 && g == 255 && b == 255 && a == 255;
    const int wmax = texture.Width - 1;
    const int hmax = texture.Height - 1;

    // "Column" is the coordinate that changes along a row, "row" the one fixed for a row.
    const float col_base = upright ? u_base : v_base, col_dx = upright ? dudx : dvdx, col_dy = upright ? dudy : dvdy;
    const float row_base = upright ? v_base : u_base, row_dx = upright ? dvdx : dudx, row_dy = upright ? dvdy : dudy;
    const int col_max = upright ? wmax : hmax, row_max = upright ? hmax : wmax;
    const ImS64 col_stride = upright ? (ImS64)TexelRead::Bytes : (ImS64)texture.Pitch;
    const ImS64 row_stride = upright ? (ImS64)texture.Pitch : (ImS64)TexelRead::Bytes;
    const float px = (float)xs + 0.5f;
    const float row_inner = ImGui_ImplPixwerk_Fma(px, row_dx, row_base);

    // Local copies: stores into the framebuffer could alias the callers' records, which would make
    // the compiler reload every mask and shift for every pixel.
    const ImGui_ImplPixwerk_SurfaceInfo target_local = target;
    const ImGui_ImplPixwerk_SurfaceInfo texture_local = texture;
    ImS64 offsets[ImGui_ImplPixwerk_TexelColumnsKept];
    const float col_start = ImGui_ImplPixwerk_Fma((float)ys + 0.5f, col_dy, ImGui_ImplPixwerk_Fma(px, col_dx, col_base));
    PixelAccess access;
    if (program_sees_order)
    {
        // The same column values, added up again from the same start on every row.
        for (int y = ys; y <= ye; y++)
        {
            const float py = (float)y + 0.5f;
            const int row = ImGui_ImplPixwerk_TexelIndex(ImGui_ImplPixwerk_Fma(py, row_dy, row_inner), row_max);
            const unsigned char* texels = texture_local.Pixels + (ImS64)row * row_stride;
            float col = col_start;
            for (int cx = xs, count = 0; cx <= xe; cx += count)
            {
                count = xe - cx < chunk ? xe - cx + 1 : chunk;
                ImGui_ImplPixwerk_FindTexelColumns(offsets, count, &col, col_dx, col_max, col_stride);
                ImGui_ImplPixwerk_TexelSpanOfColour<PixelAccess, TexelRead>(white, target_local, texture_local, alpha_only, access, texels, offsets, count, cx, y, r, g, b, a);
            }
        }
        return;
    }
    if (xe - xs >= chunk && ye > ys)
        IMGUI_IMPL_PIXWERK_COUNT_READ_AHEAD((ImS64)(xe - xs + 1) * (ye - ys + 1));     // chunk by chunk: out of row order
    float col = col_start;
    for (int cx = xs, count = 0; cx <= xe; cx += count)
    {
        count = xe - cx < chunk ? xe - cx + 1 : chunk;
        ImGui_ImplPixwerk_FindTexelColumns(offsets, count, &col, col_dx, col_max, col_stride);
        for (int y = ys; y <= ye; y++)
        {
            const float py = (float)y + 0.5f;
            const int row = ImGui_ImplPixwerk_TexelIndex(ImGui_ImplPixwerk_Fma(py, row_dy, row_inner), row_max);
            const unsigned char* texels = texture_local.Pixels + (ImS64)row * row_stride;
            ImGui_ImplPixwerk_TexelSpanOfColour<PixelAccess, TexelRead>(white, target_local, texture_local, alpha_only, access, texels, offsets, count, cx, y, r, g, b, a);
        }
    }
}

static void ImGui_ImplPixwerk_RenderSolidRectFast(const ImGui_ImplPixwerk_SurfaceInfo& target, const ImGui_ImplPixwerk_Quad& quad, int x0, int y0, int x1, int y1, ImU8 r, ImU8 g, ImU8 b, ImU8 a)
{
    ImGui_ImplPixwerk_RenderSolidRect<ImGui_ImplPixwerk_FastPixelAccess>(target, quad, x0, y0, x1, y1, r, g, b, a);
}

static void ImGui_ImplPixwerk_RenderSolidRectGeneric(const ImGui_ImplPixwerk_SurfaceInfo& target, const ImGui_ImplPixwerk_Quad& quad, int x0, int y0, int x1, int y1, ImU8 r, ImU8 g, ImU8 b, ImU8 a)
{
    ImGui_ImplPixwerk_RenderSolidRect<ImGui_ImplPixwerk_GenericPixelAccess>(target, quad, x0, y0, x1, y1, r, g, b, a);
}

template <typename PixelAccess>
static void ImGui_ImplPixwerk_RenderTexturedRect(const ImGui_ImplPixwerk_SurfaceInfo& target, const ImGui_ImplPixwerk_SurfaceInfo& texture, bool alpha_only, const ImGui_ImplPixwerk_Quad& quad, int x0, int y0, int x1, int y1)
{
    int xs, xe, ys, ye;
    if (!ImGui_ImplPixwerk_QuadSpan(quad, x0, y0, x1, y1, &xs, &xe, &ys, &ye))
        return;
    const bool ahead = ImGui_ImplPixwerk_CanReadTexelsAhead(texture);
    if (ahead && texture.FormatClass <= ImGui_ImplPixwerk_FormatClass_ABGR8888 && !alpha_only)
        ImGui_ImplPixwerk_ScanTexturedRect<PixelAccess, ImGui_ImplPixwerk_TexelFast32>(target, texture, alpha_only, quad, xs, xe, ys, ye);
    else if (ahead && texture.FormatClass == ImGui_ImplPixwerk_FormatClass_Alpha8)
        ImGui_ImplPixwerk_ScanTexturedRect<PixelAccess, ImGui_ImplPixwerk_TexelAlpha8>(target, texture, alpha_only, quad, xs, xe, ys, ye);
    else
        ImGui_ImplPixwerk_ScanTexturedRectInOrder<PixelAccess, ImGui_ImplPixwerk_TexelSlots>(target, texture, alpha_only, quad, xs, xe, ys, ye);
}

static void ImGui_ImplPixwerk_RenderTexturedRectFast(const ImGui_ImplPixwerk_SurfaceInfo& target, const ImGui_ImplPixwerk_SurfaceInfo& texture, bool alpha_only, const ImGui_ImplPixwerk_Quad& quad, int x0, int y0, int x1, int y1)
{
    ImGui_ImplPixwerk_RenderTexturedRect<ImGui_ImplPixwerk_FastPixelAccess>(target, texture, alpha_only, quad, x0, y0, x1, y1);
}

static void ImGui_ImplPixwerk_RenderTexturedRectGeneric(const ImGui_ImplPixwerk_SurfaceInfo& target, const ImGui_ImplPixwerk_SurfaceInfo& texture, bool alpha_only, const ImGui_ImplPixwerk_Quad& quad, int x0, int y0, int x1, int y1)
{
    ImGui_ImplPixwerk_RenderTexturedRect<ImGui_ImplPixwerk_GenericPixelAccess>(target, texture, alpha_only, quad, x0, y0, x1, y1);
}

//-----------------------------------------------------------------------------
// [SECTION] Rectangle detection
//-----------------------------------------------------------------------------

static inline bool ImGui_ImplPixwerk_NearEqual(float a, float b)
{
    return fabsf(a - b) <= 1e-4f;  // false when either is NaN
}

static inline bool ImGui_ImplPixwerk_SameColor(const ImGui_ImplPixwerk_RasterVertex& p, const ImGui_ImplPixwerk_RasterVertex& q)
{
    return p.R == q.R && p.G == q.G && p.B == q.B && p.A == q.A;
}

// Six indices naming exactly four distinct vertices at the corners of an axis-aligned box.
// The triangles they form are not examined: any order, winding or pairing stands for the box.
static bool ImGui_ImplPixwerk_DetectQuad(const ImGui_ImplPixwerk_RasterVertex* vertices, const ImDrawIdx* indices, int vtx_offset, ImU32 first, ImGui_ImplPixwerk_Quad* quad)
{
    int numbers[4];
    int count = 0;
    for (int j = 0; j < 6; j++)
    {
        // Wrapping unsigned sum: the draw data guarantees it names a vertex, and no signed overflow can occur.
        const int n = (int)((ImU32)vtx_offset + (ImU32)indices[first + (ImU32)j]);
        bool seen = false;
        for (int k = 0; k < count; k++)
            if (numbers[k] == n)
                seen = true;
        if (seen)
            continue;
        if (count == 4)
            return false;
        numbers[count++] = n;
    }
    if (count != 4)
        return false;

    const ImGui_ImplPixwerk_RasterVertex* corners[4] = { &vertices[numbers[0]], &vertices[numbers[1]], &vertices[numbers[2]], &vertices[numbers[3]] };
    float min_x = corners[0]->X, max_x = corners[0]->X, min_y = corners[0]->Y, max_y = corners[0]->Y;
    for (int k = 1; k < 4; k++)
    {
        if (corners[k]->X < min_x) min_x = corners[k]->X;
        if (max_x < corners[k]->X) max_x = corners[k]->X;
        if (corners[k]->Y < min_y) min_y = corners[k]->Y;
        if (max_y < corners[k]->Y) max_y = corners[k]->Y;
    }
    if (!(max_x > min_x) || !(max_y > min_y))
        return false;

    quad->TopLeft = quad->TopRight = quad->BottomRight = quad->BottomLeft = nullptr;
    for (int k = 0; k < 4; k++)
    {
        const ImGui_ImplPixwerk_RasterVertex* c = corners[k];
        const bool at_min_x = ImGui_ImplPixwerk_NearEqual(c->X, min_x), at_max_x = ImGui_ImplPixwerk_NearEqual(c->X, max_x);
        const bool at_min_y = ImGui_ImplPixwerk_NearEqual(c->Y, min_y), at_max_y = ImGui_ImplPixwerk_NearEqual(c->Y, max_y);
        if (at_min_x && at_min_y)       quad->TopLeft = c;
        else if (at_max_x && at_min_y)  quad->TopRight = c;
        else if (at_max_x && at_max_y)  quad->BottomRight = c;
        else if (at_min_x && at_max_y)  quad->BottomLeft = c;
        else                            return false;
    }
    return quad->TopLeft && quad->TopRight && quad->BottomRight && quad->BottomLeft;
}

static bool ImGui_ImplPixwerk_QuadHasConstantColor(const ImGui_ImplPixwerk_Quad& quad)
{
    return ImGui_ImplPixwerk_SameColor(*quad.TopLeft, *quad.TopRight)
        && ImGui_ImplPixwerk_SameColor(*quad.TopLeft, *quad.BottomRight)
        && ImGui_ImplPixwerk_SameColor(*quad.TopLeft, *quad.BottomLeft);
}

// True when all four corners sample one texel (Dear ImGui's untextured shapes use its white texel).
static bool ImGui_ImplPixwerk_QuadGetConstantTexel(const ImGui_ImplPixwerk_SurfaceInfo& texture, const ImGui_ImplPixwerk_Quad& quad, int* out_tx, int* out_ty)
{
    const int wmax = texture.Width - 1, hmax = texture.Height - 1;
    const ImGui_ImplPixwerk_RasterVertex* corners[4] = { quad.TopLeft, quad.TopRight, quad.BottomRight, quad.BottomLeft };
    // Glyphs and images differ at the second corner already: stop at the first difference.
    const int tx = ImGui_ImplPixwerk_TexelIndex(corners[0]->U, wmax);
    const int ty = ImGui_ImplPixwerk_TexelIndex(corners[0]->V, hmax);
    for (int k = 1; k < 4; k++)
        if (ImGui_ImplPixwerk_TexelIndex(corners[k]->U, wmax) != tx || ImGui_ImplPixwerk_TexelIndex(corners[k]->V, hmax) != ty)
            return false;
    *out_tx = tx;
    *out_ty = ty;
    return true;
}

// True when the texture coordinates are an affine function of the position (images, glyphs).
static bool ImGui_ImplPixwerk_QuadHasLinearUV(const ImGui_ImplPixwerk_Quad& quad)
{
    const ImGui_ImplPixwerk_RasterVertex& tl = *quad.TopLeft;
    const ImGui_ImplPixwerk_RasterVertex& tr = *quad.TopRight;
    const ImGui_ImplPixwerk_RasterVertex& br = *quad.BottomRight;
    const ImGui_ImplPixwerk_RasterVertex& bl = *quad.BottomLeft;
    if (!ImGui_ImplPixwerk_NearEqual(tl.Y, tr.Y) || !ImGui_ImplPixwerk_NearEqual(bl.Y, br.Y) ||
        !ImGui_ImplPixwerk_NearEqual(tl.X, bl.X) || !ImGui_ImplPixwerk_NearEqual(tr.X, br.X))
        return false;
    const float eu = (tl.U + (tr.U - tl.U)) + (bl.U - tl.U);
    const float ev = (tl.V + (tr.V - tl.V)) + (bl.V - tl.V);
    return ImGui_ImplPixwerk_NearEqual(eu, br.U) && ImGui_ImplPixwerk_NearEqual(ev, br.V);
}

template <typename PixelAccess>
static bool ImGui_ImplPixwerk_TryRenderQuad(const ImGui_ImplPixwerk_SurfaceInfo& target, const ImGui_ImplPixwerk_SurfaceInfo* texture, bool alpha_only, const ImGui_ImplPixwerk_Quad& quad, int x0, int y0, int x1, int y1)
{
    if (!ImGui_ImplPixwerk_QuadHasConstantColor(quad))
        return false;
    const ImGui_ImplPixwerk_RasterVertex& tl = *quad.TopLeft;
    ImU8 r = ImGui_ImplPixwerk_ColorByte(tl.R), g = ImGui_ImplPixwerk_ColorByte(tl.G), b = ImGui_ImplPixwerk_ColorByte(tl.B), a = ImGui_ImplPixwerk_ColorByte(tl.A);
    int tx = 0, ty = 0;
    if (texture == nullptr || ImGui_ImplPixwerk_QuadGetConstantTexel(*texture, quad, &tx, &ty))
    {
        // No texture, or one texel for the whole rectangle: a solid fill.
        if (texture != nullptr)
            ImGui_ImplPixwerk_ModulateTexel(*texture, alpha_only, tx, ty, &r, &g, &b, &a);
        if (PixelAccess::IsFast)
            ImGui_ImplPixwerk_RenderSolidRectFast(target, quad, x0, y0, x1, y1, r, g, b, a);
        else if (PixelAccess::IsCodec)
            ImGui_ImplPixwerk_RenderSolidRect<PixelAccess>(target, quad, x0, y0, x1, y1, r, g, b, a);
        else
            ImGui_ImplPixwerk_RenderSolidRectGeneric(target, quad, x0, y0, x1, y1, r, g, b, a);
        return true;
    }
    if (!ImGui_ImplPixwerk_QuadHasLinearUV(quad))
        return false;
    if (PixelAccess::IsFast)
        ImGui_ImplPixwerk_RenderTexturedRectFast(target, *texture, alpha_only, quad, x0, y0, x1, y1);
    else if (PixelAccess::IsCodec)
        ImGui_ImplPixwerk_RenderTexturedRect<PixelAccess>(target, *texture, alpha_only, quad, x0, y0, x1, y1);
    else
        ImGui_ImplPixwerk_RenderTexturedRectGeneric(target, *texture, alpha_only, quad, x0, y0, x1, y1);
    return true;
}

static bool ImGui_ImplPixwerk_TryRenderQuadFast(const ImGui_ImplPixwerk_SurfaceInfo& target, const ImGui_ImplPixwerk_SurfaceInfo* texture, bool alpha_only, const ImGui_ImplPixwerk_Quad& quad, int x0, int y0, int x1, int y1)
{
    return ImGui_ImplPixwerk_TryRenderQuad<ImGui_ImplPixwerk_FastPixelAccess>(target, texture, alpha_only, quad, x0, y0, x1, y1);
}

static bool ImGui_ImplPixwerk_TryRenderQuadGeneric(const ImGui_ImplPixwerk_SurfaceInfo& target, const ImGui_ImplPixwerk_SurfaceInfo* texture, bool alpha_only, const ImGui_ImplPixwerk_Quad& quad, int x0, int y0, int x1, int y1)
{
    return ImGui_ImplPixwerk_TryRenderQuad<ImGui_ImplPixwerk_GenericPixelAccess>(target, texture, alpha_only, quad, x0, y0, x1, y1);
}

//-----------------------------------------------------------------------------
// [SECTION] Backend lifecycle and texture requests
//-----------------------------------------------------------------------------

// Backend data stored in io.BackendRendererUserData to allow support for multiple Dear ImGui contexts.
struct ImGui_ImplPixwerk_Data
{
    ImVector<ImGui_ImplPixwerk_RasterVertex> VertexCache;   // current draw list's vertices in framebuffer pixels; grows, never shrinks
    ImGui_ImplPixwerk_PaletteMemo           PaletteMemo;    // the target's nearest palette colours, found anew every frame
};

static ImGui_ImplPixwerk_Data* ImGui_ImplPixwerk_GetBackendData()
{
    return ImGui::GetCurrentContext() ? (ImGui_ImplPixwerk_Data*)ImGui::GetIO().BackendRendererUserData : nullptr;
}

// Intentionally empty: never called, its address is the request to reset the render state.
static void ImGui_ImplPixwerk_DrawCallback_ResetRenderState(const ImDrawList*, const ImDrawCmd*) {}

// The registered callback, and the old marker value while Dear ImGui still declares it.
static bool ImGui_ImplPixwerk_IsResetRenderState(ImDrawCallback callback)
{
#ifdef ImDrawCallback_ResetRenderState
    if (callback == ImDrawCallback_ResetRenderState)
        return true;
#endif
    return callback == ImGui_ImplPixwerk_DrawCallback_ResetRenderState;
}

// Dear ImGui draws lines of whole-pixel width as quads over line profiles baked into the font atlas,
// which only look anti-aliased when sampled bilinearly; at the nearest texel they come out stepped and
// broken. So we have it draw them as geometry. The style flag holds for this context whatever its atlas;
// the atlas flag outlives a program resetting its style, but it would change the lines of every context
// on that atlas, so it is set only while no other context uses the atlas.
static void ImGui_ImplPixwerk_DisableTexturedLines(ImGuiIO& io)
{
    ImGui::GetStyle().AntiAliasedLinesUseTex = false;
    if (io.Fonts->RefCount <= 1)
        io.Fonts->Flags |= ImFontAtlasFlags_NoBakedLines;
}

bool ImGui_ImplPixwerk_Init()
{
    ImGuiIO& io = ImGui::GetIO();
    IMGUI_CHECKVERSION();
    IM_ASSERT(io.BackendRendererUserData == nullptr && "Already initialized a renderer backend!");

    ImGui_ImplPixwerk_Data* bd = IM_NEW(ImGui_ImplPixwerk_Data)();
    io.BackendRendererUserData = (void*)bd;
    io.BackendRendererName = "imgui_impl_pixwerk";
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;  // We honor the ImDrawCmd::VtxOffset field, allowing for large meshes.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;   // We serve ImTextureData requests ourselves.
#if IMGUI_VERSION_NUM >= 19280
    ImGui::GetPlatformIO().DrawCallback_ResetRenderState = ImGui_ImplPixwerk_DrawCallback_ResetRenderState;
#endif
    ImGui_ImplPixwerk_DisableTexturedLines(io);
    return true;
}

static void ImGui_ImplPixwerk_DestroyDeviceObjects();

void ImGui_ImplPixwerk_Shutdown()
{
    ImGui_ImplPixwerk_Data* bd = ImGui_ImplPixwerk_GetBackendData();
    IM_ASSERT(bd != nullptr && "No renderer backend to shutdown, or already shutdown?");
    ImGuiIO& io = ImGui::GetIO();
    ImGuiPlatformIO& platform_io = ImGui::GetPlatformIO();

    ImGui_ImplPixwerk_DestroyDeviceObjects();
    io.BackendRendererName = nullptr;
    io.BackendRendererUserData = nullptr;
    io.BackendFlags &= ~(ImGuiBackendFlags_RendererHasVtxOffset | ImGuiBackendFlags_RendererHasTextures);
#if IMGUI_VERSION_NUM >= 19240
    platform_io.ClearRendererHandlers();
#else
    platform_io.Renderer_TextureMaxWidth = 0;
    platform_io.Renderer_TextureMaxHeight = 0;
    platform_io.Renderer_RenderState = nullptr;
#endif
    IM_DELETE(bd);
}

void ImGui_ImplPixwerk_NewFrame()
{
    ImGui_ImplPixwerk_Data* bd = ImGui_ImplPixwerk_GetBackendData();
    IM_ASSERT(bd != nullptr && "Context or backend not initialized! Did you call ImGui_ImplPixwerk_Init()?");
    IM_UNUSED(bd);
}

static const ImGui_ImplPixwerk_PixelFormat* ImGui_ImplPixwerk_GetTextureFormat(const ImTextureData* tex)
{
    if (tex->Format == ImTextureFormat_RGBA32)
        return ImGui_ImplPixwerk_GetBuiltinPixelFormat(ImGui_ImplPixwerk_BuiltinFormat_RGBA8888);
    if (tex->Format == ImTextureFormat_Alpha8)
        return ImGui_ImplPixwerk_GetBuiltinPixelFormat(ImGui_ImplPixwerk_BuiltinFormat_Alpha8);
    IM_ASSERT(false && "Unsupported ImTextureData format for imgui_impl_pixwerk");
    return nullptr;
}

// Our records alias Dear ImGui's own texels: nothing is copied, on creation or on update.
static void ImGui_ImplPixwerk_DescribeTexture(ImGui_ImplPixwerk_Texture* pixwerk_texture, ImTextureData* tex, const ImGui_ImplPixwerk_PixelFormat* format)
{
    pixwerk_texture->Pixels = (const unsigned char*)tex->GetPixels();
    pixwerk_texture->Width = tex->Width;
    pixwerk_texture->Height = tex->Height;
    pixwerk_texture->Pitch = tex->GetPitch();
    pixwerk_texture->Format = format;
}

void ImGui_ImplPixwerk_UpdateTexture(ImTextureData* tex)
{
    const ImGui_ImplPixwerk_PixelFormat* format = ImGui_ImplPixwerk_GetTextureFormat(tex);
    if (tex->Status == ImTextureStatus_WantCreate)
    {
        IM_ASSERT(tex->TexID == ImTextureID_Invalid && tex->BackendUserData == nullptr);
        ImGui_ImplPixwerk_Texture* pixwerk_texture = IM_NEW(ImGui_ImplPixwerk_Texture)();
        memset((void*)pixwerk_texture, 0, sizeof(*pixwerk_texture));
        ImGui_ImplPixwerk_DescribeTexture(pixwerk_texture, tex, format);
        tex->BackendUserData = pixwerk_texture;
        tex->SetTexID((ImTextureID)(intptr_t)pixwerk_texture);
        tex->SetStatus(ImTextureStatus_OK);
    }
    else if (tex->Status == ImTextureStatus_WantUpdates)
    {
        // Dear ImGui may have moved or resized the buffer; the update rectangles need no copy.
        ImGui_ImplPixwerk_Texture* pixwerk_texture = (ImGui_ImplPixwerk_Texture*)tex->BackendUserData;
        IM_ASSERT(pixwerk_texture != nullptr);
        ImGui_ImplPixwerk_DescribeTexture(pixwerk_texture, tex, format);
        tex->SetStatus(ImTextureStatus_OK);
    }
    else if (tex->Status == ImTextureStatus_WantDestroy)
    {
        if (ImGui_ImplPixwerk_Texture* pixwerk_texture = (ImGui_ImplPixwerk_Texture*)tex->BackendUserData)
            IM_DELETE(pixwerk_texture);
        tex->BackendUserData = nullptr;
        tex->SetTexID(ImTextureID_Invalid);
        tex->SetStatus(ImTextureStatus_Destroyed);
    }
}

// Textures shared with other contexts (RefCount > 1) stay alive for them.
static void ImGui_ImplPixwerk_DestroyDeviceObjects()
{
    ImGuiPlatformIO& platform_io = ImGui::GetPlatformIO();
    for (ImTextureData* tex : platform_io.Textures)
        if (tex->RefCount == 1)
        {
            tex->SetStatus(ImTextureStatus_WantDestroy);
            ImGui_ImplPixwerk_UpdateTexture(tex);
        }
}

//-----------------------------------------------------------------------------
// [SECTION] Frame driver
//-----------------------------------------------------------------------------

static inline void ImGui_ImplPixwerk_SetupRasterVertex(ImGui_ImplPixwerk_RasterVertex* out, const ImDrawVert& in, const ImVec2& clip_off, const ImVec2& clip_scale)
{
    out->X = (in.pos.x - clip_off.x) * clip_scale.x;
    out->Y = (in.pos.y - clip_off.y) * clip_scale.y;
    out->U = in.uv.x;
    out->V = in.uv.y;
    out->R = (float)((in.col >> IM_COL32_R_SHIFT) & 0xFF);
    out->G = (float)((in.col >> IM_COL32_G_SHIFT) & 0xFF);
    out->B = (float)((in.col >> IM_COL32_B_SHIFT) & 0xFF);
    out->A = (float)((in.col >> IM_COL32_A_SHIFT) & 0xFF);
}

static void ImGui_ImplPixwerk_BuildVertexCache(ImVector<ImGui_ImplPixwerk_RasterVertex>* cache, const ImDrawList& draw_list, const ImVec2& clip_off, const ImVec2& clip_scale)
{
    const int count = draw_list.VtxBuffer.Size;
    cache->resize(count);
    ImGui_ImplPixwerk_RasterVertex* out = cache->Data;
    const ImDrawVert* in = draw_list.VtxBuffer.Data;
    for (int i = 0; i < count; i++)
        ImGui_ImplPixwerk_SetupRasterVertex(&out[i], in[i], clip_off, clip_scale);
}

// A clamped clip coordinate (0 <= value <= float(limit)) truncated to int. float(limit) may round
// above limit for sizes beyond 2^24, so the comparison is made in double to stay inside the target.
static inline int ImGui_ImplPixwerk_ClipCoordToInt(float value, int limit)
{
    return (double)value >= (double)limit ? limit : (int)value;
}

// The command's clip rectangle in framebuffer pixels, clamped to it; false when nothing remains.
static bool ImGui_ImplPixwerk_MapClipRect(const ImVec4& clip_rect, const ImVec2& clip_off, const ImVec2& clip_scale, const ImGui_ImplPixwerk_SurfaceInfo& target, int* x0, int* y0, int* x1, int* y1)
{
    ImVec2 clip_min((clip_rect.x - clip_off.x) * clip_scale.x, (clip_rect.y - clip_off.y) * clip_scale.y);
    ImVec2 clip_max((clip_rect.z - clip_off.x) * clip_scale.x, (clip_rect.w - clip_off.y) * clip_scale.y);
    // A NaN would pass the comparisons below and has no defined conversion to int: draw nothing.
    if (clip_min.x != clip_min.x || clip_min.y != clip_min.y || clip_max.x != clip_max.x || clip_max.y != clip_max.y)
        return false;
    if (clip_min.x < 0.0f) clip_min.x = 0.0f;
    if (clip_min.y < 0.0f) clip_min.y = 0.0f;
    if (clip_max.x > (float)target.Width) clip_max.x = (float)target.Width;
    if (clip_max.y > (float)target.Height) clip_max.y = (float)target.Height;
    if (clip_max.x <= clip_min.x || clip_max.y <= clip_min.y)
        return false;
    *x0 = ImGui_ImplPixwerk_ClipCoordToInt(clip_min.x, target.Width);
    *y0 = ImGui_ImplPixwerk_ClipCoordToInt(clip_min.y, target.Height);
    *x1 = ImGui_ImplPixwerk_ClipCoordToInt(clip_max.x, target.Width);
    *y1 = ImGui_ImplPixwerk_ClipCoordToInt(clip_max.y, target.Height);
    return true;
}

// The texture bound to the commands being drawn, described again only when the identifier changes.
struct ImGui_ImplPixwerk_BoundTexture
{
    ImTextureID                     Id;
    ImGui_ImplPixwerk_SurfaceInfo   Info;
    bool                            Valid;
    bool                            AlphaOnly;

    ImGui_ImplPixwerk_BoundTexture() : Id((ImTextureID)0), Valid(false), AlphaOnly(false) {}
};

// One past the last byte of a surface's pixels: its last row ends after Width pixels.
static inline ImU64 ImGui_ImplPixwerk_SurfaceEnd(const ImGui_ImplPixwerk_SurfaceInfo& surface)
{
    const int bpp = ImGui_ImplPixwerk_ClampInt(surface.Format->BytesPerPixel, 1, 4);
    return (ImU64)(uintptr_t)surface.Pixels + (ImU64)(surface.Height - 1) * (ImU64)surface.Pitch + (ImU64)surface.Width * (ImU64)bpp;
}

// Two usable surfaces share a byte when each begins before the other ends.
static inline bool ImGui_ImplPixwerk_SurfacesOverlap(const ImGui_ImplPixwerk_SurfaceInfo& a, const ImGui_ImplPixwerk_SurfaceInfo& b)
{
    return (ImU64)(uintptr_t)a.Pixels < ImGui_ImplPixwerk_SurfaceEnd(b) && (ImU64)(uintptr_t)b.Pixels < ImGui_ImplPixwerk_SurfaceEnd(a);
}

static void ImGui_ImplPixwerk_BindTexture(ImGui_ImplPixwerk_BoundTexture* bound, ImTextureID id, const ImGui_ImplPixwerk_SurfaceInfo& target)
{
    if (id == bound->Id)
        return;
    bound->Id = id;
    bound->Valid = false;
    bound->AlphaOnly = false;
    if (id == (ImTextureID)0)
        return;
    ImGui_ImplPixwerk_InitTextureInfo(&bound->Info, (const ImGui_ImplPixwerk_Texture*)(intptr_t)id);
    bound->Valid = bound->Info.Pixels != nullptr && bound->Info.Width > 0 && bound->Info.Height > 0 && bound->Info.Pitch > 0;
    bound->AlphaOnly = bound->Valid && bound->Info.IsAlpha8;
    bound->Info.OverlapsTarget = bound->Valid && ImGui_ImplPixwerk_SurfacesOverlap(bound->Info, target);
}

// How a target's pixels are reached: as words (Fast), through a fixed layout's inlined codec,
// or through the function slots (Generic, the reference for the others).
enum ImGui_ImplPixwerk_TargetAccess
{
    ImGui_ImplPixwerk_TargetAccess_Fast,
    ImGui_ImplPixwerk_TargetAccess_Generic,
    ImGui_ImplPixwerk_TargetAccess_RGB565,
    ImGui_ImplPixwerk_TargetAccess_ARGB1555,
    ImGui_ImplPixwerk_TargetAccess_RGBA4444,
    ImGui_ImplPixwerk_TargetAccess_Indexed8
};

// A 32-bit target of three colour bytes and no alpha reads and packs through its mask functions
// exactly as through the word codec (a channel of 8 bits is neither widened nor narrowed, and the
// fourth byte is packed as 0 by both), so the word-at-a-time variants draw it like an 8888 target.
static bool ImGui_ImplPixwerk_IsWordTargetWithoutAlpha(const ImGui_ImplPixwerk_SurfaceInfo& target)
{
    return target.FormatClass == ImGui_ImplPixwerk_FormatClass_Generic && target.Fast.Valid && ImGui_ImplPixwerk_IsByteWordWithoutAlpha(target.Fast)
        && ImGui_ImplPixwerk_CanUseFastPath(target.Pixels, target.Pitch);
}

// The codecs hold their class's slot functions, so they stand in for them only while the target has those.
static ImGui_ImplPixwerk_TargetAccess ImGui_ImplPixwerk_ChooseTargetAccess(const ImGui_ImplPixwerk_SurfaceInfo& target)
{
    if (target.UseFastPath)
        return ImGui_ImplPixwerk_TargetAccess_Fast;
    if (!ImGui_ImplPixwerk_HasOwnSlots(target) || target.Pack != GImGui_ImplPixwerk_FormatSlots[target.FormatClass].Pack)
        return ImGui_ImplPixwerk_TargetAccess_Generic;
    switch (target.FormatClass)
    {
    case ImGui_ImplPixwerk_FormatClass_Generic:  return ImGui_ImplPixwerk_IsWordTargetWithoutAlpha(target) ? ImGui_ImplPixwerk_TargetAccess_Fast : ImGui_ImplPixwerk_TargetAccess_Generic;
    case ImGui_ImplPixwerk_FormatClass_RGB565:   return ImGui_ImplPixwerk_TargetAccess_RGB565;
    case ImGui_ImplPixwerk_FormatClass_ARGB1555: return ImGui_ImplPixwerk_TargetAccess_ARGB1555;
    case ImGui_ImplPixwerk_FormatClass_RGBA4444: return ImGui_ImplPixwerk_TargetAccess_RGBA4444;
    case ImGui_ImplPixwerk_FormatClass_Indexed:  return target.Format->BytesPerPixel == 1 ? ImGui_ImplPixwerk_TargetAccess_Indexed8 : ImGui_ImplPixwerk_TargetAccess_Generic;
    default:                                     return ImGui_ImplPixwerk_TargetAccess_Generic;
    }
}

// Whether six indices whose first three are a, b, c (vertices p0, p1, p2) may form a rectangle.
// Three distinct vertices of a rectangle sit at three of its corners, so two of them lie on one
// side of its box and two on one of its top and bottom, each pair within detection's tolerance of
// that side: fans and slanted fringes fail here at once, on the positions the triangle reads
// anyway. Repeated vertices are left to detection.
static IMGUI_IMPL_PIXWERK_INLINE bool ImGui_ImplPixwerk_MayStartQuad(const ImDrawIdx* idx, const ImGui_ImplPixwerk_RasterVertex& p0, const ImGui_ImplPixwerk_RasterVertex& p1, const ImGui_ImplPixwerk_RasterVertex& p2)
{
    if (idx[0] == idx[1] || idx[1] == idx[2] || idx[0] == idx[2])
        return true;
    const float near = 2e-4f;    // both lie within 1e-4 of the same side of the box: room to spare for rounding
    const bool share_x = fabsf(p0.X - p1.X) <= near || fabsf(p1.X - p2.X) <= near || fabsf(p0.X - p2.X) <= near;
    const bool share_y = fabsf(p0.Y - p1.Y) <= near || fabsf(p1.Y - p2.Y) <= near || fabsf(p0.Y - p2.Y) <= near;
    return share_x && share_y;
}

// Six indices at a time as one rectangle where they form one, otherwise three at a time as triangles.
template <typename PixelAccess>
static void ImGui_ImplPixwerk_RenderCommandIndices(const ImGui_ImplPixwerk_SurfaceInfo& target, const ImGui_ImplPixwerk_SurfaceInfo* texture, bool alpha_only,
                                                   const ImGui_ImplPixwerk_RasterVertex* vertices, const ImDrawIdx* indices, const ImDrawCmd& cmd,
                                                   int x0, int y0, int x1, int y1)
{
    ImGui_ImplPixwerk_Quad quad;
    for (ImU32 i = 0; i + 2 < cmd.ElemCount; )
    {
        const ImDrawIdx* idx = indices + cmd.IdxOffset + i;
        const ImGui_ImplPixwerk_RasterVertex& p0 = vertices[cmd.VtxOffset + (ImU32)idx[0]];
        const ImGui_ImplPixwerk_RasterVertex& p1 = vertices[cmd.VtxOffset + (ImU32)idx[1]];
        const ImGui_ImplPixwerk_RasterVertex& p2 = vertices[cmd.VtxOffset + (ImU32)idx[2]];
        if (i + 5 < cmd.ElemCount && ImGui_ImplPixwerk_MayStartQuad(idx, p0, p1, p2) && ImGui_ImplPixwerk_DetectQuad(vertices, indices, (int)cmd.VtxOffset, cmd.IdxOffset + i, &quad)
            && (PixelAccess::IsFast ? ImGui_ImplPixwerk_TryRenderQuadFast(target, texture, alpha_only, quad, x0, y0, x1, y1)
                : PixelAccess::IsCodec ? ImGui_ImplPixwerk_TryRenderQuad<PixelAccess>(target, texture, alpha_only, quad, x0, y0, x1, y1)
                : ImGui_ImplPixwerk_TryRenderQuadGeneric(target, texture, alpha_only, quad, x0, y0, x1, y1)))
        {
            i += 6;
            continue;
        }
        if (PixelAccess::IsFast)
            ImGui_ImplPixwerk_RenderTriangleFast(target, texture, alpha_only, p0, p1, p2, x0, y0, x1, y1);
        else if (PixelAccess::IsCodec)
            ImGui_ImplPixwerk_RenderTriangle<ImGui_ImplPixwerk_FixedLayoutTriangleAccess>(target, texture, alpha_only, p0, p1, p2, x0, y0, x1, y1);
        else
            ImGui_ImplPixwerk_RenderTriangleGeneric(target, texture, alpha_only, p0, p1, p2, x0, y0, x1, y1);
        i += 3;
    }
}

static void ImGui_ImplPixwerk_RenderCommand(ImGui_ImplPixwerk_TargetAccess access, const ImGui_ImplPixwerk_SurfaceInfo& target, const ImGui_ImplPixwerk_SurfaceInfo* texture, bool alpha_only,
                                            const ImGui_ImplPixwerk_RasterVertex* vertices, const ImDrawIdx* indices, const ImDrawCmd& cmd, int x0, int y0, int x1, int y1)
{
    switch (access)
    {
    case ImGui_ImplPixwerk_TargetAccess_Fast:     ImGui_ImplPixwerk_RenderCommandIndices<ImGui_ImplPixwerk_FastPixelAccess>(target, texture, alpha_only, vertices, indices, cmd, x0, y0, x1, y1); break;
    case ImGui_ImplPixwerk_TargetAccess_RGB565:   ImGui_ImplPixwerk_RenderCommandIndices<ImGui_ImplPixwerk_CodecPixelAccess<ImGui_ImplPixwerk_CodecRGB565> >(target, texture, alpha_only, vertices, indices, cmd, x0, y0, x1, y1); break;
    case ImGui_ImplPixwerk_TargetAccess_ARGB1555: ImGui_ImplPixwerk_RenderCommandIndices<ImGui_ImplPixwerk_CodecPixelAccess<ImGui_ImplPixwerk_CodecARGB1555> >(target, texture, alpha_only, vertices, indices, cmd, x0, y0, x1, y1); break;
    case ImGui_ImplPixwerk_TargetAccess_RGBA4444: ImGui_ImplPixwerk_RenderCommandIndices<ImGui_ImplPixwerk_CodecPixelAccess<ImGui_ImplPixwerk_CodecRGBA4444> >(target, texture, alpha_only, vertices, indices, cmd, x0, y0, x1, y1); break;
    case ImGui_ImplPixwerk_TargetAccess_Indexed8: ImGui_ImplPixwerk_RenderCommandIndices<ImGui_ImplPixwerk_CodecPixelAccess<ImGui_ImplPixwerk_CodecIndexed8> >(target, texture, alpha_only, vertices, indices, cmd, x0, y0, x1, y1); break;
    default:                                      ImGui_ImplPixwerk_RenderCommandIndices<ImGui_ImplPixwerk_GenericPixelAccess>(target, texture, alpha_only, vertices, indices, cmd, x0, y0, x1, y1); break;
    }
}

void ImGui_ImplPixwerk_RenderDrawData(ImDrawData* draw_data, ImGui_ImplPixwerk_Framebuffer* framebuffer)
{
    ImGui_ImplPixwerk_Data* bd = ImGui_ImplPixwerk_GetBackendData();
    if (bd == nullptr || draw_data == nullptr)
        return;

    // Serve texture requests first: they are due even when nothing can be drawn.
    if (draw_data->Textures != nullptr)
        for (ImTextureData* tex : *draw_data->Textures)
            if (tex->Status != ImTextureStatus_OK)
                ImGui_ImplPixwerk_UpdateTexture(tex);

    if (framebuffer == nullptr || framebuffer->Pixels == nullptr || framebuffer->Width <= 0 || framebuffer->Height <= 0 || framebuffer->Pitch <= 0)
        return;
    ImGui_ImplPixwerk_SurfaceInfo target;
    ImGui_ImplPixwerk_InitBufferInfo(&target, framebuffer);
    if (target.Format->BytesPerPixel < 1)
        return;
    // The palette may have changed since the last frame: its colours are looked up afresh.
    if (target.FormatClass == ImGui_ImplPixwerk_FormatClass_Indexed && target.Format->MapPaletteColor == nullptr)
    {
        ImGui_ImplPixwerk_ClearPaletteMemo(&bd->PaletteMemo);
        target.PaletteMemo = &bd->PaletteMemo;
    }

    // Will project scissor/clipping rectangles into framebuffer space
    const ImVec2 clip_off = draw_data->DisplayPos;         // (0,0) unless using multi-viewports
    const ImVec2 clip_scale = draw_data->FramebufferScale; // (1,1) unless using retina display which are often (2,2)
    const ImGui_ImplPixwerk_TargetAccess access = ImGui_ImplPixwerk_ChooseTargetAccess(target);
    ImGui_ImplPixwerk_BoundTexture bound;

    // CmdLists alone: CmdListsCount is not kept up to date by every Dear ImGui release.
    for (const ImDrawList* draw_list : draw_data->CmdLists)
    {
        ImGui_ImplPixwerk_BuildVertexCache(&bd->VertexCache, *draw_list, clip_off, clip_scale);
        const ImGui_ImplPixwerk_RasterVertex* vertices = bd->VertexCache.Data;
        const ImDrawIdx* indices = draw_list->IdxBuffer.Data;

        for (int cmd_i = 0; cmd_i < draw_list->CmdBuffer.Size; cmd_i++)
        {
            const ImDrawCmd* pcmd = &draw_list->CmdBuffer[cmd_i];
            if (pcmd->UserCallback != nullptr)
            {
                // There is no render state to reset: the request is simply skipped.
                if (!ImGui_ImplPixwerk_IsResetRenderState(pcmd->UserCallback))
                    pcmd->UserCallback(draw_list, pcmd);
                continue;
            }
            if (pcmd->ElemCount == 0)
                continue;

            int x0, y0, x1, y1;
            if (!ImGui_ImplPixwerk_MapClipRect(pcmd->ClipRect, clip_off, clip_scale, target, &x0, &y0, &x1, &y1))
                continue;

            // Bind texture
            ImGui_ImplPixwerk_BindTexture(&bound, pcmd->GetTexID(), target);
            const ImGui_ImplPixwerk_SurfaceInfo* texture = bound.Valid ? &bound.Info : nullptr;

            // Draw
            ImGui_ImplPixwerk_RenderCommand(access, target, texture, bound.AlphaOnly, vertices, indices, *pcmd, x0, y0, x1, y1);
        }
    }
}

//-----------------------------------------------------------------------------

#endif // #ifndef IMGUI_DISABLE
