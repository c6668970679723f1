// Settings and observations of the stand-in platform layer, for tests.
// The example program never includes this: how long the layer runs, what it
// saves and which faults it injects are the layer's business, not the program's.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <string>
#include <vector>

enum PixwerkStandin_EventKind
{
    PixwerkStandin_Event_Resize,            // the window's content area becomes X x Y points; the content view follows its autoresizing mask
    PixwerkStandin_Event_Miniaturize,       // the window goes to the Dock
    PixwerkStandin_Event_Deminiaturize,     // and comes back
    PixwerkStandin_Event_SetBackingScale,   // backingScaleFactor reads X from now on
    PixwerkStandin_Event_Expose,            // an immediate display pass of every view, as AppKit makes on its own (counts as a pass)
    PixwerkStandin_Event_CloseWindow        // the user closes the window
};

struct PixwerkStandin_Event
{
    int                         AfterPass;  // applied right after this display pass; 0 = after launch, before the first pass
    PixwerkStandin_EventKind    Kind;
    double                      X;
    double                      Y;
};

struct PixwerkStandin_Settings
{
    int                 DisplayPassesBeforeQuit;    // then the Command-q menu item is chosen; <= 0 chooses it right after launch
    double              BackingScale;               // backingScaleFactor of new windows (0.0 and negative are allowed, for faults)
    int                 FailImageCreates;           // this many CGImageCreate calls return null, from the first one on
    const char*         SaveBitmapPath;             // when set, the first window's bitmap is written there as binary PPM when the run ends
    std::vector<PixwerkStandin_Event> Events;
    void              (*AfterDisplayPass)(int pass, void* user_data);   // after each display pass and with 0 after launch, before that pass's events
    void*               UserData;

    PixwerkStandin_Settings() : DisplayPassesBeforeQuit(3), BackingScale(1.0), FailImageCreates(0), SaveBitmapPath(NULL),
                                AfterDisplayPass(NULL), UserData(NULL) {}
};

// A dispatch_after call: the delay it was given (nanoseconds) and when the layer received it.
struct PixwerkStandin_Request
{
    int64_t     Delay;
    int64_t     IssuedAt;       // monotonic nanoseconds
};

struct PixwerkStandin_Report
{
    int         DisplayPasses;
    int         DrawRectCalls;
    std::vector<int64_t> PassTimes;             // monotonic nanoseconds at the start of each display pass
    int         DidFinishLaunchingCalls;
    int         ShouldTerminateAfterLastWindowClosedCalls;
    int         WillTerminateCalls;
    bool        QuitItemFound;                  // Command-q matched a menu item
    bool        Stalled;                        // nothing was left to run or to display, so the layer quit on its own
    bool        RunReturned;

    long        ActivationPolicy;               // -1 until set
    bool        Activated;

    std::vector<PixwerkStandin_Request> Requests;
    int         MaxPendingTasks;

    int         ColorSpacesCreated, ColorSpacesDestroyed;
    int         ProvidersCreated, ProvidersDestroyed;
    int         ImagesCreated, ImagesDestroyed;
    int         ImageCreatesFailed;             // injected failures
    int         CGReleaseCalls;                 // CGImageRelease, CGDataProviderRelease and CGColorSpaceRelease together
    int         DrawImageCalls;

    // The arguments of the last successful CGImageCreate and CGDataProviderCreateWithData.
    size_t      ImageWidth, ImageHeight, ImageBitsPerComponent, ImageBitsPerPixel, ImageBytesPerRow;
    uint32_t    ImageBitmapInfo;
    bool        ImageHadDecode, ImageInterpolates;
    int32_t     ImageIntent;
    const void* ProviderData;
    size_t      ProviderSize;
    bool        ProviderHadInfo, ProviderHadCallback;
};

PixwerkStandin_Settings&        PixwerkStandin_GetSettings();
const PixwerkStandin_Report&    PixwerkStandin_GetReport();

// Ends what a finished run left behind (queued blocks are discarded, the shared
// application is freed) and restores the default settings, as a new process would.
void                            PixwerkStandin_Reset();

// True while a live data provider borrows any of the bytes [data, data + size).
bool                            PixwerkStandin_IsMemoryBorrowed(const void* data, size_t size);

// The main menu as text: one line per item, indented by depth:
//   item "title" key "q" mask 0x100000 action terminate: target nil
std::string                     PixwerkStandin_DescribeMainMenu();

// The windows the application knows of, in creation order (not retained).
struct PixwerkStandin_WindowInfo
{
    void*               Window;                 // the NSWindow
    void*               ContentView;            // its NSView
    std::string         Title;
    double              X, Y, Width, Height;    // content rectangle, screen points
    unsigned long       StyleMask;
    unsigned long       Backing;
    bool                Defer, AcceptsMouseMoved, Opaque, Visible, Key, Miniaturized;
    const unsigned char* Bitmap;                // bytes B, G, R, A, first row at the top
    int                 BitmapWidth, BitmapHeight;
};
std::vector<PixwerkStandin_WindowInfo> PixwerkStandin_GetWindows();
