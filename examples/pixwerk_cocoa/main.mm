// Dear ImGui: standalone example application for macOS AppKit + the Pixwerk software renderer
// Every frame is rendered into a BGRA8888 framebuffer that a CoreGraphics image reads in place,
// and drawn into the view. The view drives its own frames through blocks on the main queue.
// Manual retain/release: build this file with -fno-objc-arc.

#import <Cocoa/Cocoa.h>
#include <CoreGraphics/CoreGraphics.h>
#include <dispatch/dispatch.h>
#include <limits.h>
#include <math.h>
#include <stdint.h>

#include "imgui.h"
#include "imgui_impl_osx.h"
#include "imgui_impl_pixwerk.h"
#include "example_common.h"

// The object runtime's autorelease pool; no public header declares these.
extern "C" void* objc_autoreleasePoolPush(void);
extern "C" void objc_autoreleasePoolPop(void* pool);

// The pixels handed to the renderer, and the CoreGraphics objects that show them.
// The data provider borrows Storage, so Storage is never freed or moved while it exists.
struct ExampleFramebuffer
{
    ImVector<unsigned char>         Storage;
    ImGui_ImplPixwerk_Framebuffer   Pixwerk = {};
    CGColorSpaceRef                 ColorSpace = NULL;
    CGDataProviderRef               DataProvider = NULL;
    CGImageRef                      Image = NULL;
};

static void ReleaseFramebuffer(ExampleFramebuffer* fb)
{
    // CoreGraphics lets go of the bytes before they are freed.
    if (fb->Image != NULL)
    {
        CGImageRelease(fb->Image);
        fb->Image = NULL;
    }
    if (fb->DataProvider != NULL)
    {
        CGDataProviderRelease(fb->DataProvider);
        fb->DataProvider = NULL;
    }
    if (fb->ColorSpace != NULL)
    {
        CGColorSpaceRelease(fb->ColorSpace);
        fb->ColorSpace = NULL;
    }
    fb->Pixwerk.Pixels = NULL;
    fb->Pixwerk.Width = 0;
    fb->Pixwerk.Height = 0;
    fb->Pixwerk.Pitch = 0;
    fb->Storage.clear();
    // A failed allocation leaves ImVector claiming the capacity it asked for, with no memory behind it:
    // forget it, or the next rebuild of a size that fits would take the null block as allocated.
    if (fb->Storage.Data == NULL)
    {
        fb->Storage.Size = 0;
        fb->Storage.Capacity = 0;
    }
}

static bool RebuildFramebuffer(ExampleFramebuffer* fb, int fb_w, int fb_h)
{
    ReleaseFramebuffer(fb);

    // Storage counts its bytes in an int: a size whose byte count does not fit is never built.
    if (fb_w > INT_MAX / 4 || fb_h > INT_MAX / (fb_w * 4))
        return false;
    int pitch = fb_w * 4;
    fb->Storage.resize(pitch * fb_h);
    fb->Pixwerk.Pixels = fb->Storage.Data;
    fb->Pixwerk.Width = fb_w;
    fb->Pixwerk.Height = fb_h;
    fb->Pixwerk.Pitch = pitch;
    fb->Pixwerk.Format = ImGui_ImplPixwerk_GetBuiltinPixelFormat(ImGui_ImplPixwerk_BuiltinFormat_BGRA8888);

    if (fb->Pixwerk.Pixels != NULL)
    {
        fb->ColorSpace = CGColorSpaceCreateDeviceRGB();
        if (fb->ColorSpace != NULL)
        {
            size_t byte_count = (size_t)((int64_t)fb->Pixwerk.Height * (int64_t)fb->Pixwerk.Pitch);
            fb->DataProvider = CGDataProviderCreateWithData(NULL, fb->Pixwerk.Pixels, byte_count, NULL);
            if (fb->DataProvider != NULL)
            {
                // Little-endian words with the top byte skipped: memory bytes B, G, R and the renderer's alpha, ignored.
                fb->Image = CGImageCreate((size_t)fb->Pixwerk.Width, (size_t)fb->Pixwerk.Height, 8, 32, (size_t)fb->Pixwerk.Pitch,
                                          fb->ColorSpace, (CGBitmapInfo)(kCGBitmapByteOrder32Little | kCGImageAlphaNoneSkipFirst),
                                          fb->DataProvider, NULL, false, kCGRenderingIntentDefault);
                if (fb->Image != NULL)
                    return true;
            }
        }
    }
    ReleaseFramebuffer(fb);
    return false;
}

static void ClearFramebuffer(ImGui_ImplPixwerk_Framebuffer* fb, const ImVec4& color)
{
    ImU32 r = Example_ColorChannelToByte(color.x);
    ImU32 g = Example_ColorChannelToByte(color.y);
    ImU32 b = Example_ColorChannelToByte(color.z);
    ImU32 a = Example_ColorChannelToByte(color.w);
    ImU32 word = b | g << 8 | r << 16 | a << 24;
    for (int y = 0; y < fb->Height; y++)
    {
        ImU32* row = (ImU32*)(void*)(fb->Pixels + (size_t)y * (size_t)fb->Pitch);
        for (int x = 0; x < fb->Width; x++)
            row[x] = word;
    }
}

