// pixwerk_cocoa run in-process on the stand-in platform layer: the host's own
// source with its entry point renamed, driven through the layer's settings
// (display passes before Command-q, backing scale, resizes, faults) and
// observed through the layer's report and the view's instance variables.
#define main PixwerkCocoa_Main
#include "main.mm"
#undef main

#include "imgui_internal.h"
#include "pixwerk_standin.h"
#include <objc/runtime.h>
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>
#include <functional>
#include <string>
#include <vector>

// GCC's Objective-C runtime allocates its class and module tables when the
// image loads (__objc_exec_class) and keeps them until the process ends: the
// runtime's own, not leaks of the host or of the layer.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:__objc_exec_class\n";
}

// libobjc is built without frame pointers: the fast unwinder stops at its
// allocator, and the suppression above could not see who called it.
extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

extern "C" void* _Block_copy(const void* block);
extern "C" void _Block_release(const void* block);

namespace {

template <typename T>
T& ViewIvar(id obj, const char* name)
{
    Ivar ivar = class_getInstanceVariable(object_getClass(obj), name);
    if (ivar == NULL)
        abort();
    return *(T*)(void*)((unsigned char*)(void*)obj + ivar_getOffset(ivar));
}

struct ViewState
{
    ExampleFramebuffer*     Framebuffer;
    ExampleTimingHistory*   RasterTimes;
    ExampleTimingHistory*   PresentTimes;
    BOOL*                   Initialized;
    BOOL*                   FrameScheduled;
};

ViewState StateOf(AppView* view)
{
    ViewState s;
    s.Framebuffer = &ViewIvar<ExampleFramebuffer>(view, "_framebuffer");
    s.RasterTimes = &ViewIvar<ExampleTimingHistory>(view, "_rasterTimes");
    s.PresentTimes = &ViewIvar<ExampleTimingHistory>(view, "_presentTimes");
    s.Initialized = &ViewIvar<BOOL>(view, "_imguiInitialized");
    s.FrameScheduled = &ViewIvar<BOOL>(view, "_frameScheduled");
    return s;
}

AppView* CurrentView()
{
    std::vector<PixwerkStandin_WindowInfo> windows = PixwerkStandin_GetWindows();
    return windows.empty() ? nil : (AppView*)windows[0].ContentView;
}

// Each test starts like a new process: a fresh layer, an empty working
// directory (so no imgui.ini of another run moves the windows).
class CocoaHost : public ::testing::Test
{
protected:
    std::function<void(int pass, AppView* view)> AfterPass;
    AppView*    View = nil;     // retained from the first pass on, to look at it after the run
    char        Dir[64] = "/tmp/pixwerk_cocoa_test_XXXXXX";
    char        OldDir[4096] = "";

    void SetUp() override
    {
        PixwerkStandin_Reset();
        ASSERT_NE(getcwd(OldDir, sizeof(OldDir)), nullptr);
        ASSERT_NE(mkdtemp(Dir), nullptr);
        ASSERT_EQ(chdir(Dir), 0);
    }

    void TearDown() override
    {
        PixwerkStandin_Reset();
        [View release];
        View = nil;
        std::string ini = std::string(Dir) + "/imgui.ini";
        remove(ini.c_str());
        EXPECT_EQ(chdir(OldDir), 0);
        rmdir(Dir);
    }

    static void Trampoline(int pass, void* user_data)
    {
        CocoaHost* self = (CocoaHost*)user_data;
        AppView* view = CurrentView();
        if (self->View == nil && view != nil && [view isFlipped])
            self->View = (AppView*)[view retain];
        if (self->AfterPass)
            self->AfterPass(pass, view);
    }

    int Run()
    {
        PixwerkStandin_Settings& settings = PixwerkStandin_GetSettings();
        settings.AfterDisplayPass = Trampoline;
        settings.UserData = this;
        const char* argv[] = { "pixwerk_cocoa", NULL };
        return PixwerkCocoa_Main(1, argv);
    }
};

// Text of every frame, through Dear ImGui's own logging, from the frame after set-up on.
struct FrameTextLog
{
    std::vector<std::string> Frames;

