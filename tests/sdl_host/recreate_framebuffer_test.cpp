// pixwerk_sdl's framebuffer against SDL surfaces of several formats, and how it follows the
// window surface after resize events (SDL's dummy video driver: no display needed).
#include <gtest/gtest.h>
#include <memory>

// main.cpp is compiled into this test. Its entry point takes this name, so it does not collide
// with the test runner's main().
#define PIXWERK_SDL_MAIN PixwerkSdl_Main
#include "main.cpp"

namespace {

struct SdlVideo : ::testing::Test
{
    static void SetUpTestSuite()
    {
        // SDL picks its video driver during initialization, so the hint has to be set first.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    static void TearDownTestSuite() { SDL_Quit(); }
};

// One SDL format and the fields expected in the copy. A loss is 8 minus the channel's bits: in
// RGB565, red has 5 bits and loses 3, green has 6 and loses 2. A missing channel has mask 0, shift
// 0 and loss 8.
struct FormatCase
{
    Uint32  SdlFormat;
    int     BitsPerPixel, BytesPerPixel;
    ImU32   RMask, GMask, BMask, AMask;
    int     RShift, GShift, BShift, AShift;
    int     RLoss, GLoss, BLoss, ALoss;
};

// SDL's descriptions on a little-endian machine. Shifts and losses differ from each other in
// every row, so a copy that takes SDL's losses for shifts cannot pass.
const FormatCase kFormats[] = {
    { SDL_PIXELFORMAT_ARGB8888, 32, 4, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000, 16, 8, 0, 24, 0, 0, 0, 0 },
    { SDL_PIXELFORMAT_RGB888,   32, 4, 0x00FF0000, 0x0000FF00, 0x000000FF, 0x00000000, 16, 8, 0, 0,  0, 0, 0, 8 },
    { SDL_PIXELFORMAT_RGB565,   16, 2, 0x0000F800, 0x000007E0, 0x0000001F, 0x00000000, 11, 5, 0, 0,  3, 2, 3, 8 },
    { SDL_PIXELFORMAT_RGB24,    24, 3, 0x000000FF, 0x0000FF00, 0x00FF0000, 0x00000000, 0,  8, 16, 0, 0, 0, 0, 8 },
    { SDL_PIXELFORMAT_INDEX8,   8,  1, 0, 0, 0, 0,                                   0,  0, 0, 0,  8, 8, 8, 8 },
};

// Compares the scalar fields one by one, so a failure names the field. The palette is left to the
// callers, because it depends on the surface.
void ExpectFormatCopied(const FormatCase& c, const ImGui_ImplPixwerk_PixelFormat& f)
{
    EXPECT_EQ(f.BitsPerPixel, c.BitsPerPixel);
    EXPECT_EQ(f.BytesPerPixel, c.BytesPerPixel);
    EXPECT_EQ(f.RMask, c.RMask);
    EXPECT_EQ(f.GMask, c.GMask);
    EXPECT_EQ(f.BMask, c.BMask);
    EXPECT_EQ(f.AMask, c.AMask);
    EXPECT_EQ(f.RShift, c.RShift);
    EXPECT_EQ(f.GShift, c.GShift);
    EXPECT_EQ(f.BShift, c.BShift);
    EXPECT_EQ(f.AShift, c.AShift);
    EXPECT_EQ(f.RLoss, c.RLoss);
    EXPECT_EQ(f.GLoss, c.GLoss);
    EXPECT_EQ(f.BLoss, c.BLoss);
    EXPECT_EQ(f.ALoss, c.ALoss);
    // SDL's format has no such callback to copy, so the field must be null rather than keep an old
    // or indeterminate value.
    EXPECT_TRUE(f.MapPaletteColor == NULL);
}

struct SurfaceDeleter { void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); } };
typedef std::unique_ptr<SDL_Surface, SurfaceDeleter> SurfacePtr;