// Nearest integer, halves away from zero; saturated so that no size can overflow the conversion.
static int RoundToInt(double v)
{
    double r = round(v);
    if (!(r == r))
        return 0;
    if (r >= (double)INT_MAX)
        return INT_MAX;
    if (r <= (double)INT_MIN)
        return INT_MIN;
    return (int)r;
}

struct ExampleSizeLine
{
    int     WindowWidth;
    int     WindowHeight;
    int     FramebufferWidth;
    int     FramebufferHeight;
    double  Scale;
};

static void ShowSizeLine(void* user_data)
{
    const ExampleSizeLine* line = (const ExampleSizeLine*)user_data;
    ImGui::Text("Window %d x %d | Framebuffer %d x %d (scale %.2f)",
                line->WindowWidth, line->WindowHeight, line->FramebufferWidth, line->FramebufferHeight, line->Scale);
}

//-----------------------------------------------------------------------------------
// AppView
//-----------------------------------------------------------------------------------

@interface AppView : NSView
{
    ExampleFramebuffer      _framebuffer;
    ExampleTimingHistory    _rasterTimes;
    ExampleTimingHistory    _presentTimes;
    BOOL                    _imguiInitialized;
    BOOL                    _frameScheduled;
}
- (void)initializeImGui;
- (void)shutdownImGui;
- (void)scheduleNextFrameAfter:(double)seconds;
- (void)renderFrame;
@end

@implementation AppView

- (id)initWithFrame:(NSRect)frame
{
    return [super initWithFrame:frame];
}

- (BOOL)isFlipped
{
    return YES;
}

- (void)viewDidMoveToWindow
{
    [super viewDidMoveToWindow];
    if ([self window] != nil && !_imguiInitialized)
        [self initializeImGui];
}

- (void)dealloc
{
    [self shutdownImGui];
    [super dealloc];
}

- (void)initializeImGui
{
    IMGUI_CHECKVERSION();
    ImGui::CreateContext(NULL);
    ImGuiIO& io = ImGui::GetIO();
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavEnableGamepad;
    ImGui::StyleColorsDark(NULL);

    ImGui_ImplOSX_Init(self);
    ImGui_ImplPixwerk_Init();
    _imguiInitialized = YES;
    [self scheduleNextFrameAfter:0.0];
}

- (void)shutdownImGui
{
    if (!_imguiInitialized)
        return;
    ReleaseFramebuffer(&_framebuffer);
    ImGui_ImplPixwerk_Shutdown();
    ImGui_ImplOSX_Shutdown();
    ImGui::DestroyContext(NULL);
    _imguiInitialized = NO;
}

- (void)scheduleNextFrameAfter:(double)seconds
{
    // One request at a time: the one already queued stands, whatever its delay.
    if (_frameScheduled)
        return;
    _frameScheduled = YES;
    int64_t delay = (int64_t)(seconds * 1e9);
    dispatch_time_t when = dispatch_time(DISPATCH_TIME_NOW, delay);
    // The block retains self, so the view outlives its queued request.
    dispatch_after(when, dispatch_get_main_queue(), ^{
        _frameScheduled = NO;
        [self setNeedsDisplay:YES];
    });
}

- (void)renderFrame
{
    // Lives for the whole process, across a shutdown and a later set-up.
    static ExampleState state;

    if (!_imguiInitialized)
        return;
    NSWindow* window = [self window];
    if (window == nil || [window isMiniaturized])
    {
        [self scheduleNextFrameAfter:0.01];
        return;
    }
    double scale = [window backingScaleFactor];
    if (!(scale > 0.0))
        scale = 1.0;
    NSRect bounds = [self bounds];
    int fb_w = RoundToInt(bounds.size.width * scale);
    int fb_h = RoundToInt(bounds.size.height * scale);
    if (fb_w < 1 || fb_h < 1)
    {
        [self scheduleNextFrameAfter:0.01];
        return;
    }
    if (fb_w != _framebuffer.Pixwerk.Width || fb_h != _framebuffer.Pixwerk.Height)
        if (!RebuildFramebuffer(&_framebuffer, fb_w, fb_h))
            return;

    ImGui_ImplPixwerk_NewFrame();
    ImGui_ImplOSX_NewFrame(self);
    ImGui::NewFrame();

    ExampleSizeLine size_line = { RoundToInt(bounds.size.width), RoundToInt(bounds.size.height), fb_w, fb_h, scale };
    Example_BuildWindows(&state, _rasterTimes, _presentTimes, ShowSizeLine, &size_line);
    ImGui::Render();

    double raster_start = Example_GetMilliseconds();
    ClearFramebuffer(&_framebuffer.Pixwerk, state.clear_color);
    ImGui_ImplPixwerk_RenderDrawData(ImGui::GetDrawData(), &_framebuffer.Pixwerk);
    double raster_end = Example_GetMilliseconds();
    _rasterTimes.AddSample(raster_end - raster_start);
}

