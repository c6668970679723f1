// pixwerk_check's buffers, reference codec, scenes and comparison.
#include "pixwerk_check.h"
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

// One row per format, with the tolerance used for both colour and alpha. Formats with 8 bits a
// channel must match exactly; 17 is one 4-bit step, 255 / 15, and 8 is just under one 5-bit step,
// 255 / 31. Alpha is ignored where the format stores none, since it then reads back as 255.
// ARGB1555 does compare alpha: its single bit decodes to 0 or 255, so the reference's alpha must
// lie within 8 of one of them.
const ValidationFormatRow GValidation_FormatRows[9] =
{
    { ImGui_ImplPixwerk_BuiltinFormat_RGBA8888, "RGBA8888", 0,  false },
    { ImGui_ImplPixwerk_BuiltinFormat_BGRA8888, "BGRA8888", 0,  false },
    { ImGui_ImplPixwerk_BuiltinFormat_ARGB8888, "ARGB8888", 0,  false },
    { ImGui_ImplPixwerk_BuiltinFormat_ABGR8888, "ABGR8888", 0,  false },
    { ImGui_ImplPixwerk_BuiltinFormat_RGB565,   "RGB565",   8,  true  },
    { ImGui_ImplPixwerk_BuiltinFormat_ARGB1555, "ARGB1555", 8,  false },
    { ImGui_ImplPixwerk_BuiltinFormat_RGBA4444, "RGBA4444", 17, false },
    { ImGui_ImplPixwerk_BuiltinFormat_RGB888,   "RGB888",   0,  true  },
    { ImGui_ImplPixwerk_BuiltinFormat_BGR888,   "BGR888",   0,  true  },
};

// The clear colour first, so clearing the indexed buffer stores index 0.
static const unsigned int GValidation_Palette[6] =
{
    0xFF998C72, // clear colour (114, 140, 153)
    0xFF0000FF, // red
    0xFF00FF00, // green
    0xFFFF0000, // blue
    0xFFFFFFFF, // white
    0xFF00FFFF, // yellow
};

//-----------------------------------------------------------------------------
// Buffers
//-----------------------------------------------------------------------------

bool Validation_InitBuffer(ValidationBuffer* buffer, int width, int height, const ImGui_ImplPixwerk_PixelFormat* format)
{
    // Validation_InitIndexedBuffer fills the buffer's own format and passes it back in, so there
    // is nothing to copy in that case.
    if (format != &buffer->Format)
        buffer->Format = *format;

    // Sizes ImVector cannot hold (negative, or past its int size) leave an
    // empty buffer rather than a wrapped byte count.
    long long pitch = (long long)width * buffer->Format.BytesPerPixel;
    // Computed in 64 bits so the limit can be tested before narrowing: 1048576 x 4096 pixels of 4
    // bytes is 17179869184, which an int could not hold.
    long long bytes = pitch * height;
    bool representable = width >= 0 && height >= 0 && pitch >= 0 && pitch <= INT_MAX && bytes <= INT_MAX;
    // Zeroing the size along with the byte count keeps them consistent, so loops over width and
    // height never touch the missing storage.
    if (!representable)
        width = height = 0, pitch = bytes = 0;

    buffer->Pixwerk.Width = width;
    buffer->Pixwerk.Height = height;
    buffer->Pixwerk.Pitch = (int)pitch;
    // Keeps the present memory when it is large enough, and does not initialise the bytes. Callers
    // clear the buffer before they rely on its content.
    buffer->Storage.resize((int)bytes);
    // Taken after the resize, which may have moved the storage.
    buffer->Pixwerk.Pixels = buffer->Storage.Data;
    // The framebuffer points at this buffer's own format, so the buffer has to stay in place for
    // as long as the framebuffer is used.
    buffer->Pixwerk.Format = &buffer->Format;
    // A zero-byte size on a buffer that never held memory also returns false, because the data
    // pointer is still null.
    return representable && buffer->Pixwerk.Pixels != NULL;
}