    static void Begin(ImGuiContext*, ImGuiContextHook*) { ImGui::LogToBuffer(0); }
    static void End(ImGuiContext* ctx, ImGuiContextHook* hook)
    {
        FrameTextLog* log = (FrameTextLog*)hook->UserData;
        log->Frames.push_back(ctx->LogBuffer.c_str());
        ctx->LogBuffer.clear();     // or finishing would hand it to the clipboard
        ImGui::LogFinish();
    }
    void Install()
    {
        ImGuiContextHook begin, end;
        begin.Type = ImGuiContextHookType_NewFramePost;
        begin.Callback = Begin;
        end.Type = ImGuiContextHookType_EndFramePre;
        end.Callback = End;
        end.UserData = this;
        ImGui::AddContextHook(ImGui::GetCurrentContext(), &begin);
        ImGui::AddContextHook(ImGui::GetCurrentContext(), &end);
    }
};

const unsigned char kClearBytes[4] = { 0x99, 0x8C, 0x72, 0xFF };

bool PixelIs(const unsigned char* bitmap, int width, int x, int y, const unsigned char bytes[4])
{
    const unsigned char* p = bitmap + ((size_t)y * (size_t)width + (size_t)x) * 4;
    return p[0] == bytes[0] && p[1] == bytes[1] && p[2] == bytes[2] && p[3] == bytes[3];
}

} // namespace

//-----------------------------------------------------------------------------
// Application: launch, window, menu, Command-q
//-----------------------------------------------------------------------------

TEST_F(CocoaHost, LaunchBuildsTheWindowAndMenuAndCommandQEndsWithStatusZero)
{
    PixwerkStandin_GetSettings().DisplayPassesBeforeQuit = 2;
    bool checked_setup = false;
    AfterPass = [&](int pass, AppView* view) {
        if (pass != 0)
            return;
        // Set up inside setContentView:, before the first frame request has run.
        checked_setup = true;
        ASSERT_NE(ImGui::GetCurrentContext(), nullptr);
        ImGuiIO& io = ImGui::GetIO();
        EXPECT_STREQ(io.BackendRendererName, "imgui_impl_pixwerk");
        EXPECT_NE(io.BackendPlatformUserData, nullptr);
        EXPECT_EQ(io.ConfigFlags & (ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavEnableGamepad),
                  ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavEnableGamepad);
        EXPECT_EQ(io.Fonts->Fonts.Size, 0) << "no font is added";
        ViewState s = StateOf(view);
        EXPECT_TRUE(*s.Initialized);
        EXPECT_TRUE(*s.FrameScheduled);
        EXPECT_EQ(s.Framebuffer->Image, nullptr);

        std::vector<PixwerkStandin_WindowInfo> windows = PixwerkStandin_GetWindows();
        ASSERT_EQ(windows.size(), 1u);
        const PixwerkStandin_WindowInfo& w = windows[0];
        EXPECT_EQ(w.Title, "Dear ImGui macOS+Pixwerk Example");
        EXPECT_EQ(w.X, 100.0);
        EXPECT_EQ(w.Y, 100.0);
        EXPECT_EQ(w.Width, 1280.0);
        EXPECT_EQ(w.Height, 720.0);
        EXPECT_EQ(w.StyleMask, 15ul);
        EXPECT_EQ(w.Backing, 2ul);
        EXPECT_FALSE(w.Defer);
        EXPECT_TRUE(w.AcceptsMouseMoved);
        EXPECT_TRUE(w.Opaque);
        EXPECT_TRUE(w.Visible);
        EXPECT_TRUE(w.Key);
        EXPECT_STREQ(class_getName(object_getClass((id)w.ContentView)), "AppView");
        EXPECT_EQ(((NSView*)w.ContentView)->_standinAutoresizingMask, 18ul);
        NSRect bounds = [(NSView*)w.ContentView bounds];
        EXPECT_EQ(bounds.size.width, 1280.0);
        EXPECT_EQ(bounds.size.height, 720.0);
    };

    EXPECT_EQ(Run(), 0);

    const PixwerkStandin_Report& r = PixwerkStandin_GetReport();
    EXPECT_TRUE(checked_setup);
    EXPECT_TRUE(r.RunReturned);
    EXPECT_TRUE(r.QuitItemFound);
    EXPECT_FALSE(r.Stalled);
    EXPECT_EQ(r.DisplayPasses, 2);
    EXPECT_EQ(r.DidFinishLaunchingCalls, 1);
    EXPECT_EQ(r.WillTerminateCalls, 1);
    EXPECT_EQ(r.ActivationPolicy, 0);
    EXPECT_TRUE(r.Activated);
    EXPECT_EQ(PixwerkStandin_DescribeMainMenu(),
              "menu \"\"\n"
              "  item \"\" key \"\" mask 0x0 action none target nil\n"
              "    menu \"Dear ImGui macOS+Pixwerk Example\"\n"
              "      item \"Quit Dear ImGui macOS+Pixwerk Example\" key \"q\" mask 0x100000 action terminate: target nil\n");

    // Terminating shut Dear ImGui down and released every CoreGraphics object.
    EXPECT_EQ(ImGui::GetCurrentContext(), nullptr);
    EXPECT_EQ(r.ImagesCreated, r.ImagesDestroyed);
    EXPECT_EQ(r.ProvidersCreated, r.ProvidersDestroyed);
    EXPECT_EQ(r.ColorSpacesCreated, r.ColorSpacesDestroyed);
    ASSERT_NE(View, nil);
    ViewState s = StateOf(View);
    EXPECT_FALSE(*s.Initialized);
    EXPECT_EQ(s.Framebuffer->Storage.Data, nullptr);
    EXPECT_EQ(s.Framebuffer->Pixwerk.Pixels, nullptr);

    // The second shutdown (the one dealloc makes) does nothing.
    int releases = r.CGReleaseCalls;
    [View shutdownImGui];
    EXPECT_EQ(ImGui::GetCurrentContext(), nullptr);
    EXPECT_EQ(r.CGReleaseCalls, releases);
}

