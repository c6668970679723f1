// Stand-in AppKit and libdispatch: a headless run loop. Each turn runs the
// main-queue blocks that are due, in order, then one display pass that calls
// drawRect: on the views marked for display, inside a graphics context over
// the window's offscreen bitmap; when idle it sleeps until the next block.
// The layer's settings decide how long it runs and which faults it injects.
#import <Cocoa/Cocoa.h>
#include <objc/runtime.h>
#include <objc/message.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <chrono>
#include <vector>
#include "standin_internal.h"

extern "C" void* _Block_copy(const void* block);
extern "C" void _Block_release(const void* block);
extern "C" void* objc_autoreleasePoolPush(void);
extern "C" void objc_autoreleasePoolPop(void* pool);

NSApplication* NSApp = nil;

//-----------------------------------------------------------------------------
// Settings, report, clock
//-----------------------------------------------------------------------------

static PixwerkStandin_Report Standin_DefaultReport()
{
    PixwerkStandin_Report report = PixwerkStandin_Report();
    report.ActivationPolicy = -1;
    return report;
}

static PixwerkStandin_Settings g_Settings;
static PixwerkStandin_Report g_Report = Standin_DefaultReport();

PixwerkStandin_Settings& PixwerkStandin_GetSettings() { return g_Settings; }
const PixwerkStandin_Report& PixwerkStandin_GetReport() { return g_Report; }
PixwerkStandin_Report& Standin_MutableReport() { return g_Report; }

