/*
 * Builds repeatable Dear ImGui frames for renderer benchmarks and turns the timings into
 * statistics, result lines and PNG files. A program parses its arguments, creates the context
 * once, then asks for frames of a chosen scene and times its renderer on the returned draw data.
 * Scenes draw on fixed seeds, a fixed time step and fixed window placement, so repeated runs of a
 * program get the same geometry. The allocation counter, the generated image and the checksum
 * table are process-wide statics without locking, so the code expects a single thread.
 */
#include "bench_common.h"
#include <algorithm>
#include <chrono>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Indexed by BenchScene, so the order must follow the enumerators. The same strings are accepted
// on the command line and appear in result lines and PNG names.
static const char* const GBench_SceneNames[BenchScene_COUNT] = { "demo", "text", "shapes", "image", "lines" };

const char* Bench_SceneName(BenchScene scene) { return GBench_SceneNames[scene]; }

// The match is exact and case-sensitive. On failure *out keeps its earlier value.
bool Bench_ParseScene(const char* name, BenchScene* out)
{
    for (int n = 0; n < BenchScene_COUNT; n++)
        if (strcmp(name, GBench_SceneNames[n]) == 0)
        {
            *out = (BenchScene)n;
            return true;
        }
    return false;
}

//-----------------------------------------------------------------------------
// Allocation counting and clock
//-----------------------------------------------------------------------------

static uint64_t GBench_AllocationCount = 0;

// Counts calls, not bytes, and frees do not lower the count, so the cost of a step is the
// difference between two readings. Memory taken outside ImGui's allocator, such as by std::vector,
// is not included.
static void* Bench_Alloc(size_t size, void*)
{
    GBench_AllocationCount++;
    return malloc(size);
}

static void Bench_Free(void* ptr, void*)
{
    free(ptr);
}

uint64_t Bench_GetAllocationCount() { return GBench_AllocationCount; }

// The steady clock never runs backwards, but its starting point is arbitrary, so only differences
// between two calls mean anything. A gap of 2,500,000 ns comes out as 2.5.
double Bench_NowMs()
{
    using namespace std::chrono;
    return (double)duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count() / 1e6;
}

void Bench_CreateContext()
{
    // Must come before CreateContext: the context itself is allocated through these functions and
    // has to be freed by the matching one.
    ImGui::SetAllocatorFunctions(Bench_Alloc, Bench_Free, nullptr);
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;   // no state may leak from one run into the next
    io.LogFilename = nullptr;
    io.DisplaySize = ImVec2((float)Bench_Width, (float)Bench_Height);
    io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
    io.DeltaTime = 1.0f / 60.0f;
    ImGui::StyleColorsDark();
    // Every renderer gets the same draw data: thin lines as geometry, as this backend's users get them.
    ImGui::GetStyle().AntiAliasedLinesUseTex = false;
}

//-----------------------------------------------------------------------------
// The user image
//-----------------------------------------------------------------------------

const unsigned char* Bench_GetImagePixels()
{
    // Static storage keeps the returned pointer valid for the whole process, so a texture may
    // refer to it without copying. The pixels are computed on the first call only.
    static unsigned char pixels[Bench_ImageSize * Bench_ImageSize * 4];
    static bool made = false;
    if (!made)
    {
        for (int y = 0; y < Bench_ImageSize; y++)
            for (int x = 0; x < Bench_ImageSize; x++)
            {
                unsigned char* p = &pixels[(y * Bench_ImageSize + x) * 4];
                // The casts wrap values modulo 256. At x = 100, y = 50 the pixel is (86, 250,
                // 205), and since 100 / 32 = 3 it lies in a translucent band with alpha 64 + 25 =
                // 89.
                p[0] = (unsigned char)(x ^ y);
                p[1] = (unsigned char)(x * 2 + y);
                p[2] = (unsigned char)(255 - y);
                // Mostly opaque, with translucent bands so the blend path is exercised as well.
                p[3] = ((x / 32) % 4 == 3) ? (unsigned char)(64 + y / 2) : (unsigned char)255;
            }
        made = true;
    }
    return pixels;
}