- (void)drawRect:(NSRect)dirtyRect
{
    (void)dirtyRect;
    [self renderFrame];

    // The last image is shown even when this pass rendered nothing new.
    if (_framebuffer.Image != NULL)
    {
        CGContextRef ctx = [[NSGraphicsContext currentContext] CGContext];
        double present_start = Example_GetMilliseconds();
        CGContextSaveGState(ctx);
        // CoreGraphics puts an image's first row at the top of a y-up rectangle: undo the view's flip.
        NSRect bounds = [self bounds];
        CGContextTranslateCTM(ctx, 0.0, bounds.size.height);
        CGContextScaleCTM(ctx, 1.0, -1.0);
        CGContextDrawImage(ctx, CGRectMake(0.0, 0.0, bounds.size.width, bounds.size.height), _framebuffer.Image);
        CGContextRestoreGState(ctx);
        double present_end = Example_GetMilliseconds();
        _presentTimes.AddSample(present_end - present_start);
    }
    [self scheduleNextFrameAfter:0.0];
}

@end

//-----------------------------------------------------------------------------------
// AppDelegate
//-----------------------------------------------------------------------------------

@interface AppDelegate : NSObject <NSApplicationDelegate>
{
    NSWindow*   _window;
    AppView*    _view;
}
@property (nonatomic, readonly) NSWindow* window;
@property (nonatomic, readonly) AppView* view;
- (void)setupMenu;
@end

@implementation AppDelegate

@synthesize window = _window;
@synthesize view = _view;

- (void)dealloc
{
    [_view release];
    [_window release];
    [super dealloc];
}

- (void)setupMenu
{
    NSMenu* menu_bar = [[NSMenu alloc] init];
    NSMenu* app_menu = [[NSMenu alloc] initWithTitle:@"Dear ImGui macOS+Pixwerk Example"];
    NSMenuItem* quit_item = [app_menu addItemWithTitle:@"Quit Dear ImGui macOS+Pixwerk Example" action:@selector(terminate:) keyEquivalent:@"q"];
    [quit_item setKeyEquivalentModifierMask:NSEventModifierFlagCommand];
    NSMenuItem* app_menu_item = [[NSMenuItem alloc] init];
    [app_menu_item setSubmenu:app_menu];
    [menu_bar addItem:app_menu_item];
    [NSApp setMainMenu:menu_bar];

    // The menu bar holds on to all of it now.
    [app_menu_item release];
    [app_menu release];
    [menu_bar release];
}

- (void)applicationDidFinishLaunching:(NSNotification*)notification
{
    (void)notification;
    // No information property list: the application becomes an ordinary one in code.
    [NSApp setActivationPolicy:NSApplicationActivationPolicyRegular];
    [self setupMenu];

    NSWindowStyleMask style = NSWindowStyleMaskTitled | NSWindowStyleMaskClosable | NSWindowStyleMaskMiniaturizable | NSWindowStyleMaskResizable;
    _window = [[NSWindow alloc] initWithContentRect:NSMakeRect(100, 100, 1280, 720) styleMask:style backing:NSBackingStoreBuffered defer:NO];
    [_window setTitle:@"Dear ImGui macOS+Pixwerk Example"];
    [_window setAcceptsMouseMovedEvents:YES];
    [_window setOpaque:YES];

    _view = [[AppView alloc] initWithFrame:[[_window contentView] bounds]];
    [_view setAutoresizingMask:NSViewWidthSizable | NSViewHeightSizable];
    // Entering the window sets Dear ImGui up and queues the first frame.
    [_window setContentView:_view];
    [_window makeKeyAndOrderFront:NSApp];
    [NSApp activateIgnoringOtherApps:YES];
}

- (BOOL)applicationShouldTerminateAfterLastWindowClosed:(NSApplication*)sender
{
    (void)sender;
    return YES;
}

- (void)applicationWillTerminate:(NSNotification*)notification
{
    (void)notification;
    [_view shutdownImGui];
}

@end

//-----------------------------------------------------------------------------------
// Application main() function
//-----------------------------------------------------------------------------------

int main(int argc, const char* argv[])
{
    (void)argc;
    (void)argv;
    void* pool = objc_autoreleasePoolPush();
    NSApplication* app = [NSApplication sharedApplication];
    AppDelegate* delegate = [[AppDelegate alloc] init];
    [app setDelegate:delegate];
    [app run];

    // The shared application was never ours to release.
    [delegate release];
    app = nil;
    objc_autoreleasePoolPop(pool);
    return 0;
}