// Fills the palette first, then a format that refers to it, and leaves sizes and storage to
// Validation_InitBuffer. The palette must not grow afterwards, or the format's pointer could go
// stale.
bool Validation_InitIndexedBuffer(ValidationBuffer* buffer, int width, int height)
{
    // Without this, setting up the same buffer twice would append a second set of entries.
    buffer->Palette.clear();
    for (int i = 0; i < IM_ARRAYSIZE(GValidation_Palette); i++)
        buffer->Palette.push_back(GValidation_Palette[i]);

    ImGui_ImplPixwerk_PixelFormat& format = buffer->Format;
    // Clears all channel masks and shifts, since an indexed format is described by its palette
    // alone.
    memset(&format, 0, sizeof(format));
    format.BitsPerPixel = 8;
    format.BytesPerPixel = 1;
    // Only now: every push_back above may have moved the entries.
    format.Palette = buffer->Palette.Data;
    format.PaletteSize = buffer->Palette.Size;
    format.MapPaletteColor = Validation_MapNearestPaletteColor;
    return Validation_InitBuffer(buffer, width, height, &buffer->Format);
}

// Fills every pixel with one colour, going through the normal write path so that each supported
// layout works.
void Validation_ClearBuffer(ValidationBuffer* buffer, unsigned char r, unsigned char g, unsigned char b, unsigned char a)
{
    // Packed once, outside the loops; for an indexed buffer this spares a palette search per
    // pixel.
    unsigned int raw = Validation_PackPixel(*buffer, r, g, b, a);
    for (int y = 0; y < buffer->Pixwerk.Height; y++)
        for (int x = 0; x < buffer->Pixwerk.Width; x++)
            Validation_WriteRawPixel(buffer, x, y, raw);
}

//-----------------------------------------------------------------------------
// Reference codec
//-----------------------------------------------------------------------------

// Only called for 1 to 4 bytes per pixel, so a buffer with an unusable pixel
// size never forms an address into (or past) its storage.
static unsigned char* Validation_PixelAddress(const ValidationBuffer& buffer, int x, int y)
{
    // Widened before multiplying, so that a row offset in a large buffer cannot overflow an int.
    long long offset = (long long)y * buffer.Pixwerk.Pitch + (long long)x * buffer.Format.BytesPerPixel;
    return buffer.Pixwerk.Pixels + offset;
}

// Returns the stored bits without interpreting them. The position is not checked, so x and y must
// lie inside the buffer; an unsupported pixel size gives 0.
unsigned int Validation_ReadRawPixel(const ValidationBuffer& buffer, int x, int y)
{
    int bpp = buffer.Format.BytesPerPixel;
    if (bpp < 1 || bpp > 4)
        return 0;
    const unsigned char* p = Validation_PixelAddress(buffer, x, y);
    switch (bpp)
    {
    case 1: return p[0];
    // Copied rather than read through a cast pointer, since a pixel address need not be aligned
    // for the type. The value takes the host's byte order.
    case 2: { ImU16 v; memcpy(&v, p, 2); return v; }
    // Built byte by byte, the lowest first, so the order is the same on every host.
    case 3: return (unsigned int)p[0] | ((unsigned int)p[1] << 8) | ((unsigned int)p[2] << 16);
    // Only 4 can reach this case, because the range check above has removed all other sizes.
    default: { ImU32 v; memcpy(&v, p, 4); return v; }
    }
}

