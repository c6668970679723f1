// Stand-in CoreGraphics for building pixwerk_cocoa away from macOS: only the
// geometry, the objects and the calls the example host makes.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

// Declares the calls that take pixels from caller memory to a window. Bytes are wrapped in a data
// provider, the provider and a colour space go into an image, and the image is drawn into a
// context under that context's current transform. Each Create call hands back one reference, which
// the caller gives up through the matching Release. The C linkage lets C, C++ and Objective-C
// sources link to the same functions.
typedef double CGFloat;

struct CGPoint { CGFloat x; CGFloat y; };
struct CGSize { CGFloat width; CGFloat height; };
struct CGRect { struct CGPoint origin; struct CGSize size; };
typedef struct CGPoint CGPoint;
typedef struct CGSize CGSize;
typedef struct CGRect CGRect;

static inline CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height)
{
    CGRect r;
    r.origin.x = x; r.origin.y = y; r.size.width = width; r.size.height = height;
    return r;
}

typedef struct CGColorSpace* CGColorSpaceRef;
typedef struct CGDataProvider* CGDataProviderRef;
typedef struct CGImage* CGImageRef;
typedef struct CGContext* CGContextRef;

typedef uint32_t CGBitmapInfo;
enum
{
    kCGImageAlphaNoneSkipFirst = 6,
    // 2 << 12 is 8192; combined with the 6 above it gives 8198, the one bitmap_info value
    // CGImageCreate accepts here.
    kCGBitmapByteOrder32Little = 2 << 12
};

typedef int32_t CGColorRenderingIntent;
enum { kCGRenderingIntentDefault = 0 };

typedef void (*CGDataProviderReleaseDataCallback)(void* info, const void* data, size_t size);

CGColorSpaceRef     CGColorSpaceCreateDeviceRGB(void);
void                CGColorSpaceRelease(CGColorSpaceRef space);
CGDataProviderRef   CGDataProviderCreateWithData(void* info, const void* data, size_t size, CGDataProviderReleaseDataCallback release_data);
void                CGDataProviderRelease(CGDataProviderRef provider);
CGImageRef          CGImageCreate(size_t width, size_t height, size_t bits_per_component, size_t bits_per_pixel, size_t bytes_per_row,
                                  CGColorSpaceRef space, CGBitmapInfo bitmap_info, CGDataProviderRef provider,
                                  const CGFloat* decode, bool should_interpolate, CGColorRenderingIntent intent);
void                CGImageRelease(CGImageRef image);

void                CGContextSaveGState(CGContextRef c);
void                CGContextRestoreGState(CGContextRef c);
// Translate and scale act on user coordinates before the existing transform, so order matters:
// from identity, translate (0, h) then scale (1, -1) maps y to h - y.
void                CGContextTranslateCTM(CGContextRef c, CGFloat tx, CGFloat ty);
void                CGContextScaleCTM(CGContextRef c, CGFloat sx, CGFloat sy);
void                CGContextDrawImage(CGContextRef c, CGRect rect, CGImageRef image);

#ifdef __cplusplus
}
#endif
