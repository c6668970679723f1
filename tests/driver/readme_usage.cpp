/*
 * Draws three frames of Dear ImGui's demo window into a static 640 x 480 buffer: main() installs
 * the backend once, and run_one_frame() builds the interface, clears the pixels and renders over
 * them.
 */
#include "imgui.h"
#include "imgui_impl_pixwerk.h"
#include <string.h>   // memset

// Your pixels, in any built-in or described format.
static unsigned char pixels[640 * 480 * 4];

void run_one_frame()
{
    ImGui_ImplPixwerk_Framebuffer fb;
    fb.Pixels = pixels;
    fb.Width  = 640;
    fb.Height = 480;
    // In bytes, not pixels: 640 x 4 = 2560.
    fb.Pitch  = 640 * 4;
    fb.Format = ImGui_ImplPixwerk_GetBuiltinPixelFormat(ImGui_ImplPixwerk_BuiltinFormat_BGRA8888);

    ImGui_ImplPixwerk_NewFrame();
    ImGui::NewFrame();
    ImGui::ShowDemoWindow();
    ImGui::Render();
    memset(pixels, 0, sizeof(pixels));  // the backend never clears: that is yours
    ImGui_ImplPixwerk_RenderDrawData(ImGui::GetDrawData(), &fb);
}

int main()
{
    ImGui::CreateContext();
    ImGui::GetIO().DisplaySize = ImVec2(640, 480);
    ImGui_ImplPixwerk_Init();
    for (int i = 0; i < 3; i++)
        run_one_frame();
    // Must precede DestroyContext(), because Shutdown() asserts without a current context.
    ImGui_ImplPixwerk_Shutdown();
    ImGui::DestroyContext();
    return 0;
}