TEST_F(CocoaHost, ClosingTheLastWindowEndsTheApplication)
{
    PixwerkStandin_Settings& settings = PixwerkStandin_GetSettings();
    settings.DisplayPassesBeforeQuit = 50;
    settings.Events.push_back({ 1, PixwerkStandin_Event_CloseWindow, 0.0, 0.0 });

    EXPECT_EQ(Run(), 0);

    const PixwerkStandin_Report& r = PixwerkStandin_GetReport();
    EXPECT_EQ(r.DisplayPasses, 1);
    EXPECT_EQ(r.ShouldTerminateAfterLastWindowClosedCalls, 1);
    EXPECT_EQ(r.WillTerminateCalls, 1);
    EXPECT_EQ(ImGui::GetCurrentContext(), nullptr);
}

//-----------------------------------------------------------------------------
// View: framebuffer, image, present
//-----------------------------------------------------------------------------

TEST_F(CocoaHost, RetinaFrameFillsTheBitmapWithTheFirstRowAtTheTop)
{
    PixwerkStandin_Settings& settings = PixwerkStandin_GetSettings();
    settings.BackingScale = 2.0;
    settings.DisplayPassesBeforeQuit = 3;
    int checked = 0;
    AfterPass = [&](int pass, AppView* view) {
        if (pass != 3)
            return;
        checked++;
        ViewState s = StateOf(view);
        const ImGui_ImplPixwerk_Framebuffer& fb = s.Framebuffer->Pixwerk;
        ASSERT_EQ(fb.Width, 2560);
        ASSERT_EQ(fb.Height, 1440);
        EXPECT_EQ(fb.Pitch, 10240);
        EXPECT_EQ(s.Framebuffer->Storage.Size, 10240 * 1440);
        EXPECT_EQ(fb.Pixels, s.Framebuffer->Storage.Data);
        EXPECT_EQ(fb.Format, ImGui_ImplPixwerk_GetBuiltinPixelFormat(ImGui_ImplPixwerk_BuiltinFormat_BGRA8888));

        const PixwerkStandin_Report& r = PixwerkStandin_GetReport();
        EXPECT_EQ(r.ImageWidth, 2560u);
        EXPECT_EQ(r.ImageHeight, 1440u);
        EXPECT_EQ(r.ImageBitsPerComponent, 8u);
        EXPECT_EQ(r.ImageBitsPerPixel, 32u);
        EXPECT_EQ(r.ImageBytesPerRow, 10240u);
        EXPECT_EQ(r.ImageBitmapInfo, 0x2006u);
        EXPECT_FALSE(r.ImageHadDecode);
        EXPECT_FALSE(r.ImageInterpolates);
        EXPECT_EQ(r.ImageIntent, 0);
        EXPECT_EQ(r.ProviderData, (const void*)fb.Pixels);
        EXPECT_EQ(r.ProviderSize, (size_t)10240 * 1440);
        EXPECT_FALSE(r.ProviderHadInfo);
        EXPECT_FALSE(r.ProviderHadCallback);

        // One device pixel per framebuffer pixel: the bitmap is the framebuffer, byte 3 ignored.
        PixwerkStandin_WindowInfo w = PixwerkStandin_GetWindows()[0];
        ASSERT_EQ(w.BitmapWidth, 2560);
        ASSERT_EQ(w.BitmapHeight, 1440);
        int first_difference = -1;
        for (int i = 0; i < 2560 * 1440 && first_difference < 0; i++)
            for (int c = 0; c < 4; c++)
                if (w.Bitmap[i * 4 + c] != (c == 3 ? 0xFF : fb.Pixels[i * 4 + c]))
                    first_difference = i;
        EXPECT_EQ(first_difference, -1) << "first differing pixel x " << first_difference % 2560 << " y " << first_difference / 2560;

        // Where nothing is drawn, the clear colour; the two windows where Dear ImGui put them.
        EXPECT_TRUE(PixelIs(w.Bitmap, 2560, 2559, 1439, kClearBytes));
        EXPECT_TRUE(PixelIs(w.Bitmap, 2560, 0, 0, kClearBytes));
        for (const char* name : { "Hello, world!", "Dear ImGui Demo" })
        {
            ImGuiWindow* window = ImGui::FindWindowByName(name);
            ASSERT_NE(window, nullptr) << name;
            EXPECT_TRUE(window->WasActive) << name;
            int x = (int)(window->Pos.x * 2.0f) + 40;
            int y = (int)(window->Pos.y * 2.0f) + 4;
            EXPECT_FALSE(PixelIs(w.Bitmap, 2560, x, y, kClearBytes)) << name << " title bar";
        }
        // Upside down, the title bar of "Hello, world!" would be near the bottom, where only the clear colour is.
        ImGuiWindow* hello = ImGui::FindWindowByName("Hello, world!");
        int x = (int)(hello->Pos.x * 2.0f) + 40, y = (int)(hello->Pos.y * 2.0f) + 4;
        EXPECT_TRUE(PixelIs(w.Bitmap, 2560, x, 1439 - y, kClearBytes));
    };

    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(checked, 1);
}

