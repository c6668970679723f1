// pixwerk_check: renders the main scene into every built-in colour format and
// the palette scene into an 8-bit indexed buffer, compares each with RGBA8888,
// and prints one line: the pass line, or the first mismatch (exit status 1).
#include "pixwerk_check.h"
#include <stdio.h>

int main(int, char**)
{
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2((float)Validation_Width, (float)Validation_Height);
    io.DeltaTime = 1.0f / 60.0f;
    // Text then goes through the backend's alpha-only texture path, the image
    // through its 32-bit one.
    io.Fonts->TexDesiredFormat = ImTextureFormat_Alpha8;
    ImGui::StyleColorsDark();
    ImGui_ImplPixwerk_Init();

    ImVector<unsigned char> image_pixels;
    ImGui_ImplPixwerk_Texture image = {};
    Validation_FillBGRAImage(&image_pixels, &image);

    ValidationBuffer reference;
    Validation_InitBuffer(&reference, Validation_Width, Validation_Height,
                          ImGui_ImplPixwerk_GetBuiltinPixelFormat(ImGui_ImplPixwerk_BuiltinFormat_RGBA8888));

    // Frame 1: one draw data, rendered into the reference and then into a fresh
    // buffer of each format. The first render also creates the font texture.
    ImGui_ImplPixwerk_NewFrame();
    ImGui::NewFrame();
    Validation_BuildMainScene(&image);
    ImGui::Render();
    Validation_RenderInto(&reference, ImGui::GetDrawData());

    for (int i = 0; i < IM_ARRAYSIZE(GValidation_FormatRows); i++)
    {
        const ValidationFormatRow& row = GValidation_FormatRows[i];
        ValidationBuffer candidate;
        Validation_InitBuffer(&candidate, Validation_Width, Validation_Height, ImGui_ImplPixwerk_GetBuiltinPixelFormat(row.Format));
        Validation_RenderInto(&candidate, ImGui::GetDrawData());
        if (!Validation_CompareBuffers(row.Name, reference, candidate, row.Tolerance, row.Tolerance, row.IgnoreAlpha))
            return 1; // leaves the context alive, so no imgui.ini is written after a failure
    }

    // Frame 2: palette colours only, so the indexed buffer must match exactly.
    ValidationBuffer rgba;
    Validation_InitBuffer(&rgba, Validation_Width, Validation_Height,
                          ImGui_ImplPixwerk_GetBuiltinPixelFormat(ImGui_ImplPixwerk_BuiltinFormat_RGBA8888));
    ValidationBuffer indexed;
    Validation_InitIndexedBuffer(&indexed, Validation_Width, Validation_Height);

    ImGui_ImplPixwerk_NewFrame();
    ImGui::NewFrame();
    Validation_BuildPaletteScene();
    ImGui::Render();
    Validation_RenderInto(&rgba, ImGui::GetDrawData());
    Validation_RenderInto(&indexed, ImGui::GetDrawData());
    if (!Validation_CompareBuffers("Indexed8", rgba, indexed, 0, 0, false))
        return 1;

    ImGui_ImplPixwerk_Shutdown();
    ImGui::DestroyContext();
    printf("imgui_impl_pixwerk validation passed.\n");
    return 0;
}
