// Small fixtures for the drawing tests. Included after imgui_impl_pixwerk.cpp, whose
// file-local records and functions these wrap.
#pragma once
#include <gtest/gtest.h>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace drawing {

// Supplies test surfaces, shapes and random numbers, plus one entry point per drawing operation
// that forwards to the backend's Fast or Generic function. A test builds a Canvas, which owns
// pixel memory and the surface description over it, draws into it through a wrapper taking a
// Variant and a Clip, and then compares pixels, masks or byte snapshots. Rect holds its own corner
// vertices and hands out a Quad that points at them, so the Rect has to outlive the Quad.
typedef ImGui_ImplPixwerk_RasterVertex Vertex;
typedef ImGui_ImplPixwerk_SurfaceInfo Surface;

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

struct RGBA
{
    ImU8 R, G, B, A;
    bool operator==(const RGBA& o) const { return R == o.R && G == o.G && B == o.B && A == o.A; }
    bool operator!=(const RGBA& o) const { return !(*this == o); }
};

inline std::ostream& operator<<(std::ostream& os, const RGBA& c)
{
    return os << "(" << (int)c.R << ", " << (int)c.G << ", " << (int)c.B << ", " << (int)c.A << ")";
}

struct Clip
{
    int X0, Y0, X1, Y1;
};

inline Vertex MakeVertex(float x, float y, RGBA c = RGBA{255, 255, 255, 255}, float u = 0.0f, float v = 0.0f)
{
    Vertex vtx;
    vtx.X = x; vtx.Y = y; vtx.U = u; vtx.V = v;
    vtx.R = c.R; vtx.G = c.G; vtx.B = c.B; vtx.A = c.A;
    return vtx;
}

inline const ImGui_ImplPixwerk_PixelFormat* Builtin(ImGui_ImplPixwerk_BuiltinFormat f)
{
    return ImGui_ImplPixwerk_GetBuiltinPixelFormat(f);
}

// A surface over 4-byte aligned storage, optionally with padding bytes after each row.
// Not copyable: its description points into its own storage.
struct Canvas
{
    std::vector<uint32_t> Storage;
    int Width, Height, Pitch;
    const ImGui_ImplPixwerk_PixelFormat* Format;
    Surface Info;

