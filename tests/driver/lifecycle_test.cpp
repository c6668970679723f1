// Installing and removing the backend, and the texture requests it serves.
#include "driver_test_support.h"
#include <gtest/gtest.h>

// Drives the backend through its public calls and compares the state it leaves in ImGuiIO and in
// single ImTextureData objects. The lifecycle tests run Init, NewFrame and Shutdown in right and
// wrong order. The texture tests put a request in a texture's status, hand it to
// ImGui_ImplPixwerk_UpdateTexture, then read back the status, the identifier and the record behind
// BackendUserData. Test contexts install the backend themselves unless built with false, which
// leaves Init to the test. Allocation trackers show whether a request allocated or freed memory.
static const int kRendererFlags = ImGuiBackendFlags_RendererHasVtxOffset | ImGuiBackendFlags_RendererHasTextures;

// Init ORs its two bits in and Shutdown masks them out, whatever was set before. In the last row
// they were already set, so Shutdown leaves only HasGamepad: the backend does not restore the
// earlier value.
TEST(PixwerkLifecycle, InitAddsTwoFlagsAndShutdownClearsExactlyThose)
{
    struct Row { const char* name; int before; };
    const Row rows[] = {
        { "no flags",                 0 },
        { "platform backend's flags", ImGuiBackendFlags_HasGamepad | ImGuiBackendFlags_HasMouseCursors | ImGuiBackendFlags_HasSetMousePos },
        { "every other bit",          (int)(0x7FFFFFFFu & ~(unsigned)kRendererFlags) },
        { "renderer flags already set", kRendererFlags | ImGuiBackendFlags_HasGamepad },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        PixwerkTestContext ctx(false);
        ImGuiIO& io = ImGui::GetIO();
        io.BackendFlags = row.before;
        EXPECT_TRUE(ImGui_ImplPixwerk_Init());
        EXPECT_EQ(io.BackendFlags, row.before | kRendererFlags);
        ASSERT_NE(io.BackendRendererName, nullptr);
        EXPECT_STREQ(io.BackendRendererName, "imgui_impl_pixwerk");
        EXPECT_NE(io.BackendRendererUserData, nullptr);

        ImGui_ImplPixwerk_Shutdown();
        EXPECT_EQ(io.BackendFlags, row.before & ~kRendererFlags);
        EXPECT_EQ(io.BackendRendererName, nullptr);
        EXPECT_EQ(io.BackendRendererUserData, nullptr);
    }
}

// Rounds two and three call Init in a context that has already been through a Shutdown, so
// anything left behind that Init takes for an installed backend would fail there.
TEST(PixwerkLifecycle, InitWorksAgainAfterShutdown)
{
    PixwerkTestContext ctx(false);
    ImGuiIO& io = ImGui::GetIO();
    for (int round = 0; round < 3; round++)
    {
        SCOPED_TRACE(round);
        EXPECT_EQ(PIXWERK_CAPTURE_ASSERT(ImGui_ImplPixwerk_Init()), "");
        EXPECT_STREQ(io.BackendRendererName, "imgui_impl_pixwerk");
        // Not wrapped in the capture macro: a failed assertion here throws out of the test body,
        // which GoogleTest reports as a failure.
        ImGui_ImplPixwerk_NewFrame();
        EXPECT_EQ(PIXWERK_CAPTURE_ASSERT(ImGui_ImplPixwerk_Shutdown()), "");
    }
}