//-----------------------------------------------------------------------------
// Scenes
//-----------------------------------------------------------------------------

// A small deterministic generator: every process must build exactly the same geometry.
struct BenchRandom
{
    uint32_t State;
    explicit BenchRandom(uint32_t seed) : State(seed) {}
    // Unsigned overflow supplies the modulo 2^32 of this linear congruential step. The low 8 bits
    // are dropped because they repeat with short periods, which leaves a 24-bit result.
    uint32_t Next() { State = State * 1664525u + 1013904223u; return State >> 8; }
    // Uses 16 bits of the result, and dividing by 65535 makes both ends reachable: 0 gives lo and
    // 65535 gives hi. Adding or removing a call shifts all later values and so changes the scene.
    float    Range(float lo, float hi) { return lo + (hi - lo) * (float)(Next() & 0xFFFF) / 65535.0f; }
};

// Applies to the next Begin only, so it must be called directly before it. ImGuiCond_Always
// overrides any position or size the window already has.
static void Bench_FixNextWindow(float x, float y, float w, float h)
{
    ImGui::SetNextWindowPos(ImVec2(x, y), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(w, h), ImGuiCond_Always);
}

static void Bench_BuildDemo()
{
    // The demo sets its own position with FirstUseEver, so it is placed after the fact.
    // The "Widgets" header is opened through the window's state storage.
    ImGui::Begin("Dear ImGui Demo");
    // GetID hashes the label with the current window's ID, so this has to run between Begin and
    // End of a window with the demo's exact title. ShowDemoWindow then appends to that same window
    // and finds the header open.
    ImGui::GetStateStorage()->SetInt(ImGui::GetID("Widgets"), 1);
    ImGui::End();
    ImGui::ShowDemoWindow();
    // The window's vertices for this frame already exist at this point, so the new place and size
    // show from the next frame on. A caller needs more than one frame before the scene settles.
    ImGui::SetWindowPos("Dear ImGui Demo", ImVec2(720.0f, 10.0f), ImGuiCond_Always);
    ImGui::SetWindowSize("Dear ImGui Demo", ImVec2(550.0f, 700.0f), ImGuiCond_Always);

    Bench_FixNextWindow(10.0f, 10.0f, 380.0f, 700.0f);
    ImGui::Begin("Log");
    for (int i = 0; i < 60; i++)
        ImGui::Text("%02d: frame time %6.3f ms, %d vertices, status %s", i, 0.25f * (float)i, 1000 + 37 * i, (i % 3) ? "ok" : "busy");
    ImGui::End();

    Bench_FixNextWindow(400.0f, 10.0f, 310.0f, 700.0f);
    ImGui::Begin("Plots and edits");
    static float values[90];
    // Makes a zigzag around 0.5 that stays between 0.05 and 0.95, inside the plots' 0 to 1 scale.
    // Entry 1 is 0.5 + 0.45 * 37 / 91, about 0.68, and entry 2 is about 0.13.
    for (int i = 0; i < 90; i++)
        values[i] = 0.5f + 0.45f * (float)((i * 37) % 91) / 91.0f * ((i & 1) ? 1.0f : -1.0f);
    ImGui::PlotLines("Lines", values, 90, 0, "avg 0.5", 0.0f, 1.0f, ImVec2(0.0f, 120.0f));
    ImGui::PlotHistogram("Histogram", values, 90, 0, nullptr, 0.0f, 1.0f, ImVec2(0.0f, 120.0f));
    static float color_a[4] = { 0.9f, 0.4f, 0.2f, 0.8f };
    static float color_b[3] = { 0.1f, 0.7f, 0.5f };
    ImGui::ColorEdit4("Colour A", color_a);
    ImGui::ColorEdit3("Colour B", color_b);
    ImGui::ColorPicker4("Picker", color_a, ImGuiColorEditFlags_NoSidePreview);
    static float slider_f = 0.33f;
    static int slider_i = 42;
    ImGui::SliderFloat("Float", &slider_f, 0.0f, 1.0f);
    ImGui::SliderInt("Int", &slider_i, 0, 100);
    ImGui::End();

    // The background list is drawn behind all windows, so these large shapes show in the gaps and
    // lie under whatever the windows blend on top.
    ImDrawList* bg = ImGui::GetBackgroundDrawList();
    bg->AddRectFilled(ImVec2(20.0f, 20.0f), ImVec2(1260.0f, 700.0f), IM_COL32(40, 60, 90, 255), 40.0f);
    bg->AddCircleFilled(ImVec2(640.0f, 360.0f), 220.0f, IM_COL32(200, 120, 40, 160));
    bg->AddLine(ImVec2(0.0f, 0.0f), ImVec2(1280.0f, 720.0f), IM_COL32(255, 255, 255, 200), 3.0f);
    bg->AddBezierCubic(ImVec2(50.0f, 650.0f), ImVec2(400.0f, 100.0f), ImVec2(900.0f, 700.0f), ImVec2(1230.0f, 80.0f), IM_COL32(120, 255, 120, 220), 4.0f);
}