// Takes the depth from the format itself, so the two cannot disagree. The pointer is null if SDL
// cannot create the surface.
SurfacePtr MakeSurface(Uint32 format, int w, int h)
{
    return SurfacePtr(SDL_CreateRGBSurfaceWithFormat(0, w, h, SDL_BITSPERPIXEL(format), format));
}

// Drops the framebuffer's reference while Storage, whose bytes the surface borrows, still exists.
// A null Surface is accepted, and clearing the pointer makes a second call harmless.
void FreeFramebufferSurface(ExampleFramebuffer* fb)
{
    if (fb->Surface)
        SDL_FreeSurface(fb->Surface);
    fb->Surface = NULL;
}

TEST_F(SdlVideo, CopiesEachSurfaceFormatFieldByField)
{
    for (const FormatCase& c : kFormats)
    {
        SCOPED_TRACE(SDL_GetPixelFormatName(c.SdlFormat));
        // An odd width: SDL pads the RGB24 window surface's rows to 4 bytes, ours are packed.
        SurfacePtr window = MakeSurface(c.SdlFormat, 7, 5);
        ASSERT_TRUE(window) << SDL_GetError();

        ExampleFramebuffer fb;
        ASSERT_TRUE(RecreateFramebuffer(&fb, window.get()));
        ExpectFormatCopied(c, fb.Format);

        // Packed size: RGB24 takes 7 x 5 x 3 = 105 bytes. Copying SDL's padded pitch of 24 instead
        // of 21 would give 120.
        EXPECT_EQ(fb.Storage.Size, 7 * 5 * c.BytesPerPixel);
        EXPECT_EQ(fb.Pixwerk.Pixels, fb.Storage.Data);
        EXPECT_EQ(fb.Pixwerk.Width, 7);
        EXPECT_EQ(fb.Pixwerk.Height, 5);
        EXPECT_EQ(fb.Pixwerk.Pitch, 7 * c.BytesPerPixel);
        // Points into fb itself, so a plain copy of an ExampleFramebuffer would still refer to the
        // original's Format.
        EXPECT_EQ(fb.Pixwerk.Format, &fb.Format);
        EXPECT_EQ(fb.SurfaceFormat, c.SdlFormat);

        // SDL's surface borrows our bytes, in the window surface's format and our pitch.
        ASSERT_TRUE(fb.Surface != NULL);
        EXPECT_EQ(fb.Surface->pixels, (void*)fb.Storage.Data);
        EXPECT_EQ(fb.Surface->format->format, c.SdlFormat);
        EXPECT_EQ(fb.Surface->w, 7);
        EXPECT_EQ(fb.Surface->h, 5);
        EXPECT_EQ(fb.Surface->pitch, 7 * c.BytesPerPixel);
        // SDL_PREALLOC marks the pixels as not owned by SDL, so SDL_FreeSurface() leaves Storage
        // alone.
        EXPECT_TRUE(fb.Surface->flags & SDL_PREALLOC);

        if (!SDL_ISPIXELFORMAT_INDEXED(c.SdlFormat))
        {
            EXPECT_TRUE(fb.Palette.empty());
            EXPECT_TRUE(fb.Format.Palette == NULL);
            EXPECT_EQ(fb.Format.PaletteSize, 0);
        }
        FreeFramebufferSurface(&fb);
    }
}