// Counterpart of Validation_ReadRawPixel with the same position rule. Bits that do not fit the
// pixel size are dropped, and an unsupported size writes nothing.
void Validation_WriteRawPixel(ValidationBuffer* buffer, int x, int y, unsigned int value)
{
    int bpp = buffer->Format.BytesPerPixel;
    if (bpp < 1 || bpp > 4)
        return;
    unsigned char* p = Validation_PixelAddress(*buffer, x, y);
    switch (bpp)
    {
    case 1: p[0] = (unsigned char)value; break;
    case 2: { ImU16 v = (ImU16)value; memcpy(p, &v, 2); break; }
    // Exactly three bytes are touched; a four-byte store would overwrite the start of the next
    // pixel, or run past the storage at the last one.
    case 3: p[0] = (unsigned char)value; p[1] = (unsigned char)(value >> 8); p[2] = (unsigned char)(value >> 16); break;
    default: { ImU32 v = value; memcpy(p, &v, 4); break; }
    }
}

// Scales 0..255 to the nearest level of a field of the given width. For 5 bits, 200 becomes (200 *
// 31 + 127) / 255 = 24. A width of 0 or less holds nothing, and 8 or more keeps the value.
unsigned int Validation_CompressBits(unsigned char value, int bits)
{
    if (bits <= 0)
        return 0;
    if (bits >= 8)
        return value;
    // The largest value the field can hold, which 255 must map to.
    unsigned int m = (1u << bits) - 1;
    // Adding 127, half of 255 rounded down, turns the truncating division into rounding to
    // nearest.
    return (value * m + 127) / 255;
}

// Inverse scaling of Validation_CompressBits: 24 in 5 bits becomes (24 * 255 + 15) / 31 = 197.
// Below 8 bits the value must already fit the field, or the result would exceed 255 and wrap in
// the cast.
unsigned char Validation_ExpandBits(unsigned int value, int bits)
{
    if (bits <= 0)
        return 0;
    if (bits >= 8)
        return (unsigned char)value;
    unsigned int m = (1u << bits) - 1;
    // m >> 1 is the rounding half for this divisor. Zero stays 0 and a full field gives exactly
    // 255.
    return (unsigned char)((value * 255 + (m >> 1)) / m);
}

void Validation_UnpackCanonicalRGBA(unsigned int color, unsigned char* r, unsigned char* g, unsigned char* b, unsigned char* a)
{
    *r = (unsigned char)(color);
    *g = (unsigned char)(color >> 8);
    *b = (unsigned char)(color >> 16);
    *a = (unsigned char)(color >> 24);
}

// Linear search for the smallest squared distance over all four channels, alpha included. It reads
// only the palette and its size, and serves both as the format's callback and as the fallback in
// Validation_PackPixel.
unsigned int Validation_MapNearestPaletteColor(const ImGui_ImplPixwerk_PixelFormat* format, unsigned char r, unsigned char g, unsigned char b, unsigned char a)
{
    if (format->Palette == NULL || format->PaletteSize <= 0)
        return 0;
    // Larger than any real distance, which is at most 4 * 255 * 255 = 260100, so the first entry
    // is always taken.
    unsigned int best = 0xFFFFFFFF;
    unsigned int index = 0;
    for (int i = 0; i < format->PaletteSize; i++)
    {
        unsigned char pr, pg, pb, pa;
        Validation_UnpackCanonicalRGBA(format->Palette[i], &pr, &pg, &pb, &pa);
        // The bytes are promoted to int, so these may be negative; squaring removes the sign
        // before the sum.
        int dr = pr - r, dg = pg - g, db = pb - b, da = pa - a;
        unsigned int d = (unsigned int)(dr * dr) + (unsigned int)(dg * dg) + (unsigned int)(db * db) + (unsigned int)(da * da);
        // Strictly less, so of two equally near entries the one with the lower index stays.
        if (d < best)
        {
            best = d;
            index = (unsigned int)i;
            // Nothing can be nearer than an exact match, and a later duplicate would lose the tie
            // anyway.
            if (d == 0)
                break;
        }
    }
    return index;
}

// Chooses between palette and mask handling for both packing and decoding, so the two cannot
// disagree. A palette pointer with no entries counts as not indexed.
static bool Validation_IsIndexed(const ImGui_ImplPixwerk_PixelFormat& format)
{
    return format.Palette != NULL && format.PaletteSize > 0;
}

