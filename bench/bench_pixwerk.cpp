// Times imgui_impl_pixwerk on a fixed frame of one scene, into one target format,
// and three floors (a memset of the frame, one blend pass over every pixel, and the Indexed8
// frame's calls of the program's palette mapping alone, which the backend must make one by one).
//   pixwerk_bench --scene demo|text|shapes|image|lines [--format BGRA8888|RGB565|XRGB8888|Indexed8|memset|blend|palette-calls] [--reps N] [--png DIR]
// Built a second time as pixwerk_bench_counts, with the backend's pixel counters on.
#include "bench_common.h"
#include "imgui_impl_pixwerk.h"
#include <stdio.h>
#include <string.h>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#ifdef PIXWERK_BENCH_COUNTS
// Redraws one settled frame through the backend into a memory target and reports the time per draw
// or, in the counting build, the pixel counts of a single draw. main chooses the path by format
// name: memset and blend run on a bare array before any interface exists, palette-calls records
// the mapping calls of one frame and times their replay, and the remaining names draw into a
// BenchTarget of that format. The target is cleared before each draw, outside the timed span, so
// that each draw starts from the same background.
extern unsigned long long GBench_PixelsVisited, GBench_PixelsBlended, GBench_PixelsStored, GBench_VaryingRowsOfFour;
#endif

// 8-bit indexed target: a 3-3-2 palette, with the direct mapping an embedded program would install.
static ImU32 GBench_Palette332[256];

// Keeps the top three bits of red and green and the top two of blue, so no palette search is
// needed. The clear colour 115, 140, 153 gives 3 << 5 | 4 << 2 | 2 = 114.
static ImU32 Bench_MapPalette332(const ImGui_ImplPixwerk_PixelFormat*, ImU8 r, ImU8 g, ImU8 b, ImU8)
{
    return (ImU32)((r >> 5) << 5 | (g >> 5) << 2 | (b >> 6));
}

static void Bench_InitPalette332()
{
    for (int i = 0; i < 256; i++)
    {
        // Takes the index apart the way Bench_MapPalette332 puts it together, then spreads each
        // field over 0 to 255; the two must change together. Index 114 holds 3, 4, 2 and becomes
        // the colour 109, 145, 170.
        const int r = (i >> 5) & 7, g = (i >> 2) & 7, b = i & 3;
        GBench_Palette332[i] = IM_COL32(r * 255 / 7, g * 255 / 7, b * 255 / 3, 255);
    }
}

// Framebuffer points at Format and at the bytes of Storage, so a copy of this struct would still
// refer to the original. Fill it in place with Bench_MakeTarget and pass it by pointer or
// reference.
struct BenchTarget
{
    ImGui_ImplPixwerk_PixelFormat   Format;
    std::vector<unsigned char>      Storage;
    ImGui_ImplPixwerk_Framebuffer   Framebuffer;
    // The clear colour packed in the target's own layout, in the low BytesPerPixel bytes.
    ImU32                           ClearRaw;
};