static void Bench_BuildText()
{
    Bench_FixNextWindow(0.0f, 0.0f, (float)Bench_Width, (float)Bench_Height);
    ImGui::Begin("Text", nullptr, ImGuiWindowFlags_NoCollapse);
    for (int i = 0; i < 42; i++)
        ImGui::Text("%02d  The quick brown fox jumps over the lazy dog. PACK MY BOX WITH FIVE DOZEN LIQUOR JUGS! 0123456789 (%d) {[<>]} +-*/=%%&$#@ sphinx of black quartz, judge my vow.", i, i * 7919);
    ImGui::End();
}

static void Bench_BuildShapes()
{
    // Six windows of shapes: each draw list stays below 65536 vertices.
    BenchRandom rnd(12345u);
    // The generator is created anew on each call, so successive frames get identical shapes. The
    // windows form a grid of three columns and two rows: w = 4 lands at (426, 360).
    for (int w = 0; w < 6; w++)
    {
        const float wx = (float)(w % 3) * 426.0f, wy = (float)(w / 3) * 360.0f;
        Bench_FixNextWindow(wx, wy, 426.0f, 360.0f);
        char name[32];
        // The title is also the window's identity. With one shared title, all shapes would go into
        // a single window and a single draw list.
        snprintf(name, sizeof(name), "Shapes %d", w);
        ImGui::Begin(name, nullptr, ImGuiWindowFlags_NoDecoration);
        ImDrawList* dl = ImGui::GetWindowDrawList();
        // Draw list coordinates are absolute screen positions, so the window's origin is added to
        // the points below.
        const ImVec2 o = ImGui::GetWindowPos();
        for (int i = 0; i < 120; i++)
        {
            const ImVec2 c(o.x + rnd.Range(10.0f, 416.0f), o.y + rnd.Range(10.0f, 350.0f));
            // Alpha runs from 96 to 223, so the filled circles are never opaque and have to be
            // blended.
            const ImU32 col = IM_COL32(rnd.Next() & 255, rnd.Next() & 255, rnd.Next() & 255, 96 + (rnd.Next() & 127));
            dl->AddCircleFilled(c, rnd.Range(3.0f, 40.0f), col);
            // Setting the alpha bits makes the outline opaque in the same colour. A segment count
            // of 0 lets ImGui choose one from the radius.
            dl->AddCircle(ImVec2(c.x + 5.0f, c.y + 5.0f), rnd.Range(3.0f, 30.0f), col | IM_COL32_A_MASK, 0, 1.5f);
        }
        for (int i = 0; i < 90; i++)
        {
            const ImVec2 a(o.x + rnd.Range(0.0f, 380.0f), o.y + rnd.Range(0.0f, 320.0f));
            // The second corner is derived from the first, which guarantees a rectangle at least
            // 10 by 10 pixels with its corners in the right order.
            const ImVec2 b(a.x + rnd.Range(10.0f, 60.0f), a.y + rnd.Range(10.0f, 50.0f));
            const ImU32 col = IM_COL32(rnd.Next() & 255, rnd.Next() & 255, rnd.Next() & 255, 128 + (rnd.Next() & 127));
            dl->AddRectFilled(a, b, col, rnd.Range(2.0f, 12.0f));
            // Flags and thickness left at their defaults: 1.92.8 swapped their order.
            dl->AddRect(ImVec2(a.x - 2.0f, a.y - 2.0f), ImVec2(b.x + 2.0f, b.y + 2.0f), col | IM_COL32_A_MASK, 6.0f);
        }
        for (int i = 0; i < 150; i++)
        {
            const ImVec2 a(o.x + rnd.Range(0.0f, 426.0f), o.y + rnd.Range(0.0f, 360.0f));
            const ImVec2 b(o.x + rnd.Range(0.0f, 426.0f), o.y + rnd.Range(0.0f, 360.0f));
            dl->AddLine(a, b, IM_COL32(rnd.Next() & 255, rnd.Next() & 255, rnd.Next() & 255, 255), rnd.Range(1.0f, 3.0f));
        }
        for (int i = 0; i < 40; i++)
        {
            ImVec2 p[4];
            for (int k = 0; k < 4; k++)
                p[k] = ImVec2(o.x + rnd.Range(0.0f, 426.0f), o.y + rnd.Range(0.0f, 360.0f));
            dl->AddBezierCubic(p[0], p[1], p[2], p[3], IM_COL32(rnd.Next() & 255, rnd.Next() & 255, 255, 220), rnd.Range(1.0f, 4.0f));
        }
        ImGui::End();
    }
}