// Each misuse fails its own check, and the text names the broken condition.
TEST(PixwerkLifecycle, MisuseFailsWithItsMessage)
{
    {
        SCOPED_TRACE("Init twice");
        PixwerkTestContext ctx;
        // Kept so the test can show that the refused second Init leaves the first backend data
        // installed, neither replaced nor cleared.
        void* first = ImGui::GetIO().BackendRendererUserData;
        const std::string text = PIXWERK_CAPTURE_ASSERT(ImGui_ImplPixwerk_Init());
        // Only the tail is compared. The text in front is the asserted condition after macro
        // expansion, which is free to change without breaking this test.
        EXPECT_TRUE(PixwerkTest_EndsWith(text, " && \"Already initialized a renderer backend!\"")) << text;
        EXPECT_EQ(ImGui::GetIO().BackendRendererUserData, first);
    }
    {
        SCOPED_TRACE("Shutdown twice");
        PixwerkTestContext ctx;
        ImGui_ImplPixwerk_Shutdown();
        const std::string text = PIXWERK_CAPTURE_ASSERT(ImGui_ImplPixwerk_Shutdown());
        EXPECT_TRUE(PixwerkTest_EndsWith(text, " && \"No renderer backend to shutdown, or already shutdown?\"")) << text;
    }
    {
        SCOPED_TRACE("NewFrame without Init");
        PixwerkTestContext ctx(false);
        const std::string text = PIXWERK_CAPTURE_ASSERT(ImGui_ImplPixwerk_NewFrame());
        EXPECT_TRUE(PixwerkTest_EndsWith(text, " && \"Context or backend not initialized! Did you call ImGui_ImplPixwerk_Init()?\"")) << text;
    }
    {
        SCOPED_TRACE("no current context");
        PixwerkTestContext ctx;
        // Without a current context, NewFrame and Shutdown must report the same messages as for a
        // backend that is not installed. Both texts are collected first, and the context is made
        // current again before ctx leaves scope.
        ImGui::SetCurrentContext(nullptr);
        const std::string new_frame = PIXWERK_CAPTURE_ASSERT(ImGui_ImplPixwerk_NewFrame());
        const std::string shutdown = PIXWERK_CAPTURE_ASSERT(ImGui_ImplPixwerk_Shutdown());
        ImGui::SetCurrentContext(ctx.Context);
        EXPECT_TRUE(PixwerkTest_EndsWith(new_frame, " && \"Context or backend not initialized! Did you call ImGui_ImplPixwerk_Init()?\"")) << new_frame;
        EXPECT_TRUE(PixwerkTest_EndsWith(shutdown, " && \"No renderer backend to shutdown, or already shutdown?\"")) << shutdown;
    }
}

//-----------------------------------------------------------------------------
// Texture requests
//-----------------------------------------------------------------------------

static void PixwerkTest_ServeDestroy(ImTextureData* tex)
{
    // Tests that had a record created end with this, because ImTextureData's own destructor frees
    // the pixels but not the backend's record.
    tex->SetStatus(ImTextureStatus_WantDestroy);
    ImGui_ImplPixwerk_UpdateTexture(tex);
}

TEST(PixwerkTextureRequests, CreateDescribesDearImGuiPixelsInPlace)
{
    struct Row { ImTextureFormat format; int w, h; int pitch; ImGui_ImplPixwerk_BuiltinFormat builtin; };
    // Pitch is width times bytes per pixel: 4 * 1 = 4 for Alpha8 and 8 * 4 = 32 for RGBA32. The
    // first row is not square, so swapped width and height would show.
    const Row rows[] = {
        { ImTextureFormat_Alpha8, 4, 2, 4,  ImGui_ImplPixwerk_BuiltinFormat_Alpha8 },
        { ImTextureFormat_RGBA32, 8, 8, 32, ImGui_ImplPixwerk_BuiltinFormat_RGBA8888 },
    };
    PixwerkTestContext ctx;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.pitch);
        ImTextureData tex;
        PixwerkTest_CreateTexture(&tex, row.format, row.w, row.h);
        ASSERT_EQ(tex.Status, ImTextureStatus_WantCreate);
        // Starts after the texture has allocated its pixels, so the count covers the backend's
        // work alone.
        PixwerkTestAllocTracker tracker;
        ImGui_ImplPixwerk_UpdateTexture(&tex);

        const ImGui_ImplPixwerk_Texture* record = (const ImGui_ImplPixwerk_Texture*)tex.BackendUserData;
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(tracker.Allocs, 1);   // the record alone; the texels are not copied
        EXPECT_EQ(tracker.Live.count((void*)record), 1u);
        // The record's address doubles as the texture identifier, so the identifier is valid only
        // as long as the record lives.
        EXPECT_EQ(tex.TexID, (ImTextureID)(intptr_t)record);
        EXPECT_EQ(tex.Status, ImTextureStatus_OK);
        EXPECT_EQ(record->Pixels, tex.GetPixels());
        EXPECT_EQ(record->Width, row.w);
        EXPECT_EQ(record->Height, row.h);
        EXPECT_EQ(record->Pitch, row.pitch);
        EXPECT_EQ(record->Format, ImGui_ImplPixwerk_GetBuiltinPixelFormat(row.builtin));
        PixwerkTest_ServeDestroy(&tex);
    }
}

