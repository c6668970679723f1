// The byte layout of one fuzz input, shared by the fuzz harness (reader) and the seed
// generator (writer). Every byte string decodes: reads past the end give zeros, and each
// decoded number is folded into its range with a modulo that leaves in-range values unchanged,
// so a seed written with in-range values decodes to exactly what was written.
//
// Layout, in order (u8/u16/u32 little-endian; "float" is a tagged float, see below):
//   framebuffer: format; u8 width (% 66 - 2); u8 height (% 50 - 2); u8 pitch; u8 placement; u8 content
//   u8 texture count (% 5), then per texture: format; u8 width (% 42 - 2); u8 height (% 42 - 2);
//       u8 pitch; u8 placement; u8 content
//   u8 font texture (0: none; else u8 width (% 32 + 1), u8 height (% 32 + 1), u8 content;
//       odd first byte: Alpha8, even: RGBA32), requested as WantCreate through ImDrawData::Textures
//   float DisplayPos x, y; float FramebufferScale x, y
//   u8 draw list count (% 5); u8 listed count (>= 0xC0: CmdListsCount = lists - byte % (lists + 1))
//   per list: u16 vertices (% 4097); u16 indices (% 8193); u8 commands (% 33);
//       vertices (pos x, pos y, uv x, uv y as raw f32, col as u32: ImDrawVert's 20 bytes);
//       indices (u16, folded below the vertex count the commands using them allow);
//       commands: u8 kind (% 8: 6 user callback, 7 reset marker, else drawing); u16 ElemCount;
//           u16 IdxOffset; u16 VtxOffset; float clip x0, y0, x1, y1;
//           u8 texture (% 6: 0 none, 1-4 user texture slot, 5 the font texture);
//       u8 injections, each: u16 vertex, u8 field (% 4: pos x, pos y, uv x, uv y), u8 special value
//
//   format: u8 kind (% 13): 0-9 the built-in record itself, 10 null,
//       11 a copy of built-in (u8 % 10) followed by a palette section,
//       12 a caller's format: i8 BitsPerPixel, u8 BytesPerPixel (% 8 - 1), u32 R, G, B, A masks,
//          u8 R, G, B, A shifts (% 41), u8 R, G, B, A losses (% 13), palette section
//   palette section: u8 mode (bit 0: Palette non-null, bit 1: MapPaletteColor set);
//       u16 size (% 302 - 1 = PaletteSize); u8 seed (entries and the callback's answers)
//   pitch: low 4 bits padding; high 4 bits 14: pitch 0, 15: pitch -1 - padding,
//       otherwise width * BytesPerPixel + padding
//   placement: low 2 bits misalign the pixel pointer by that many bytes; both top bits: Pixels null
//   content: seed of the initial pixels; for textures (content & 3) 1 gives all 0xFF, 2 all 0
//   tagged float: u8 tag; tag % 4 == 0: raw f32 follows, 1: special value (tag >> 2),
//       2: i8 follows, times 0.25, 3: i16 follows, times 0.5
#pragma once
#include <float.h>
#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <vector>

static const int PixwerkFuzz_MaxTextures = 4;
static const int PixwerkFuzz_MaxDrawLists = 4;
static const int PixwerkFuzz_MaxVertices = 4096;
static const int PixwerkFuzz_MaxIndices = 8192;
static const int PixwerkFuzz_MaxCommands = 32;

enum PixwerkFuzz_FormatKind
{
    PixwerkFuzz_FormatKind_NullFormat = 10,
    PixwerkFuzz_FormatKind_BuiltinCopy = 11,
    PixwerkFuzz_FormatKind_Custom = 12,
    PixwerkFuzz_FormatKind_COUNT = 13
};

enum PixwerkFuzz_CommandKind
{
    PixwerkFuzz_CommandKind_Draw = 0,
    PixwerkFuzz_CommandKind_Callback = 6,
    PixwerkFuzz_CommandKind_ResetMarker = 7
};

enum PixwerkFuzz_TextureChoice
{
    PixwerkFuzz_TextureChoice_None = 0,
    PixwerkFuzz_TextureChoice_FirstSlot = 1,
    PixwerkFuzz_TextureChoice_FontTexture = 5,
    PixwerkFuzz_TextureChoice_COUNT = 6
};

// Values that floating-point code tends to get wrong.
static inline float PixwerkFuzz_SpecialFloat(unsigned index)
{
    static const float values[] =
    {
        NAN, -NAN, INFINITY, -INFINITY, 1e30f, -1e30f, 1e-45f, -1e-45f,
        FLT_MIN, 0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 2.0f, 1e-4f,
        16777216.0f, 2147483648.0f, -2147483648.0f, 2147483520.0f, 4294967296.0f, FLT_MAX, -FLT_MAX, 0.49999997f,
        255.5f, 65536.0f, -0.5f, 1.5f, 3.4e38f, 1e-38f, 8388608.5f, -1e-30f,
    };
    return values[index % (sizeof(values) / sizeof(values[0]))];
}

struct PixwerkFuzzReader
{
    const uint8_t*  Data;
    size_t          Size;
    size_t          Pos;

    PixwerkFuzzReader(const uint8_t* data, size_t size) : Data(data), Size(size), Pos(0) {}
    uint8_t  U8()  { return Pos < Size ? Data[Pos++] : (uint8_t)0; }
    uint16_t U16() { uint16_t lo = U8(); return (uint16_t)(lo | (U8() << 8)); }
    uint32_t U32() { uint32_t lo = U16(); return lo | ((uint32_t)U16() << 16); }
    float    F32() { uint32_t bits = U32(); float f; memcpy(&f, &bits, 4); return f; }
    float Float()
    {
        const uint8_t tag = U8();
        switch (tag % 4)
        {
        case 0: return F32();
        case 1: return PixwerkFuzz_SpecialFloat(tag >> 2);
        case 2: return (float)(int8_t)U8() * 0.25f;
        default: return (float)(int16_t)U16() * 0.5f;
        }
    }
};

struct PixwerkFuzzWriter
{
    std::vector<uint8_t> Bytes;

    void U8(uint8_t v)   { Bytes.push_back(v); }
    void U16(uint16_t v) { U8((uint8_t)v); U8((uint8_t)(v >> 8)); }
    void U32(uint32_t v) { U16((uint16_t)v); U16((uint16_t)(v >> 16)); }
    void F32(float f)    { uint32_t bits; memcpy(&bits, &f, 4); U32(bits); }
    void Float(float f)  { U8(0); F32(f); }
    void SpecialFloat(unsigned index) { U8((uint8_t)((index << 2) | 1)); }
};