static void Bench_BuildImage(ImTextureID image_tex)
{
    Bench_FixNextWindow(0.0f, 0.0f, (float)Bench_Width, (float)Bench_Height);
    ImGui::Begin("Images", nullptr, ImGuiWindowFlags_NoDecoration);
    // Sizes are multiples of the image's own size, so the scale factors below hold even if
    // Bench_ImageSize changes.
    const float s = (float)Bench_ImageSize;
    ImGui::Image(ImTextureRef(image_tex), ImVec2(s, s));                                    // unscaled
    ImGui::SameLine();
    ImGui::Image(ImTextureRef(image_tex), ImVec2(s * 2.5f, s * 2.5f));                      // magnified
    ImGui::SameLine();
    // Swapping the u coordinates, from 1 to 0, mirrors the image left to right while v still runs
    // downwards.
    ImGui::Image(ImTextureRef(image_tex), ImVec2(s * 1.2f, s * 0.8f), ImVec2(1, 0), ImVec2(0, 1)); // mirrored, stretched
    ImGui::Image(ImTextureRef(image_tex), ImVec2(s * 0.5f, s * 0.5f));                      // minified
    ImGui::End();
}

// A plot or node editor: long anti-aliased lines across the frame at several thicknesses, large
// circle outlines and curves from edge to edge. One window per kind keeps each draw list small.
static void Bench_BuildLines()
{
    BenchRandom rnd(777u);
    const float w = (float)Bench_Width, h = (float)Bench_Height;
    const float thickness[5] = { 1.0f, 1.5f, 2.0f, 2.5f, 4.0f };
    const char* names[3] = { "Lines", "Circles", "Curves" };
    for (int win = 0; win < 3; win++)
    {
        Bench_FixNextWindow(0.0f, 0.0f, w, h);
        // All three windows cover the whole frame, so without NoBackground a later one would paint
        // over the lines of those before it.
        ImGui::Begin(names[win], nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoInputs);
        ImDrawList* dl = ImGui::GetWindowDrawList();
        if (win == 0)
        {
            for (int i = 0; i < 100; i++)   // edge to edge at every slope
            {
                // The mask 95 leaves bit 5 clear, so alpha falls in 160 to 191 or 224 to 255 and
                // the sum cannot pass 255.
                const ImU32 col = IM_COL32(rnd.Next() & 255, rnd.Next() & 255, rnd.Next() & 255, 160 + (rnd.Next() & 95));
                const float t = thickness[i % 5];
                // Odd lines run from left to right and even ones from top to bottom. As 2 and 5
                // have no common factor, both directions go through all five thicknesses.
                if (i % 2)
                    dl->AddLine(ImVec2(0.0f, rnd.Range(0.0f, h)), ImVec2(w, rnd.Range(0.0f, h)), col, t);
                else
                    dl->AddLine(ImVec2(rnd.Range(0.0f, w), 0.0f), ImVec2(rnd.Range(0.0f, w), h), col, t);
            }
            ImVec2 plot[640];
            // Points are 2 pixels apart, from x = 0 to 1278. The sine and the noise together stay
            // within 220 pixels of the middle of the frame.
            for (int i = 0; i < 640; i++)   // a plot polyline across the frame
                plot[i] = ImVec2((float)i * 2.0f, h * 0.5f + 200.0f * sinf((float)i * 0.03f) + rnd.Range(-20.0f, 20.0f));
#if IMGUI_VERSION_NUM >= 19280   // 1.92.8 swapped flags and thickness
            dl->AddPolyline(plot, 640, IM_COL32(255, 230, 120, 255), 1.5f, 0);
#else
            dl->AddPolyline(plot, 640, IM_COL32(255, 230, 120, 255), 0, 1.5f);
#endif
        }
        else if (win == 1)
        {
            // The margins apply to the centres only. With radii up to 340, a circle can reach past
            // the frame edge and be clipped there.
            for (int i = 0; i < 16; i++)
                dl->AddCircle(ImVec2(rnd.Range(200.0f, w - 200.0f), rnd.Range(150.0f, h - 150.0f)), rnd.Range(80.0f, 340.0f),
                              IM_COL32(rnd.Next() & 255, rnd.Next() & 255, 255, 220), 0, thickness[i % 5]);
        }
        else
        {
            for (int i = 0; i < 40; i++)    // node-editor links from the left edge to the right
            {
                const ImVec2 a(0.0f, rnd.Range(0.0f, h)), b(w, rnd.Range(0.0f, h));
                // The inner control points share the height of their nearest end, so a link leaves
                // and arrives horizontally and bends in between.
                dl->AddBezierCubic(a, ImVec2(a.x + rnd.Range(200.0f, 700.0f), a.y), ImVec2(b.x - rnd.Range(200.0f, 700.0f), b.y), b,
                                   IM_COL32(120 + (rnd.Next() & 127), 255, rnd.Next() & 255, 230), thickness[i % 5]);
            }
        }
        ImGui::End();
    }
}

