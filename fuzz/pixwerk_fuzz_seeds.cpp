// Writes the fuzzer's seed corpus: frames of small real Dear ImGui interfaces, each encoded
// (layout in pixwerk_fuzz_input.h) with its own target format, texture binding and display mapping.
//   pixwerk_fuzz_seeds OUTPUT_DIR
#include "pixwerk_fuzz_input.h"
#include "imgui.h"
#include "imgui_impl_pixwerk.h"
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <vector>

namespace {

// Small frames: the fuzzer's framebuffers are at most 63 x 47 pixels.
const int DisplayWidth = 64;
const int DisplayHeight = 48;

// With ui 0 there is one window of 60 x 44. With ui 1 it shrinks to 40 x 40 and a second window of
// 34 x 34 starts at (28, 12), so the two share columns 28 to 40 and rows 12 to 40 and the frame
// holds overlapping draw lists. Both layouts end inside the 64 x 48 display.
void BuildInterface(int ui)
{
    // One context serves all seeds, so this window keeps its state from earlier frames and earlier
    // seeds. ImGuiCond_Always sets position and size again each time; a condition that applies
    // once would leave the size of whichever seed came first.
    ImGui::SetNextWindowPos(ImVec2(1, 1), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(ui == 0 ? 60.0f : 40.0f, ui == 0 ? 44.0f : 40.0f), ImGuiCond_Always);
    ImGui::Begin("Seed");
    static bool check = true;
    static float value = 0.4f;
    ImGui::Text("Hi 42");
    ImGui::Button("OK");
    ImGui::Checkbox("On", &check);
    ImGui::SliderFloat("##v", &value, 0.0f, 1.0f);
    ImGui::End();
    if (ui == 1)
    {
        ImGui::SetNextWindowPos(ImVec2(28, 12), ImGuiCond_Always);
        ImGui::SetNextWindowSize(ImVec2(34, 34), ImGuiCond_Always);
        ImGui::Begin("Two", nullptr, ImGuiWindowFlags_NoTitleBar);
        ImGui::ColorButton("##c", ImVec4(0.9f, 0.3f, 0.1f, 0.6f));
        ImGui::ProgressBar(0.6f, ImVec2(20, 4));
        const float points[] = { 0.1f, 0.8f, 0.3f, 0.9f, 0.2f };
        ImGui::PlotLines("##p", points, 5, 0, nullptr, 0.0f, 1.0f, ImVec2(24, 8));
        ImGui::End();
    }
}

// Renders a few frames so that the windows settle, and returns the last frame's draw data.
ImDrawData* BuildFrame(int ui)
{
    static std::vector<unsigned char> scratch(DisplayWidth * DisplayHeight * 4);
    ImGui_ImplPixwerk_Framebuffer fb = { scratch.data(), DisplayWidth, DisplayHeight, DisplayWidth * 4, nullptr };
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2((float)DisplayWidth, (float)DisplayHeight);
    for (int frame = 0; frame < 3; frame++)
    {
        io.DeltaTime = 1.0f / 60.0f;
        ImGui_ImplPixwerk_NewFrame();
        ImGui::NewFrame();
        BuildInterface(ui);
        ImGui::Render();
        ImGui_ImplPixwerk_RenderDrawData(ImGui::GetDrawData(), &fb);   // serves the font atlas requests
    }
    // The draw data belongs to Dear ImGui and holds until the next NewFrame, so EmitSeed has to
    // finish writing one frame before BuildFrame runs again.
    return ImGui::GetDrawData();
}

enum CommandExtras
{
    Extras_None = 0,
    Extras_Hostile = 1,     // callbacks and reset markers between commands, a NaN clip, non-finite vertices
};

// One corpus entry. Only Ui reaches BuildFrame; the other fields change the bytes written around
// the frame, not the interface that is drawn.
struct Seed
{
    const char*     Name;
    int             Ui;
    ImVec2          DisplayPos, FramebufferScale;
    int             FontChoice;         // texture choice for commands that use the font atlas
    int             Extras;
    // Writes all that precedes DisplayPos in the layout, in this order: target format,
    // framebuffer, texture count with the textures, font texture.
    void            (*Header)(PixwerkFuzzWriter& w);
};

// Has to follow a BuiltinCopy or Custom format and no other kind. The size is written plus one
// because the reader takes % 302 - 1: 300 is written as 301 and comes back as 300. Mode 1 gives a
// palette, 2 a mapping callback, 3 both.
void PaletteSection(PixwerkFuzzWriter& w, int mode, int size, int seed)
{
    w.U8((uint8_t)mode);
    w.U16((uint16_t)(size + 1));
    w.U8((uint8_t)seed);
}

// Framebuffer: width and height as encoded (value + 2), pitch byte, placement byte, content seed.
void Target(PixwerkFuzzWriter& w, int width, int height, uint8_t pitch, uint8_t placement)
{
    // The reader takes % 66 - 2, so 63 is written as 65, the largest value that is not folded, and
    // comes back as 63.
    w.U8((uint8_t)(width + 2));
    w.U8((uint8_t)(height + 2));
    w.U8(pitch);
    w.U8(placement);
    w.U8(0x3C);
}

// The texture's format must have been written just before. Pitch byte 0 means no row padding,
// placement byte 0 an aligned, non-null pointer. The low two bits of content choose the texels:
// 0x55 ends in 01 and gives all 0xFF, 0x66 ends in 10 and gives all zeros.
void Texture(PixwerkFuzzWriter& w, int width, int height, uint8_t content)
{
    w.U8((uint8_t)(width + 2));
    w.U8((uint8_t)(height + 2));
    w.U8(0);
    w.U8(0);
    w.U8(content);
}

void FontTexture(PixwerkFuzzWriter& w, bool alpha8, int width, int height, uint8_t content)
{
    // RGBA32 is written as 2 and not as 0, because a first byte of 0 means that there is no font
    // texture and no size or content follows.
    w.U8(alpha8 ? 1 : 2);
    w.U8((uint8_t)(width - 1));
    w.U8((uint8_t)(height - 1));
    w.U8(content);
}

// Leaves the format unfinished: a PaletteSection call must come next, also for a format without a
// palette. The byte count is written plus one against the reader's % 8 - 1, so 3 is written as 4.
void CustomFormat(PixwerkFuzzWriter& w, int bits, int bytes, const uint32_t masks[4], const uint8_t shifts[4], const uint8_t losses[4])
{
    w.U8(PixwerkFuzz_FormatKind_Custom);
    w.U8((uint8_t)(int8_t)bits);
    w.U8((uint8_t)(bytes + 1));
    for (int k = 0; k < 4; k++) w.U32(masks[k]);
    for (int k = 0; k < 4; k++) w.U8(shifts[k]);
    for (int k = 0; k < 4; k++) w.U8(losses[k]);
}

// The input has no field markers, so a header that writes one byte too many or too few shifts the
// meaning of everything after it. Even a seed without user textures must write its count of 0.
const Seed Seeds[] =
{
    { "window_rgba8888", 0, ImVec2(0, 0), ImVec2(1, 1), PixwerkFuzz_TextureChoice_FontTexture, Extras_None, [](PixwerkFuzzWriter& w) {
        w.U8(ImGui_ImplPixwerk_BuiltinFormat_RGBA8888); Target(w, 63, 47, 0x00, 0x00);
        w.U8(0); FontTexture(w, true, 32, 32, 1); } },
    { "window_bgra8888_misaligned", 0, ImVec2(0, 0), ImVec2(1, 1), PixwerkFuzz_TextureChoice_FontTexture, Extras_None, [](PixwerkFuzzWriter& w) {
        w.U8(ImGui_ImplPixwerk_BuiltinFormat_BGRA8888); Target(w, 63, 47, 0x04, 0x01);
        w.U8(0); FontTexture(w, false, 32, 16, 0x40); } },
    { "window_rgb565_user_texture", 0, ImVec2(0, 0), ImVec2(1, 1), PixwerkFuzz_TextureChoice_FirstSlot, Extras_None, [](PixwerkFuzzWriter& w) {
        w.U8(ImGui_ImplPixwerk_BuiltinFormat_RGB565); Target(w, 60, 40, 0x02, 0x00);
        w.U8(1); w.U8(PixwerkFuzz_FormatKind_BuiltinCopy); w.U8(ImGui_ImplPixwerk_BuiltinFormat_RGBA8888); PaletteSection(w, 0, 0, 0); Texture(w, 32, 32, 0x11);
        w.U8(0); } },
    { "two_windows_indexed_callback", 1, ImVec2(0, 0), ImVec2(1, 1), PixwerkFuzz_TextureChoice_FontTexture, Extras_None, [](PixwerkFuzzWriter& w) {
        const uint32_t masks[4] = { 0, 0, 0, 0 }; const uint8_t shifts[4] = { 0, 0, 0, 0 }; const uint8_t losses[4] = { 0, 0, 0, 0 };
        // An 8-bit target with all masks zero: colours go through the 16-entry palette and its
        // callback, which mode 3 switches on together. Pitch is 63 + 3 = 66 bytes, and the pixels
        // start two bytes off alignment.
        CustomFormat(w, 8, 1, masks, shifts, losses); PaletteSection(w, 3, 16, 5); Target(w, 63, 47, 0x03, 0x02);
        w.U8(0); FontTexture(w, true, 16, 16, 0x23); } },
    { "two_windows_generic_scaled", 1, ImVec2(8, 4), ImVec2(2, 2), PixwerkFuzz_TextureChoice_FontTexture, Extras_None, [](PixwerkFuzzWriter& w) {
        const uint32_t masks[4] = { 0x3F, 0xFC0, 0xFF000, 0xF00000 }; const uint8_t shifts[4] = { 0, 6, 12, 36 }; const uint8_t losses[4] = { 2, 2, 0, 11 };
        CustomFormat(w, 24, 3, masks, shifts, losses); PaletteSection(w, 0, 0, 0); Target(w, 63, 47, 0x05, 0x03);
        w.U8(0); FontTexture(w, true, 32, 32, 0x33); } },
    { "two_windows_palette_nearest_32bit", 1, ImVec2(0, 0), ImVec2(1, 1), PixwerkFuzz_TextureChoice_FontTexture, Extras_None, [](PixwerkFuzzWriter& w) {
        // A 32-bit layout that also carries a palette, with more entries (300) than one byte could
        // index.
        w.U8(PixwerkFuzz_FormatKind_BuiltinCopy); w.U8(ImGui_ImplPixwerk_BuiltinFormat_RGBA8888); PaletteSection(w, 1, 300, 9); Target(w, 50, 40, 0x00, 0x00);
        w.U8(0); FontTexture(w, false, 8, 8, 0x44); } },
    { "two_windows_argb1555_user_textures", 1, ImVec2(0, 0), ImVec2(1, 1), PixwerkFuzz_TextureChoice_FirstSlot, Extras_None, [](PixwerkFuzzWriter& w) {
        w.U8(ImGui_ImplPixwerk_BuiltinFormat_ARGB1555); Target(w, 63, 47, 0x07, 0x01);
        w.U8(2);
        // Two textures, because FirstSlot makes EmitSeed alternate between slots 1 and 2.
        w.U8(ImGui_ImplPixwerk_BuiltinFormat_Alpha8); Texture(w, 24, 24, 0x55);
        w.U8(ImGui_ImplPixwerk_BuiltinFormat_RGB565); Texture(w, 20, 12, 0x66);
        w.U8(0); } },
    { "window_hostile_commands", 0, ImVec2(0, 0), ImVec2(1, 1), PixwerkFuzz_TextureChoice_FontTexture, Extras_Hostile, [](PixwerkFuzzWriter& w) {
        w.U8(PixwerkFuzz_FormatKind_NullFormat); Target(w, 48, 36, 0x00, 0x00);
        w.U8(0); FontTexture(w, true, 32, 32, 0x77); } },
    { "window_alpha8_target", 0, ImVec2(-20, -10), ImVec2(0.5f, 1.5f), PixwerkFuzz_TextureChoice_FontTexture, Extras_None, [](PixwerkFuzzWriter& w) {
        w.U8(ImGui_ImplPixwerk_BuiltinFormat_Alpha8); Target(w, 62, 44, 0x01, 0x00);
        w.U8(0); FontTexture(w, false, 32, 32, 1); } },
};

// Count and offsets are cut to 16 bits. That loses nothing for the lists EmitSeed lets through,
// which have at most 4096 vertices and 8192 indices. The fields are the same for all kinds, so
// callbacks and markers carry a clip rectangle and a texture too.
bool EmitCommand(PixwerkFuzzWriter& w, int kind, const ImDrawCmd& cmd, int texture_choice, bool nan_clip)
{
    w.U8((uint8_t)kind);
    w.U16((uint16_t)cmd.ElemCount);
    w.U16((uint16_t)cmd.IdxOffset);
    w.U16((uint16_t)cmd.VtxOffset);
    if (nan_clip)
    {
        w.SpecialFloat(0); w.Float(cmd.ClipRect.y); w.Float(cmd.ClipRect.z); w.Float(cmd.ClipRect.w);
    }
    else
    {
        w.Float(cmd.ClipRect.x); w.Float(cmd.ClipRect.y); w.Float(cmd.ClipRect.z); w.Float(cmd.ClipRect.w);
    }
    w.U8((uint8_t)texture_choice);
    return true;
}

// Appends one complete input to w. On false, w holds only the beginning of one and must be thrown
// away.
bool EmitSeed(const Seed& seed, PixwerkFuzzWriter& w)
{
    ImDrawData* dd = BuildFrame(seed.Ui);
    seed.Header(w);
    w.Float(seed.DisplayPos.x); w.Float(seed.DisplayPos.y);
    w.Float(seed.FramebufferScale.x); w.Float(seed.FramebufferScale.y);
    if (dd->CmdLists.Size > PixwerkFuzz_MaxDrawLists)
        return false;
    w.U8((uint8_t)dd->CmdLists.Size);
    // Below 0xC0, so the reader sets CmdListsCount to the full number of lists.
    w.U8(0);
    const bool hostile = seed.Extras == Extras_Hostile;
    for (int n = 0; n < dd->CmdLists.Size; n++)
    {
        const ImDrawList* list = dd->CmdLists[n];
        const int extra = hostile ? 2 : 0;
        // Anything over these limits would be folded by the reader's modulo and decode to another
        // frame, so such a frame is refused. The two extra commands of a hostile seed count toward
        // the limit.
        if (list->VtxBuffer.Size > PixwerkFuzz_MaxVertices || list->IdxBuffer.Size > PixwerkFuzz_MaxIndices || list->CmdBuffer.Size + extra > PixwerkFuzz_MaxCommands)
            return false;
        w.U16((uint16_t)list->VtxBuffer.Size);
        w.U16((uint16_t)list->IdxBuffer.Size);
        w.U8((uint8_t)(list->CmdBuffer.Size + extra));
        for (const ImDrawVert& v : list->VtxBuffer)
        {
            w.F32(v.pos.x); w.F32(v.pos.y); w.F32(v.uv.x); w.F32(v.uv.y); w.U32(v.col);
        }
        for (ImDrawIdx idx : list->IdxBuffer)
            w.U16((uint16_t)idx);
        for (int c = 0; c < list->CmdBuffer.Size; c++)
        {
            const ImDrawCmd& cmd = list->CmdBuffer[c];
            if (cmd.UserCallback != nullptr)
                return false;
            // Texture IDs of the seeding process mean nothing to the harness, so each becomes a
            // choice: none for an invalid ID, slot 1 or 2 in turn by command number for FirstSlot,
            // else the font texture.
            const int texture = cmd.GetTexID() == ImTextureID_Invalid ? PixwerkFuzz_TextureChoice_None
                : seed.FontChoice == PixwerkFuzz_TextureChoice_FirstSlot ? PixwerkFuzz_TextureChoice_FirstSlot + c % 2 : seed.FontChoice;
            if (hostile && c == 1)
            {
                EmitCommand(w, PixwerkFuzz_CommandKind_Callback, cmd, texture, false);
                EmitCommand(w, PixwerkFuzz_CommandKind_ResetMarker, cmd, texture, false);
            }
            EmitCommand(w, PixwerkFuzz_CommandKind_Draw, cmd, texture, hostile && c == 2);
        }
        if (hostile)
        {
            // A handful of non-finite and huge coordinates in the list's first vertices.
            w.U8(6);
            const unsigned specials[6] = { 2, 0, 4, 3, 6, 21 };
            // Six injections at vertices 0, 5, 10, 15, 20 and 25, with the field going round pos
            // x, pos y, uv x, uv y. Through the table of PixwerkFuzz_SpecialFloat, vertex 0 gets x
            // = infinity, vertex 5 y = NaN, vertex 10 u = 1e30 and vertex 25 y = FLT_MAX.
            for (int k = 0; k < 6; k++)
            {
                w.U16((uint16_t)(k * 5));
                w.U8((uint8_t)(k % 4));
                w.U8((uint8_t)specials[k]);
            }
        }
        else
        {
            w.U8(0);
        }
    }
    return true;
}

}   // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        printf("usage: pixwerk_fuzz_seeds OUTPUT_DIR\n");
        return 1;
    }
    ImGui::CreateContext();
    // Without this, window settings saved by an earlier run could be loaded and change the seeds.
    ImGui::GetIO().IniFilename = nullptr;
    // Half-size spacing and smaller text let the widgets fit the 64 x 48 display.
    ImGui::GetStyle().ScaleAllSizes(0.5f);
    ImGui::GetStyle().FontScaleMain = 0.6f;
    ImGui_ImplPixwerk_Init();
    int status = 0;
    for (const Seed& seed : Seeds)
    {
        PixwerkFuzzWriter w;
        // A seed that fails is reported and left out; the others are still written, and the exit
        // status becomes 1.
        if (!EmitSeed(seed, w))
        {
            printf("seed %s: the frame exceeds the fuzz input's limits\n", seed.Name);
            status = 1;
            continue;
        }
        const std::string path = std::string(argv[1]) + "/" + seed.Name;
        FILE* f = fopen(path.c_str(), "wb");
        if (f == nullptr || fwrite(w.Bytes.data(), 1, w.Bytes.size(), f) != w.Bytes.size())
        {
            printf("cannot write %s\n", path.c_str());
            status = 1;
        }
        if (f)
            fclose(f);
    }
    ImGui_ImplPixwerk_Shutdown();
    ImGui::DestroyContext();
    return status;
}