// A shift past the raw value's 32 bits would be undefined; such a channel
// simply holds nothing.
static unsigned int Validation_PackChannel(unsigned char value, ImU32 mask, ImU8 shift, ImU8 loss)
{
    if (mask == 0 || shift >= 32)
        return 0;
    // Loss is the number of bits the channel gives up, so 8 minus loss is the field's width. With
    // shift 11, loss 3 and mask 0xF800, 114 becomes 14 and then 0x7000. The mask keeps the result
    // out of neighbouring fields.
    return (Validation_CompressBits(value, 8 - (int)loss) << shift) & mask;
}

// Undoes Validation_PackChannel: with the same shift, loss and mask, 0x7473 gives 0x7000, then 14,
// then 115. The caller handles a zero mask, because the right default depends on the channel.
static unsigned char Validation_DecodeChannel(unsigned int raw, ImU32 mask, ImU8 shift, ImU8 loss)
{
    if (shift >= 32)
        return Validation_ExpandBits(0, 8 - (int)loss);
    return Validation_ExpandBits((raw & mask) >> shift, 8 - (int)loss);
}

// Turns a colour into the raw value Validation_WriteRawPixel stores: a palette index for an
// indexed format, otherwise the four fields combined.
unsigned int Validation_PackPixel(const ValidationBuffer& buffer, unsigned char r, unsigned char g, unsigned char b, unsigned char a)
{
    const ImGui_ImplPixwerk_PixelFormat& f = buffer.Format;
    // An indexed format without a callback still packs, by falling back to the nearest-colour
    // search.
    if (Validation_IsIndexed(f))
        return f.MapPaletteColor ? f.MapPaletteColor(&f, r, g, b, a) : Validation_MapNearestPaletteColor(&f, r, g, b, a);
    unsigned int raw = 0;
    raw |= Validation_PackChannel(r, f.RMask, f.RShift, f.RLoss);
    raw |= Validation_PackChannel(g, f.GMask, f.GShift, f.GLoss);
    raw |= Validation_PackChannel(b, f.BMask, f.BShift, f.BLoss);
    // Formats without alpha have a zero mask here, which adds no bits.
    raw |= Validation_PackChannel(a, f.AMask, f.AShift, f.ALoss);
    return raw;
}

// Reads a pixel back to 8 bits a channel, the common ground on which formats are compared. A
// missing colour channel reads as 0 and a missing alpha as 255, which means opaque.
void Validation_DecodePixel(const ValidationBuffer& buffer, int x, int y, unsigned char* r, unsigned char* g, unsigned char* b, unsigned char* a)
{
    const ImGui_ImplPixwerk_PixelFormat& f = buffer.Format;
    unsigned int raw = Validation_ReadRawPixel(buffer, x, y);
    if (Validation_IsIndexed(f))
    {
        // Checked before the lookup, because a stored byte can exceed the palette's size.
        if (raw < (unsigned int)f.PaletteSize)
            Validation_UnpackCanonicalRGBA(f.Palette[raw], r, g, b, a);
        else
            *r = *g = *b = *a = 0;
        // An indexed pixel has no channel fields, so the mask decoding below must not run on it.
        return;
    }
    *r = f.RMask ? Validation_DecodeChannel(raw, f.RMask, f.RShift, f.RLoss) : 0;
    *g = f.GMask ? Validation_DecodeChannel(raw, f.GMask, f.GShift, f.GLoss) : 0;
    *b = f.BMask ? Validation_DecodeChannel(raw, f.BMask, f.BShift, f.BLoss) : 0;
    *a = f.AMask ? Validation_DecodeChannel(raw, f.AMask, f.AShift, f.ALoss) : 255;
}

//-----------------------------------------------------------------------------
// The run
//-----------------------------------------------------------------------------