// The returned data belongs to ImGui and is valid until the next ImGui::NewFrame, so a caller can
// render it repeatedly. A renderer backend's own NewFrame goes before this call. image_tex matters
// to the image scene only, and an unknown scene gives a frame without scene content.
ImDrawData* Bench_BuildFrame(BenchScene scene, ImTextureID image_tex)
{
    ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    switch (scene)
    {
    case BenchScene_Demo:   Bench_BuildDemo(); break;
    case BenchScene_Text:   Bench_BuildText(); break;
    case BenchScene_Shapes: Bench_BuildShapes(); break;
    case BenchScene_Image:  Bench_BuildImage(image_tex); break;
    case BenchScene_Lines:  Bench_BuildLines(); break;
    default: break;
    }
    ImGui::Render();
    return ImGui::GetDrawData();
}

// ImGui's default 16-bit indices can address no more than 65536 vertices per list. Exactly 65535
// vertices still pass; one more ends the process with status 2.
void Bench_CheckDrawData(const ImDrawData* draw_data)
{
    for (int n = 0; n < draw_data->CmdLists.Size; n++)
        if (draw_data->CmdLists[n]->VtxBuffer.Size > 65535)
        {
            fprintf(stderr, "bench: draw list %d has %d vertices; split the scene\n", n, draw_data->CmdLists[n]->VtxBuffer.Size);
            exit(2);
        }
}

//-----------------------------------------------------------------------------
// Statistics, arguments, results
//-----------------------------------------------------------------------------

BenchStats Bench_ComputeStats(std::vector<double> samples)
{
    // The vector is passed by value, so sorting leaves the caller's samples in the order they were
    // measured. It must not be empty, which the Reps >= 1 check in Bench_ParseArgs ensures for a
    // loop that takes one sample per repetition.
    std::sort(samples.begin(), samples.end());
    BenchStats stats;
    stats.Count = (int)samples.size();
    const size_t n = samples.size();
    // An even count averages the two middle samples: for 200 samples, those at indices 99 and 100.
    stats.Median = (n % 2) ? samples[n / 2] : 0.5 * (samples[n / 2 - 1] + samples[n / 2]);
    // Percentiles are picked by index without interpolation. With 200 samples they are 199 / 10 =
    // 19 and 199 * 9 / 10 = 179, while with fewer than 11 samples P10 is simply the minimum.
    stats.P10 = samples[(n - 1) / 10];
    stats.P90 = samples[(n - 1) * 9 / 10];
    return stats;
}

