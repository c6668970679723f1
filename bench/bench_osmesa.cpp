// Times Mesa's llvmpipe through OSMesa and Dear ImGui's official OpenGL2 backend
// on the same fixed frame. The thread count is Mesa's: LP_NUM_THREADS=0 runs
// everything on the calling thread.
//   pixwerk_bench_osmesa --scene demo|text|shapes|image|lines [--reps N] [--png DIR]
#include "bench_common.h"
#include "imgui_impl_opengl2.h"
#include <GL/osmesa.h>
#include <GL/gl.h>
#include <stdio.h>
#include <stdlib.h>
#include <vector>

// Warms the scene up until it has settled, then redraws the last frame's draw data args.Reps times
// and times only those draws. Mesa rasterises into a plain memory buffer owned by this function,
// and the PNG is read from the same memory. The GL context has to be current before any texture or
// backend call, and the draw data stays valid only while no new frame starts and the Dear ImGui
// context lives, so the timed loop builds nothing.
int main(int argc, char** argv)
{
    BenchArgs args;
    if (!Bench_ParseArgs(argc, argv, &args, "RGBA8888"))
    {
        fprintf(stderr, "usage: %s --scene demo|text|shapes|image|lines [--reps N] [--png DIR]\n", argv[0]);
        return 1;
    }
    OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGBA, 0, 0, 0, nullptr);
    // OSMesa draws straight into this memory, so it must not be resized or freed while the context
    // is in use. It takes 1280 * 720 * 4 = 3686400 bytes.
    std::vector<unsigned char> buffer((size_t)Bench_Width * Bench_Height * 4);
    if (!context || !OSMesaMakeCurrent(context, buffer.data(), GL_UNSIGNED_BYTE, Bench_Width, Bench_Height))
    {
        fprintf(stderr, "bench: OSMesa context could not be made\n");
        return 1;
    }
    const char* gl_renderer = (const char*)glGetString(GL_RENDERER);
    glViewport(0, 0, Bench_Width, Bench_Height);

    GLuint image = 0;
    glGenTextures(1, &image);
    glBindTexture(GL_TEXTURE_2D, image);
    // GL's default minifying filter needs mipmaps and only level 0 is uploaded, so without this
    // line the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, Bench_ImageSize, Bench_ImageSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, Bench_GetImagePixels());

    Bench_CreateContext();
    ImGui_ImplOpenGL2_Init();
    ImDrawData* draw_data = nullptr;
    for (int frame = 0; frame < Bench_WarmupFrames; frame++)
    {
        ImGui_ImplOpenGL2_NewFrame();
        draw_data = Bench_BuildFrame(args.Scene, (ImTextureID)(intptr_t)image);
        glClearColor(0.45f, 0.55f, 0.60f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL2_RenderDrawData(draw_data);
        glFinish();
    }
    Bench_CheckDrawData(draw_data);

    std::vector<double> samples;
    for (int rep = 0; rep < args.Reps; rep++)
    {
        glClear(GL_COLOR_BUFFER_BIT);
        // Completes the clear before the clock starts. The second glFinish, after the draw, makes
        // the sample cover the rasterising and not just the queuing of commands.
        glFinish();
        const double t0 = Bench_NowMs();
        ImGui_ImplOpenGL2_RenderDrawData(draw_data);
        glFinish();
        samples.push_back(Bench_NowMs() - t0);
    }
    const char* threads = getenv("LP_NUM_THREADS");
    char extra[256];
    snprintf(extra, sizeof(extra), "threads=%s gl_renderer=\"%s\"", threads ? threads : "default", gl_renderer ? gl_renderer : "?");
    BenchArgs shown = args;
    // LP_NUM_THREADS=0 gives "RGBA8888-1thread"; 4 or an unset variable gives
    // "RGBA8888-allthreads".
    shown.Format = threads && atoi(threads) == 0 ? "RGBA8888-1thread" : "RGBA8888-allthreads";
    Bench_PrintResult(shown, "llvmpipe", draw_data, Bench_ComputeStats(samples), extra);

    if (!args.PngDir.empty())
    {
        // GL rows run bottom-up.
        std::vector<unsigned char> rgb((size_t)Bench_Width * Bench_Height * 3);
        for (int y = 0; y < Bench_Height; y++)
            for (int x = 0; x < Bench_Width; x++)
            {
                // Output row 0 is read from buffer row 719, and alpha is dropped.
                const unsigned char* s = &buffer[((size_t)(Bench_Height - 1 - y) * Bench_Width + x) * 4];
                unsigned char* d = &rgb[((size_t)y * Bench_Width + x) * 3];
                d[0] = s[0]; d[1] = s[1]; d[2] = s[2];
            }
        Bench_WritePng(Bench_PngPath(shown, "llvmpipe"), rgb.data(), Bench_Width, Bench_Height);
    }
    // Shutdown deletes GL objects, so the GL context must still be current here and is destroyed
    // last.
    ImGui_ImplOpenGL2_Shutdown();
    ImGui::DestroyContext();
    glDeleteTextures(1, &image);
    OSMesaDestroyContext(context);
    return 0;
}
