// Fixtures shared by the lifecycle and frame driver tests: real Dear ImGui contexts,
// hand-built draw data for exact cases, RGBA8888 buffers and an allocation tracker.
#pragma once
#include "imgui.h"
#include "imgui_impl_pixwerk.h"
#include "assert_capture.h"
#include <stdint.h>
#include <string.h>
#include <deque>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

// Dear ImGui's own spelling of the invalid identifier, as an assertion reports it.
#define PIXWERK_TEST_STRINGIZE2(x) #x
#define PIXWERK_TEST_STRINGIZE(x) PIXWERK_TEST_STRINGIZE2(x)

inline bool PixwerkTest_EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A Dear ImGui context, current for its lifetime, with the backend installed unless asked not to.
struct PixwerkTestContext
{
    ImGuiContext* Context;

    explicit PixwerkTestContext(bool install_backend = true, ImVec2 display_size = ImVec2(320, 240), ImFontAtlas* shared_atlas = nullptr)
    {
        Context = ImGui::CreateContext(shared_atlas);
        ImGui::SetCurrentContext(Context);   // CreateContext() keeps an existing current context
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = display_size;
        io.DeltaTime = 1.0f / 60.0f;
        if (install_backend)
            ImGui_ImplPixwerk_Init();
    }
    ~PixwerkTestContext()
    {
        ImGui::SetCurrentContext(Context);
        if (ImGui::GetIO().BackendRendererUserData != nullptr)
            ImGui_ImplPixwerk_Shutdown();
        ImGui::DestroyContext(Context);
    }
    PixwerkTestContext(const PixwerkTestContext&) = delete;
    PixwerkTestContext& operator=(const PixwerkTestContext&) = delete;
};

// Counts every call to Dear ImGui's allocator while installed and remembers which blocks it saw live.
struct PixwerkTestAllocTracker
{
    int             Allocs = 0;
    int             Frees = 0;
    std::set<void*> Live;
    ImGuiMemAllocFunc PrevAlloc = nullptr;
    ImGuiMemFreeFunc  PrevFree = nullptr;
    void*             PrevUserData = nullptr;

    PixwerkTestAllocTracker()
    {
        ImGui::GetAllocatorFunctions(&PrevAlloc, &PrevFree, &PrevUserData);
        ImGui::SetAllocatorFunctions(&AllocFunc, &FreeFunc, this);
    }
    ~PixwerkTestAllocTracker() { ImGui::SetAllocatorFunctions(PrevAlloc, PrevFree, PrevUserData); }
    PixwerkTestAllocTracker(const PixwerkTestAllocTracker&) = delete;
    PixwerkTestAllocTracker& operator=(const PixwerkTestAllocTracker&) = delete;

    // Blocks allocated before installation are freed through the previous allocator's heap too: both are malloc.
    static void* AllocFunc(size_t size, void* user_data)
    {
        PixwerkTestAllocTracker* self = (PixwerkTestAllocTracker*)user_data;
        void* ptr = self->PrevAlloc(size, self->PrevUserData);
        self->Allocs++;
        self->Live.insert(ptr);
        return ptr;
    }
    static void FreeFunc(void* ptr, void* user_data)
    {
        PixwerkTestAllocTracker* self = (PixwerkTestAllocTracker*)user_data;
        if (ptr != nullptr)
        {
            self->Frees++;
            self->Live.erase(ptr);
        }
        self->PrevFree(ptr, self->PrevUserData);
    }
};

// An IM_COL32 colour stored as the RGBA8888 bytes R, G, B, A.
inline void PixwerkTest_StoreRGBA(unsigned char* p, ImU32 col)
{
    p[0] = (unsigned char)(col >> IM_COL32_R_SHIFT);
    p[1] = (unsigned char)(col >> IM_COL32_G_SHIFT);
    p[2] = (unsigned char)(col >> IM_COL32_B_SHIFT);
    p[3] = (unsigned char)(col >> IM_COL32_A_SHIFT);
}

// An RGBA8888 (bytes R, G, B, A) buffer with its framebuffer record.
struct PixwerkTestBuffer
{
    std::vector<unsigned char>    Bytes;
    ImGui_ImplPixwerk_Framebuffer Fb;

    PixwerkTestBuffer(int width, int height, ImU32 clear = 0)
    {
        Bytes.resize((size_t)width * height * 4);
        Fb.Pixels = Bytes.data();
        Fb.Width = width;
        Fb.Height = height;
        Fb.Pitch = width * 4;
        Fb.Format = ImGui_ImplPixwerk_GetBuiltinPixelFormat(ImGui_ImplPixwerk_BuiltinFormat_RGBA8888);
        Clear(clear);
    }
    void Clear(ImU32 col)
    {
        for (size_t i = 0; i < Bytes.size(); i += 4)
            PixwerkTest_StoreRGBA(&Bytes[i], col);
    }
    // As an IM_COL32 value, in whichever layout IM_COL32 has in this build.
    ImU32 At(int x, int y) const
    {
        const unsigned char* p = &Bytes[((size_t)y * Fb.Width + x) * 4];
        return IM_COL32(p[0], p[1], p[2], p[3]);
    }
    // Pixels that no longer hold `clear`, as x0, y0, x1, y1 (exclusive) and a count.
    int Changed(ImU32 clear, int* x0 = nullptr, int* y0 = nullptr, int* x1 = nullptr, int* y1 = nullptr) const
    {
        int count = 0, min_x = Fb.Width, min_y = Fb.Height, max_x = -1, max_y = -1;
        for (int y = 0; y < Fb.Height; y++)
            for (int x = 0; x < Fb.Width; x++)
                if (At(x, y) != clear)
                {
                    count++;
                    if (x < min_x) min_x = x;
                    if (y < min_y) min_y = y;
                    if (x > max_x) max_x = x;
                    if (y > max_y) max_y = y;
                }
        if (x0) *x0 = min_x;
        if (y0) *y0 = min_y;
        if (x1) *x1 = max_x + 1;
        if (y1) *y1 = max_y + 1;
        return count;
    }
};