// The layer can keep the window's last picture; the tests leave it beside
// themselves (the README's picture of the example comes from here).
TEST_F(CocoaHost, SavedBitmapIsTheWindowAsPpm)
{
    std::string path = PIXWERK_COCOA_BITMAP_PATH;
    PixwerkStandin_Settings& settings = PixwerkStandin_GetSettings();
    settings.DisplayPassesBeforeQuit = 2;
    settings.SaveBitmapPath = path.c_str();
    std::vector<unsigned char> expected;
    AfterPass = [&](int pass, AppView*) {
        if (pass != 2)
            return;
        PixwerkStandin_WindowInfo w = PixwerkStandin_GetWindows()[0];
        ASSERT_EQ(w.BitmapWidth, 1280);
        ASSERT_EQ(w.BitmapHeight, 720);
        const char header[] = "P6\n1280 720\n255\n";
        expected.assign(header, header + sizeof(header) - 1);
        for (int i = 0; i < 1280 * 720; i++)
            for (int c : { 2, 1, 0 })
                expected.push_back(w.Bitmap[i * 4 + c]);
    };
    EXPECT_EQ(Run(), 0);

    FILE* f = fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<unsigned char> saved(expected.size() + 1);
    size_t read = fread(saved.data(), 1, saved.size(), f);
    fclose(f);
    saved.resize(read);
    EXPECT_TRUE(saved == expected) << "saved " << read << " bytes, expected " << expected.size();
}

