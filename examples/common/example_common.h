// What both example hosts show and measure: the interface state, the windows
// built each frame, and the raster/present timing records.
#pragma once
#include "imgui.h"

// Ring of the latest 120 interval durations, in milliseconds.
struct ExampleTimingHistory
{
    double  Samples[120];
    int     Count;
    int     Offset;

    ExampleTimingHistory() : Count(0), Offset(0) { for (int i = 0; i < 120; i++) Samples[i] = 0.0; }
    void    AddSample(double ms);
    double  GetAverage() const;
};

// Interface state, set before the first frame and never reset.
struct ExampleState
{
    bool    show_demo_window;
    bool    show_another_window;
    ImVec4  clear_color;
    float   f;
    int     counter;

    ExampleState() : show_demo_window(true), show_another_window(false), clear_color(0.45f, 0.55f, 0.60f, 1.00f), f(0.0f), counter(0) {}
};

// Monotonic clock in milliseconds (nanoseconds converted to double, then / 1e6).
double  Example_GetMilliseconds();

// A clear-colour channel (0..1) as a byte: channel * 255 in single precision, truncated.
unsigned char Example_ColorChannelToByte(float channel);

// Steps 3 to 17 of a frame: the demo window, "Hello, world!" and "Another Window".
// `host_size_line` emits the host's one ImGui::Text line with its window and framebuffer sizes.
void    Example_BuildWindows(ExampleState* state, const ExampleTimingHistory& raster, const ExampleTimingHistory& present,
                             void (*host_size_line)(void* user_data), void* user_data);
