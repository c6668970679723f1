// Stand-in CoreGraphics: reference-counted colour spaces, data providers over
// caller memory, images over providers, and image drawing into a window bitmap
// through the context's translate/scale transform. Only the one image layout
// the example host uses (32-bit little-endian words, top byte skipped) is drawn.
#include "standin_internal.h"
#include <math.h>
#include <stdlib.h>
#include <vector>

// Keeps reference-counted objects in heap memory and copies image pixels into a context's bitmap.
// An image holds its own count on its provider and its colour space, so a caller may release both
// as soon as CGImageCreate returns. The provider only borrows the caller's bytes, and drawing
// reads them each time, so they must stay valid as long as an image may be drawn. A shared list of
// live providers tells which memory is still borrowed, and the calls tally their work in the
// shared report. Counts and list are changed without locking.
struct CGColorSpace
{
    int                 RefCount;
};

struct CGDataProvider
{
    int                 RefCount;
    void*               Info;
    const void*         Data;
    size_t              Size;
    CGDataProviderReleaseDataCallback ReleaseData;
};

struct CGImage
{
    int                 RefCount;
    size_t              Width;
    size_t              Height;
    size_t              BytesPerRow;
    CGColorSpaceRef     Space;
    CGDataProviderRef   Provider;
};

// Providers alive now, to tell whether their bytes may be freed.
static std::vector<CGDataProviderRef>& Standin_LiveProviders()
{
    // Built on first use, so the list is ready whenever the first provider is made.
    static std::vector<CGDataProviderRef> providers;
    return providers;
}

bool PixwerkStandin_IsMemoryBorrowed(const void* data, size_t size)
{
    const unsigned char* begin = (const unsigned char*)data;
    for (CGDataProviderRef provider : Standin_LiveProviders())
    {
        const unsigned char* p = (const unsigned char*)provider->Data;
        // Overlap of two half-open ranges: a provider over bytes 100 to 199 does not clash with a
        // query starting at 200, because 200 < 200 fails, but one starting at 199 does.
        if (p < begin + size && begin < p + provider->Size)
            return true;
    }
    return false;
}

void Standin_ResetCoreGraphics()
{
    // Whatever a run leaked stays leaked; the layer just forgets about it.
    Standin_LiveProviders().clear();
}

extern "C" CGColorSpaceRef CGColorSpaceCreateDeviceRGB(void)
{
    CGColorSpaceRef space = (CGColorSpaceRef)calloc(1, sizeof(CGColorSpace));
    if (space == NULL)
        return NULL;
    space->RefCount = 1;
    Standin_MutableReport().ColorSpacesCreated++;
    return space;
}

// Apart from the public call so that an image dropping its colour space does not add to
// CGReleaseCalls, which counts only releases made by the caller.
static void Standin_ReleaseColorSpace(CGColorSpaceRef space)
{
    if (space == NULL || --space->RefCount > 0)
        return;
    Standin_MutableReport().ColorSpacesDestroyed++;
    free(space);
}

extern "C" void CGColorSpaceRelease(CGColorSpaceRef space)
{
    Standin_MutableReport().CGReleaseCalls++;
    Standin_ReleaseColorSpace(space);
}

extern "C" CGDataProviderRef CGDataProviderCreateWithData(void* info, const void* data, size_t size, CGDataProviderReleaseDataCallback release_data)
{
    CGDataProviderRef provider = (CGDataProviderRef)calloc(1, sizeof(CGDataProvider));
    if (provider == NULL)
        return NULL;
    provider->RefCount = 1;
    provider->Info = info;
    provider->Data = data;
    provider->Size = size;
    provider->ReleaseData = release_data;
    // Stays listed until the last reference goes, including one held by an image after the caller
    // has released its own.
    Standin_LiveProviders().push_back(provider);
    PixwerkStandin_Report& report = Standin_MutableReport();
    report.ProvidersCreated++;
    report.ProviderData = data;
    report.ProviderSize = size;
    report.ProviderHadInfo = info != NULL;
    report.ProviderHadCallback = release_data != NULL;
    return provider;
}

static void Standin_ReleaseProvider(CGDataProviderRef provider)
{
    if (provider == NULL || --provider->RefCount > 0)
        return;
    std::vector<CGDataProviderRef>& live = Standin_LiveProviders();
    // A provider that outlived Standin_ResetCoreGraphics is no longer listed; the search then
    // finds nothing and the release carries on as usual.
    for (size_t i = 0; i < live.size(); i++)
        if (live[i] == provider)
        {
            live.erase(live.begin() + (ptrdiff_t)i);
            break;
        }
    // The callback runs after the provider has left the list, so a borrow check made inside it no
    // longer counts this provider, and before the free, because its arguments are read from the
    // record.
    if (provider->ReleaseData != NULL)
        provider->ReleaseData(provider->Info, provider->Data, provider->Size);
    Standin_MutableReport().ProvidersDestroyed++;
    free(provider);
}