// A 48 x 32 BGRA8888 gradient: every texel differs from its neighbours, so a
// wrong texel, a swapped channel or a flipped axis all show.
void Validation_FillBGRAImage(ImVector<unsigned char>* pixels, ImGui_ImplPixwerk_Texture* texture)
{
    const int width = 48, height = 32;
    // Sized before the loops write through Data, and before the texture takes its pointer.
    pixels->resize(width * height * 4);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
        {
            unsigned char* texel = pixels->Data + (y * width + x) * 4;
            // Bytes are in B, G, R order. Over the image blue runs from 255 down to 67, green from
            // 32 to 218 and red from 32 to 220, so no cast wraps. Blue falls while red rises,
            // which makes a swap of the two visible.
            texel[0] = (unsigned char)(255 - 4 * x);
            texel[1] = (unsigned char)(32 + 6 * y);
            texel[2] = (unsigned char)(32 + 4 * x);
            texel[3] = 255;
        }
    // The texture only borrows the memory, so the vector must outlive it and must not be resized
    // while it is in use.
    texture->Pixels = pixels->Data;
    texture->Width = width;
    texture->Height = height;
    texture->Pitch = width * 4;
    texture->Format = ImGui_ImplPixwerk_GetBuiltinPixelFormat(ImGui_ImplPixwerk_BuiltinFormat_BGRA8888);
}

// Markers in two corners, then a window with text (alpha-only font texture),
// a colour button, the user image (32-bit texture) and a progress bar.
void Validation_BuildMainScene(const ImGui_ImplPixwerk_Texture* texture)
{
    // Draws behind all windows, so the window below can cover part of a marker but not the other
    // way round.
    ImDrawList* background = ImGui::GetBackgroundDrawList();
    // Spans 8 to 40 both ways. The window starts at (32, 24) and overlaps its lower right part, so
    // checks of the marker use points above or left of that.
    background->AddRectFilled(ImVec2(8, 8), ImVec2(40, 40), IM_COL32(255, 0, 0, 255), 0.0f, 0);
    background->AddRectFilled(ImVec2(472, 280), ImVec2(504, 312), IM_COL32(0, 255, 0, 255), 0.0f, 0);

    // Position and size are forced each frame, so neither saved settings nor automatic sizing can
    // shift the scene.
    ImGui::SetNextWindowPos(ImVec2(32, 24), ImGuiCond_Always, ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(320, 180), ImGuiCond_Always);
    ImGui::Begin("Validation", NULL, ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse);
    ImGui::Text("Pixwerk format validation");
    ImGui::Text("Top-left marker is red. Bottom-right is green.");
    ImGui::ColorButton("##color", ImVec4(0.2f, 0.6f, 0.9f, 1.0f), 0, ImVec2(48, 24));
    ImGui::SameLine(0.0f, -1.0f);
    // The texture's address serves as its ID and is carried in the draw data, so the object must
    // live until the last render of this frame.
    ImTextureID image_id = (ImTextureID)(intptr_t)texture;
    // Drawn at its own size with the full texture range, one texel to a pixel.
    ImGui::Image(ImTextureRef(image_id), ImVec2((float)texture->Width, (float)texture->Height), ImVec2(0, 0), ImVec2(1, 1));
    ImGui::ProgressBar(0.65f, ImVec2(240, 0), NULL);
    ImGui::End();
}