// Returns false for an unknown name and leaves the target as it was.
static bool Bench_MakeTarget(const std::string& name, BenchTarget* t)
{
    const ImU8 cr = 115, cg = 140, cb = 153;    // the examples' clear colour (0.45, 0.55, 0.60)
    if (name == "BGRA8888")
    {
        t->Format = *ImGui_ImplPixwerk_GetBuiltinPixelFormat(ImGui_ImplPixwerk_BuiltinFormat_BGRA8888);
        t->ClearRaw = 0xFF000000u | (ImU32)cr << 16 | (ImU32)cg << 8 | cb;
    }
    else if (name == "RGB565")
    {
        t->Format = *ImGui_ImplPixwerk_GetBuiltinPixelFormat(ImGui_ImplPixwerk_BuiltinFormat_RGB565);
        // 115, 140, 153 shrink to 14, 35, 19, which pack to 0x7473.
        t->ClearRaw = (ImU32)(cr >> 3) << 11 | (ImU32)(cg >> 2) << 5 | (cb >> 3);
    }
    else if (name == "XRGB8888")
    {
        // SDL's XRGB8888 window surface: no alpha, so it matches no built-in and takes the generic path.
        const ImGui_ImplPixwerk_PixelFormat f = { 32, 4, 0xFF0000u, 0xFF00u, 0xFFu, 0u, 16, 8, 0, 0, 0, 0, 0, 8, nullptr, 0, nullptr };
        t->Format = f;
        t->ClearRaw = (ImU32)cr << 16 | (ImU32)cg << 8 | cb;
    }
    else if (name == "Indexed8")
    {
        Bench_InitPalette332();
        const ImGui_ImplPixwerk_PixelFormat f = { 8, 1, 0u, 0u, 0u, 0u, 0, 0, 0, 0, 0, 0, 0, 0, GBench_Palette332, 256, Bench_MapPalette332 };
        t->Format = f;
        t->ClearRaw = Bench_MapPalette332(&t->Format, cr, cg, cb, 255);
    }
    else
        return false;
    const int bpp = t->Format.BytesPerPixel;
    t->Storage.assign((size_t)Bench_Width * Bench_Height * bpp + 64, 0);
    // Pixels 4-byte aligned (vector storage is at least 8-aligned).
    t->Framebuffer.Pixels = t->Storage.data();
    t->Framebuffer.Width = Bench_Width;
    t->Framebuffer.Height = Bench_Height;
    // Rows have no padding. Bench_ClearTarget and Bench_TargetToRgb rely on this when they walk
    // the storage as one run of pixels.
    t->Framebuffer.Pitch = Bench_Width * bpp;
    t->Framebuffer.Format = &t->Format;
    return true;
}

// Without this before each draw, translucent pixels would blend over the result of the previous
// one and the repetitions would not do the same work.
static void Bench_ClearTarget(BenchTarget* t)
{
    const int bpp = t->Format.BytesPerPixel;
    unsigned char* p = t->Framebuffer.Pixels;
    const size_t count = (size_t)Bench_Width * Bench_Height;
    // Little-endian hosts: the low bytes of the raw value are the pixel.
    if (bpp == 4)
        for (size_t i = 0; i < count; i++, p += 4) memcpy(p, &t->ClearRaw, 4);
    else if (bpp == 2)
        for (size_t i = 0; i < count; i++, p += 2) memcpy(p, &t->ClearRaw, 2);
    else
        memset(p, (int)(t->ClearRaw & 0xFF), count);
}

#ifndef PIXWERK_BENCH_COUNTS
// Picks the decoding by palette and byte count, not by the shifts in Format. A four-byte format
// with red outside bits 16 to 23 would need a case of its own.
static void Bench_TargetToRgb(const BenchTarget& t, std::vector<unsigned char>* rgb)
{
    rgb->resize((size_t)Bench_Width * Bench_Height * 3);
    const int bpp = t.Format.BytesPerPixel;
    for (size_t i = 0; i < (size_t)Bench_Width * Bench_Height; i++)
    {
        // Must start at zero, since the copy fills only the low bpp bytes.
        ImU32 raw = 0;
        memcpy(&raw, &t.Storage[i * bpp], (size_t)bpp);
        unsigned char* o = &(*rgb)[i * 3];
        if (t.Format.Palette)
        {
            const ImU32 c = t.Format.Palette[raw & 0xFF];
            o[0] = (unsigned char)c; o[1] = (unsigned char)(c >> 8); o[2] = (unsigned char)(c >> 16);
        }
        else if (bpp == 2)
        {
            const ImU32 r = (raw >> 11) & 31, g = (raw >> 5) & 63, b = raw & 31;
            // Adding about half the divisor rounds to the nearest value: red 14 becomes (3570 +
            // 15) / 31 = 115.
            o[0] = (unsigned char)((r * 255 + 15) / 31); o[1] = (unsigned char)((g * 255 + 31) / 63); o[2] = (unsigned char)((b * 255 + 15) / 31);
        }
        else
        {
            o[0] = (unsigned char)(raw >> 16); o[1] = (unsigned char)(raw >> 8); o[2] = (unsigned char)raw;
        }
    }
}
#endif