extern "C" void CGDataProviderRelease(CGDataProviderRef provider)
{
    Standin_MutableReport().CGReleaseCalls++;
    Standin_ReleaseProvider(provider);
}

// The size checks divide instead of multiplying, so huge values cannot wrap around. A width of 100
// needs bytes_per_row of at least 400; with 400 and a provider of 40000 bytes, height may be at
// most 100. Since width is checked to be nonzero first, the row test also rules out a zero
// bytes_per_row before it is used as a divisor.
extern "C" CGImageRef CGImageCreate(size_t width, size_t height, size_t bits_per_component, size_t bits_per_pixel, size_t bytes_per_row,
                                    CGColorSpaceRef space, CGBitmapInfo bitmap_info, CGDataProviderRef provider,
                                    const CGFloat* decode, bool should_interpolate, CGColorRenderingIntent intent)
{
    PixwerkStandin_Report& report = Standin_MutableReport();
    PixwerkStandin_Settings& settings = PixwerkStandin_GetSettings();
    // Injected failures come before the argument checks, so a call with bad arguments uses one up
    // too. The setting itself counts down to zero.
    if (settings.FailImageCreates > 0)
    {
        settings.FailImageCreates--;
        report.ImageCreatesFailed++;
        return NULL;
    }
    // Refuse what this layer could not draw, or what would read past the provider's bytes.
    if (width == 0 || height == 0 || bits_per_component != 8 || bits_per_pixel != 32 || bytes_per_row / 4 < width
        || space == NULL || provider == NULL
        || bitmap_info != (CGBitmapInfo)(kCGBitmapByteOrder32Little | kCGImageAlphaNoneSkipFirst)
        || provider->Size / bytes_per_row < height)
        return NULL;

    CGImageRef image = (CGImageRef)calloc(1, sizeof(CGImage));
    if (image == NULL)
        return NULL;
    image->RefCount = 1;
    image->Width = width;
    image->Height = height;
    image->BytesPerRow = bytes_per_row;
    image->Space = space;
    image->Provider = provider;
    // These two counts are given back in CGImageRelease.
    space->RefCount++;
    provider->RefCount++;

    report.ImagesCreated++;
    report.ImageWidth = width;
    report.ImageHeight = height;
    report.ImageBitsPerComponent = bits_per_component;
    report.ImageBitsPerPixel = bits_per_pixel;
    report.ImageBytesPerRow = bytes_per_row;
    report.ImageBitmapInfo = bitmap_info;
    report.ImageHadDecode = decode != NULL;
    report.ImageInterpolates = should_interpolate;
    report.ImageIntent = intent;
    return image;
}

extern "C" void CGImageRelease(CGImageRef image)
{
    Standin_MutableReport().CGReleaseCalls++;
    if (image == NULL || --image->RefCount > 0)
        return;
    // Both references are read from the image, so they must be dropped before it is freed. If the
    // caller has already released the provider, its callback runs here.
    Standin_ReleaseProvider(image->Provider);
    Standin_ReleaseColorSpace(image->Space);
    Standin_MutableReport().ImagesDestroyed++;
    free(image);
}

extern "C" void CGContextSaveGState(CGContextRef c)
{
    // Saves may nest 16 deep. A deeper one is ignored, and its matching restore would pop the
    // transform of an outer save.
    if (c == NULL || c->SavedCount >= 16)
        return;
    c->Saved[c->SavedCount++] = c->Ctm;
}

extern "C" void CGContextRestoreGState(CGContextRef c)
{
    if (c == NULL || c->SavedCount == 0)
        return;
    c->Ctm = c->Saved[--c->SavedCount];
}

extern "C" void CGContextTranslateCTM(CGContextRef c, CGFloat tx, CGFloat ty)
{
    if (c == NULL)
        return;
    StandinAffine& m = c->Ctm;
    // The offset goes through the current scale: with A = 2, B = C = 0 and D = 2, a translation of
    // (10, 0) adds 20 to Tx.
    m.Tx += m.A * tx + m.C * ty;
    m.Ty += m.B * tx + m.D * ty;
}