TEST_F(CocoaHost, FramebufferSizeFollowsBoundsTimesScale)
{
    struct Case
    {
        double      Scale;
        double      Width, Height;
        int         FbWidth, FbHeight;
        const char* SizeLine;
    };
    const Case cases[] = {
        { 2.0, 1280.0, 720.0, 2560, 1440, "Window 1280 x 720 | Framebuffer 2560 x 1440 (scale 2.00)" },
        { 0.0, 1280.0, 720.0, 1280, 720, "Window 1280 x 720 | Framebuffer 1280 x 720 (scale 1.00)" },
        { -1.0, 320.0, 200.0, 320, 200, "Window 320 x 200 | Framebuffer 320 x 200 (scale 1.00)" },
        { NAN, 320.0, 200.0, 320, 200, "Window 320 x 200 | Framebuffer 320 x 200 (scale 1.00)" },
        { 2.0, 100.25, 50.0, 201, 100, "Window 100 x 50 | Framebuffer 201 x 100 (scale 2.00)" },
        { 1.0, 100.5, 50.0, 101, 50, "Window 101 x 50 | Framebuffer 101 x 50 (scale 1.00)" },
        { 1.5, 333.0, 100.0, 500, 150, "Window 333 x 100 | Framebuffer 500 x 150 (scale 1.50)" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "scale " << c.Scale << ", " << c.Width << " x " << c.Height << " points");
        PixwerkStandin_Reset();
        PixwerkStandin_Settings& settings = PixwerkStandin_GetSettings();
        settings.BackingScale = c.Scale;
        settings.DisplayPassesBeforeQuit = 2;
        settings.Events.push_back({ 0, PixwerkStandin_Event_Resize, c.Width, c.Height });
        FrameTextLog log;
        int checked = 0;
        AfterPass = [&](int pass, AppView* view) {
            if (pass == 0)
                log.Install();
            if (pass != 2)
                return;
            checked++;
            ViewState s = StateOf(view);
            EXPECT_EQ(s.Framebuffer->Pixwerk.Width, c.FbWidth);
            EXPECT_EQ(s.Framebuffer->Pixwerk.Height, c.FbHeight);
            EXPECT_EQ(s.Framebuffer->Pixwerk.Pitch, c.FbWidth * 4);
            EXPECT_EQ(ImGui::GetIO().DisplayFramebufferScale.x, (float)(c.Scale > 0.0 ? c.Scale : 1.0));
        };
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(checked, 1);
        ASSERT_EQ(log.Frames.size(), 2u);
        EXPECT_NE(log.Frames[0].find(c.SizeLine), std::string::npos) << log.Frames[0];
        [View release];
        View = nil;
    }
}

TEST_F(CocoaHost, WindowTextShowsStateAndMeansBeforeTheFrameSamples)
{
    PixwerkStandin_GetSettings().DisplayPassesBeforeQuit = 3;
    FrameTextLog log;
    std::vector<double> raster_means;
    AfterPass = [&](int pass, AppView* view) {
        if (pass == 0)
            log.Install();
        else
            raster_means.push_back(StateOf(view).RasterTimes->GetAverage());
    };
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(log.Frames.size(), 3u);
    for (const char* text : { "This is some useful text.", "Demo Window", "Another Window", "clear color", "counter = 0" })
        EXPECT_NE(log.Frames[0].find(text), std::string::npos) << text;
    EXPECT_NE(log.Frames[0].find("Raster 0.000 ms | Present 0.000 ms"), std::string::npos) << log.Frames[0];
    // The second frame shows the means of the first frame's samples.
    char line[128];
    snprintf(line, sizeof(line), "Raster %.3f ms |", raster_means[0]);
    EXPECT_NE(log.Frames[1].find(line), std::string::npos) << line << "\n" << log.Frames[1];
    EXPECT_EQ(log.Frames[1].find("Another Window\nHello from another window!"), std::string::npos);
}

//-----------------------------------------------------------------------------
// CoreGraphics objects: once per pixel size, released before the bytes go
//-----------------------------------------------------------------------------

static int g_FreesOfBorrowedMemory = 0;
static void* CheckedAlloc(size_t size, void*) { return malloc(size); }
static void CheckedFree(void* ptr, void*)
{
    if (ptr != NULL && PixwerkStandin_IsMemoryBorrowed(ptr, 1))
        g_FreesOfBorrowedMemory++;
    free(ptr);
}

