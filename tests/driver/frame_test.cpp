// Whole Dear ImGui frames through the backend: the font atlas's own requests, steady frames,
// repeated rendering, shutdown and a font atlas shared by two contexts.
#include "driver_test_support.h"
#include <gtest/gtest.h>
#include <functional>
#include <memory>

// Builds a complete frame around the caller's widgets and hands back its draw data, which belongs
// to the current context and is valid until that context's next NewFrame. The tests pass the
// result to the backend's render call, which serves the atlas's pending texture request before the
// pixels are checked. They then follow the atlas's status, identifier and backend record through
// creation, update, repeated rendering and shutdown. Where memory matters, an allocation tracker
// is declared before the context, so that it outlives it.
static ImDrawData* PixwerkTest_Frame(const std::function<void()>& build)
{
    ImGui_ImplPixwerk_NewFrame();
    ImGui::NewFrame();
    build();
    ImGui::Render();
    return ImGui::GetDrawData();
}

// Position and size are set on each call and no settings are saved, so two contexts drawing their
// first frame produce the same window. The shared atlas test compares whole buffers on that basis.
static void PixwerkTest_TextWindow()
{
    ImGui::SetNextWindowPos(ImVec2(10, 10));
    ImGui::SetNextWindowSize(ImVec2(200, 100));
    ImGui::Begin("Text", nullptr, ImGuiWindowFlags_NoSavedSettings);
    ImGui::Text("Hello, pixels");
    ImGui::End();
}

// The record must point at the atlas's own pixels rather than a copy, with rows packed tightly: an
// RGBA32 atlas 512 wide has a pitch of 2048. A null record ends only this helper, not the test
// that called it.
static void PixwerkTest_ExpectDescribes(const ImTextureData* tex)
{
    const ImGui_ImplPixwerk_Texture* record = (const ImGui_ImplPixwerk_Texture*)tex->BackendUserData;
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(tex->TexID, (ImTextureID)(intptr_t)record);
    EXPECT_EQ(record->Pixels, tex->Pixels);
    EXPECT_EQ(record->Width, tex->Width);
    EXPECT_EQ(record->Height, tex->Height);
    EXPECT_EQ(record->Pitch, tex->Width * tex->BytesPerPixel);
    EXPECT_EQ(record->Format, ImGui_ImplPixwerk_GetBuiltinPixelFormat(tex->Format == ImTextureFormat_Alpha8
        ? ImGui_ImplPixwerk_BuiltinFormat_Alpha8 : ImGui_ImplPixwerk_BuiltinFormat_RGBA8888));
}

// Counts exact matches, so blended glyph edges are left out. The rectangle excludes max, and its
// defaults cover any buffer used here.
static int PixwerkTest_CountColor(const PixwerkTestBuffer& buffer, ImU32 col, ImVec2 min = ImVec2(0, 0), ImVec2 max = ImVec2(1e6f, 1e6f))
{
    int count = 0;
    for (int y = 0; y < buffer.Fb.Height; y++)
        for (int x = 0; x < buffer.Fb.Width; x++)
            if (x >= min.x && x < max.x && y >= min.y && y < max.y)
                count += buffer.At(x, y) == col;
    return count;
}

// Glyphs at a new size are added to the atlas, which Dear ImGui then asks to update.
TEST(PixwerkFrames, FontAtlasIsServedInBothFormatsAndUpdatedForANewSize)
{
    for (ImTextureFormat format : { ImTextureFormat_Alpha8, ImTextureFormat_RGBA32 })
    {
        SCOPED_TRACE(format == ImTextureFormat_Alpha8 ? "Alpha8" : "RGBA32");
        PixwerkTestContext ctx;
        // Has to be set before the first frame, when the atlas texture gets its format; the
        // ASSERT_EQ on the format below confirms that it took effect.
        ImGui::GetIO().Fonts->TexDesiredFormat = format;
        const ImU32 text_col = ImGui::GetColorU32(ImGuiCol_Text);
        PixwerkTestBuffer buffer(320, 240, IM_COL32(0, 0, 0, 255));

        ImDrawData* draw_data = PixwerkTest_Frame(PixwerkTest_TextWindow);
        ImTextureData* atlas = ImGui::GetIO().Fonts->TexData;
        ASSERT_EQ(atlas->Format, format);
        // Building a frame only raises the request, and rendering serves it, so the status has to
        // be read between the two steps.
        EXPECT_EQ(atlas->Status, ImTextureStatus_WantCreate);
        ImGui_ImplPixwerk_RenderDrawData(draw_data, &buffer.Fb);
        EXPECT_EQ(atlas->Status, ImTextureStatus_OK);
        PixwerkTest_ExpectDescribes(atlas);
        const ImTextureID id = atlas->TexID;
        const int small_text = PixwerkTest_CountColor(buffer, text_col);
        EXPECT_GT(small_text, 20);   // the glyphs' opaque texels land in the text colour

        ImVec2 big_min, big_max;
        draw_data = PixwerkTest_Frame([&] {
            PixwerkTest_TextWindow();
            ImGui::SetNextWindowPos(ImVec2(10, 120));
            ImGui::SetNextWindowSize(ImVec2(300, 110));
            ImGui::Begin("Big", nullptr, ImGuiWindowFlags_NoSavedSettings);
            ImGui::PushFont(nullptr, 31.0f);
            ImGui::Text("Bigger");
            ImGui::PopFont();
            // PopFont submits no item, so the last item is still the big text. Its rectangle keeps
            // the small text out of the final count.
            big_min = ImGui::GetItemRectMin();
            big_max = ImGui::GetItemRectMax();
            ImGui::End();
        });
        // An atlas that outgrows its texture gets a new ImTextureData with a create request. The
        // same object must still be in place here for the update path, and the unchanged TexID, to
        // be what is tested.
        ASSERT_EQ(ImGui::GetIO().Fonts->TexData, atlas);
        EXPECT_EQ(atlas->Status, ImTextureStatus_WantUpdates);
        buffer.Clear(IM_COL32(0, 0, 0, 255));
        ImGui_ImplPixwerk_RenderDrawData(draw_data, &buffer.Fb);
        EXPECT_EQ(atlas->Status, ImTextureStatus_OK);
        EXPECT_EQ(atlas->TexID, id);
        PixwerkTest_ExpectDescribes(atlas);
        EXPECT_GT(PixwerkTest_CountColor(buffer, text_col, big_min, big_max), 100);   // the new glyphs, from the updated atlas
    }
}