TEST_F(SdlVideo, CopiesThePaletteRedInTheLowByte)
{
    SurfacePtr window = MakeSurface(SDL_PIXELFORMAT_INDEX8, 4, 4);
    ASSERT_TRUE(window);
    // Four different bytes in the first entry reveal a swapped channel: r 0x11, g 0x22, b 0x33, a
    // 0x44 must pack to 0x44332211.
    const SDL_Color colors[3] = { { 0x11, 0x22, 0x33, 0x44 }, { 0xFF, 0x00, 0x80, 0xFF }, { 0x01, 0x02, 0x03, 0x00 } };
    ASSERT_EQ(SDL_SetPaletteColors(window->format->palette, colors, 0, 3), 0);
    const int ncolors = window->format->palette->ncolors;

    ExampleFramebuffer fb;
    ASSERT_TRUE(RecreateFramebuffer(&fb, window.get()));
    ASSERT_EQ(fb.Palette.Size, ncolors);
    EXPECT_EQ(fb.Palette[0], 0x44332211u);
    EXPECT_EQ(fb.Palette[1], 0xFF8000FFu);
    EXPECT_EQ(fb.Palette[2], 0x00030201u);
    // Three entries were set above. The loop also covers the rest, which keep the colours SDL gave
    // them.
    for (int i = 0; i < ncolors; i++)
    {
        const SDL_Color& c = window->format->palette->colors[i];
        ASSERT_EQ(fb.Palette[i], IM_COL32(c.r, c.g, c.b, c.a)) << "entry " << i;
    }
    EXPECT_EQ(fb.Format.Palette, fb.Palette.Data);
    EXPECT_EQ(fb.Format.PaletteSize, ncolors);

    // A later format without a palette drops the copy and its memory.
    SurfacePtr rgb = MakeSurface(SDL_PIXELFORMAT_RGB565, 4, 4);
    ASSERT_TRUE(RecreateFramebuffer(&fb, rgb.get()));
    EXPECT_EQ(fb.Palette.Size, 0);
    // A capacity of 0 shows that the memory was released, not just that the size was reset.
    // Format.Palette must be null as well, or it would point to freed memory.
    EXPECT_EQ(fb.Palette.Capacity, 0);
    EXPECT_TRUE(fb.Format.Palette == NULL);
    EXPECT_EQ(fb.Format.PaletteSize, 0);
    FreeFramebufferSurface(&fb);
}

// Shrinks from 64 x 32 x 4 = 8192 bytes to 16 x 8 x 2 = 256, so the existing allocation is large
// enough and must be kept.
TEST_F(SdlVideo, RebuildReusesStorageAndFreesTheOldSurface)
{
    SurfacePtr large = MakeSurface(SDL_PIXELFORMAT_ARGB8888, 64, 32);
    SurfacePtr small = MakeSurface(SDL_PIXELFORMAT_RGB565, 16, 8);
    ExampleFramebuffer fb;
    ASSERT_TRUE(RecreateFramebuffer(&fb, large.get()));
    const unsigned char* data = fb.Storage.Data;
    const int capacity = fb.Storage.Capacity;

    // Hold an extra reference: if the rebuild frees the old surface, only our reference is left.
    SDL_Surface* old_surface = fb.Surface;
    // The count goes from 1 to 2, so the rebuild's SDL_FreeSurface() lowers it to 1 instead of
    // destroying the surface, and the count can still be read afterwards.
    old_surface->refcount++;
    ASSERT_TRUE(RecreateFramebuffer(&fb, small.get()));
    EXPECT_EQ(old_surface->refcount, 1);
    // The extra reference keeps the old surface allocated, so the new one cannot have been given
    // the same address by chance.
    EXPECT_NE(fb.Surface, old_surface);
    SDL_FreeSurface(old_surface);

    EXPECT_EQ(fb.Storage.Data, data);
    EXPECT_EQ(fb.Storage.Capacity, capacity);
    EXPECT_EQ(fb.Storage.Size, 16 * 8 * 2);
    EXPECT_EQ(fb.Pixwerk.Pixels, data);
    EXPECT_EQ(fb.Pixwerk.Width, 16);
    EXPECT_EQ(fb.Pixwerk.Pitch, 32);
    EXPECT_EQ(fb.SurfaceFormat, (Uint32)SDL_PIXELFORMAT_RGB565);
    EXPECT_EQ(fb.Surface->pixels, (void*)data);
    FreeFramebufferSurface(&fb);
}