extern "C" void CGContextScaleCTM(CGContextRef c, CGFloat sx, CGFloat sy)
{
    if (c == NULL)
        return;
    StandinAffine& m = c->Ctm;
    // Tx and Ty stay as they are, so the current user origin keeps its place on the device.
    m.A *= sx;
    m.B *= sx;
    m.C *= sy;
    m.D *= sy;
}

// The image fills `rect` in user space with its first row at the rectangle's
// maximum y, as in CoreGraphics' y-up convention. Each device pixel whose
// centre falls inside takes the nearest image pixel, read from the provider's
// bytes as they are now.
extern "C" void CGContextDrawImage(CGContextRef c, CGRect rect, CGImageRef image)
{
    // Counted before the checks, so calls that draw nothing are included.
    Standin_MutableReport().DrawImageCalls++;
    if (c == NULL || image == NULL || c->Pixels == NULL)
        return;
    double rx = rect.origin.x, ry = rect.origin.y, rw = rect.size.width, rh = rect.size.height;
    // A negative extent is turned into the same area with a positive one: x = 10 with width -4
    // becomes x = 6 with width 4.
    if (rw < 0.0) { rx += rw; rw = -rw; }
    if (rh < 0.0) { ry += rh; rh = -rh; }
    // Written as a negated comparison so that NaN sizes are turned away along with zero.
    if (!(rw > 0.0) || !(rh > 0.0))
        return;

    const StandinAffine& m = c->Ctm;
    // A zero determinant means the transform flattens the plane and has no inverse; the loop below
    // needs one.
    double det = m.A * m.D - m.B * m.C;
    if (!(det != 0.0) || !isfinite(det))
        return;

    // A flip or rotation can make any corner the extreme one, so the device bounds are taken over
    // all four.
    double min_x = INFINITY, min_y = INFINITY, max_x = -INFINITY, max_y = -INFINITY;
    const double corners[4][2] = { { rx, ry }, { rx + rw, ry }, { rx, ry + rh }, { rx + rw, ry + rh } };
    for (int i = 0; i < 4; i++)
    {
        double dx = m.A * corners[i][0] + m.C * corners[i][1] + m.Tx;
        double dy = m.B * corners[i][0] + m.D * corners[i][1] + m.Ty;
        min_x = fmin(min_x, dx); max_x = fmax(max_x, dx);
        min_y = fmin(min_y, dy); max_y = fmax(max_y, dy);
    }
    // Rounding outward keeps partly covered pixels as candidates, and clamping keeps the loops
    // inside the bitmap. Bounds of -3.2 to 10.4 give x from 0 up to, not including, 11.
    int x0 = (int)fmax(0.0, floor(min_x)), x1 = (int)fmin((double)c->Width, ceil(max_x));
    int y0 = (int)fmax(0.0, floor(min_y)), y1 = (int)fmin((double)c->Height, ceil(max_y));

    // Device pixel centres go back to user space through the inverse transform.
    const double ia = m.D / det, ib = -m.B / det, ic = -m.C / det, id = m.A / det;
    const unsigned char* src = (const unsigned char*)image->Provider->Data;
    const double iw = (double)image->Width, ih = (double)image->Height;
    for (int y = y0; y < y1; y++)
    {
        unsigned char* dst_row = c->Pixels + (size_t)y * (size_t)c->Width * 4;
        // The translation is removed first because the inverse covers only the A to D part.
        const double py = y + 0.5 - m.Ty;
        for (int x = x0; x < x1; x++)
        {
            const double px = x + 0.5 - m.Tx;
            double ux = ia * px + ic * py;
            double uy = ib * px + id * py;
            double u = (ux - rx) / rw;
            // Measured down from the rectangle's top edge: with ry = 0, rh = 100 and uy = 99.5, v
            // is 0.005, which lands in row 0 of a 100-row image.
            double v = (ry + rh - uy) / rh;
            // The low edge counts and the high edge does not, so a pixel centre on the border
            // shared by two adjoining rectangles belongs to one of them. NaN fails as well.
            if (!(u >= 0.0 && u < 1.0 && v >= 0.0 && v < 1.0))
                continue;
            // Truncation picks the column and the cap holds it to the last one: u = 0.999 in a
            // 640-pixel row gives 639.36, so 639.
            size_t i = (size_t)fmin(u * iw, iw - 1.0);
            size_t j = (size_t)fmin(v * ih, ih - 1.0);
            const unsigned char* s = src + j * image->BytesPerRow + i * 4;
            unsigned char* d = dst_row + (size_t)x * 4;
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            // The source's fourth byte is skipped and the pixel is overwritten as opaque, without
            // blending.
            d[3] = 0xFF;
        }
    }
}