// Gives scene, format and repetitions their defaults, yet --scene is still mandatory. Format names
// are not checked here, so the caller must reject those it does not know.
bool Bench_ParseArgs(int argc, char** argv, BenchArgs* args, const char* default_format)
{
    args->Scene = BenchScene_Demo;
    args->Format = default_format;
    args->Reps = 200;
    bool have_scene = false;
    for (int i = 1; i < argc; i++)
    {
        // A flag in last position has no value, so it matches none of the branches and ends in the
        // false return, just like an unknown flag.
        const bool has_value = i + 1 < argc;
        if (strcmp(argv[i], "--scene") == 0 && has_value)
            have_scene = Bench_ParseScene(argv[++i], &args->Scene);
        else if (strcmp(argv[i], "--format") == 0 && has_value)
            args->Format = argv[++i];
        else if (strcmp(argv[i], "--reps") == 0 && has_value)
            args->Reps = atoi(argv[++i]);
        else if (strcmp(argv[i], "--png") == 0 && has_value)
            args->PngDir = argv[++i];
        else
            return false;
    }
    // atoi gives 0 for text that is not a number, so a bad --reps value is refused here too.
    return have_scene && args->Reps >= 1;
}

// Prints one line of key=value pairs for other tools to read. A null draw_data reports zero
// counts, and a null extra adds nothing, not even a trailing space.
void Bench_PrintResult(const BenchArgs& args, const char* renderer, const ImDrawData* draw_data, const BenchStats& stats, const char* extra)
{
    printf("RESULT scene=%s renderer=%s format=%s vertices=%d indices=%d reps=%d median_ms=%.4f p10_ms=%.4f p90_ms=%.4f%s%s\n",
           Bench_SceneName(args.Scene), renderer, args.Format.c_str(), draw_data ? draw_data->TotalVtxCount : 0, draw_data ? draw_data->TotalIdxCount : 0,
           stats.Count, stats.Median, stats.P10, stats.P90, extra ? " " : "", extra ? extra : "");
    // Output to a pipe is buffered, so the flush hands the line over at once, even if the process
    // later ends abnormally.
    fflush(stdout);
}

//-----------------------------------------------------------------------------
// PNG output (stored deflate blocks: big files, no dependency)
//-----------------------------------------------------------------------------