// The floor for any blender: read, blend a constant half-transparent colour, write, every pixel.
static void Bench_BlendPass(ImU32* pixels, size_t count)
{
    // Shared by both loops: the vector loop stops at the first pixel that no longer fills a group
    // of four, and the scalar loop goes on from there, or does all the work without SSE2.
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i src = _mm_set1_epi16(128 * 200);   // colour 200 premultiplied by alpha 128
    const __m128i ia = _mm_set1_epi16(127);
    const __m128i round = _mm_set1_epi16(128);
    for (; i + 4 <= count; i += 4)
    {
        __m128i d = _mm_loadu_si128((const __m128i*)(pixels + i));
        __m128i lo = _mm_unpacklo_epi8(d, zero), hi = _mm_unpackhi_epi8(d, zero);
        // The 16-bit lanes cannot overflow: the largest sum is 255 * 127 + 25600 + 128 = 58113. It
        // exceeds the signed range, so the shifts below have to be logical ones.
        lo = _mm_add_epi16(_mm_mullo_epi16(lo, ia), _mm_add_epi16(src, round));
        hi = _mm_add_epi16(_mm_mullo_epi16(hi, ia), _mm_add_epi16(src, round));
        // Divides by 255 with rounding, using only an addition and shifts. A channel of 128 gives
        // 16256 + 25728 = 41984, and (41984 + 164) >> 8 = 164.
        lo = _mm_srli_epi16(_mm_add_epi16(lo, _mm_srli_epi16(lo, 8)), 8);
        hi = _mm_srli_epi16(_mm_add_epi16(hi, _mm_srli_epi16(hi, 8)), 8);
        _mm_storeu_si128((__m128i*)(pixels + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < count; i++)
    {
        ImU32 p = pixels[i], out = 0;
        for (int s = 0; s < 32; s += 8)
        {
            // Must stay the same arithmetic as the vector loop, or the last pixels would differ
            // from the others. Alpha is treated like the colour channels.
            const ImU32 t = ((p >> s) & 255) * 127 + 128 * 200 + 128;
            out |= (((t + (t >> 8)) >> 8) & 255) << s;
        }
        pixels[i] = out;
    }
}

static int Bench_RunFloor(const BenchArgs& args)
{
    // The fill also writes the whole frame once before the first sample, so first-touch memory
    // costs stay out of the timing.
    std::vector<ImU32> frame((size_t)Bench_Width * Bench_Height, 0x80808080u);
    std::vector<double> samples;
    for (int rep = 0; rep < args.Reps; rep++)
    {
        const double t0 = Bench_NowMs();
        if (args.Format == "memset")
            memset(frame.data(), rep & 0xFF, frame.size() * 4);
        else
            Bench_BlendPass(frame.data(), frame.size());
        samples.push_back(Bench_NowMs() - t0);
    }
    volatile ImU32 sink = frame[frame.size() / 3];   // keep the work observable
    (void)sink;
    Bench_PrintResult(args, "floor", nullptr, Bench_ComputeStats(samples), nullptr);
    return 0;
}

// Every call the backend makes to the Indexed8 target's mapping in one frame, in order, as runs
// of calls with the same arguments (so that replaying them reads next to no memory).
struct BenchPaletteCalls
{
    // Red in the lowest byte, alpha in the highest; Bench_ReplayPaletteCalls unpacks it in the
    // same order.
    ImU32 Args;
    ImU32 Count;
};
static std::vector<BenchPaletteCalls> GBench_PaletteCalls;
// The sum of all Count fields, printed as calls= in the result line.
static size_t GBench_PaletteCallCount = 0;

// Returns what Bench_MapPalette332 would, so the recorded frame is drawn as usual. Only
// neighbouring calls are merged: A, A, B, A is stored as A twice, B once, A once.
static ImU32 Bench_RecordPaletteCall(const ImGui_ImplPixwerk_PixelFormat* format, ImU8 r, ImU8 g, ImU8 b, ImU8 a)
{
    const ImU32 args = (ImU32)r | (ImU32)g << 8 | (ImU32)b << 16 | (ImU32)a << 24;
    // The emptiness test has to come first, because back() needs an element. A new run starts at 0
    // since the increment below counts its first call too.
    if (GBench_PaletteCalls.empty() || GBench_PaletteCalls.back().Args != args)
        GBench_PaletteCalls.push_back(BenchPaletteCalls{ args, 0 });
    GBench_PaletteCalls.back().Count++;
    GBench_PaletteCallCount++;
    return Bench_MapPalette332(format, r, g, b, a);
}

// The recorded calls made again, through a pointer the compiler cannot see through, each result
// stored as a pixel would be: what the frame costs at least beyond drawing it.
static double Bench_ReplayPaletteCalls(const ImGui_ImplPixwerk_PixelFormat* format, unsigned char* out)
{
    static ImU32 (*volatile map)(const ImGui_ImplPixwerk_PixelFormat*, ImU8, ImU8, ImU8, ImU8) = Bench_MapPalette332;
    // Reads the volatile pointer once, before the clock starts, so the loop pays for the calls and
    // not for reloading it.
    ImU32 (*const call)(const ImGui_ImplPixwerk_PixelFormat*, ImU8, ImU8, ImU8, ImU8) = map;
    const double t0 = Bench_NowMs();
    // Counts on across the runs. The mask wraps it at 65536, the size the caller's buffer must
    // have, so call number 65536 writes byte 0 again.
    size_t o = 0;
    for (size_t i = 0; i < GBench_PaletteCalls.size(); i++)
    {
        const ImU32 c = GBench_PaletteCalls[i].Args;
        for (ImU32 n = 0; n < GBench_PaletteCalls[i].Count; n++, o++)
            out[o & 0xFFFF] = (unsigned char)call(format, (ImU8)c, (ImU8)(c >> 8), (ImU8)(c >> 16), (ImU8)(c >> 24));
    }
    return Bench_NowMs() - t0;
}

static int Bench_RunPaletteCallsFloor(const BenchArgs& args, ImDrawData* draw_data, BenchTarget* target)
{
    // The framebuffer refers to this same Format object, so swapping the function here is enough
    // to route the draw through the recorder.
    target->Format.MapPaletteColor = Bench_RecordPaletteCall;
    GBench_PaletteCalls.clear();
    GBench_PaletteCallCount = 0;
    // Writes the stored ClearRaw and maps nothing, so clearing adds no calls to the record.
    Bench_ClearTarget(target);
    ImGui_ImplPixwerk_RenderDrawData(draw_data, &target->Framebuffer);
    target->Format.MapPaletteColor = Bench_MapPalette332;
    std::vector<unsigned char> out(0x10000);
    std::vector<double> samples;
    for (int rep = 0; rep < args.Reps; rep++)
        samples.push_back(Bench_ReplayPaletteCalls(&target->Format, out.data()));
    volatile unsigned char sink = out[out.size() / 2];
    (void)sink;
    char extra[64];
    snprintf(extra, sizeof(extra), "calls=%zu", GBench_PaletteCallCount);
    Bench_PrintResult(args, "floor", nullptr, Bench_ComputeStats(samples), extra);
    return 0;
}

int main(int argc, char** argv)
{
    BenchArgs args;
    if (!Bench_ParseArgs(argc, argv, &args, "BGRA8888"))
    {
        fprintf(stderr, "usage: %s --scene demo|text|shapes|image|lines [--format BGRA8888|RGB565|XRGB8888|Indexed8|memset|blend|palette-calls] [--reps N] [--png DIR]\n", argv[0]);
        return 1;
    }
    if (args.Format == "memset" || args.Format == "blend")
        return Bench_RunFloor(args);

    const bool palette_calls = args.Format == "palette-calls";
    BenchTarget target;
    // The target is Indexed8 for palette-calls, while args keeps the name given on the command
    // line for the result line.
    if (!Bench_MakeTarget(palette_calls ? std::string("Indexed8") : args.Format, &target))
    {
        fprintf(stderr, "bench: unknown format %s\n", args.Format.c_str());
        return 1;
    }
    // The texture ID handed to the scene is the address of this struct, so it must stay alive for
    // as long as the draw data is rendered.
    ImGui_ImplPixwerk_Texture image;
    image.Pixels = Bench_GetImagePixels();
    image.Width = image.Height = Bench_ImageSize;
    image.Pitch = Bench_ImageSize * 4;
    image.Format = ImGui_ImplPixwerk_GetBuiltinPixelFormat(ImGui_ImplPixwerk_BuiltinFormat_RGBA8888);

    Bench_CreateContext();
    ImGui_ImplPixwerk_Init();
    ImDrawData* draw_data = nullptr;
    // Each frame is rendered as well as built, so work the backend does only on first use is over
    // before the measurement. The last draw data is kept for all later draws.
    for (int frame = 0; frame < Bench_WarmupFrames; frame++)
    {
        ImGui_ImplPixwerk_NewFrame();
        draw_data = Bench_BuildFrame(args.Scene, (ImTextureID)(intptr_t)&image);
        Bench_ClearTarget(&target);
        ImGui_ImplPixwerk_RenderDrawData(draw_data, &target.Framebuffer);
    }
    Bench_CheckDrawData(draw_data);
    if (palette_calls)
    {
        const int result = Bench_RunPaletteCallsFloor(args, draw_data, &target);
        ImGui_ImplPixwerk_Shutdown();
        ImGui::DestroyContext();
        return result;
    }

    char extra[256];
#ifdef PIXWERK_BENCH_COUNTS
    Bench_ClearTarget(&target);
    // The warm-up draws were counted too; resetting here limits the figures to one draw.
    GBench_PixelsVisited = GBench_PixelsBlended = GBench_PixelsStored = GBench_VaryingRowsOfFour = 0;
    ImGui_ImplPixwerk_RenderDrawData(draw_data, &target.Framebuffer);
    snprintf(extra, sizeof(extra), "visited=%llu blended=%llu stored=%llu varying_rows_of_four=%llu", GBench_PixelsVisited, GBench_PixelsBlended, GBench_PixelsStored, GBench_VaryingRowsOfFour);
    Bench_PrintResult(args, "pixwerk-counts", draw_data, BenchStats(), extra);
#else
    std::vector<double> samples;
    // Only Dear ImGui's allocator is counted, so the growth of samples does not show up. 5
    // allocations in 100 repetitions would print as 0.050.
    const uint64_t allocs_before = Bench_GetAllocationCount();
    for (int rep = 0; rep < args.Reps; rep++)
    {
        Bench_ClearTarget(&target);
        const double t0 = Bench_NowMs();
        ImGui_ImplPixwerk_RenderDrawData(draw_data, &target.Framebuffer);
        samples.push_back(Bench_NowMs() - t0);
    }
    const uint64_t allocs = Bench_GetAllocationCount() - allocs_before;
    snprintf(extra, sizeof(extra), "allocs_per_frame=%.3f", (double)allocs / args.Reps);
    Bench_PrintResult(args, "pixwerk", draw_data, Bench_ComputeStats(samples), extra);
    if (!args.PngDir.empty())
    {
        // The target still holds the last timed draw, so nothing is rendered again for the PNG.
        std::vector<unsigned char> rgb;
        Bench_TargetToRgb(target, &rgb);
        Bench_WritePng(Bench_PngPath(args, "pixwerk"), rgb.data(), Bench_Width, Bench_Height);
    }
#endif
    ImGui_ImplPixwerk_Shutdown();
    ImGui::DestroyContext();
    return 0;
}