// Identifier 0: the command is drawn in vertex colours alone.
inline ImTextureRef PixwerkTest_NoTexture()
{
    return ImTextureRef((ImTextureID)0);
}

// Draw data built by hand, for cases a real frame would not produce on demand.
struct PixwerkTestDrawData
{
    std::deque<ImDrawList>   Lists;
    ImDrawData               Data;
    ImVector<ImTextureData*> Textures;

    PixwerkTestDrawData()
    {
        Data.DisplayPos = ImVec2(0, 0);
        Data.FramebufferScale = ImVec2(1, 1);
        Data.Textures = &Textures;
    }
    ImDrawList& AddList()
    {
        Lists.emplace_back(nullptr);
        Data.CmdLists.push_back(&Lists.back());
#if !defined(IMGUI_DISABLE_OBSOLETE_FUNCTIONS) || IMGUI_VERSION_NUM < 19290
        Data.CmdListsCount = Data.CmdLists.Size;
#endif
        return Lists.back();
    }
    static int AddVertex(ImDrawList& list, float x, float y, ImU32 col, float u = 0.0f, float v = 0.0f)
    {
        ImDrawVert vert;
        vert.pos = ImVec2(x, y);
        vert.uv = ImVec2(u, v);
        vert.col = col;
        list.VtxBuffer.push_back(vert);
        return list.VtxBuffer.Size - 1;
    }
    // Indices are relative to the command's VtxOffset, as Dear ImGui's are.
    static ImDrawCmd& AddCommand(ImDrawList& list, const ImVec4& clip, ImTextureRef tex, std::initializer_list<int> indices, unsigned int vtx_offset = 0)
    {
        ImDrawCmd cmd;
        cmd.ClipRect = clip;
        cmd.TexRef = tex;
        cmd.VtxOffset = vtx_offset;
        cmd.IdxOffset = (unsigned int)list.IdxBuffer.Size;
        for (int idx : indices)
            list.IdxBuffer.push_back((ImDrawIdx)idx);
        cmd.ElemCount = (unsigned int)indices.size();
        list.CmdBuffer.push_back(cmd);
        return list.CmdBuffer.back();
    }
    static ImDrawCmd& AddCallback(ImDrawList& list, ImDrawCallback callback, void* data, std::initializer_list<int> indices = {})
    {
        ImDrawCmd& cmd = AddCommand(list, ImVec4(0, 0, 1e6f, 1e6f), PixwerkTest_NoTexture(), indices);
        cmd.UserCallback = callback;
        cmd.UserCallbackData = data;
        return cmd;
    }
    // An axis-aligned rectangle in one colour, the usual two triangles; uv 0..1 across it.
    static ImDrawCmd& AddRect(ImDrawList& list, float x0, float y0, float x1, float y1, ImU32 col, ImTextureRef tex = PixwerkTest_NoTexture(),
                              const ImVec4& clip = ImVec4(0, 0, 1e6f, 1e6f))
    {
        const int base = list.VtxBuffer.Size;
        AddVertex(list, x0, y0, col, 0, 0);
        AddVertex(list, x1, y0, col, 1, 0);
        AddVertex(list, x1, y1, col, 1, 1);
        AddVertex(list, x0, y1, col, 0, 1);
        return AddCommand(list, clip, tex, { base, base + 1, base + 2, base, base + 2, base + 3 });
    }
};

inline ImTextureRef PixwerkTest_Ref(const ImGui_ImplPixwerk_Texture* texture)
{
    return ImTextureRef((ImTextureID)(intptr_t)texture);
}

// A 1 x 1 RGBA8888 user texture.
struct PixwerkTestTexel
{
    ImU32                     Texel;
    ImGui_ImplPixwerk_Texture Texture;

    explicit PixwerkTestTexel(ImU32 col)
    {
        PixwerkTest_StoreRGBA((unsigned char*)&Texel, col);
        Texture.Pixels = (const unsigned char*)&Texel;
        Texture.Width = 1;
        Texture.Height = 1;
        Texture.Pitch = 4;
        Texture.Format = ImGui_ImplPixwerk_GetBuiltinPixelFormat(ImGui_ImplPixwerk_BuiltinFormat_RGBA8888);
    }
};

// A new texture asking to be created: 1.92.0's Create() leaves the status as it was.
inline void PixwerkTest_CreateTexture(ImTextureData* tex, ImTextureFormat format, int width, int height)
{
    tex->Create(format, width, height);
    tex->Status = ImTextureStatus_WantCreate;
}

// The status Dear ImGui in use gives a texture whose request was answered with Destroyed:
// later releases turn it into WantCreate when pixels remain and no destruction is queued.
inline ImTextureStatus PixwerkTest_StatusAfterDestroyed(bool has_pixels, bool want_destroy_next_frame)
{
    ImTextureData twin;
    if (has_pixels)
        twin.Create(ImTextureFormat_Alpha8, 1, 1);
    twin.WantDestroyNextFrame = want_destroy_next_frame;
    twin.SetStatus(ImTextureStatus_Destroyed);
    return twin.Status;
}