// The cases sit on both sides of INT_MAX. 46340 squared is 2147395600 and fits; 46341 squared is
// 2147488281 and does not. For the last case even a signed 64-bit product overflows, since INT_MAX
// x INT_MAX x 4 is just under 2^64, so widening the operands is not enough.
TEST(FramebufferByteCount, FitsAnIntWithoutOverflowing)
{
    struct Case { int W, H, BytesPerPixel; bool Fits; };
    const Case cases[] = {
        { INT_MAX, 1, 1, true },        // exactly 2^31 - 1 bytes
        { INT_MAX, 1, 2, false },
        { 46340, 46340, 1, true },
        { 46341, 46341, 1, false },
        { 65537, 65537, 1, false },     // 131073 bytes if multiplied in int
        { 16384, 32767, 4, true },
        { 32768, 16384, 4, false },     // exactly 2^31 bytes
        { 65536, 65536, 4, false },     // 0 if multiplied in int
        { INT_MAX, INT_MAX, 4, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FramebufferByteCountFits(c.W, c.H, c.BytesPerPixel), c.Fits) << c.W << " x " << c.H << " x " << c.BytesPerPixel;
}

// Builds a valid framebuffer first, then offers a bad surface, so the test sees what a refusal
// leaves behind: the old description and storage stay, but the SDL surface is gone.
TEST_F(SdlVideo, RefusesUnusableSurfacesAndKeepsTheRecord)
{
    SDL_PixelFormat* index8 = SDL_AllocFormat(SDL_PIXELFORMAT_INDEX8);
    SDL_PixelFormat* argb = SDL_AllocFormat(SDL_PIXELFORMAT_ARGB8888);
    // A zeroed format gives 0 bytes per pixel, which would otherwise yield an empty buffer for a
    // nonempty window.
    SDL_PixelFormat no_bytes;
    memset(&no_bytes, 0, sizeof(no_bytes));
    no_bytes.format = SDL_PIXELFORMAT_UNKNOWN;
    ASSERT_TRUE(index8 && argb);

    struct Case { int W, H; SDL_PixelFormat* Format; const char* What; };
    // 65537 x 65537 x 1 wraps to 131073 in 32 bits, a plausible positive size, so testing the
    // product for a negative value would miss it.
    const Case cases[] = {
        { 0, 10, argb, "zero width" },
        { 10, 0, argb, "zero height" },
        { -4, 10, argb, "negative width" },
        { 10, 10, &no_bytes, "zero bytes per pixel" },
        { 65537, 65537, index8, "byte count wrapping around in int" },
        { 32768, 16384, argb, "2^31 bytes" },
        { INT_MAX, INT_MAX, argb, "largest sizes" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.What);
        SurfacePtr good = MakeSurface(SDL_PIXELFORMAT_RGB565, 8, 4);
        ExampleFramebuffer fb;
        ASSERT_TRUE(RecreateFramebuffer(&fb, good.get()));
        const ImGui_ImplPixwerk_Framebuffer pixwerk = fb.Pixwerk;
        const ImGui_ImplPixwerk_PixelFormat format = fb.Format;
        const unsigned char* data = fb.Storage.Data;

        // Only the window surface's size and format are read: a plain record stands in for it.
        SDL_Surface window;
        memset(&window, 0, sizeof(window));
        window.w = c.W;
        window.h = c.H;
        window.format = c.Format;
        EXPECT_FALSE(RecreateFramebuffer(&fb, &window));

        // A refusal still drops the old surface, so a caller must not blit from fb after a false
        // result. It also means there is nothing left for this test to free.
        EXPECT_TRUE(fb.Surface == NULL);
        EXPECT_EQ(fb.Storage.Data, data);
        // Still the 8 x 4 RGB565 buffer of 64 bytes: the size check has to come before any resize
        // of Storage.
        EXPECT_EQ(fb.Storage.Size, 8 * 4 * 2);
        EXPECT_EQ(memcmp(&fb.Pixwerk, &pixwerk, sizeof(pixwerk)), 0);
        EXPECT_EQ(memcmp(&fb.Format, &format, sizeof(format)), 0);
        EXPECT_EQ(fb.SurfaceFormat, (Uint32)SDL_PIXELFORMAT_RGB565);
    }
    SDL_FreeFormat(index8);
    SDL_FreeFormat(argb);
}

TEST_F(SdlVideo, ResizeEventsRebuildOnlyWhenTheWindowSurfaceChanged)
{
    SDL_Window* window = SDL_CreateWindow("test", 0, 0, 64, 48, SDL_WINDOW_RESIZABLE);
    ASSERT_TRUE(window != NULL) << SDL_GetError();
    SDL_Surface* window_surface = SDL_GetWindowSurface(window);
    ASSERT_TRUE(window_surface != NULL) << SDL_GetError();
    ExampleFramebuffer fb;
    ASSERT_TRUE(RecreateFramebuffer(&fb, window_surface));
    // The window size fb was last built for. FollowWindowSurface() compares against these values
    // and updates them after a rebuild.
    int built_w = window_surface->w, built_h = window_surface->h;

    // Same size and format: the surface is fetched again but nothing is rebuilt (a rebuild would
    // free the framebuffer surface and drop the extra reference).
    SDL_Surface* first = fb.Surface;
    first->refcount++;
    SDL_Surface* blit_target = NULL;
    ASSERT_TRUE(FollowWindowSurface(window, &fb, &blit_target, &built_w, &built_h));
    // The window surface is fetched anew even without a rebuild, because SDL invalidates the old
    // pointer when the window is resized.
    EXPECT_EQ(blit_target, SDL_GetWindowSurface(window));
    EXPECT_EQ(fb.Surface, first);
    // One reference belongs to fb and one to the test. A rebuild would have left 1.
    EXPECT_EQ(first->refcount, 2);

    // A real resize, then its second event: one rebuild.
    SDL_SetWindowSize(window, 80, 40);
    ASSERT_TRUE(FollowWindowSurface(window, &fb, &blit_target, &built_w, &built_h));
    EXPECT_EQ(first->refcount, 1);
    // Releases the test's own reference, the last one now that the rebuild has dropped the
    // framebuffer's.
    SDL_FreeSurface(first);
    EXPECT_EQ(built_w, 80);
    EXPECT_EQ(built_h, 40);
    EXPECT_EQ(fb.Pixwerk.Width, 80);
    EXPECT_EQ(fb.Pixwerk.Height, 40);
    ASSERT_EQ(blit_target, SDL_GetWindowSurface(window));
    EXPECT_EQ(blit_target->w, 80);

    SDL_Surface* second = fb.Surface;
    second->refcount++;
    // The size now matches built_w and built_h, so a repeated event for the same resize must leave
    // the surface alone.
    ASSERT_TRUE(FollowWindowSurface(window, &fb, &blit_target, &built_w, &built_h));
    EXPECT_EQ(fb.Surface, second);
    EXPECT_EQ(second->refcount, 2);
    // Lowering the count directly is enough, because fb still holds the other reference and frees
    // the surface later.
    second->refcount--;

    // A different format enumerator with the same size also rebuilds.
    fb.SurfaceFormat = SDL_PIXELFORMAT_UNKNOWN;
    // The size is unchanged, so the stored format enumerator is the one difference that can
    // trigger this rebuild.
    ASSERT_TRUE(FollowWindowSurface(window, &fb, &blit_target, &built_w, &built_h));
    EXPECT_EQ(fb.SurfaceFormat, blit_target->format->format);

    // Frees just the framebuffer's surface. blit_target belongs to the window and goes away with
    // SDL_DestroyWindow().
    FreeFramebufferSurface(&fb);
    SDL_DestroyWindow(window);
}

} // namespace