// Opaque palette colours on whole pixels only: the indexed buffer must hold
// exactly the index of what the RGBA8888 buffer shows.
void Validation_BuildPaletteScene()
{
    // No window is opened, so there is no text or blending that could produce colours outside the
    // palette.
    ImDrawList* background = ImGui::GetBackgroundDrawList();
    background->AddRectFilled(ImVec2(8, 8), ImVec2(40, 40), IM_COL32(255, 0, 0, 255), 0.0f, 0);
    background->AddRectFilled(ImVec2(472, 280), ImVec2(504, 312), IM_COL32(0, 255, 0, 255), 0.0f, 0);
    background->AddRectFilled(ImVec2(160, 32), ImVec2(320, 96), IM_COL32(0, 0, 255, 255), 0.0f, 0);
    background->AddRectFilled(ImVec2(56, 232), ImVec2(168, 280), IM_COL32(255, 255, 0, 255), 0.0f, 0);
    // The rectangles do not overlap, so each keeps its own index over its whole area.
    background->AddRectFilled(ImVec2(360, 64), ImVec2(456, 112), IM_COL32(255, 255, 255, 255), 0.0f, 0);
}

// Clears and then draws, so that each buffer starts from the same background whatever it held
// before. The draw data is not consumed, and the same frame can be rendered into several buffers
// in turn.
bool Validation_RenderInto(ValidationBuffer* buffer, ImDrawData* draw_data)
{
    Validation_ClearBuffer(buffer, Validation_ClearR, Validation_ClearG, Validation_ClearB, Validation_ClearA);
    ImGui_ImplPixwerk_RenderDrawData(draw_data, &buffer->Pixwerk);
    return true;
}

// Subtracts as int, since the difference of two bytes may be negative.
static int Validation_AbsDiff(unsigned char a, unsigned char b)
{
    int d = (int)a - (int)b;
    return d < 0 ? -d : d;
}

// Decodes both buffers pixel by pixel and stops at the first one beyond tolerance, printing one
// line for it. A match prints nothing. Either buffer may have any format the codec can decode, as
// only the 8-bit results are compared.
bool Validation_CompareBuffers(const char* name, const ValidationBuffer& reference, const ValidationBuffer& candidate,
                               int color_tolerance, int alpha_tolerance, bool ignore_alpha)
{
    // Walking the reference's size over a smaller candidate would read past its
    // storage, and a larger one would be checked only in part: either is a failure.
    const ImGui_ImplPixwerk_Framebuffer& ref = reference.Pixwerk;
    const ImGui_ImplPixwerk_Framebuffer& got = candidate.Pixwerk;
    // Comes before any pixel is read, as the loops below use the reference's size for both
    // buffers.
    if (ref.Width != got.Width || ref.Height != got.Height)
    {
        printf("Validation failed for %s: size %dx%d, reference is %dx%d\n", name, got.Width, got.Height, ref.Width, ref.Height);
        return false;
    }

    for (int y = 0; y < ref.Height; y++)
        for (int x = 0; x < ref.Width; x++)
        {
            unsigned char rr, rg, rb, ra, cr, cg, cb, ca;
            Validation_DecodePixel(reference, x, y, &rr, &rg, &rb, &ra);
            Validation_DecodePixel(candidate, x, y, &cr, &cg, &cb, &ca);
            // Strictly greater, so a difference equal to the tolerance passes. With tolerance 8,
            // 110 against 118 is accepted and 110 against 119 is not.
            bool fails = Validation_AbsDiff(rr, cr) > color_tolerance
                      || Validation_AbsDiff(rg, cg) > color_tolerance
                      || Validation_AbsDiff(rb, cb) > color_tolerance
                      || (!ignore_alpha && Validation_AbsDiff(ra, ca) > alpha_tolerance);
            if (fails)
            {
                // The numbers are decoded channels, not raw bits, so both sides read alike
                // whatever the candidate's format.
                printf("Validation failed for %s at (%d, %d): ref=(%u,%u,%u,%u) got=(%u,%u,%u,%u)\n", name, x, y,
                       (unsigned)rr, (unsigned)rg, (unsigned)rb, (unsigned)ra, (unsigned)cr, (unsigned)cg, (unsigned)cb, (unsigned)ca);
                // Returning here keeps the output to one line, even if many pixels are wrong.
                return false;
            }
        }
    return true;
}