TEST(PixwerkFrames, SteadyFramesAllocateNothing)
{
    PixwerkTestAllocTracker tracker;
    PixwerkTestContext ctx(true, ImVec2(1280, 800));
    PixwerkTestBuffer buffer(1280, 800);
    float value = 0.0f;
    std::vector<int> allocs;
    for (int frame = 0; frame < 10; frame++)
    {
        ImDrawData* draw_data = PixwerkTest_Frame([&] {
            ImGui::ShowDemoWindow();
            ImGui::SetNextWindowPos(ImVec2(100.0f + frame, 300.0f + frame));   // similar, not identical
            ImGui::Begin("Steady", nullptr, ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize);
            ImGui::Text("Frame %d", frame);
            ImGui::SliderFloat("Value", &value, 0.0f, 1.0f);
            ImGui::Button("Press");
            ImGui::End();
        });
        value = frame / 10.0f;
        buffer.Clear(IM_COL32(0, 0, 0, 255));
        // Taken after the frame is built, so allocations made by Dear ImGui itself while laying
        // out widgets are not charged to the backend.
        const int before = tracker.Allocs;
        ImGui_ImplPixwerk_RenderDrawData(draw_data, &buffer.Fb);
        allocs.push_back(tracker.Allocs - before);
    }
    EXPECT_GT(allocs[0], 0);   // the atlas's record and the vertex cache: the tracker sees the backend
    // Dear ImGui shows auto-sized windows from their second frame on, so the scene is complete from frame 1.
    for (size_t frame = 2; frame < allocs.size(); frame++)
        EXPECT_EQ(allocs[frame], 0) << "frame " << frame;
}

TEST(PixwerkFrames, SameDrawDataTwiceGivesTheSameBytesAndServesRequestsOnce)
{
    PixwerkTestAllocTracker tracker;
    PixwerkTestContext ctx(true, ImVec2(1280, 800));
    for (int frame = 0; frame < 2; frame++)
    {
        SCOPED_TRACE(frame == 0 ? "atlas created" : "atlas updated");
        // The demo window shows from its second frame; the fixed-size window from the first.
        ImDrawData* draw_data = PixwerkTest_Frame([&] {
            PixwerkTest_TextWindow();
            ImGui::ShowDemoWindow();
            if (frame == 1)
            {
                ImGui::Begin("Big", nullptr, ImGuiWindowFlags_NoSavedSettings);
                ImGui::PushFont(nullptr, 27.0f);
                ImGui::Text("New glyphs at a new size");
                ImGui::PopFont();
                ImGui::End();
            }
        });
        ImTextureData* atlas = ImGui::GetIO().Fonts->TexData;
        EXPECT_EQ(atlas->Status, frame == 0 ? ImTextureStatus_WantCreate : ImTextureStatus_WantUpdates);
        PixwerkTestBuffer first(1280, 800, IM_COL32(20, 30, 40, 255));
        PixwerkTestBuffer second(1280, 800, IM_COL32(20, 30, 40, 255));
        ImGui_ImplPixwerk_RenderDrawData(draw_data, &first.Fb);
        EXPECT_EQ(atlas->Status, ImTextureStatus_OK);
        const ImTextureID id = atlas->TexID;
        // The counters are read after the first render, which may allocate while serving the
        // request. The second render finds the atlas at OK and must leave both unchanged.
        const int allocs = tracker.Allocs;
        const int frees = tracker.Frees;
        ImGui_ImplPixwerk_RenderDrawData(draw_data, &second.Fb);
        EXPECT_EQ(tracker.Allocs, allocs);
        EXPECT_EQ(tracker.Frees, frees);
        EXPECT_EQ(atlas->TexID, id);
        // Two untouched buffers would also compare equal, so a minimum of drawn pixels is required
        // first. The bound is lower for frame 0, where the demo window is not visible yet.
        EXPECT_GT(first.Changed(IM_COL32(20, 30, 40, 255)), frame == 0 ? 5000 : 50000);
        EXPECT_TRUE(first.Bytes == second.Bytes);
    }
}

