// Decoding, rendering and checking of one fuzz input: see pixwerk_fuzz_harness.h.
#include "pixwerk_fuzz_harness.h"
#include "pixwerk_fuzz_input.h"
#include "imgui.h"
#include "imgui_impl_pixwerk.h"
#include <sanitizer/asan_interface.h>   // no-op macros when AddressSanitizer is off
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <memory>
#include <vector>

namespace {

// Enough guard bytes on either side to catch a pixel written a whole row or pixel off.
const size_t GuardSize = 64;

// Total indices drawn per input: the cost of a frame is triangles times their area, and the
// fuzzer is after faults, not after slow frames.
const unsigned MaxDrawnIndices = 4096;

// Each step can be undone (an xor with a right shift, a multiplication by an odd number), so
// different inputs give different results. Zero maps to zero.
uint32_t Hash32(uint32_t x)
{
    x ^= x >> 16; x *= 0x7FEB352Du;
    x ^= x >> 15; x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

// Bytes that depend on the seed alone, cheaply: four bytes per hash.
void FillContent(uint8_t* p, size_t size, uint32_t seed)
{
    // The inner bound cuts the last word short when size is not a multiple of four: for 6 bytes, i
    // = 0 writes four and i = 4 writes two. The 1 added to the word number keeps seed 0 from
    // hashing a zero first.
    for (size_t i = 0; i < size; i += 4)
    {
        const uint32_t h = Hash32(seed * 0x9E3779B9u + (uint32_t)(i >> 2) + 1u);
        for (size_t k = 0; k < 4 && i + k < size; k++)
            p[i + k] = (uint8_t)(h >> (8 * k));
    }
}

// Bytes with guard bytes in front and behind, in one heap block; the guards are poisoned for
// AddressSanitizer while the backend runs, so a stray access stops at the faulting instruction.
class GuardedBytes
{
public:
    // Lays out the block as 64 guard bytes plus misalign, then size bytes, then 64 guard bytes.
    // With misalign 3 and size 100, Front is 67 and Total 231. As 64 is a multiple of four, the
    // address of Data() modulo 4 equals a misalign of 0 to 3. The whole block is filled here;
    // callers then overwrite the middle with their own content.
    GuardedBytes(size_t misalign, size_t size, uint32_t guard_seed)
    {
        Front = GuardSize + misalign;
        Size = size;
        Total = Front + Size + GuardSize;
        Block = (uint8_t*)malloc(Total);
        FillContent(Block, Total, guard_seed ^ 0x5A5A5A5Au);
    }
    // Unpoisoning first hands the block back to the allocator without any mark of ours; on a block
    // that is already unpoisoned it changes nothing.
    ~GuardedBytes() { Unpoison(); free(Block); }
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    uint8_t* Data() { return Block + Front; }
    // AddressSanitizer tracks memory in granules of eight bytes, so a few guard bytes that share a
    // granule with the first pixels can stay accessible. For the framebuffer, the byte comparison
    // in RenderAndCheck still finds writes there.
    void Poison()
    {
        ASAN_POISON_MEMORY_REGION(Block, Front);
        ASAN_POISON_MEMORY_REGION(Block + Front + Size, GuardSize);
    }
    void Unpoison() { ASAN_UNPOISON_MEMORY_REGION(Block, Total); }

    uint8_t*    Block;
    size_t      Front, Size, Total;
};

struct FuzzFormat
{
    ImGui_ImplPixwerk_PixelFormat   Format;     // first member: the palette callback finds Salt from it
    // Feeds the hash in MapPaletteColor, so the same colour gets different answers under different
    // salts.
    uint32_t                        Salt;
};

// Ptr is null, points to a built-in format, or points at Own.Format, whose Palette in turn points
// into the array below. Once decoded, the record has to stay at its address.
struct DecodedFormat
{
    FuzzFormat                          Own;
    const ImGui_ImplPixwerk_PixelFormat* Ptr = nullptr;
    std::unique_ptr<ImU32[]>            Palette;
};

// Width, Height and Pitch may be zero or negative here: such surfaces are passed to the backend as
// they are, and RowBytes gives them an empty pixel area.
struct DecodedSurface
{
    DecodedFormat   Format;
    int             Width = 0, Height = 0, Pitch = 0;
    int             Misalign = 0;
    bool            NullPixels = false;
    uint8_t         Content = 0;

    // A null format counts as four bytes per pixel. For a decoded format the result may be zero or
    // negative, which DecodePitch and RenderAndCheck both allow for.
    int BytesPerPixel() const { return Format.Ptr ? Format.Ptr->BytesPerPixel : 4; }
    size_t RowBytes() const { return Height > 0 && Pitch > 0 ? (size_t)Height * (size_t)Pitch : 0; }
};

struct CallbackRecord
{
    const ImDrawList*   List;
    const ImDrawCmd*    Cmd;
};

// What the callbacks of the current run see.
struct RunState
{
    const ImGui_ImplPixwerk_PixelFormat*    TargetFormat = nullptr;
    bool                                    WrongFormatPassed = false;
    std::vector<CallbackRecord>             Callbacks;
    // Null unless options.Scribble asks for a stray write; UserCallback then flips the byte here.
    uint8_t*                                ScribbleAt = nullptr;
};
// Set only while RenderAndCheck is inside the backend. The callbacks use it without a null test,
// so it has to be set before rendering starts and must outlive it.
RunState* GRun = nullptr;

// Gives valid and invalid palette indices alike, to see what the backend does with them. The
// answer depends only on the salt, the palette size and the colour, so two renders of one scene
// get the same index for the same colour.
ImU32 MapPaletteColor(const ImGui_ImplPixwerk_PixelFormat* format, ImU8 r, ImU8 g, ImU8 b, ImU8 a)
{
    // Tested before the cast below: only the target's own format is known to sit inside a
    // FuzzFormat, and reading Salt behind any other record could leave that record.
    if (format != GRun->TargetFormat)
    {
        GRun->WrongFormatPassed = true;
        return 0;
    }
    const FuzzFormat* own = reinterpret_cast<const FuzzFormat*>(format);
    const uint32_t h = Hash32(own->Salt ^ ((ImU32)r | ((ImU32)g << 8) | ((ImU32)b << 16) | ((ImU32)a << 24)));
    switch (h & 7)
    {
    case 0: return 0;
    // The last entry, for a positive size. With PaletteSize 0 this becomes 0xFFFFFFFF, one more
    // index out of range.
    case 1: return (ImU32)(format->PaletteSize - 1);
    case 2: return (ImU32)format->PaletteSize;
    case 3: return 255;
    case 4: return 256;
    case 5: return 0xFFFF;
    case 6: return 0xFFFFFFFFu;
    default: return h >> 3;
    }
}

void UserCallback(const ImDrawList* list, const ImDrawCmd* cmd)
{
    GRun->Callbacks.push_back({ list, cmd });
    // The flip is its own inverse, so a second callback in the same run restores the byte.
    if (GRun->ScribbleAt)
        *GRun->ScribbleAt ^= 0xFF;
}

void DecodePalette(PixwerkFuzzReader& in, DecodedFormat* f)
{
    const uint8_t mode = in.U8();
    // Ranges from -1 to 300: a raw 0 gives -1 and a raw 301 gives 300. Sizes above 256 are more
    // than an 8-bit index can reach.
    const int size = (int)(in.U16() % 302) - 1;
    const uint8_t seed = in.U8();
    f->Own.Format.Palette = nullptr;
    f->Own.Format.PaletteSize = size;
    // Bit 1 of mode picks the callback and bit 0 the palette array, independently, so a format may
    // have a size and a callback but no palette.
    f->Own.Format.MapPaletteColor = (mode & 2) ? MapPaletteColor : nullptr;
    f->Own.Salt = Hash32(seed);
    if (mode & 1)
    {
        // Exactly PaletteSize entries (none when it is 0 or less), so reading past them is caught.
        const int count = size > 0 ? size : 0;
        // A count of 0 still yields a non-null pointer, so the backend also meets a palette that
        // is present but empty.
        f->Palette.reset(new ImU32[count]);
        for (int i = 0; i < count; i++)
            f->Palette[i] = Hash32(seed * 977u + (uint32_t)i);
        f->Own.Format.Palette = f->Palette.get();
    }
}

// The first byte picks a built-in format by pointer, no format, a private copy of a built-in one,
// or arbitrary fields. Only the last two go on to DecodePalette, so the number of input bytes used
// depends on the kind.
void DecodeFormat(PixwerkFuzzReader& in, DecodedFormat* f)
{
    const int kind = in.U8() % PixwerkFuzz_FormatKind_COUNT;
    memset((void*)&f->Own, 0, sizeof(f->Own));
    if (kind < ImGui_ImplPixwerk_BuiltinFormat_COUNT)
    {
        f->Ptr = ImGui_ImplPixwerk_GetBuiltinPixelFormat((ImGui_ImplPixwerk_BuiltinFormat)kind);
        return;
    }
    if (kind == PixwerkFuzz_FormatKind_NullFormat)
    {
        f->Ptr = nullptr;
        return;
    }
    ImGui_ImplPixwerk_PixelFormat& p = f->Own.Format;
    if (kind == PixwerkFuzz_FormatKind_BuiltinCopy)
    {
        // The fields match the built-in format but the address does not, so a backend that
        // recognises formats by pointer and one that compares fields would part ways here.
        p = *ImGui_ImplPixwerk_GetBuiltinPixelFormat((ImGui_ImplPixwerk_BuiltinFormat)(in.U8() % ImGui_ImplPixwerk_BuiltinFormat_COUNT));
    }
    else
    {
        p.BitsPerPixel = (int8_t)in.U8();
        // Ranges from -1 to 6, which goes past both ends of the 1 to 4 bytes a pixel can have.
        p.BytesPerPixel = (int)(in.U8() % 8) - 1;
        p.RMask = in.U32(); p.GMask = in.U32(); p.BMask = in.U32(); p.AMask = in.U32();
        // Shifts reach 40 and losses 12, beyond the 32 bits of a pixel and the 8 bits of a
        // channel.
        p.RShift = in.U8() % 41; p.GShift = in.U8() % 41; p.BShift = in.U8() % 41; p.AShift = in.U8() % 41;
        p.RLoss = in.U8() % 13; p.GLoss = in.U8() % 13; p.BLoss = in.U8() % 13; p.ALoss = in.U8() % 13;
    }
    DecodePalette(in, f);
    f->Ptr = &p;
}

// The high four bits choose the mode and the low four the padding. Mode 14 gives pitch 0 and mode
// 15 gives -1 to -16. Otherwise the rows are tight plus padding: v = 0x35 with width 10 and 4
// bytes per pixel gives 45. A positive pitch is therefore never shorter than the row's pixels.
int DecodePitch(uint8_t v, int width, int bytes_per_pixel)
{
    const int padding = v & 15;
    const int mode = v >> 4;
    if (mode == 14)
        return 0;
    if (mode == 15)
        return -1 - padding;
    return (width > 0 ? width : 0) * (bytes_per_pixel > 0 ? bytes_per_pixel : 0) + padding;
}

void DecodeSurface(PixwerkFuzzReader& in, DecodedSurface* s, int width_mod, int height_mod)
{
    DecodeFormat(in, &s->Format);
    // The offset of -2 lets sizes start below zero: with a width_mod of 66 the width runs from -2
    // to 63.
    s->Width = (int)(in.U8() % width_mod) - 2;
    s->Height = (int)(in.U8() % height_mod) - 2;
    // Needs the format and the width, so both are decoded first.
    s->Pitch = DecodePitch(in.U8(), s->Width, s->BytesPerPixel());
    const uint8_t placement = in.U8();
    s->Misalign = placement & 3;
    // Pixels are null only when both top bits are set, a quarter of the placement values.
    s->NullPixels = (placement & 0xC0) == 0xC0;
    s->Content = in.U8();
}

bool IsFast32Layout(const ImGui_ImplPixwerk_PixelFormat* f)
{
    if (f == nullptr)
        return true;
    // A usable palette rules the format out even when its masks match a built-in layout. A palette
    // pointer with a size of 0 or less does not.
    if (f->Palette != nullptr && f->PaletteSize > 0)
        return false;
    for (int n = 0; n < 4; n++)
    {
        const ImGui_ImplPixwerk_PixelFormat* b = ImGui_ImplPixwerk_GetBuiltinPixelFormat((ImGui_ImplPixwerk_BuiltinFormat)n);
        if (f->BitsPerPixel == b->BitsPerPixel && f->BytesPerPixel == b->BytesPerPixel
            && f->RMask == b->RMask && f->GMask == b->GMask && f->BMask == b->BMask && f->AMask == b->AMask
            && f->RShift == b->RShift && f->GShift == b->GShift && f->BShift == b->BShift && f->AShift == b->AShift
            && f->RLoss == b->RLoss && f->GLoss == b->GLoss && f->BLoss == b->BLoss && f->ALoss == b->ALoss)
            return true;
    }
    return false;
}

// The command's clip rectangle in framebuffer pixels, mapped and clamped as the driver does;
// a NaN coordinate draws nothing.
bool MapClipRect(const ImVec4& clip, const ImVec2& off, const ImVec2& scale, int width, int height, int* x0, int* y0, int* x1, int* y1)
{
    float min_x = (clip.x - off.x) * scale.x, min_y = (clip.y - off.y) * scale.y;
    float max_x = (clip.z - off.x) * scale.x, max_y = (clip.w - off.y) * scale.y;
    // Has to come before the clamps: every comparison with NaN is false, so a NaN would pass
    // through them and reach the conversion to int. Infinities need no test, as the clamps and the
    // emptiness check deal with them.
    if (isnan(min_x) || isnan(min_y) || isnan(max_x) || isnan(max_y))
        return false;
    if (min_x < 0.0f) min_x = 0.0f;
    if (min_y < 0.0f) min_y = 0.0f;
    if (max_x > (float)width) max_x = (float)width;
    if (max_y > (float)height) max_y = (float)height;
    // After this check all four values lie within the framebuffer, so the conversions cannot
    // overflow. They truncate: 1.5 to 10.7 at width 8 becomes columns 1 to 7. A span such as 2.2
    // to 2.8 passes but covers no column.
    if (max_x <= min_x || max_y <= min_y)
        return false;
    *x0 = (int)min_x; *y0 = (int)min_y; *x1 = (int)max_x; *y1 = (int)max_y;
    return true;
}

// The members point at one another: texture records into TextureMemory and the decoded formats,
// draw commands at the records, DrawData at the lists. A scene is therefore decoded in place and
// never moved.
struct Scene
{
    DecodedSurface                              Target;
    DecodedSurface                              Textures[PixwerkFuzz_MaxTextures];
    int                                         TextureCount = 0;
    std::vector<std::unique_ptr<GuardedBytes>>  TextureMemory;
    // Copies taken before rendering, against which RenderAndCheck compares the textures
    // afterwards.
    std::vector<std::vector<uint8_t>>           TextureBytes;
    ImGui_ImplPixwerk_Texture                   TextureRecords[PixwerkFuzz_MaxTextures];
    std::unique_ptr<ImTextureData>              FontTexture;
    ImVector<ImTextureData*>                    TextureRequests;
    std::vector<std::unique_ptr<ImDrawList>>    Lists;
    ImDrawData                                  DrawData;

    ~Scene()
    {
        // Our record of a font texture is freed through the backend, as Dear ImGui would.
        if (FontTexture && FontTexture->Status != ImTextureStatus_Destroyed && FontTexture->Status != ImTextureStatus_WantCreate)
        {
            FontTexture->SetStatus(ImTextureStatus_WantDestroy);
            ImGui_ImplPixwerk_UpdateTexture(FontTexture.get());
        }
    }
};

// The low two bits of content choose: 1 fills with 0xFF, 2 with zero, and 0 or 3 with hashed
// bytes.
void FillTextureBytes(uint8_t* p, size_t size, uint8_t content)
{
    if ((content & 3) == 1 || (content & 3) == 2)
        memset(p, (content & 3) == 1 ? 0xFF : 0x00, size);
    else
        FillContent(p, size, content);
}

// Fields are read in a fixed order, and several counts decide how many reads follow. Adding,
// dropping or moving a read changes what saved inputs decode to.
void DecodeScene(PixwerkFuzzReader& in, Scene* scene)
{
    DecodeSurface(in, &scene->Target, 66, 50);

    scene->TextureCount = in.U8() % (PixwerkFuzz_MaxTextures + 1);
    for (int t = 0; t < scene->TextureCount; t++)
    {
        DecodedSurface& s = scene->Textures[t];
        DecodeSurface(in, &s, 42, 42);
        scene->TextureMemory.emplace_back(new GuardedBytes((size_t)s.Misalign, s.RowBytes(), 1000u + (uint32_t)t));
        GuardedBytes& mem = *scene->TextureMemory.back();
        FillTextureBytes(mem.Data(), mem.Size, s.Content);
        scene->TextureBytes.emplace_back(mem.Data(), mem.Data() + mem.Size);
        ImGui_ImplPixwerk_Texture& rec = scene->TextureRecords[t];
        // The memory exists even when the record gets a null pointer, so the later checks can
        // treat all textures alike.
        rec.Pixels = s.NullPixels ? nullptr : mem.Data();
        rec.Width = s.Width;
        rec.Height = s.Height;
        rec.Pitch = s.Pitch;
        rec.Format = s.Format.Ptr;
    }

    const uint8_t font = in.U8();
    // Zero means no font texture, an odd value Alpha8 and any other value RGBA32.
    if (font != 0)
    {
        const int w = in.U8() % 32 + 1, h = in.U8() % 32 + 1;
        const uint8_t content = in.U8();
        scene->FontTexture.reset(new ImTextureData());
        scene->FontTexture->Create((font & 1) ? ImTextureFormat_Alpha8 : ImTextureFormat_RGBA32, w, h);
        FillTextureBytes(scene->FontTexture->Pixels, (size_t)scene->FontTexture->GetSizeInBytes(), content);
        scene->TextureRequests.push_back(scene->FontTexture.get());
    }

    ImDrawData& dd = scene->DrawData;
    dd.Valid = true;
    dd.DisplayPos.x = in.Float(); dd.DisplayPos.y = in.Float();
    dd.FramebufferScale.x = in.Float(); dd.FramebufferScale.y = in.Float();
    dd.Textures = scene->FontTexture ? &scene->TextureRequests : nullptr;

    const int list_count = in.U8() % (PixwerkFuzz_MaxDrawLists + 1);
    const uint8_t listed = in.U8();
    // Shared by all draw lists of the scene, not granted to each one.
    unsigned drawn_budget = MaxDrawnIndices;
    for (int n = 0; n < list_count; n++)
    {
        scene->Lists.emplace_back(new ImDrawList(nullptr));
        ImDrawList& list = *scene->Lists.back();
        dd.CmdLists.push_back(&list);
        const int vtx_count = in.U16() % (PixwerkFuzz_MaxVertices + 1);
        const int idx_count = in.U16() % (PixwerkFuzz_MaxIndices + 1);
        const int cmd_count = in.U8() % (PixwerkFuzz_MaxCommands + 1);
        list.VtxBuffer.resize(vtx_count);
        for (int i = 0; i < vtx_count; i++)
        {
            ImDrawVert& v = list.VtxBuffer[i];
            v.pos.x = in.F32(); v.pos.y = in.F32();
            v.uv.x = in.F32(); v.uv.y = in.F32();
            v.col = in.U32();
        }
        list.IdxBuffer.resize(idx_count);
        for (int i = 0; i < idx_count; i++)
            list.IdxBuffer[i] = in.U16();

        for (int c = 0; c < cmd_count; c++)
        {
            ImDrawCmd cmd;
            const int kind = in.U8() % 8;
            const unsigned elem_raw = in.U16(), idx_raw = in.U16(), vtx_raw = in.U16();
            // Keeps the index range inside the buffer. With 10 indices, idx_raw 15 gives offset 15
            // % 11 = 4, and elem_raw 20 then gives 20 % 7 = 6 elements, ending exactly at 10. The
            // count need not be a multiple of three.
            cmd.IdxOffset = idx_raw % (unsigned)(idx_count + 1);
            cmd.ElemCount = elem_raw % (unsigned)(idx_count - (int)cmd.IdxOffset + 1);
            // Stays below vtx_count, so at least one vertex is left after the offset.
            cmd.VtxOffset = vtx_count > 0 ? vtx_raw % (unsigned)vtx_count : 0;
            cmd.ClipRect.x = in.Float(); cmd.ClipRect.y = in.Float();
            cmd.ClipRect.z = in.Float(); cmd.ClipRect.w = in.Float();
            const int tex = in.U8() % PixwerkFuzz_TextureChoice_COUNT;
            if (tex == PixwerkFuzz_TextureChoice_FontTexture && scene->FontTexture)
                cmd.TexRef._TexData = scene->FontTexture.get();
            else if (tex >= PixwerkFuzz_TextureChoice_FirstSlot && tex < PixwerkFuzz_TextureChoice_FontTexture && scene->TextureCount > 0)
                cmd.TexRef._TexID = (ImTextureID)(intptr_t)&scene->TextureRecords[(tex - PixwerkFuzz_TextureChoice_FirstSlot) % scene->TextureCount];
            if (kind == PixwerkFuzz_CommandKind_Callback)
                cmd.UserCallback = UserCallback;
            else if (kind == PixwerkFuzz_CommandKind_ResetMarker)
                cmd.UserCallback = ImDrawCallback_ResetRenderState;
            else
            {
                // Without vertices no index could be valid, so the command must draw nothing.
                if (vtx_count == 0)
                    cmd.ElemCount = 0;
                if (cmd.ElemCount > drawn_budget)
                    cmd.ElemCount = drawn_budget;
                drawn_budget -= cmd.ElemCount;
            }
            list.CmdBuffer.push_back(cmd);
        }

        // Keep every index a drawing command uses within the vertices its VtxOffset leaves.
        std::vector<int> room(idx_count, vtx_count);
        // Commands may overlap in the index buffer, so each index gets the smallest room of its
        // users. With 10 vertices and offsets 2 and 7 the room is 3: an index of 8 becomes 2 and
        // reaches vertices 4 and 9. This needs all commands of the list decoded first.
        for (const ImDrawCmd& cmd : list.CmdBuffer)
            if (cmd.UserCallback == nullptr)
                for (unsigned i = cmd.IdxOffset; i < cmd.IdxOffset + cmd.ElemCount; i++)
                    if (vtx_count - (int)cmd.VtxOffset < room[i])
                        room[i] = vtx_count - (int)cmd.VtxOffset;
        // Room is 0 only when the list has no vertices, and then no command draws; the test avoids
        // a modulo by zero.
        for (int i = 0; i < idx_count; i++)
            if (room[i] > 0)
                list.IdxBuffer[i] = (ImDrawIdx)(list.IdxBuffer[i] % room[i]);

        // Overwrites single coordinates with special values. The three reads come before the test
        // for an empty vertex buffer, so the input advances equally either way.
        const int injections = in.U8();
        for (int k = 0; k < injections; k++)
        {
            const int vtx = in.U16();
            const int field = in.U8() % 4;
            const float value = PixwerkFuzz_SpecialFloat(in.U8());
            if (vtx_count == 0)
                continue;
            ImDrawVert& v = list.VtxBuffer[vtx % vtx_count];
            float* fields[4] = { &v.pos.x, &v.pos.y, &v.uv.x, &v.uv.y };
            *fields[field] = value;
        }
    }
    dd.CmdListsCount = dd.CmdLists.Size;
    // Makes the count disagree with the vector without going below zero: listed 0xC1 with two
    // lists subtracts 193 % 3 = 1.
    if (listed >= 0xC0)
        dd.CmdListsCount -= listed % (dd.CmdLists.Size + 1);
}

// Declared apart from its body because GCC does not accept the format attribute on a definition.
std::string Format(const char* fmt, ...) IM_FMTARGS(1);
std::string Format(const char* fmt, ...)
{
    char buf[512];
    va_list args;
    va_start(args, fmt);
    // Cuts longer messages to fit the buffer and always terminates them.
    vsnprintf(buf, sizeof(buf), fmt, args);
    va_end(args);
    return buf;
}

// Renders the scene once with the framebuffer's pixels misaligned by `misalign` bytes and checks
// everything around the pixels that may change. The pixel rows after rendering go to *out_rows.
std::string RenderAndCheck(Scene& scene, int misalign, const PixwerkFuzzOptions& options, std::vector<uint8_t>* out_rows)
{
    const DecodedSurface& t = scene.Target;
    GuardedBytes fb((size_t)misalign, t.RowBytes(), 7u);
    // The same content for every misalignment, so that two renders start from equal rows and can
    // be compared byte for byte.
    FillContent(fb.Data(), fb.Size, t.Content);
    const std::vector<uint8_t> before(fb.Block, fb.Block + fb.Total);

    ImGui_ImplPixwerk_Framebuffer record;
    record.Pixels = t.NullPixels ? nullptr : fb.Data();
    record.Width = t.Width;
    record.Height = t.Height;
    record.Pitch = t.Pitch;
    record.Format = t.Format.Ptr;
    const ImGui_ImplPixwerk_Framebuffer record_before = record;

    RunState run;
    run.TargetFormat = t.Format.Ptr;
    run.ScribbleAt = options.Scribble ? fb.Data() + options.ScribbleOffset : nullptr;
    GRun = &run;
    // With poisoned guards a scribble there would stop inside UserCallback, before the comparisons
    // below could report it.
    if (!options.Scribble)
    {
        fb.Poison();
        for (auto& mem : scene.TextureMemory)
            mem->Poison();
    }
    ImGui_ImplPixwerk_RenderDrawData(&scene.DrawData, &record);
    // The comparisons read the guard bytes, so the poison has to go first.
    fb.Unpoison();
    for (auto& mem : scene.TextureMemory)
        mem->Unpoison();
    GRun = nullptr;

    const std::string where = Format(" (framebuffer %dx%d, pitch %d, bytes per pixel %d, pixels misaligned by %d)", t.Width, t.Height, t.Pitch, t.BytesPerPixel(), misalign);
    if (memcmp(&record, &record_before, sizeof(record)) != 0)
        return "the framebuffer record changed" + where;
    // Reported relative to the first pixel: -1 is the byte just before it.
    for (size_t i = 0; i < fb.Front; i++)
        if (fb.Block[i] != before[i])
            return Format("guard byte %d before the pixels changed", (int)i - (int)fb.Front) + where;
    for (size_t i = fb.Front + fb.Size; i < fb.Total; i++)
        if (fb.Block[i] != before[i])
            return Format("guard byte %d after the pixel rows changed", (int)(i - fb.Front - fb.Size)) + where;

    // The pixels that may change: those inside the clamped clip rectangle of a drawn command.
    const ImDrawData& dd = scene.DrawData;
    const int bpp = t.BytesPerPixel();
    const bool drawable = record.Pixels != nullptr && t.Width > 0 && t.Height > 0 && t.Pitch > 0 && bpp >= 1;
    // One flag per pixel, Width to a row without padding. The flags are the union over all
    // commands and an upper bound: a flagged pixel may stay unchanged.
    std::vector<uint8_t> allowed(drawable ? (size_t)t.Width * (size_t)t.Height : 0, 0);
    std::vector<CallbackRecord> expected_callbacks;
    // Every listed draw list is drawn, whatever CmdListsCount says.
    for (int n = 0; n < dd.CmdLists.Size; n++)
        for (const ImDrawCmd& cmd : dd.CmdLists[n]->CmdBuffer)
        {
            // Without a framebuffer to draw into the driver stops before the draw lists.
            if (drawable && cmd.UserCallback == UserCallback)
                expected_callbacks.push_back({ dd.CmdLists[n], &cmd });
            int x0, y0, x1, y1;
            // Fewer than three indices make no triangle, so such a command may not change a pixel.
            if (!drawable || cmd.UserCallback != nullptr || cmd.ElemCount < 3 || !MapClipRect(cmd.ClipRect, dd.DisplayPos, dd.FramebufferScale, t.Width, t.Height, &x0, &y0, &x1, &y1))
                continue;
            for (int y = y0; y < y1; y++)
                memset(&allowed[(size_t)y * (size_t)t.Width + (size_t)x0], 1, (size_t)(x1 - x0));
        }

    // Zero for a framebuffer that cannot be drawn into, so any changed byte in its rows fails the
    // first test below.
    const size_t pixel_bytes = drawable ? (size_t)t.Width * (size_t)bpp : 0;
    for (size_t i = 0; i < fb.Size; i++)
    {
        const size_t at = fb.Front + i;
        if (fb.Block[at] == before[at])
            continue;
        // The loop runs only if Size is above zero, which implies a positive pitch. With pitch 45,
        // width 10 and 4 bytes per pixel, byte 98 is row 2, offset 8, pixel 2, while offsets 40 to
        // 44 are padding.
        const size_t y = i / (size_t)t.Pitch, off = i % (size_t)t.Pitch;
        if (off >= pixel_bytes)
            return Format("byte %d of row %d, beyond the row's pixels, changed", (int)off, (int)y) + where;
        const size_t x = off / (size_t)bpp;
        if (!allowed[y * (size_t)t.Width + x])
            return Format("pixel (%d, %d) outside the clip rectangles changed: byte %d 0x%02X -> 0x%02X", (int)x, (int)y, (int)(off % (size_t)bpp), before[at], fb.Block[at]) + where;
    }

    if (run.WrongFormatPassed)
        return "MapPaletteColor received a format other than the framebuffer's" + where;
    if (run.Callbacks.size() != expected_callbacks.size())
        return Format("%d user callbacks ran, %d expected", (int)run.Callbacks.size(), (int)expected_callbacks.size()) + where;
    // Compares pointers position by position, so the order of the calls counts as well.
    for (size_t i = 0; i < run.Callbacks.size(); i++)
        if (run.Callbacks[i].List != expected_callbacks[i].List || run.Callbacks[i].Cmd != expected_callbacks[i].Cmd)
            return Format("user callback %d received the wrong draw list or command", (int)i) + where;
    for (int k = 0; k < scene.TextureCount; k++)
        if (!scene.TextureBytes[k].empty() && memcmp(scene.TextureMemory[k]->Data(), scene.TextureBytes[k].data(), scene.TextureBytes[k].size()) != 0)
            return Format("the pixels of texture %d changed", k) + where;
    // Applies even when the framebuffer cannot be drawn into, so the backend has to serve texture
    // requests before it gives up on one.
    if (scene.FontTexture && (scene.FontTexture->Status != ImTextureStatus_OK || scene.FontTexture->TexID == ImTextureID_Invalid))
        return "the font texture's WantCreate request was not served" + where;

    out_rows->assign(fb.Data(), fb.Data() + fb.Size);
    return std::string();
}

}   // namespace

std::string PixwerkFuzz_RunInput(const uint8_t* data, size_t size, const PixwerkFuzzOptions& options)
{
    PixwerkFuzzReader in(data, size);
    Scene scene;
    DecodeScene(in, &scene);

    std::vector<uint8_t> rows;
    std::string failure = RenderAndCheck(scene, scene.Target.Misalign, options, &rows);
    if (!failure.empty())
        return failure;

    // A 32-bit built-in layout on word-aligned rows takes the fast path when the pixel pointer
    // is aligned and the generic path otherwise: both must give the same bytes.
    const DecodedSurface& t = scene.Target;
    // A pitch that is a multiple of 4 gives every row the alignment of the first, so the whole
    // render is either aligned or not.
    if (IsFast32Layout(t.Format.Ptr) && !t.NullPixels && t.Width > 0 && t.Height > 0 && t.Pitch > 0 && t.Pitch % 4 == 0)
    {
        // Exactly one of the two renders is aligned: an aligned target is repeated 1 to 3 bytes
        // off, a misaligned one at 0. The scene can be used again because the first render was
        // checked to leave the textures unchanged.
        const int other = t.Misalign == 0 ? 1 + t.Content % 3 : 0;
        std::vector<uint8_t> other_rows;
        failure = RenderAndCheck(scene, other, options, &other_rows);
        if (!failure.empty())
            return failure;
        for (size_t i = 0; i < rows.size(); i++)
            if (rows[i] != other_rows[i])
            {
                // Dividing by 4 is enough, since the layouts let through above have four bytes per
                // pixel.
                const size_t y = i / (size_t)t.Pitch, x = (i % (size_t)t.Pitch) / 4;
                return Format("fast and generic paths differ at pixel (%d, %d): byte %d 0x%02X (misaligned by %d) vs 0x%02X (by %d)",
                              (int)x, (int)y, (int)(i % 4), rows[i], t.Misalign, other_rows[i], other);
            }
    }
    return std::string();
}
