// Small fixtures shared by the pixel layer's tests. Included after the backend's source.
#pragma once
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>
#include <optional>
#include <ostream>
#include <random>
#include <vector>

typedef ImGui_ImplPixwerk_PixelFormat PixelFormat;
typedef ImGui_ImplPixwerk_SurfaceInfo SurfaceInfo;

static const PixelFormat* Builtin(int n)
{
    return ImGui_ImplPixwerk_GetBuiltinPixelFormat((ImGui_ImplPixwerk_BuiltinFormat)n);
}

static bool IsLittleEndian()
{
    const ImU32 probe = 1;
    unsigned char first;
    memcpy(&first, &probe, 1);
    return first == 1;
}

struct Rgba
{
    ImU8 R, G, B, A;
    bool operator==(const Rgba& o) const { return R == o.R && G == o.G && B == o.B && A == o.A; }
    bool operator!=(const Rgba& o) const { return !(*this == o); }
};

static std::ostream& operator<<(std::ostream& os, const Rgba& c)
{
    return os << "(" << (int)c.R << ", " << (int)c.G << ", " << (int)c.B << ", " << (int)c.A << ")";
}

static Rgba ReadRGBA(const SurfaceInfo& surface, int x, int y)
{
    Rgba c;
    ImGui_ImplPixwerk_ReadPixelRGBA(surface, x, y, &c.R, &c.G, &c.B, &c.A);
    return c;
}

static ImU32 Pack(const SurfaceInfo& surface, Rgba c)
{
    return surface.Pack(surface, c.R, c.G, c.B, c.A);
}

// A small surface over its own zeroed bytes. The bytes sit in word storage, so the first pixel
// is 4-byte aligned unless a byte offset is asked for; the pitch may be padded by any amount.
struct TestSurface
{
    std::vector<ImU32>  Storage;
    unsigned char*      Bytes;
    SurfaceInfo         Info;

    explicit TestSurface(const PixelFormat* format, int width = 3, int height = 2, int pitch_padding = 0, int byte_offset = 0)
    {
        const int bpp = format ? format->BytesPerPixel : 4;
        int pitch = width * bpp + pitch_padding;
        if (pitch < 1)
            pitch = 1;
        Storage.assign((size_t)(pitch * height + byte_offset + 16) / 4 + 1, 0u);
        Bytes = reinterpret_cast<unsigned char*>(Storage.data()) + byte_offset;
        ImGui_ImplPixwerk_InitSurfaceInfo(&Info, Bytes, pitch, width, height, format);
    }

    unsigned char* PixelBytes(int x, int y) { return Bytes + y * Info.Pitch + x * Info.Format->BytesPerPixel; }
    std::vector<unsigned char> Snapshot() const
    {
        const unsigned char* begin = reinterpret_cast<const unsigned char*>(Storage.data());
        return std::vector<unsigned char>(begin, begin + Storage.size() * 4);
    }
};

// A few caller-described layouts the tests share.
static PixelFormat MakeFormat(int bits, int bytes, ImU32 rm, ImU32 gm, ImU32 bm, ImU32 am,
                              int rs, int gs, int bs, int as, int rl, int gl, int bl, int al)
{
    PixelFormat f = { bits, bytes, rm, gm, bm, am, (ImU8)rs, (ImU8)gs, (ImU8)bs, (ImU8)as, (ImU8)rl, (ImU8)gl, (ImU8)bl, (ImU8)al, nullptr, 0, nullptr };
    return f;
}

// The common 32-bit word 0x00RRGGBB whose top byte is unused.
static PixelFormat FormatXRGB8888() { return MakeFormat(32, 4, 0xFF0000, 0xFF00, 0xFF, 0, 16, 8, 0, 0, 0, 0, 0, 8); }
// Two bits per channel in one byte: A 6-7, R 4-5, G 2-3, B 0-1.
static PixelFormat FormatARGB2222() { return MakeFormat(8, 1, 0x30, 0x0C, 0x03, 0xC0, 4, 2, 0, 6, 6, 6, 6, 6); }

// Counts the calls that reach a format's palette-mapping callback and what they were given.
struct MapCallLog
{
    int                 Calls = 0;
    const PixelFormat*  Format = nullptr;
    Rgba                Color = { 0, 0, 0, 0 };
    ImU32               Result = 0;
};
static MapCallLog GMapCallLog;

static ImU32 RecordingMapPaletteColor(const PixelFormat* format, ImU8 r, ImU8 g, ImU8 b, ImU8 a)
{
    GMapCallLog.Calls++;
    GMapCallLog.Format = format;
    GMapCallLog.Color = Rgba{ r, g, b, a };
    return GMapCallLog.Result;
}
