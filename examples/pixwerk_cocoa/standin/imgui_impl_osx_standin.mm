// Stand-in for the face of Dear ImGui's macOS platform backend, for building
// pixwerk_cocoa where the real imgui_impl_osx.mm cannot compile. It gives Dear
// ImGui what a frame needs: the display size from the view's bounds in points,
// the framebuffer scale from the window's backing scale factor, and the time
// step. There is no input, no cursor, no clipboard and no gamepad here.
#import <Cocoa/Cocoa.h>
#include "imgui.h"
#include "imgui_impl_osx.h"
#include <chrono>

struct ImGui_ImplOSX_Data
{
    double  Time;   // seconds of the previous frame; 0 before the first one
};

static ImGui_ImplOSX_Data* ImGui_ImplOSX_GetBackendData()
{
    return ImGui::GetCurrentContext() ? (ImGui_ImplOSX_Data*)ImGui::GetIO().BackendPlatformUserData : nullptr;
}

static double ImGui_ImplOSX_GetSeconds()
{
    return (double)std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count() / 1e9;
}

bool ImGui_ImplOSX_Init(NSView* view)
{
    ImGuiIO& io = ImGui::GetIO();
    IMGUI_CHECKVERSION();
    IM_ASSERT(io.BackendPlatformUserData == nullptr && "Already initialized a platform backend!");
    (void)view;
    ImGui_ImplOSX_Data* bd = IM_NEW(ImGui_ImplOSX_Data)();
    bd->Time = 0.0;
    io.BackendPlatformUserData = (void*)bd;
    io.BackendPlatformName = "imgui_impl_osx (stand-in)";
    return true;
}

void ImGui_ImplOSX_Shutdown()
{
    ImGui_ImplOSX_Data* bd = ImGui_ImplOSX_GetBackendData();
    IM_ASSERT(bd != nullptr && "No platform backend to shutdown, or already shutdown?");
    ImGuiIO& io = ImGui::GetIO();
    io.BackendPlatformName = nullptr;
    io.BackendPlatformUserData = nullptr;
    IM_DELETE(bd);
}

void ImGui_ImplOSX_NewFrame(NSView* view)
{
    ImGui_ImplOSX_Data* bd = ImGui_ImplOSX_GetBackendData();
    IM_ASSERT(bd != nullptr && "Context or backend not initialized! Did you call ImGui_ImplOSX_Init()?");
    ImGuiIO& io = ImGui::GetIO();

    if (view != nil)
    {
        NSRect bounds = [view bounds];
        NSWindow* window = [view window];
        // Dear ImGui refuses a scale that is not positive; the stand-in's fault
        // injection can make the window report one, so fall back to 1 as the host does.
        double scale = window != nil ? [window backingScaleFactor] : 1.0;
        if (!(scale > 0.0))
            scale = 1.0;
        io.DisplaySize = ImVec2((float)bounds.size.width, (float)bounds.size.height);
        io.DisplayFramebufferScale = ImVec2((float)scale, (float)scale);
    }

    // The first frame has no previous one to measure from.
    double current_time = ImGui_ImplOSX_GetSeconds();
    if (bd->Time == 0.0)
        bd->Time = current_time;
    io.DeltaTime = (float)(current_time - bd->Time);
    if (!(io.DeltaTime > 0.0f))
        io.DeltaTime = 1.0f / 60.0f;
    bd->Time = current_time;
}