TEST(PixwerkTextureRequests, CreateRefusesATextureThatIsAlreadyCreated)
{
    // This assertion carries no message, so its whole text can be compared. ImTextureID_Invalid is
    // stringized because IM_ASSERT expands macros in the condition before turning it into text.
    const std::string expected = std::string("tex->TexID == ") + PIXWERK_TEST_STRINGIZE(ImTextureID_Invalid) + " && tex->BackendUserData == nullptr";
    PixwerkTestContext ctx;
    int dummy = 0;
    // Each row breaks one half of the condition and leaves the other true, so neither half can be
    // dropped unnoticed.
    for (int row = 0; row < 2; row++)
    {
        SCOPED_TRACE(row == 0 ? "identifier set" : "record set");
        ImTextureData tex;
        PixwerkTest_CreateTexture(&tex, ImTextureFormat_RGBA32, 2, 2);
        if (row == 0)
            tex.TexID = (ImTextureID)(intptr_t)&dummy;
        else
            tex.BackendUserData = &dummy;
        EXPECT_EQ(PIXWERK_CAPTURE_ASSERT(ImGui_ImplPixwerk_UpdateTexture(&tex)), expected);
        // The request is still pending, so the check fires before the status is moved on.
        EXPECT_EQ(tex.Status, ImTextureStatus_WantCreate);
        tex.BackendUserData = nullptr;
    }
}

TEST(PixwerkTextureRequests, UpdateFollowsAMovedAndResizedBuffer)
{
    PixwerkTestContext ctx;
    ImTextureData tex;
    PixwerkTest_CreateTexture(&tex, ImTextureFormat_Alpha8, 4, 2);
    ImGui_ImplPixwerk_UpdateTexture(&tex);
    const ImGui_ImplPixwerk_Texture* record = (const ImGui_ImplPixwerk_Texture*)tex.BackendUserData;
    const ImTextureID id = tex.TexID;

    // Dear ImGui replaces the buffer when it grows a texture; Create() would insist on Destroyed.
    tex.DestroyPixels();
    tex.Width = 16;
    tex.Height = 8;
    // IM_ALLOC matches the IM_FREE with which ImTextureData later releases the buffer. Alpha8
    // takes one byte per pixel, so 16 * 8 bytes suffice and the expected pitch is 16.
    tex.Pixels = (unsigned char*)IM_ALLOC(16 * 8);
    tex.SetStatus(ImTextureStatus_WantUpdates);
    // Opened after the replacement buffer is allocated, so zero allocations means the backend
    // reused its record.
    PixwerkTestAllocTracker tracker;
    ImGui_ImplPixwerk_UpdateTexture(&tex);

    EXPECT_EQ(tracker.Allocs, 0);
    EXPECT_EQ(tex.Status, ImTextureStatus_OK);
    // The identifier must survive an update, since draw commands may already refer to it. The
    // record is changed in place, which also keeps the pointer taken before the update valid for
    // the checks below.
    EXPECT_EQ(tex.TexID, id);
    EXPECT_EQ(tex.BackendUserData, (void*)record);
    EXPECT_EQ(record->Pixels, tex.GetPixels());
    EXPECT_EQ(record->Width, 16);
    EXPECT_EQ(record->Height, 8);
    EXPECT_EQ(record->Pitch, 16);
    EXPECT_EQ(record->Format, ImGui_ImplPixwerk_GetBuiltinPixelFormat(ImGui_ImplPixwerk_BuiltinFormat_Alpha8));
    PixwerkTest_ServeDestroy(&tex);
}

