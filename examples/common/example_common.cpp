/*
 * Keeps rolling averages of measured durations and builds the windows that show them. Durations in
 * milliseconds go into a timing history through AddSample, and Example_BuildWindows prints the
 * raster and present averages. Widgets write straight into ExampleState, so a change made in one
 * frame is what the next frame starts from.
 */
#include "example_common.h"
#include <chrono>

void ExampleTimingHistory::AddSample(double ms)
{
    Samples[Offset] = ms;
    Offset = (Offset + 1) % 120;
    if (Count < 120)
        Count++;
}

double ExampleTimingHistory::GetAverage() const
{
    if (Count == 0)
        return 0.0;
    double sum = 0.0;
    // Before the ring is full, the samples sit in slots 0 to Count - 1. Afterwards all 120 count,
    // and their order does not matter to a sum.
    for (int i = 0; i < Count; i++)
        sum += Samples[i];
    return sum / (double)Count;
}

double Example_GetMilliseconds()
{
    long long ns = (long long)std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch()).count();
    return (double)ns / 1000000.0;
}

unsigned char Example_ColorChannelToByte(float channel)
{
    // Outside 0..1 the byte saturates rather than overflowing the conversion.
    float scaled = channel * 255.0f;
    // Written as a negated test so that NaN also ends up as 0.
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= 255.0f)
        return 255;
    // Truncates: 0.45 scales to about 114.75 and gives 114.
    return (unsigned char)(int)scaled;
}

void Example_BuildWindows(ExampleState* state, const ExampleTimingHistory& raster, const ExampleTimingHistory& present,
                          void (*host_size_line)(void* user_data), void* user_data)
{
    if (state->show_demo_window)
        ImGui::ShowDemoWindow(&state->show_demo_window);

    ImGui::Begin("Hello, world!", NULL, 0);
    ImGui::Text("This is some useful text.");
    ImGui::Checkbox("Demo Window", &state->show_demo_window);
    ImGui::Checkbox("Another Window", &state->show_another_window);
    ImGui::SliderFloat("float", &state->f, 0.0f, 1.0f, "%.3f", 0);
    ImGui::ColorEdit3("clear color", (float*)&state->clear_color, 0);
    if (ImGui::Button("Button", ImVec2(0.0f, 0.0f)))
        state->counter++;
    ImGui::SameLine(0.0f, -1.0f);
    ImGui::Text("counter = %d", state->counter);
    ImGui::Text("Raster %.3f ms | Present %.3f ms", raster.GetAverage(), present.GetAverage());
    if (host_size_line)
        host_size_line(user_data);
    float framerate = ImGui::GetIO().Framerate;
    ImGui::Text("Application average %.3f ms/frame (%.1f FPS)", (double)(1000.0f / framerate), (double)framerate);
    ImGui::End();

    if (state->show_another_window)
    {
        ImGui::Begin("Another Window", &state->show_another_window, 0);
        ImGui::Text("Hello from another window!");
        if (ImGui::Button("Close Me", ImVec2(0.0f, 0.0f)))
            state->show_another_window = false;
        // End must follow Begin even when the button has just cleared the flag; the window is gone
        // from the next frame.
        ImGui::End();
    }
}