int64_t Standin_NowNanoseconds()
{
    return (int64_t)std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

static bool Standin_Responds(id obj, SEL sel)
{
    return obj != nil && class_respondsToSelector(object_getClass(obj), sel);
}

//-----------------------------------------------------------------------------
// Main queue
//-----------------------------------------------------------------------------

struct dispatch_queue_s
{
    int     Unused;
};
static dispatch_queue_s g_MainQueue;

struct StandinTask
{
    dispatch_time_t     When;
    uint64_t            Sequence;   // keeps tasks of equal time in the order they were queued
    void*               Block;
};
static std::vector<StandinTask> g_Tasks;
static uint64_t g_NextSequence = 0;

// The last dispatch_time result, so dispatch_after can report the delay exactly as asked.
static dispatch_time_t g_LastTime = 0;
static int64_t g_LastDelta = 0;

extern "C" dispatch_time_t dispatch_time(dispatch_time_t when, int64_t delta)
{
    if (when == DISPATCH_TIME_FOREVER)
        return DISPATCH_TIME_FOREVER;
    int64_t base = (when == DISPATCH_TIME_NOW) ? Standin_NowNanoseconds() : (int64_t)when;
    int64_t result;
    if (delta > 0 && base > INT64_MAX - delta)
        result = INT64_MAX;
    else
        result = base + delta;
    if (result < 1)
        result = 1;     // never DISPATCH_TIME_NOW, which means "from now"
    g_LastTime = (dispatch_time_t)result;
    g_LastDelta = delta;
    return g_LastTime;
}

extern "C" dispatch_queue_t dispatch_get_main_queue(void)
{
    return &g_MainQueue;
}

extern "C" void dispatch_after(dispatch_time_t when, dispatch_queue_t queue, dispatch_block_t block)
{
    (void)queue;    // the main queue is the only one
    if (block == NULL)
        return;
    int64_t now = Standin_NowNanoseconds();
    PixwerkStandin_Request request;
    request.Delay = (when == g_LastTime) ? g_LastDelta : (int64_t)when - now;
    request.IssuedAt = now;
    g_Report.Requests.push_back(request);

    StandinTask task;
    task.When = when;
    task.Sequence = g_NextSequence++;
    task.Block = _Block_copy((const void*)block);
    g_Tasks.push_back(task);
    if ((int)g_Tasks.size() > g_Report.MaxPendingTasks)
        g_Report.MaxPendingTasks = (int)g_Tasks.size();
}

// Runs the tasks due at the start of this turn, earliest first; those queued meanwhile wait for the next turn.
static bool Standin_RunDueTasks()
{
    dispatch_time_t now = (dispatch_time_t)Standin_NowNanoseconds();
    std::vector<StandinTask> due;
    for (size_t i = 0; i < g_Tasks.size();)
    {
        if (g_Tasks[i].When <= now)
        {
            due.push_back(g_Tasks[i]);
            g_Tasks.erase(g_Tasks.begin() + (ptrdiff_t)i);
        }
        else
            i++;
    }
    for (size_t i = 1; i < due.size(); i++)
        for (size_t j = i; j > 0 && (due[j].When < due[j - 1].When || (due[j].When == due[j - 1].When && due[j].Sequence < due[j - 1].Sequence)); j--)
        {
            StandinTask t = due[j];
            due[j] = due[j - 1];
            due[j - 1] = t;
        }
    for (const StandinTask& task : due)
    {
        dispatch_block_t block = (dispatch_block_t)task.Block;
        block();
        _Block_release(task.Block);
    }
    return !due.empty();
}

static void Standin_SleepUntilNextTask()
{
    dispatch_time_t next = DISPATCH_TIME_FOREVER;
    for (const StandinTask& task : g_Tasks)
        if (task.When < next)
            next = task.When;
    int64_t wait = (int64_t)next - Standin_NowNanoseconds();
    if (next == DISPATCH_TIME_FOREVER || wait <= 0)
        return;
    struct timespec ts;
    ts.tv_sec = (time_t)(wait / 1000000000);
    ts.tv_nsec = (long)(wait % 1000000000);
    nanosleep(&ts, NULL);
}

static bool Standin_HasRunnableTasks()
{
    for (const StandinTask& task : g_Tasks)
        if (task.When != DISPATCH_TIME_FOREVER)
            return true;
    return false;
}

//-----------------------------------------------------------------------------
// Windows and views
//-----------------------------------------------------------------------------

static std::vector<NSWindow*> g_Windows;     // not retained: a window leaves the list in its dealloc
static NSGraphicsContext* g_CurrentContext = nil;

static double Standin_DeviceScale(NSWindow* window)
{
    double scale = window->_standinBackingScale;
    return (scale > 0.0 && isfinite(scale)) ? scale : 1.0;
}

static int Standin_RoundSize(double v)
{
    if (!(v >= 0.0))
        return 0;
    if (v > 1e6)
        return 1000000;
    return (int)floor(v + 0.5);
}

// The bitmap follows the content size in device pixels; absurd sizes get no bitmap at all.
static void Standin_EnsureBitmap(NSWindow* window)
{
    double scale = Standin_DeviceScale(window);
    int w = Standin_RoundSize(window->_standinContentRect.size.width * scale);
    int h = Standin_RoundSize(window->_standinContentRect.size.height * scale);
    if ((int64_t)w * (int64_t)h > (int64_t)64 * 1024 * 1024)
        w = h = 0;
    if (w == window->_standinBitmapWidth && h == window->_standinBitmapHeight)
        return;
    free(window->_standinBitmap);
    window->_standinBitmap = NULL;
    window->_standinBitmapWidth = 0;
    window->_standinBitmapHeight = 0;
    if (w == 0 || h == 0)
        return;
    window->_standinBitmap = (unsigned char*)malloc((size_t)w * (size_t)h * 4);
    if (window->_standinBitmap == NULL)
        return;
    window->_standinBitmapWidth = w;
    window->_standinBitmapHeight = h;
    // Opaque black until something is drawn.
    for (size_t i = 0; i < (size_t)w * (size_t)h; i++)
    {
        unsigned char* p = window->_standinBitmap + i * 4;
        p[0] = p[1] = p[2] = 0;
        p[3] = 0xFF;
    }
}

static void Standin_DrawView(NSWindow* window, NSView* view)
{
    Standin_EnsureBitmap(window);
    CGContext ctx;
    memset(&ctx, 0, sizeof(ctx));
    ctx.Pixels = window->_standinBitmap;
    ctx.Width = window->_standinBitmapWidth;
    ctx.Height = window->_standinBitmapHeight;
    // The content view sits at the content area's origin; a flipped view has y growing down like the bitmap.
    double scale = Standin_DeviceScale(window);
    ctx.Ctm.A = scale;
    if ([view isFlipped])
        ctx.Ctm.D = scale;
    else
    {
        ctx.Ctm.D = -scale;
        ctx.Ctm.Ty = view->_standinFrame.size.height * scale;
    }

    NSGraphicsContext* graphics = [[NSGraphicsContext alloc] init];
    graphics->_standinCGContext = &ctx;
    NSGraphicsContext* previous = g_CurrentContext;
    g_CurrentContext = graphics;
    view->_standinNeedsDisplay = NO;
    g_Report.DrawRectCalls++;
    [view drawRect:[view bounds]];
    g_CurrentContext = previous;
    [graphics release];
}

// One display pass: every view marked for display in a shown window is drawn.
// `all` draws every view, marked or not (an exposure).
static bool Standin_DisplayPass(bool all)
{
    bool counted = false;
    std::vector<NSWindow*> windows = g_Windows;
    for (NSWindow* window : windows)
    {
        NSView* view = window->_standinContentView;
        if (!window->_standinVisible || view == nil || !(all || view->_standinNeedsDisplay))
            continue;
        if (!counted)
        {
            g_Report.DisplayPasses++;
            g_Report.PassTimes.push_back(Standin_NowNanoseconds());
            counted = true;
        }
        Standin_DrawView(window, view);
    }
    return counted;
}

static void Standin_SetViewWindow(NSView* view, NSWindow* window)
{
    view->_standinWindow = window;
    [view viewDidMoveToWindow];
}

//-----------------------------------------------------------------------------
// Quitting
//-----------------------------------------------------------------------------

static NSMenuItem* Standin_FindKeyEquivalent(NSMenu* menu, const char* key, NSEventModifierFlags modifiers)
{
    if (menu == nil)
        return nil;
    for (int i = 0; i < menu->_standinItemCount; i++)
    {
        NSMenuItem* item = menu->_standinItems[i];
        if (strcmp(Standin_StringCharacters(item->_standinKeyEquivalent), key) == 0 && item->_standinModifierMask == modifiers)
            return item;
        if (NSMenuItem* found = Standin_FindKeyEquivalent(item->_standinSubmenu, key, modifiers))
            return found;
    }
    return nil;
}

static NSWindow* Standin_KeyWindow()
{
    for (NSWindow* window : g_Windows)
        if (window->_standinKey && window->_standinVisible)
            return window;
    return nil;
}

// An action without a target travels the responder chain: the key window's
// view, the window, the application, its delegate.
static void Standin_SendAction(SEL action, id sender)
{
    NSWindow* key = Standin_KeyWindow();
    id chain[4] = { key ? (id)key->_standinContentView : nil, (id)key, (id)NSApp, NSApp ? (id)NSApp->_standinDelegate : nil };
    for (id responder : chain)
        if (Standin_Responds(responder, action))
        {
            IMP imp = objc_msg_lookup(responder, action);
            ((void (*)(id, SEL, id))imp)(responder, action, sender);
            return;
        }
}

// Command-q, as the keyboard would choose it.
static void Standin_ChooseQuit()
{
    NSMenuItem* item = Standin_FindKeyEquivalent(NSApp->_standinMainMenu, "q", NSEventModifierFlagCommand);
    g_Report.QuitItemFound = item != nil;
    if (item != nil && item->_standinAction != NULL)
        Standin_SendAction(item->_standinAction, item);
    // Without such an item the run would never end: stop it anyway, the report tells.
    if (!NSApp->_standinTerminated)
        [NSApp terminate:nil];
}

static void Standin_CloseWindow(NSWindow* window)
{
    window->_standinVisible = NO;
    window->_standinKey = NO;
    for (NSWindow* other : g_Windows)
        if (other->_standinVisible)
            return;
    id delegate = (id)NSApp->_standinDelegate;
    SEL sel = @selector(applicationShouldTerminateAfterLastWindowClosed:);
    if (!Standin_Responds(delegate, sel))
        return;
    g_Report.ShouldTerminateAfterLastWindowClosedCalls++;
    if ([(id<NSApplicationDelegate>)delegate applicationShouldTerminateAfterLastWindowClosed:NSApp])
        [NSApp terminate:nil];
}

static void Standin_ApplyEvents(int pass)
{
    for (const PixwerkStandin_Event& event : g_Settings.Events)
    {
        if (event.AfterPass != pass || g_Windows.empty())
            continue;
        NSWindow* window = g_Windows[0];
        NSView* view = window->_standinContentView;
        switch (event.Kind)
        {
        case PixwerkStandin_Event_Resize:
        {
            double dw = event.X - window->_standinContentRect.size.width;
            double dh = event.Y - window->_standinContentRect.size.height;
            window->_standinContentRect.size.width = event.X;
            window->_standinContentRect.size.height = event.Y;
            if (view != nil)
            {
                if (view->_standinAutoresizingMask & NSViewWidthSizable)
                    view->_standinFrame.size.width += dw;
                if (view->_standinAutoresizingMask & NSViewHeightSizable)
                    view->_standinFrame.size.height += dh;
                [view setNeedsDisplay:YES];
            }
            break;
        }
        case PixwerkStandin_Event_Miniaturize:
            window->_standinMiniaturized = YES;
            break;
        case PixwerkStandin_Event_Deminiaturize:
            window->_standinMiniaturized = NO;
            [view setNeedsDisplay:YES];
            break;
        case PixwerkStandin_Event_SetBackingScale:
            window->_standinBackingScale = event.X;
            [view setNeedsDisplay:YES];
            break;
        case PixwerkStandin_Event_Expose:
            Standin_DisplayPass(true);
            break;
        case PixwerkStandin_Event_CloseWindow:
            Standin_CloseWindow(window);
            break;
        }
        if (NSApp->_standinTerminated)
            return;
    }
}

static void Standin_SaveBitmap(const char* path)
{
    if (g_Windows.empty())
        return;
    NSWindow* window = g_Windows[0];
    FILE* f = fopen(path, "wb");
    if (f == NULL)
        return;
    fprintf(f, "P6\n%d %d\n255\n", window->_standinBitmapWidth, window->_standinBitmapHeight);
    for (int i = 0; i < window->_standinBitmapWidth * window->_standinBitmapHeight; i++)
    {
        const unsigned char* p = window->_standinBitmap + (size_t)i * 4;
        unsigned char rgb[3] = { p[2], p[1], p[0] };
        fwrite(rgb, 1, 3, f);
    }
    fclose(f);
}

//-----------------------------------------------------------------------------
// Classes
//-----------------------------------------------------------------------------

@implementation NSView

- (id)initWithFrame:(NSRect)frame
{
    self = [super init];
    if (self != nil)
        _standinFrame = frame;
    return self;
}

- (NSWindow*)window
{
    return _standinWindow;
}

- (NSRect)bounds
{
    return NSMakeRect(0.0, 0.0, _standinFrame.size.width, _standinFrame.size.height);
}

- (BOOL)isFlipped
{
    return NO;
}

- (void)setNeedsDisplay:(BOOL)flag
{
    _standinNeedsDisplay = flag;
}

- (void)setAutoresizingMask:(NSAutoresizingMaskOptions)mask
{
    _standinAutoresizingMask = mask;
}

- (void)viewDidMoveToWindow
{
}

- (void)drawRect:(NSRect)dirtyRect
{
    (void)dirtyRect;
}

@end

@implementation NSWindow

- (id)initWithContentRect:(NSRect)contentRect styleMask:(NSWindowStyleMask)style backing:(NSBackingStoreType)backing defer:(BOOL)flag
{
    self = [super init];
    if (self == nil)
        return nil;
    _standinContentRect = contentRect;
    _standinStyleMask = style;
    _standinBacking = backing;
    _standinDefer = flag;
    _standinBackingScale = g_Settings.BackingScale;
    _standinContentView = [[NSView alloc] initWithFrame:NSMakeRect(0.0, 0.0, contentRect.size.width, contentRect.size.height)];
    _standinContentView->_standinWindow = self;
    g_Windows.push_back(self);
    return self;
}

- (void)dealloc
{
    for (size_t i = 0; i < g_Windows.size(); i++)
        if (g_Windows[i] == self)
        {
            g_Windows.erase(g_Windows.begin() + (ptrdiff_t)i);
            break;
        }
    if (_standinContentView != nil)
    {
        _standinContentView->_standinWindow = nil;
        [_standinContentView release];
    }
    [_standinTitle release];
    free(_standinBitmap);
    [super dealloc];
}

- (void)setTitle:(NSString*)title
{
    [title retain];
    [_standinTitle release];
    _standinTitle = title;
}

- (void)setAcceptsMouseMovedEvents:(BOOL)flag
{
    _standinAcceptsMouseMoved = flag;
}

- (void)setOpaque:(BOOL)flag
{
    _standinOpaque = flag;
}

- (id)contentView
{
    return _standinContentView;
}

- (void)setContentView:(NSView*)view
{
    if (view == _standinContentView)
        return;
    NSView* old = _standinContentView;
    _standinContentView = [view retain];
    if (old != nil)
    {
        Standin_SetViewWindow(old, nil);
        [old release];
    }
    if (view != nil)
    {
        view->_standinFrame = NSMakeRect(0.0, 0.0, _standinContentRect.size.width, _standinContentRect.size.height);
        view->_standinNeedsDisplay = YES;
        Standin_SetViewWindow(view, self);
    }
}

- (void)makeKeyAndOrderFront:(id)sender
{
    (void)sender;
    for (NSWindow* other : g_Windows)
        other->_standinKey = NO;
    _standinVisible = YES;
    _standinKey = YES;
    if (_standinContentView != nil)
        _standinContentView->_standinNeedsDisplay = YES;
}

- (BOOL)isMiniaturized
{
    return _standinMiniaturized;
}

- (double)backingScaleFactor
{
    return _standinBackingScale;
}

@end

@implementation NSMenuItem

- (void)dealloc
{
    [_standinTitle release];
    [_standinKeyEquivalent release];
    [_standinSubmenu release];
    [super dealloc];
}

- (void)setKeyEquivalentModifierMask:(NSEventModifierFlags)mask
{
    _standinModifierMask = mask;
}

- (void)setSubmenu:(NSMenu*)menu
{
    [menu retain];
    [_standinSubmenu release];
    _standinSubmenu = menu;
}

@end

@implementation NSMenu

- (id)initWithTitle:(NSString*)title
{
    self = [super init];
    if (self != nil)
        _standinTitle = [title retain];
    return self;
}

- (void)dealloc
{
    for (int i = 0; i < _standinItemCount; i++)
        [_standinItems[i] release];
    free(_standinItems);
    [_standinTitle release];
    [super dealloc];
}

- (NSMenuItem*)addItemWithTitle:(NSString*)title action:(SEL)action keyEquivalent:(NSString*)keyEquivalent
{
    NSMenuItem* item = [[NSMenuItem alloc] init];
    item->_standinTitle = [title retain];
    item->_standinAction = action;
    item->_standinKeyEquivalent = [keyEquivalent retain];
    [self addItem:item];
    [item release];
    return item;
}

- (void)addItem:(NSMenuItem*)item
{
    if (item == nil)
        return;
    NSMenuItem** items = (NSMenuItem**)realloc(_standinItems, sizeof(NSMenuItem*) * (size_t)(_standinItemCount + 1));
    if (items == NULL)
        return;
    _standinItems = items;
    _standinItems[_standinItemCount++] = [item retain];
}

@end

@implementation NSApplication

+ (NSApplication*)sharedApplication
{
    if (NSApp == nil)
    {
        NSApp = [[NSApplication alloc] init];
        NSApp->_standinActivationPolicy = -1;
    }
    return NSApp;
}

- (void)dealloc
{
    [_standinMainMenu release];
    [super dealloc];
}

- (void)setDelegate:(id<NSApplicationDelegate>)delegate
{
    _standinDelegate = delegate;
}

- (BOOL)setActivationPolicy:(NSApplicationActivationPolicy)policy
{
    _standinActivationPolicy = policy;
    g_Report.ActivationPolicy = policy;
    return YES;
}

- (void)setMainMenu:(NSMenu*)menu
{
    [menu retain];
    [_standinMainMenu release];
    _standinMainMenu = menu;
}

- (void)activateIgnoringOtherApps:(BOOL)flag
{
    _standinActivated = flag;
    g_Report.Activated = flag;
}

- (void)terminate:(id)sender
{
    (void)sender;
    if (_standinTerminated)
        return;
    id delegate = (id)_standinDelegate;
    if (Standin_Responds(delegate, @selector(applicationWillTerminate:)))
    {
        g_Report.WillTerminateCalls++;
        [(id<NSApplicationDelegate>)delegate applicationWillTerminate:nil];
    }
    // AppKit would end the process here; the stand-in lets -run return instead.
    _standinTerminated = YES;
}

- (void)run
{
    _standinRunning = YES;
    id delegate = (id)_standinDelegate;
    if (Standin_Responds(delegate, @selector(applicationDidFinishLaunching:)))
    {
        g_Report.DidFinishLaunchingCalls++;
        [(id<NSApplicationDelegate>)delegate applicationDidFinishLaunching:nil];
    }
    if (g_Settings.AfterDisplayPass != NULL)
        g_Settings.AfterDisplayPass(0, g_Settings.UserData);
    if (!_standinTerminated)
        Standin_ApplyEvents(0);
    if (!_standinTerminated && g_Settings.DisplayPassesBeforeQuit <= 0)
        Standin_ChooseQuit();

    while (!_standinTerminated)
    {
        void* pool = objc_autoreleasePoolPush();
        bool ran = Standin_RunDueTasks();
        bool displayed = !_standinTerminated && Standin_DisplayPass(false);
        if (displayed)
        {
            int pass = g_Report.DisplayPasses;
            if (g_Settings.AfterDisplayPass != NULL)
                g_Settings.AfterDisplayPass(pass, g_Settings.UserData);
            if (!_standinTerminated)
                Standin_ApplyEvents(pass);
            if (!_standinTerminated && g_Report.DisplayPasses >= g_Settings.DisplayPassesBeforeQuit)
                Standin_ChooseQuit();
        }
        objc_autoreleasePoolPop(pool);
        if (_standinTerminated || ran || displayed)
            continue;
        if (Standin_HasRunnableTasks())
            Standin_SleepUntilNextTask();
        else
        {
            // Nothing queued and nothing to draw: a real application would wait for input forever.
            g_Report.Stalled = true;
            Standin_ChooseQuit();
        }
    }
    _standinRunning = NO;
    if (g_Settings.SaveBitmapPath != NULL)
        Standin_SaveBitmap(g_Settings.SaveBitmapPath);
    g_Report.RunReturned = true;
}

@end

@implementation NSGraphicsContext

+ (NSGraphicsContext*)currentContext
{
    return g_CurrentContext;
}

- (CGContextRef)CGContext
{
    return _standinCGContext;
}

@end

//-----------------------------------------------------------------------------
// Test interface
//-----------------------------------------------------------------------------

void PixwerkStandin_Reset()
{
    // Blocks still queued would run in a later turn of a real run loop; the process is over, so they go.
    std::vector<StandinTask> tasks;
    tasks.swap(g_Tasks);
    for (const StandinTask& task : tasks)
        _Block_release(task.Block);
    if (NSApp != nil && !NSApp->_standinRunning)
    {
        NSApplication* app = NSApp;
        NSApp = nil;
        [app release];
    }
    g_Windows.clear();
    g_CurrentContext = nil;
    Standin_ResetCoreGraphics();
    g_Settings = PixwerkStandin_Settings();
    g_Report = Standin_DefaultReport();
}

static void Standin_DescribeMenu(NSMenu* menu, int depth, std::string* out)
{
    if (menu == nil)
        return;
    for (int i = 0; i < menu->_standinItemCount; i++)
    {
        NSMenuItem* item = menu->_standinItems[i];
        char line[512];
        snprintf(line, sizeof(line), "%*sitem \"%s\" key \"%s\" mask 0x%lx action %s target nil\n", depth * 2, "",
                 Standin_StringCharacters(item->_standinTitle), Standin_StringCharacters(item->_standinKeyEquivalent),
                 (unsigned long)item->_standinModifierMask, item->_standinAction ? sel_getName(item->_standinAction) : "none");
        *out += line;
        if (item->_standinSubmenu != nil)
        {
            snprintf(line, sizeof(line), "%*smenu \"%s\"\n", depth * 2 + 2, "", Standin_StringCharacters(item->_standinSubmenu->_standinTitle));
            *out += line;
            Standin_DescribeMenu(item->_standinSubmenu, depth + 2, out);
        }
    }
}

std::string PixwerkStandin_DescribeMainMenu()
{
    std::string out;
    if (NSApp != nil && NSApp->_standinMainMenu != nil)
    {
        out += "menu \"";
        out += Standin_StringCharacters(NSApp->_standinMainMenu->_standinTitle);
        out += "\"\n";
        Standin_DescribeMenu(NSApp->_standinMainMenu, 1, &out);
    }
    return out;
}

std::vector<PixwerkStandin_WindowInfo> PixwerkStandin_GetWindows()
{
    std::vector<PixwerkStandin_WindowInfo> infos;
    for (NSWindow* window : g_Windows)
    {
        PixwerkStandin_WindowInfo info;
        info.Window = (void*)window;
        info.ContentView = (void*)window->_standinContentView;
        info.Title = Standin_StringCharacters(window->_standinTitle);
        info.X = window->_standinContentRect.origin.x;
        info.Y = window->_standinContentRect.origin.y;
        info.Width = window->_standinContentRect.size.width;
        info.Height = window->_standinContentRect.size.height;
        info.StyleMask = window->_standinStyleMask;
        info.Backing = window->_standinBacking;
        info.Defer = window->_standinDefer;
        info.AcceptsMouseMoved = window->_standinAcceptsMouseMoved;
        info.Opaque = window->_standinOpaque;
        info.Visible = window->_standinVisible;
        info.Key = window->_standinKey;
        info.Miniaturized = window->_standinMiniaturized;
        info.Bitmap = window->_standinBitmap;
        info.BitmapWidth = window->_standinBitmapWidth;
        info.BitmapHeight = window->_standinBitmapHeight;
        infos.push_back(info);
    }
    return infos;
}