TEST(PixwerkFrames, ShutdownDestroysTheContextsTextures)
{
    PixwerkTestAllocTracker tracker;
    PixwerkTestContext ctx;
    PixwerkTestBuffer buffer(320, 240);
    ImGui_ImplPixwerk_RenderDrawData(PixwerkTest_Frame(PixwerkTest_TextWindow), &buffer.Fb);
    ImTextureData* atlas = ImGui::GetIO().Fonts->TexData;
    void* record = atlas->BackendUserData;
    ASSERT_NE(record, nullptr);
    // One reference means that no other context uses the atlas, which is the case where shutdown
    // must free the record. The shared atlas test covers a count of two.
    ASSERT_EQ(atlas->RefCount, 1);
    EXPECT_EQ(tracker.Live.count(record), 1u);

    // Called while ctx is still alive, so the atlas can be inspected afterwards. From here on
    // record is only a key for the tracker and must not be dereferenced.
    ImGui_ImplPixwerk_Shutdown();
    EXPECT_EQ(tracker.Live.count(record), 0u);
    EXPECT_EQ(atlas->BackendUserData, nullptr);
    EXPECT_EQ(atlas->TexID, ImTextureID_Invalid);
    EXPECT_EQ(atlas->Status, PixwerkTest_StatusAfterDestroyed(true, false));
}

// The atlas belongs to the first context, which keeps it up to date each frame; the second shares it
// and is shut down first, while the owner goes on drawing with the same record.
TEST(PixwerkFrames, SharedFontAtlasOutlivesTheFirstShutdown)
{
    PixwerkTestAllocTracker tracker;
    PixwerkTestContext owner;
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    // Held by pointer so that it can be destroyed halfway through the test. On an early exit it is
    // still destroyed before owner, whose atlas it borrows.
    std::unique_ptr<PixwerkTestContext> sharer(new PixwerkTestContext(true, ImVec2(320, 240), atlas));
    PixwerkTestBuffer buffer(320, 240, IM_COL32(0, 0, 0, 255));

    ImGui::SetCurrentContext(owner.Context);
    ImGui_ImplPixwerk_RenderDrawData(PixwerkTest_Frame(PixwerkTest_TextWindow), &buffer.Fb);
    const std::vector<unsigned char> drawn_by_owner = buffer.Bytes;
    ImTextureData* tex = atlas->TexData;
    void* record = tex->BackendUserData;
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(tex->RefCount, 2);

    ImGui::SetCurrentContext(sharer->Context);
    buffer.Clear(IM_COL32(0, 0, 0, 255));
    ImGui_ImplPixwerk_RenderDrawData(PixwerkTest_Frame(PixwerkTest_TextWindow), &buffer.Fb);
    // This is the sharer's first frame, as the earlier one was the owner's, so even focus colours
    // agree and the whole buffers can be compared.
    EXPECT_TRUE(buffer.Bytes == drawn_by_owner);
    ImGui_ImplPixwerk_Shutdown();
    EXPECT_EQ(tex->BackendUserData, record);
    EXPECT_EQ(tex->TexID, (ImTextureID)(intptr_t)record);
    EXPECT_EQ(tex->Status, ImTextureStatus_OK);
    EXPECT_EQ(tracker.Live.count(record), 1u);
    sharer.reset();

    // Dear ImGui calls act on the current context, and the one used last has just been destroyed,
    // so the owner must be selected before its next frame.
    ImGui::SetCurrentContext(owner.Context);
    buffer.Clear(IM_COL32(0, 0, 0, 255));
    ImGui_ImplPixwerk_RenderDrawData(PixwerkTest_Frame(PixwerkTest_TextWindow), &buffer.Fb);
    // Focus colours change from the first frame on, the glyphs do not.
    const ImU32 text_col = ImGui::GetColorU32(ImGuiCol_Text);
    // Wraps the saved bytes so that PixwerkTest_CountColor can read them; the dimensions must
    // equal those of the buffer they came from.
    PixwerkTestBuffer first_frame(320, 240);
    first_frame.Bytes = drawn_by_owner;
    EXPECT_GT(PixwerkTest_CountColor(buffer, text_col), 20);
    EXPECT_EQ(PixwerkTest_CountColor(buffer, text_col), PixwerkTest_CountColor(first_frame, text_col));
    // Destroying the sharer dropped its reference, so the owner's shutdown is now the last one and
    // has to release the record.
    EXPECT_EQ(tex->RefCount, 1);
    ImGui_ImplPixwerk_Shutdown();
    EXPECT_EQ(tex->BackendUserData, nullptr);
    EXPECT_EQ(tex->TexID, ImTextureID_Invalid);
    EXPECT_EQ(tracker.Live.count(record), 0u);
}