TEST_F(CocoaHost, CoreGraphicsObjectsAreMadeOncePerSizeAndReleasedBeforeStorage)
{
    ImGuiMemAllocFunc old_alloc;
    ImGuiMemFreeFunc old_free;
    void* old_user_data;
    ImGui::GetAllocatorFunctions(&old_alloc, &old_free, &old_user_data);
    ImGui::SetAllocatorFunctions(CheckedAlloc, CheckedFree, NULL);
    g_FreesOfBorrowedMemory = 0;

    PixwerkStandin_Settings& settings = PixwerkStandin_GetSettings();
    settings.DisplayPassesBeforeQuit = 5;
    settings.Events.push_back({ 2, PixwerkStandin_Event_Resize, 1280.0, 700.0 });     // height alone
    settings.Events.push_back({ 4, PixwerkStandin_Event_SetBackingScale, 2.0, 0.0 });
    struct Counts { int Spaces, Providers, Images, Releases, Destroyed; };
    std::vector<Counts> counts;
    AfterPass = [&](int pass, AppView*) {
        const PixwerkStandin_Report& r = PixwerkStandin_GetReport();
        if (pass > 0)
            counts.push_back({ r.ColorSpacesCreated, r.ProvidersCreated, r.ImagesCreated, r.CGReleaseCalls,
                               r.ColorSpacesDestroyed + r.ProvidersDestroyed + r.ImagesDestroyed });
    };
    EXPECT_EQ(Run(), 0);
    ImGui::SetAllocatorFunctions(old_alloc, old_free, old_user_data);

    ASSERT_EQ(counts.size(), 5u);
    const int expected[5][5] = {
        { 1, 1, 1, 0, 0 },  // first frame builds
        { 1, 1, 1, 0, 0 },  // same size: nothing created or released
        { 2, 2, 2, 3, 3 },  // height changed: everything rebuilt
        { 2, 2, 2, 3, 3 },
        { 3, 3, 3, 6, 6 },  // backing scale changed
    };
    for (int i = 0; i < 5; i++)
    {
        SCOPED_TRACE(testing::Message() << "pass " << i + 1);
        EXPECT_EQ(counts[i].Spaces, expected[i][0]);
        EXPECT_EQ(counts[i].Providers, expected[i][1]);
        EXPECT_EQ(counts[i].Images, expected[i][2]);
        EXPECT_EQ(counts[i].Releases, expected[i][3]);
        EXPECT_EQ(counts[i].Destroyed, expected[i][4]);
    }
    const PixwerkStandin_Report& r = PixwerkStandin_GetReport();
    EXPECT_EQ(r.ImagesDestroyed, 3);
    EXPECT_EQ(r.ProvidersDestroyed, 3);
    EXPECT_EQ(r.ColorSpacesDestroyed, 3);
    EXPECT_EQ(g_FreesOfBorrowedMemory, 0);
}

TEST_F(CocoaHost, FailedImageCreateLeavesNothingAndIsRetriedNextPass)
{
    PixwerkStandin_Settings& settings = PixwerkStandin_GetSettings();
    settings.FailImageCreates = 1;
    settings.DisplayPassesBeforeQuit = 2;
    int checked = 0;
    AfterPass = [&](int pass, AppView* view) {
        if (pass == 0)
            return;
        ViewState s = StateOf(view);
        const PixwerkStandin_Report& r = PixwerkStandin_GetReport();
        if (pass == 1)
        {
            checked++;
            EXPECT_EQ(r.ImageCreatesFailed, 1);
            EXPECT_EQ(s.Framebuffer->Image, nullptr);
            EXPECT_EQ(s.Framebuffer->DataProvider, nullptr);
            EXPECT_EQ(s.Framebuffer->ColorSpace, nullptr);
            EXPECT_EQ(s.Framebuffer->Pixwerk.Pixels, nullptr);
            EXPECT_EQ(s.Framebuffer->Pixwerk.Width, 0);
            EXPECT_EQ(s.Framebuffer->Pixwerk.Height, 0);
            EXPECT_EQ(s.Framebuffer->Pixwerk.Pitch, 0);
            EXPECT_EQ(s.Framebuffer->Storage.Data, nullptr);
            EXPECT_EQ(s.Framebuffer->Storage.Capacity, 0);
            EXPECT_EQ(r.ColorSpacesDestroyed, r.ColorSpacesCreated);
            EXPECT_EQ(r.ProvidersDestroyed, r.ProvidersCreated);
            EXPECT_EQ(r.DrawImageCalls, 0);
            EXPECT_EQ(s.RasterTimes->Count, 0);
            EXPECT_EQ(s.PresentTimes->Count, 0);
            EXPECT_TRUE(*s.FrameScheduled) << "the next frame is asked for at once";
            EXPECT_EQ(r.Requests.back().Delay, 0);
        }
        else
        {
            checked++;
            EXPECT_NE(s.Framebuffer->Image, nullptr);
            EXPECT_EQ(s.Framebuffer->Pixwerk.Width, 1280);
            EXPECT_EQ(s.RasterTimes->Count, 1);
            EXPECT_EQ(s.PresentTimes->Count, 1);
        }
    };
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(checked, 2);
}

