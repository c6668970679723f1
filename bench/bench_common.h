// What every benchmark process shares: the scenes, the frame loop that settles
// them, the timing statistics, allocation counting and PNG output.
#pragma once
#include "imgui.h"
#include <stdint.h>
#include <vector>
#include <string>

enum BenchScene
{
    BenchScene_Demo,
    BenchScene_Text,
    BenchScene_Shapes,
    BenchScene_Image,
    BenchScene_Lines,
    BenchScene_COUNT
};

const char* Bench_SceneName(BenchScene scene);
bool        Bench_ParseScene(const char* name, BenchScene* out);

enum { Bench_Width = 1280, Bench_Height = 720, Bench_WarmupFrames = 30 };

// The user image of the "image" scene: RGBA bytes, a few translucent bands.
enum { Bench_ImageSize = 256 };
const unsigned char* Bench_GetImagePixels();

// Dear ImGui allocations made through its allocator since start-up.
uint64_t    Bench_GetAllocationCount();

// Creates the context (allocator counting on, no ini file, 1280 x 720, 1/60 s).
void        Bench_CreateContext();

// One frame of the scene: NewFrame, the windows, Render. The image scene draws
// `image_tex`. The caller calls its backend's NewFrame before and renders after.
ImDrawData* Bench_BuildFrame(BenchScene scene, ImTextureID image_tex);

// Dear ImGui keeps draw lists below 65536 vertices only if we split the work:
// the OpenGL2 backend has no vertex offsets. Aborts with a message if a list is larger.
void        Bench_CheckDrawData(const ImDrawData* draw_data);

// Median and percentiles of a list of samples (milliseconds).
struct BenchStats
{
    double  Median, P10, P90;
    int     Count;
    BenchStats() : Median(0.0), P10(0.0), P90(0.0), Count(0) {}
};
BenchStats  Bench_ComputeStats(std::vector<double> samples);
double      Bench_NowMs();

// Command line shared by the processes: --scene NAME [--format NAME] [--reps N] [--png DIR].
struct BenchArgs
{
    BenchScene  Scene;
    std::string Format;
    int         Reps;
    std::string PngDir;
};
bool        Bench_ParseArgs(int argc, char** argv, BenchArgs* args, const char* default_format);

// One result line, the only interface between a benchmark process and the driver script.
void        Bench_PrintResult(const BenchArgs& args, const char* renderer, const ImDrawData* draw_data, const BenchStats& stats, const char* extra);

// Writes 8-bit RGB rows (3 bytes per pixel, tightly packed) as an uncompressed PNG.
bool        Bench_WritePng(const std::string& path, const unsigned char* rgb, int width, int height);
std::string Bench_PngPath(const BenchArgs& args, const char* renderer);