static uint32_t Bench_Crc32(uint32_t crc, const unsigned char* data, size_t size)
{
    static uint32_t table[256];
    // Entry 1 is nonzero once the table is filled, so it doubles as the "built" mark. Entry 0
    // could not, because its value is 0 in the finished table as well.
    if (table[1] == 0)
        for (uint32_t n = 0; n < 256; n++)
        {
            uint32_t c = n;
            for (int k = 0; k < 8; k++)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
    // The inversion here is undone and repeated by the one at the end, so passing an earlier
    // result as crc continues the checksum over more data. A new checksum starts with 0.
    crc = ~crc;
    for (size_t i = 0; i < size; i++)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Most significant byte first, as PNG requires: 1280 becomes 00 00 05 00.
static void Bench_PutBE32(std::vector<unsigned char>* out, uint32_t v)
{
    out->push_back((unsigned char)(v >> 24)); out->push_back((unsigned char)(v >> 16));
    out->push_back((unsigned char)(v >> 8)); out->push_back((unsigned char)v);
}

// Writes length, four type characters, data and checksum. The length counts the data alone, so an
// empty IEND chunk still takes 12 bytes.
static void Bench_PutChunk(FILE* f, const char* type, const std::vector<unsigned char>& data)
{
    std::vector<unsigned char> chunk;
    Bench_PutBE32(&chunk, (uint32_t)data.size());
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    // The checksum covers the type and the data but not the length field, hence the offset of 4.
    Bench_PutBE32(&chunk, Bench_Crc32(0, chunk.data() + 4, chunk.size() - 4));
    fwrite(chunk.data(), 1, chunk.size(), f);
}

// Expects tightly packed rows of 3 bytes per pixel, top row first. Returns false if the file
// cannot be opened or if closing it fails, which is when buffered data may first meet a full disk.
bool Bench_WritePng(const std::string& path, const unsigned char* rgb, int width, int height)
{
    // Binary mode matters on Windows, where text mode would expand the newline bytes in the
    // signature and the data.
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    static const unsigned char signature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    fwrite(signature, 1, 8, f);
    std::vector<unsigned char> ihdr;
    Bench_PutBE32(&ihdr, (uint32_t)width);
    Bench_PutBE32(&ihdr, (uint32_t)height);
    const unsigned char ihdr_tail[5] = { 8, 2, 0, 0, 0 };   // 8-bit RGB, no interlace
    ihdr.insert(ihdr.end(), ihdr_tail, ihdr_tail + 5);
    Bench_PutChunk(f, "IHDR", ihdr);

    std::vector<unsigned char> raw;
    const size_t row_bytes = (size_t)width * 3;
    for (int y = 0; y < height; y++)
    {
        // Each PNG row starts with a filter type, and 0 means the bytes follow unfiltered. A row
        // 1280 pixels wide takes 3841 bytes.
        raw.push_back(0);
        raw.insert(raw.end(), rgb + (size_t)y * row_bytes, rgb + (size_t)(y + 1) * row_bytes);
    }
    std::vector<unsigned char> z;
    // The two-byte zlib header: deflate with a 32 KB window. Read as one number, 0x7801 must be a
    // multiple of 31, and it is 31 * 991.
    z.push_back(0x78); z.push_back(0x01);
    uint32_t a = 1, b = 0;
    // Adler-32 over the raw rows, without the block headers added below. Reducing at each step
    // keeps both sums far from overflow. Bytes 1 and 2 take (a, b) from (1, 0) to (2, 2) and then
    // (4, 6).
    for (size_t i = 0; i < raw.size(); i++) { a = (a + raw[i]) % 65521u; b = (b + a) % 65521u; }
    for (size_t pos = 0; pos < raw.size() || pos == 0; )
    {
        // A stored block has a 16-bit length, so longer data is split. A 1280 by 720 image has
        // 2,765,520 raw bytes, which makes 42 full blocks and a last one of 13,050.
        const size_t n = std::min<size_t>(65535, raw.size() - pos);
        const bool last = pos + n == raw.size();
        // Bit 0 marks the final block and the two type bits are 0 for stored. The remaining bits
        // are padding up to the byte boundary, so a whole byte can be written.
        z.push_back(last ? 1 : 0);
        // The length and its complement go low byte first, unlike the big-endian fields of the PNG
        // chunks around them.
        z.push_back((unsigned char)(n & 0xFF)); z.push_back((unsigned char)(n >> 8));
        z.push_back((unsigned char)(~n & 0xFF)); z.push_back((unsigned char)((~n >> 8) & 0xFF));
        z.insert(z.end(), raw.begin() + (ptrdiff_t)pos, raw.begin() + (ptrdiff_t)(pos + n));
        pos += n;
        // Needed for empty input: pos would stay 0 there and the loop condition would hold
        // forever.
        if (last)
            break;
    }
    // The zlib stream ends with the Adler-32 value in big-endian order, b in the upper half.
    Bench_PutBE32(&z, (b << 16) | a);
    Bench_PutChunk(f, "IDAT", z);
    Bench_PutChunk(f, "IEND", std::vector<unsigned char>());
    return fclose(f) == 0;
}

// Directory "out", scene text, renderer "x" and format RGB565 give "out/text-x-RGB565.png". The
// directory must already exist, since Bench_WritePng does not create it.
std::string Bench_PngPath(const BenchArgs& args, const char* renderer)
{
    return args.PngDir + "/" + Bench_SceneName(args.Scene) + "-" + renderer + "-" + args.Format + ".png";
}