static int g_FailPixelAllocations = 0;
static void* FailingAlloc(size_t size, void*)
{
    if (size == (size_t)1280 * 720 * 4 && g_FailPixelAllocations > 0)
    {
        g_FailPixelAllocations--;
        return NULL;
    }
    return malloc(size);
}
static void PlainFree(void* ptr, void*) { free(ptr); }

TEST_F(CocoaHost, MissingPixelMemoryIsRetriedNextPass)
{
    ImGuiMemAllocFunc old_alloc;
    ImGuiMemFreeFunc old_free;
    void* old_user_data;
    ImGui::GetAllocatorFunctions(&old_alloc, &old_free, &old_user_data);
    ImGui::SetAllocatorFunctions(FailingAlloc, PlainFree, NULL);
    g_FailPixelAllocations = 1;

    PixwerkStandin_GetSettings().DisplayPassesBeforeQuit = 2;
    std::vector<int> widths, capacities, raster_counts;
    AfterPass = [&](int pass, AppView* view) {
        if (pass == 0)
            return;
        ViewState s = StateOf(view);
        widths.push_back(s.Framebuffer->Pixwerk.Width);
        capacities.push_back(s.Framebuffer->Storage.Capacity);
        raster_counts.push_back(s.RasterTimes->Count);
    };
    EXPECT_EQ(Run(), 0);
    ImGui::SetAllocatorFunctions(old_alloc, old_free, old_user_data);

    EXPECT_EQ(g_FailPixelAllocations, 0);
    EXPECT_EQ(widths, std::vector<int>({ 0, 1280 }));
    EXPECT_EQ(capacities, std::vector<int>({ 0, 1280 * 720 * 4 }));
    EXPECT_EQ(raster_counts, std::vector<int>({ 0, 1 }));
    EXPECT_EQ(PixwerkStandin_GetReport().ColorSpacesCreated, 1) << "nothing was asked of CoreGraphics without pixels";
}

TEST_F(CocoaHost, SizeWhoseByteCountExceedsIntIsNeverBuilt)
{
    const double sizes[][2] = { { 30000.0, 20000.0 }, { 600000000.0, 1.0 } };
    for (const auto& size : sizes)
    {
        SCOPED_TRACE(testing::Message() << size[0] << " x " << size[1]);
        PixwerkStandin_Reset();
        PixwerkStandin_Settings& settings = PixwerkStandin_GetSettings();
        settings.DisplayPassesBeforeQuit = 3;
        settings.Events.push_back({ 0, PixwerkStandin_Event_Resize, size[0], size[1] });
        bool saw_pass = false;
        AfterPass = [&](int pass, AppView* view) {
            if (pass == 0)
                return;
            saw_pass = true;
            ViewState s = StateOf(view);
            EXPECT_EQ(s.Framebuffer->Storage.Data, nullptr);
            EXPECT_EQ(s.Framebuffer->Pixwerk.Width, 0);
            EXPECT_EQ(s.RasterTimes->Count, 0);
        };
        EXPECT_EQ(Run(), 0);
        EXPECT_TRUE(saw_pass);
        EXPECT_EQ(PixwerkStandin_GetReport().ColorSpacesCreated, 0);
        [View release];
        View = nil;
    }
}

//-----------------------------------------------------------------------------
// Frame requests
//-----------------------------------------------------------------------------