TEST(PixwerkTextureRequests, UpdateWithoutARecordFails)
{
    PixwerkTestContext ctx;
    ImTextureData tex;
    PixwerkTest_CreateTexture(&tex, ImTextureFormat_RGBA32, 2, 2);
    // Skips the create request, so BackendUserData is still null when the update arrives.
    tex.SetStatus(ImTextureStatus_WantUpdates);
    EXPECT_EQ(PIXWERK_CAPTURE_ASSERT(ImGui_ImplPixwerk_UpdateTexture(&tex)), "pixwerk_texture != nullptr");
}

TEST(PixwerkTextureRequests, DestroyFreesTheRecordAndResetsTheIdentifier)
{
    struct Row { const char* name; bool created; bool keep_pixels; bool want_destroy_next_frame; };
    // Crosses textures with and without a record with pixels kept or gone. Pixels and the
    // queued-destruction flag affect the final status, while the record decides whether anything
    // is freed.
    const Row rows[] = {
        { "created, pixels kept",           true,  true,  false },
        { "created, destruction queued",    true,  true,  true  },
        { "created, pixels gone",           true,  false, false },
        { "never created, pixels kept",     false, true,  false },
        { "never created, pixels gone",     false, false, false },
    };
    PixwerkTestContext ctx;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ImTextureData tex;
        PixwerkTestAllocTracker tracker;
        PixwerkTest_CreateTexture(&tex, ImTextureFormat_RGBA32, 2, 2);
        int dummy = 0;
        if (row.created)
            ImGui_ImplPixwerk_UpdateTexture(&tex);
        else
            tex.TexID = (ImTextureID)(intptr_t)&dummy;   // a stale identifier without a record
        // Null in the rows that were never created. The address is saved because the request
        // clears BackendUserData, and the tracker is asked about it afterwards.
        void* record = tex.BackendUserData;
        if (!row.keep_pixels)
            tex.DestroyPixels();
        tex.WantDestroyNextFrame = row.want_destroy_next_frame;
        const ImTextureStatus expected_status = PixwerkTest_StatusAfterDestroyed(row.keep_pixels, row.want_destroy_next_frame);
        // Read after the optional DestroyPixels, whose own free would otherwise be counted as the
        // backend's.
        const int frees_before = tracker.Frees;

        tex.SetStatus(ImTextureStatus_WantDestroy);
        ImGui_ImplPixwerk_UpdateTexture(&tex);
        EXPECT_EQ(tex.BackendUserData, nullptr);
        // Holds without a record too: the stale identifier is reset although there is nothing to
        // free.
        EXPECT_EQ(tex.TexID, ImTextureID_Invalid);
        EXPECT_EQ(tex.Status, expected_status);
        if (row.created)
        {
            EXPECT_EQ(tracker.Live.count(record), 0u);
            EXPECT_EQ(tracker.Frees - frees_before, 1);
        }
        else
        {
            EXPECT_EQ(tracker.Frees, frees_before);
        }
    }
}

TEST(PixwerkTextureRequests, SettledStatusesChangeNothing)
{
    PixwerkTestContext ctx;
    for (ImTextureStatus status : { ImTextureStatus_OK, ImTextureStatus_Destroyed })
    {
        SCOPED_TRACE((int)status);
        ImTextureData tex;
        PixwerkTest_CreateTexture(&tex, ImTextureFormat_Alpha8, 2, 2);
        // Both fields point at a local instead of keeping their empty defaults, so that a reset of
        // either would be visible.
        int dummy = 0;
        tex.TexID = (ImTextureID)(intptr_t)&dummy;
        tex.BackendUserData = &dummy;
        tex.Status = status;    // as set: newer releases turn Destroyed with pixels into WantCreate
        PixwerkTestAllocTracker tracker;
        ImGui_ImplPixwerk_UpdateTexture(&tex);
        EXPECT_EQ(tex.Status, status);
        EXPECT_EQ(tex.TexID, (ImTextureID)(intptr_t)&dummy);
        EXPECT_EQ(tex.BackendUserData, (void*)&dummy);
        // Neither count goes below zero, so a zero sum means no allocation and no free.
        EXPECT_EQ(tracker.Allocs + tracker.Frees, 0);
        tex.BackendUserData = nullptr;
    }
}