    Canvas(int width, int height, const ImGui_ImplPixwerk_PixelFormat* format = nullptr, int row_padding = 0)
        : Width(width), Height(height), Format(format ? format : Builtin(ImGui_ImplPixwerk_BuiltinFormat_RGBA8888))
    {
        Pitch = width * Format->BytesPerPixel + row_padding;
        // Rounds the byte count up to whole words and adds a spare one, so data() points at real
        // storage even for a canvas without rows. A pitch of 7 and 6 rows need 42 bytes: (42 + 3)
        // / 4 + 1 = 12 words.
        Storage.assign(((size_t)Pitch * (size_t)height + 3) / 4 + 1, 0u);
        // Has to follow the assign above, because Bytes() is the vector's buffer; resizing Storage
        // later would leave Info pointing at freed memory.
        ImGui_ImplPixwerk_InitSurfaceInfo(&Info, Bytes(), Pitch, Width, Height, Format);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    unsigned char* Bytes() { return reinterpret_cast<unsigned char*>(Storage.data()); }
    size_t ByteCount() const { return (size_t)Pitch * (size_t)Height; }
    std::vector<unsigned char> Snapshot() { return std::vector<unsigned char>(Bytes(), Bytes() + ByteCount()); }

    RGBA Get(int x, int y) const
    {
        RGBA c;
        // Goes through the surface's ReadRGBA slot, so a counting function installed there sees
        // this read too.
        Info.ReadRGBA(Info, x, y, &c.R, &c.G, &c.B, &c.A);
        return c;
    }
    ImU32 Raw(int x, int y) const { return ImGui_ImplPixwerk_ReadPixelRaw(Info, x, y); }
    void Set(int x, int y, RGBA c) { ImGui_ImplPixwerk_WritePixelRaw(Info, x, y, Info.Pack(Info, c.R, c.G, c.B, c.A)); }
    void Fill(RGBA c)
    {
        for (int y = 0; y < Height; y++)
            for (int x = 0; x < Width; x++)
                Set(x, y, c);
    }
    Clip Full() const { return Clip{0, 0, Width, Height}; }

    // '#' where a pixel differs from `background`, '.' elsewhere; rows separated by '|'.
    std::string Mask(RGBA background) const
    {
        std::string s;
        for (int y = 0; y < Height; y++)
        {
            if (y) s += '|';
            for (int x = 0; x < Width; x++)
                s += Get(x, y) != background ? '#' : '.';
        }
        return s;
    }
};

enum class Variant { Fast, Generic };
inline const char* VariantName(Variant v) { return v == Variant::Fast ? "Fast" : "Generic"; }
const Variant kVariants[] = { Variant::Fast, Variant::Generic };

inline void DrawTriangle(Variant variant, Canvas& target, const Surface* texture, bool alpha_only, const Vertex& p0, const Vertex& p1, const Vertex& p2, Clip c)
{
    if (variant == Variant::Fast)
    {
        // A non-fatal check: the drawing still goes ahead, but a target without the fast path
        // fails the test instead of passing unnoticed.
        EXPECT_TRUE(target.Info.UseFastPath);
        ImGui_ImplPixwerk_RenderTriangleFast(target.Info, texture, alpha_only, p0, p1, p2, c.X0, c.Y0, c.X1, c.Y1);
    }
    else
        ImGui_ImplPixwerk_RenderTriangleGeneric(target.Info, texture, alpha_only, p0, p1, p2, c.X0, c.Y0, c.X1, c.Y1);
}

// The fill colour is passed as four bytes besides the quad, so a caller may give a colour that
// differs from the corners'.
inline void DrawSolidRect(Variant variant, Canvas& target, const ImGui_ImplPixwerk_Quad& quad, Clip c, RGBA col)
{
    if (variant == Variant::Fast)
    {
        EXPECT_TRUE(target.Info.UseFastPath);
        ImGui_ImplPixwerk_RenderSolidRectFast(target.Info, quad, c.X0, c.Y0, c.X1, c.Y1, col.R, col.G, col.B, col.A);
    }
    else
        ImGui_ImplPixwerk_RenderSolidRectGeneric(target.Info, quad, c.X0, c.Y0, c.X1, c.Y1, col.R, col.G, col.B, col.A);
}

inline void DrawTexturedRect(Variant variant, Canvas& target, const Surface& texture, bool alpha_only, const ImGui_ImplPixwerk_Quad& quad, Clip c)
{
    if (variant == Variant::Fast)
    {
        EXPECT_TRUE(target.Info.UseFastPath);
        ImGui_ImplPixwerk_RenderTexturedRectFast(target.Info, texture, alpha_only, quad, c.X0, c.Y0, c.X1, c.Y1);
    }
    else
        ImGui_ImplPixwerk_RenderTexturedRectGeneric(target.Info, texture, alpha_only, quad, c.X0, c.Y0, c.X1, c.Y1);
}

// Returns whether the backend took the quad; on false the caller has to draw the shape another
// way, as DrawScene does with two triangles.
inline bool TryQuad(Variant variant, Canvas& target, const Surface* texture, bool alpha_only, const ImGui_ImplPixwerk_Quad& quad, Clip c)
{
    if (variant == Variant::Fast)
    {
        EXPECT_TRUE(target.Info.UseFastPath);
        return ImGui_ImplPixwerk_TryRenderQuadFast(target.Info, texture, alpha_only, quad, c.X0, c.Y0, c.X1, c.Y1);
    }
    return ImGui_ImplPixwerk_TryRenderQuadGeneric(target.Info, texture, alpha_only, quad, c.X0, c.Y0, c.X1, c.Y1);
}

// Four corners of an axis-aligned rectangle with per-corner texture coordinates, in the
// order TopLeft, TopRight, BottomRight, BottomLeft.
struct Rect
{
    Vertex Corners[4];
    // The four pointers lead into this Rect, so the Quad is valid only while the Rect lives.
    // MakeRect(...).Quad() works as a call argument because the temporary lasts to the end of the
    // full expression.
    ImGui_ImplPixwerk_Quad Quad() const { ImGui_ImplPixwerk_Quad q = { &Corners[0], &Corners[1], &Corners[2], &Corners[3] }; return q; }
};

// uv holds u, v pairs in corner order, so uv[4] and uv[5] belong to BottomRight. A null uv puts
// all four corners at (0, 0).
inline Rect MakeRect(float x0, float y0, float x1, float y1, RGBA c, const float uv[8] = nullptr)
{
    static const float zero_uv[8] = { 0, 0, 0, 0, 0, 0, 0, 0 };
    if (!uv) uv = zero_uv;
    Rect r;
    r.Corners[0] = MakeVertex(x0, y0, c, uv[0], uv[1]);
    r.Corners[1] = MakeVertex(x1, y0, c, uv[2], uv[3]);
    r.Corners[2] = MakeVertex(x1, y1, c, uv[4], uv[5]);
    r.Corners[3] = MakeVertex(x0, y1, c, uv[6], uv[7]);
    return r;
}

// splitmix64: a generator whose sequence is the same on every platform, so a printed seed replays.
struct Rng
{
    uint64_t State;
    explicit Rng(uint64_t seed) : State(seed) {}
    uint64_t Next()
    {
        uint64_t z = (State += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Needs lo <= hi, with hi - lo + 1 within int. Int(0, 3) takes the remainder by 4 and returns
    // 0, 1, 2 or 3.
    int Int(int lo, int hi) { return lo + (int)(Next() % (uint64_t)(hi - lo + 1)); }  // both ends included
    // A float holds 24 bits exactly, so the conversion cannot round up to 1: the largest result is
    // 16777215 / 16777216.
    float Unit() { return (float)(Next() >> 40) / 16777216.0f; }                    // [0, 1), 24 bits
    float Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }
    bool Chance(int percent) { return Int(0, 99) < percent; }
};

} // namespace drawing