TEST_F(CocoaHost, ViewWithoutSomethingToDrawPollsEvery10ms)
{
    struct Case
    {
        const char*                 Name;
        int                         AfterPass;
        PixwerkStandin_EventKind    Kind;
        double                      X, Y;
        int                         RasterSamples;  // stays at this from the event on
    };
    const Case cases[] = {
        { "miniaturised from the start", 0, PixwerkStandin_Event_Miniaturize, 0.0, 0.0, 0 },
        { "0 points wide", 0, PixwerkStandin_Event_Resize, 0.0, 720.0, 0 },
        { "0.2 points high", 0, PixwerkStandin_Event_Resize, 640.0, 0.2, 0 },
        { "miniaturised after a frame", 1, PixwerkStandin_Event_Miniaturize, 0.0, 0.0, 1 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        PixwerkStandin_Reset();
        PixwerkStandin_Settings& settings = PixwerkStandin_GetSettings();
        settings.DisplayPassesBeforeQuit = 5;
        settings.Events.push_back({ c.AfterPass, c.Kind, c.X, c.Y });
        std::vector<int> raster_counts, present_counts;
        AfterPass = [&](int pass, AppView* view) {
            if (pass == 0)
                return;
            ViewState s = StateOf(view);
            raster_counts.push_back(s.RasterTimes->Count);
            present_counts.push_back(s.PresentTimes->Count);
        };
        EXPECT_EQ(Run(), 0);

        const PixwerkStandin_Report& r = PixwerkStandin_GetReport();
        ASSERT_EQ(raster_counts.size(), 5u);
        for (int i = c.AfterPass; i < 5; i++)
        {
            EXPECT_EQ(raster_counts[i], c.RasterSamples) << "pass " << i + 1;
            // An image left from an earlier frame is still drawn and timed.
            EXPECT_EQ(present_counts[i], c.RasterSamples ? i + 1 : 0) << "pass " << i + 1;
        }
        // The first request comes from the set-up; the frame's 10 ms one wins over drawRect:'s 0.0.
        ASSERT_EQ(r.Requests.size(), 6u);
        EXPECT_EQ(r.Requests[0].Delay, 0);
        for (size_t i = (size_t)c.AfterPass + 1; i < r.Requests.size(); i++)
            EXPECT_EQ(r.Requests[i].Delay, 10000000) << "request " << i;
        for (size_t i = (size_t)c.AfterPass + 1; i < r.PassTimes.size(); i++)
            EXPECT_GE(r.PassTimes[i] - r.PassTimes[i - 1], 10000000) << "pass " << i + 1;
        EXPECT_EQ(r.MaxPendingTasks, 1);
        [View release];
        View = nil;
    }
}

TEST_F(CocoaHost, ExtraDisplayPassQueuesNoSecondRequest)
{
    PixwerkStandin_Settings& settings = PixwerkStandin_GetSettings();
    settings.DisplayPassesBeforeQuit = 4;
    settings.Events.push_back({ 1, PixwerkStandin_Event_Expose, 0.0, 0.0 });
    size_t requests_before = 0, requests_after = 0;
    AfterPass = [&](int pass, AppView*) {
        if (pass == 1)
            requests_before = PixwerkStandin_GetReport().Requests.size();
        if (pass == 3)
            requests_after = PixwerkStandin_GetReport().Requests.size();
    };
    EXPECT_EQ(Run(), 0);
    const PixwerkStandin_Report& r = PixwerkStandin_GetReport();
    EXPECT_EQ(requests_before, 2u);
    // The exposure (pass 2) rendered a frame but found a request pending; pass 3 queued the next one.
    EXPECT_EQ(requests_after, 3u);
    EXPECT_EQ(r.DrawRectCalls, 4);
    EXPECT_EQ(r.MaxPendingTasks, 1);
}

//-----------------------------------------------------------------------------
// The layer's blocks runtime keeps captured objects alive
//-----------------------------------------------------------------------------

static int g_CountedDeallocs = 0;

@interface CountedObject : NSObject
@end
@implementation CountedObject
- (void)dealloc
{
    g_CountedDeallocs++;
    [super dealloc];
}
@end

TEST(CocoaStandinBlocks, CopiedBlockRetainsCapturedObjectsAndSharesBlockVariables)
{
    g_CountedDeallocs = 0;
    CountedObject* object = [[CountedObject alloc] init];
    __block int calls = 0;
    void (^stack_block)(void) = ^{ calls++; (void)object; };
    void (^heap_block)(void) = (void (^)(void))_Block_copy((const void*)stack_block);
    [object release];
    EXPECT_EQ(g_CountedDeallocs, 0) << "the copy holds the object";
    heap_block();
    stack_block();
    EXPECT_EQ(calls, 2) << "both see the one moved variable";
    _Block_release((const void*)heap_block);
    EXPECT_EQ(g_CountedDeallocs, 1);
}
