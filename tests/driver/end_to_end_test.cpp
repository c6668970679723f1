// One real frame (a window with text, a button, a slider and a user image) rendered into every
// built-in format, a format described by masks and an indexed format, checked at known pixels.
#include "driver_test_support.h"
#include <gtest/gtest.h>
#include <stdio.h>
#include <math.h>
#include <stdlib.h>

namespace {

// Colours as the backend's formats and palettes see them: red in bits 0-7 in every build, while
// IM_COL32 follows IMGUI_USE_BGRA_PACKED_COLOR.
#define RGBA(R, G, B, A) ((ImU32)(R) | ((ImU32)(G) << 8) | ((ImU32)(B) << 16) | ((ImU32)(A) << 24))

const int kWidth = 320, kHeight = 240;
// The window covers x 20 to 259 and y 20 to 199, which leaves a margin of untouched framebuffer on
// each side for the outside check.
const ImVec2 kWindowPos(20, 20), kWindowSize(240, 180);
const ImU32 kClearCol = RGBA(30, 60, 90, 255);
const ImU32 kWindowBgCol = RGBA(51, 102, 153, 255);   // ImVec4(0.2, 0.4, 0.6, 1) as Dear ImGui packs it
const ImU32 kTextCol = RGBA(255, 255, 255, 255);
const ImU32 kImageCol = RGBA(255, 0, 255, 255);

// Encode() looks colours up by exact match and Decode() gives palette entries a tolerance of 0, so
// every colour the test expects exactly in the indexed format has to be an entry here.
const ImU32 kPalette[] = { kClearCol, kWindowBgCol, kTextCol, kImageCol, RGBA(0, 0, 0, 255),
                           RGBA(128, 128, 128, 255), RGBA(40, 80, 140, 255), RGBA(0, 0, 0, 0) };

// Blue in the high bits: no built-in format, so it goes through the generic path.
const ImGui_ImplPixwerk_PixelFormat kBGR565 = { 16, 2, 0x001F, 0x07E0, 0xF800, 0, 0, 5, 11, 0, 3, 2, 3, 8, nullptr, 0, nullptr };
// The masks are all zero, so the palette pointer alone sends Encode() and Decode() down their
// lookup branch.
const ImGui_ImplPixwerk_PixelFormat kIndexed8 = { 8, 1, 0, 0, 0, 0, 0, 0, 0, 0, 8, 8, 8, 8, kPalette, IM_ARRAYSIZE(kPalette), nullptr };

// Both pointers are borrowed, so what they point to must last until the tests have run.
struct FormatCase { const char* Name; const ImGui_ImplPixwerk_PixelFormat* Format; };
// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the struct.
void PrintTo(const FormatCase& format, std::ostream* os) { *os << format.Name; }

// Test-side codec, from the format's masks alone.
ImU32 ReadRaw(const unsigned char* p, int bpp)
{
    // Pixels of 2 and 4 bytes are words in the host's byte order, and memcpy puts no alignment
    // demand on p. Pixels of 3 bytes are assembled low byte first on any host: 5A 3C 1E reads as
    // 0x1E3C5A.
    switch (bpp)
    {
    case 1: return p[0];
    case 2: { ImU16 v; memcpy(&v, p, 2); return v; }
    case 3: return (ImU32)p[0] | ((ImU32)p[1] << 8) | ((ImU32)p[2] << 16);
    default: { ImU32 v; memcpy(&v, p, 4); return v; }
    }
}

void WriteRaw(unsigned char* p, int bpp, ImU32 v)
{
    // The loop stores something for 3-byte pixels alone; the other sizes are handled below. The
    // byte order has to mirror ReadRaw(), or a cleared pixel would not decode to the colour it was
    // given.
    for (int i = 0; i < bpp; i++)
        if (bpp == 3)
            p[i] = (unsigned char)(v >> (8 * i));
    if (bpp == 1) p[0] = (unsigned char)v;
    if (bpp == 2) { ImU16 w = (ImU16)v; memcpy(p, &w, 2); }
    if (bpp == 4) memcpy(p, &v, 4);
}

// A loss is the number of bits dropped from 8, so a loss of 3 leaves 5 bits. Callers skip channels
// with a zero mask first, which keeps their maximum from becoming 0, a divisor in Decode().
int ChannelBits(ImU32 mask, int loss) { return mask ? 8 - loss : 0; }

ImU32 Encode(const ImGui_ImplPixwerk_PixelFormat& f, ImU32 col)
{
    if (f.Palette)
    {
        // The first matching index wins if a colour occurs twice.
        for (int i = 0; i < f.PaletteSize; i++)
            if (f.Palette[i] == col)
                return (ImU32)i;
        // ADD_FAILURE() records the failure without leaving the function, so a value must still be
        // returned.
        ADD_FAILURE() << "colour not in the palette";
        return 0;
    }
    // The order R, G, B, A matters: channel c is taken from bits 8 * c of the colour, which is how
    // RGBA() packs it.
    const ImU32 masks[4] = { f.RMask, f.GMask, f.BMask, f.AMask };
    const int shifts[4] = { f.RShift, f.GShift, f.BShift, f.AShift };
    const int losses[4] = { f.RLoss, f.GLoss, f.BLoss, f.ALoss };
    ImU32 raw = 0;
    for (int c = 0; c < 4; c++)
        if (masks[c])
        {
            const ImU32 max = (1u << ChannelBits(masks[c], losses[c])) - 1u;
            // Adding 127 before dividing by 255 rounds to the nearest step. Green 60 in 6 bits is
            // (60 * 63 + 127) / 255 = 15. For kClearCol in kBGR565 the fields are 4, 15 and 11,
            // giving 4 | 15 << 5 | 11 << 11 = 0x59E4.
            raw |= ((((col >> (8 * c)) & 0xFF) * max + 127u) / 255u << shifts[c]) & masks[c];
        }
    return raw;
}

// Arrays are in the order R, G, B, A. Where Stored is false the format has no bits for the
// channel, and PixelIs() leaves it out of the comparison.
struct Decoded { int Channel[4]; bool Stored[4]; int Tolerance[4]; };

Decoded Decode(const ImGui_ImplPixwerk_PixelFormat& f, ImU32 raw)
{
    Decoded d;
    if (f.Palette)
    {
        // An index past the end of the palette reads as transparent black, so it fails against any
        // opaque colour instead of reading out of bounds.
        const ImU32 col = raw < (ImU32)f.PaletteSize ? f.Palette[raw] : 0;
        for (int c = 0; c < 4; c++) { d.Channel[c] = (col >> (8 * c)) & 0xFF; d.Stored[c] = true; d.Tolerance[c] = 0; }
        return d;
    }
    const ImU32 masks[4] = { f.RMask, f.GMask, f.BMask, f.AMask };
    const int shifts[4] = { f.RShift, f.GShift, f.BShift, f.AShift };
    const int losses[4] = { f.RLoss, f.GLoss, f.BLoss, f.ALoss };
    for (int c = 0; c < 4; c++)
    {
        d.Stored[c] = masks[c] != 0;
        // These defaults for channels that are not stored show up in the failure message but do
        // not affect the result.
        d.Channel[c] = c == 3 ? 255 : 0;
        d.Tolerance[c] = 0;
        if (!d.Stored[c])
            continue;
        const ImU32 max = (1u << ChannelBits(masks[c], losses[c])) - 1u;
        // Widens the field back to 0..255, rounded to nearest: 15 in 6 bits becomes (15 * 255 +
        // 31) / 63 = 61, one away from the 60 that Encode() started with.
        d.Channel[c] = (int)((((raw & masks[c]) >> shifts[c]) * 255u + max / 2u) / max);
        // This gives 1 for 8 bits, 3 for 6 bits, 5 for 5 bits and 9 for 4 bits. For 1 bit it is
        // 128, which still tells 0 from 255.
        d.Tolerance[c] = (int)((255u + 2u * max - 1u) / (2u * max));   // half a quantisation step, rounded up
    }
    return d;
}

// What a scene of opaque pixels must look like in a format: colour channels where stored, and
// alpha 255 where it is stored (formats without alpha read as opaque).
::testing::AssertionResult PixelIs(const ImGui_ImplPixwerk_PixelFormat& f, const std::vector<unsigned char>& bytes, int pitch, int x, int y, ImU32 col)
{
    const Decoded d = Decode(f, ReadRaw(&bytes[(size_t)y * pitch + (size_t)x * f.BytesPerPixel], f.BytesPerPixel));
    for (int c = 0; c < 4; c++)
    {
        const int want = (col >> (8 * c)) & 0xFF;
        if (d.Stored[c] && abs(d.Channel[c] - want) > d.Tolerance[c])
        {
            char buf[160];
            snprintf(buf, sizeof(buf), "pixel (%d, %d): got (%d,%d,%d,%d), want (%d,%d,%d,%d), channel %d off by more than %d", x, y,
                     d.Channel[0], d.Channel[1], d.Channel[2], d.Channel[3],
                     (int)(col & 0xFF), (int)((col >> 8) & 0xFF), (int)((col >> 16) & 0xFF), (int)(col >> 24), c, d.Tolerance[c]);
            return ::testing::AssertionFailure() << buf;
        }
    }
    return ::testing::AssertionSuccess();
}

// The scene, and where its known pixels are.
struct Scene
{
    // Belongs to the Dear ImGui context and holds good until the next NewFrame(), so it must be
    // drawn before then.
    ImDrawData* DrawData = nullptr;
    int GlyphX = -1, GlyphY = -1;
    ImVec2 ImageMin, ImageMax;
};

// A screen pixel that samples a glyph texel of full coverage whose eight neighbours are full too,
// so the pixel is the text colour whichever way a half-texel rounds.
bool FindOpaqueGlyphPixel(const ImFontGlyph& glyph, ImVec2 pos, const ImTextureData* atlas, int* out_x, int* out_y)
{
    // Texture coordinates are scaled back to texel edges; adding 0.5 before truncation absorbs
    // float error that could otherwise land one texel low.
    const int tx0 = (int)(glyph.U0 * atlas->Width + 0.5f), tx1 = (int)(glyph.U1 * atlas->Width + 0.5f);
    const int ty0 = (int)(glyph.V0 * atlas->Height + 0.5f), ty1 = (int)(glyph.V1 * atlas->Height + 0.5f);
    auto alpha = [&](int x, int y) {
        const unsigned char* p = atlas->Pixels + ((size_t)y * atlas->Width + x) * atlas->BytesPerPixel;
        return atlas->Format == ImTextureFormat_Alpha8 ? p[0] : p[3];
    };
    // Staying one texel inside the glyph keeps the 3 x 3 probe within its rectangle. A glyph less
    // than 3 texels wide or high has no candidates and the function returns false.
    for (int ty = ty0 + 1; ty < ty1 - 1; ty++)
        for (int tx = tx0 + 1; tx < tx1 - 1; tx++)
        {
            bool full = true;
            for (int dy = -1; dy <= 1; dy++)
                for (int dx = -1; dx <= 1; dx++)
                    full = full && alpha(tx + dx, ty + dy) == 255;
            if (!full)
                continue;
            // Takes the texel's centre and maps it linearly from the glyph's UV rectangle to its
            // screen quad; the floor then names the pixel containing that point.
            const float u = (tx + 0.5f) / atlas->Width, v = (ty + 0.5f) / atlas->Height;
            *out_x = (int)floorf(pos.x + glyph.X0 + (u - glyph.U0) / (glyph.U1 - glyph.U0) * (glyph.X1 - glyph.X0));
            *out_y = (int)floorf(pos.y + glyph.Y0 + (v - glyph.V0) / (glyph.V1 - glyph.V0) * (glyph.Y1 - glyph.Y0));
            return true;
        }
    return false;
}

class PixwerkEndToEnd : public ::testing::TestWithParam<FormatCase> {};

TEST_P(PixwerkEndToEnd, RealFrameLandsInTheFormat)
{
    const ImGui_ImplPixwerk_PixelFormat& f = *GetParam().Format;
    PixwerkTestContext ctx(true, ImVec2((float)kWidth, (float)kHeight));
    ImGui::GetStyle().Colors[ImGuiCol_WindowBg] = ImVec4(0.2f, 0.4f, 0.6f, 1.0f);
    // Dear ImGui packs its colours as IM_COL32 does, so that macro is used here rather than
    // RGBA(). If the style gave other colours, the pixel checks at the end would be comparing
    // against the wrong constants.
    ASSERT_EQ(ImGui::GetColorU32(ImGuiCol_WindowBg), IM_COL32(51, 102, 153, 255));
    ASSERT_EQ(ImGui::GetColorU32(ImGuiCol_Text), IM_COL32(255, 255, 255, 255));

    // A user image in a format of its own.
    const ImU32 image_texel = 0xFFFF00FFu;   // BGRA8888 bytes B=255, G=0, R=255, A=255
    ImU32 image_pixels[4 * 4];
    for (ImU32& p : image_pixels)
        p = image_texel;
    // The texture identifier is the address of this struct, and the struct points at image_pixels,
    // so both must outlive the last RenderDrawData() call. The pitch of 16 is 4 texels of 4 bytes.
    ImGui_ImplPixwerk_Texture image = { (const unsigned char*)image_pixels, 4, 4, 16,
                                        ImGui_ImplPixwerk_GetBuiltinPixelFormat(ImGui_ImplPixwerk_BuiltinFormat_BGRA8888) };

    Scene scene;
    float value = 0.5f;
    ImFontGlyph glyph;
    ImVec2 text_pos;
    // Glyph, text position, image rectangle and draw data are overwritten on each pass, so after
    // the loop they all describe the second frame, the one drawn into the framebuffer.
    for (int frame = 0; frame < 2; frame++)
    {
        ImGui_ImplPixwerk_NewFrame();
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(kWindowPos);
        ImGui::SetNextWindowSize(kWindowSize);
        ImGui::Begin("End to end", nullptr, ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse);
        ImGui::PushFont(nullptr, 39.0f);
        // Read before Text() moves the cursor on, since this is the origin the glyph's offsets are
        // added to.
        text_pos = ImGui::GetCursorScreenPos();
        // Needs the pushed font size to be current, or it would describe a glyph of another size.
        // It is copied because the baked font's glyph array can be reallocated as more glyphs
        // load.
        glyph = *ImGui::GetFontBaked()->FindGlyph('I');
        ImGui::Text("I");
        ImGui::PopFont();
        ImGui::SameLine();
        ImGui::Button("Button");
        ImGui::SliderFloat("Slider", &value, 0.0f, 1.0f);
        ImGui::Image(PixwerkTest_Ref(&image), ImVec2(24, 24));
        // GetItemRectMin() and GetItemRectMax() refer to the last item submitted, so no widget may
        // come between Image() and these calls.
        scene.ImageMin = ImGui::GetItemRectMin();
        scene.ImageMax = ImGui::GetItemRectMax();
        ImGui::End();
        ImGui::Render();
        scene.DrawData = ImGui::GetDrawData();
        if (frame == 0)   // the first frame serves the atlas's requests
        {
            ImGui_ImplPixwerk_RenderDrawData(scene.DrawData, nullptr);
        }
    }
    ASSERT_TRUE(FindOpaqueGlyphPixel(glyph, text_pos, ImGui::GetIO().Fonts->TexData, &scene.GlyphX, &scene.GlyphY));

    // Alpha8 keeps coverage only: clear it to none so the window shows.
    const bool alpha_only = f.BytesPerPixel == 1 && f.Palette == nullptr;
    const ImU32 clear_raw = alpha_only ? 0u : Encode(f, kClearCol);
    // Eight extra bytes per row make the pitch differ from the row's pixel bytes, for example 648
    // instead of 640 at 2 bytes per pixel. Code that assumed tightly packed rows would skew the
    // picture and write into the padding.
    const int pitch = kWidth * f.BytesPerPixel + 8;
    std::vector<unsigned char> bytes((size_t)pitch * kHeight);
    for (int y = 0; y < kHeight; y++)
        for (int x = 0; x < kWidth; x++)
            WriteRaw(&bytes[(size_t)y * pitch + (size_t)x * f.BytesPerPixel], f.BytesPerPixel, clear_raw);
    // A copy of the whole buffer, padding included, to compare with after rendering.
    const std::vector<unsigned char> cleared = bytes;
    // Holds a raw pointer into bytes, which must not be resized while the framebuffer is in use.
    ImGui_ImplPixwerk_Framebuffer fb = { bytes.data(), kWidth, kHeight, pitch, &f };
    ImGui_ImplPixwerk_RenderDrawData(scene.DrawData, &fb);

    // Nothing outside the window.
    int outside_changed = 0;
    for (int y = 0; y < kHeight; y++)
        for (int x = 0; x < kWidth; x++)
        {
            // The right and bottom edges are exclusive: x = 259 is inside the window and x = 260
            // is outside.
            const bool inside = x >= kWindowPos.x && x < kWindowPos.x + kWindowSize.x && y >= kWindowPos.y && y < kWindowPos.y + kWindowSize.y;
            const size_t at = (size_t)y * pitch + (size_t)x * f.BytesPerPixel;
            if (!inside && memcmp(&bytes[at], &cleared[at], f.BytesPerPixel) != 0)
                outside_changed++;
        }
    EXPECT_EQ(outside_changed, 0);
    // Padding bytes past each row's pixels are the caller's, not the backend's.
    for (int y = 0; y < kHeight; y++)
        EXPECT_EQ(memcmp(&bytes[(size_t)y * pitch + kWidth * f.BytesPerPixel], &cleared[(size_t)y * pitch + kWidth * f.BytesPerPixel], 8), 0) << "row " << y;

    // This is pixel (26, 194), six in from the bottom left corner: past the window's border but
    // within its default padding of 8, where no widget is placed.
    const int bg_x = (int)kWindowPos.x + 6, bg_y = (int)(kWindowPos.y + kWindowSize.y) - 6;
    const int image_x = (int)((scene.ImageMin.x + scene.ImageMax.x) / 2), image_y = (int)((scene.ImageMin.y + scene.ImageMax.y) / 2);
    EXPECT_TRUE(PixelIs(f, bytes, pitch, bg_x, bg_y, alpha_only ? RGBA(0, 0, 0, 255) : kWindowBgCol));
    EXPECT_TRUE(PixelIs(f, bytes, pitch, scene.GlyphX, scene.GlyphY, kTextCol));
    EXPECT_TRUE(PixelIs(f, bytes, pitch, image_x, image_y, kImageCol));
    // Nothing is drawn at (5, 5), so this also checks that the test's own Encode() and Decode()
    // agree within the tolerance.
    EXPECT_TRUE(PixelIs(f, bytes, pitch, 5, 5, alpha_only ? RGBA(0, 0, 0, 0) : kClearCol));
}

// Filled in before main() runs, so looking up a built-in format has to work without a Dear ImGui
// context.
const FormatCase kFormats[] = {
    { "RGBA8888", ImGui_ImplPixwerk_GetBuiltinPixelFormat(ImGui_ImplPixwerk_BuiltinFormat_RGBA8888) },
    { "BGRA8888", ImGui_ImplPixwerk_GetBuiltinPixelFormat(ImGui_ImplPixwerk_BuiltinFormat_BGRA8888) },
    { "ARGB8888", ImGui_ImplPixwerk_GetBuiltinPixelFormat(ImGui_ImplPixwerk_BuiltinFormat_ARGB8888) },
    { "ABGR8888", ImGui_ImplPixwerk_GetBuiltinPixelFormat(ImGui_ImplPixwerk_BuiltinFormat_ABGR8888) },
    { "RGB565",   ImGui_ImplPixwerk_GetBuiltinPixelFormat(ImGui_ImplPixwerk_BuiltinFormat_RGB565) },
    { "ARGB1555", ImGui_ImplPixwerk_GetBuiltinPixelFormat(ImGui_ImplPixwerk_BuiltinFormat_ARGB1555) },
    { "RGBA4444", ImGui_ImplPixwerk_GetBuiltinPixelFormat(ImGui_ImplPixwerk_BuiltinFormat_RGBA4444) },
    { "RGB888",   ImGui_ImplPixwerk_GetBuiltinPixelFormat(ImGui_ImplPixwerk_BuiltinFormat_RGB888) },
    { "BGR888",   ImGui_ImplPixwerk_GetBuiltinPixelFormat(ImGui_ImplPixwerk_BuiltinFormat_BGR888) },
    { "Alpha8",   ImGui_ImplPixwerk_GetBuiltinPixelFormat(ImGui_ImplPixwerk_BuiltinFormat_Alpha8) },
    { "BGR565",   &kBGR565 },
    { "Indexed8", &kIndexed8 },
};

// The name becomes the suffix of the test's name, as in
// AllFormats/PixwerkEndToEnd.RealFrameLandsInTheFormat/RGB565. GoogleTest requires it to be
// unique, non-empty and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(AllFormats, PixwerkEndToEnd, ::testing::ValuesIn(kFormats),
                         [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.Name); });

} // namespace
