// Shared by the stand-in layer's own files; not part of any platform header.
#pragma once
#include <CoreGraphics/CoreGraphics.h>
#include <stdint.h>
#include "pixwerk_standin.h"

#ifdef __OBJC__
@class NSString;
const char*     Standin_StringCharacters(NSString* string);
#endif

// Monotonic nanoseconds: the clock of dispatch_time and of the report.
int64_t         Standin_NowNanoseconds();

PixwerkStandin_Report&  Standin_MutableReport();

// device = (A x + C y + Tx, B x + D y + Ty); device pixels, first row at the top.
struct StandinAffine
{
    double  A, B, C, D, Tx, Ty;
};

// A drawing context over a window's bitmap (bytes B, G, R, A).
struct CGContext
{
    unsigned char*  Pixels;
    int             Width;
    int             Height;
    StandinAffine   Ctm;
    StandinAffine   Saved[16];
    int             SavedCount;
};

void            Standin_ResetCoreGraphics();
