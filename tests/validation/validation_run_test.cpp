// The validation run's scenes through the real backend: every row of the
// format table matches the reference, and a pixel spoilt after rendering is
// caught, so the program cannot pass by comparing nothing.
#include "pixwerk_check.h"
#include <gtest/gtest.h>
#include <string>

namespace {

// Shorthand for the format lookup used by the set-ups below.
const ImGui_ImplPixwerk_PixelFormat* Builtin(ImGui_ImplPixwerk_BuiltinFormat format)
{
    return ImGui_ImplPixwerk_GetBuiltinPixelFormat(format);
}

// Captures what the comparison prints, so that tests can check the verdict and the message
// together.
std::string Compare(bool* result, const char* name, const ValidationBuffer& reference, const ValidationBuffer& candidate,
                    int color_tolerance, int alpha_tolerance, bool ignore_alpha)
{
    ::testing::internal::CaptureStdout();
    *result = Validation_CompareBuffers(name, reference, candidate, color_tolerance, alpha_tolerance, ignore_alpha);
    return ::testing::internal::GetCapturedStdout();
}

// Builds the exact line Validation_CompareBuffers prints for a pixel, from values decoded by the
// test, since the expected numbers vary with the format.
std::string FailureLine(const char* name, int x, int y, const unsigned char ref[4], const unsigned char got[4])
{
    char line[160];
    snprintf(line, sizeof(line), "Validation failed for %s at (%d, %d): ref=(%u,%u,%u,%u) got=(%u,%u,%u,%u)\n", name, x, y,
             ref[0], ref[1], ref[2], ref[3], got[0], got[1], got[2], got[3]);
    return line;
}

// The program's set-up, with no settings file, and the test image.
struct ValidationRun : ::testing::Test
{
    // Owns the bytes that Image points into, so it must not be resized between building a frame
    // and rendering it.
    ImVector<unsigned char>     ImagePixels;
    ImGui_ImplPixwerk_Texture   Image = {};

    // The context must exist before its IO can be set and before the backend is initialised. The
    // display size and time step are given by hand, as no platform backend supplies them.
    void SetUp() override
    {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        // With no file name, Dear ImGui neither loads nor saves window settings, so earlier runs
        // cannot alter the scene.
        io.IniFilename = NULL;
        io.DisplaySize = ImVec2(Validation_Width, Validation_Height);
        io.DeltaTime = 1.0f / 60.0f;
        io.Fonts->TexDesiredFormat = ImTextureFormat_Alpha8;
        ImGui::StyleColorsDark();
        ImGui_ImplPixwerk_Init();
        Validation_FillBGRAImage(&ImagePixels, &Image);
    }
    // The backend goes first, while the context it was initialised with still exists.
    void TearDown() override
    {
        ImGui_ImplPixwerk_Shutdown();
        ImGui::DestroyContext();
    }
    // Builds one complete frame. The returned draw data belongs to the context and holds until the
    // next ImGui::NewFrame, so a test may render it into many buffers but must not build another
    // frame in between.
    ImDrawData* BuildFrame(bool main_scene)
    {
        ImGui_ImplPixwerk_NewFrame();
        ImGui::NewFrame();
        if (main_scene)
            Validation_BuildMainScene(&Image);
        else
            Validation_BuildPaletteScene();
        ImGui::Render();
        return ImGui::GetDrawData();
    }
};

// Checks the texture's description, then the first and last texels, which together fix the
// direction and step of each channel.
TEST_F(ValidationRun, TestImageIsAnOpaqueBGRAGradient)
{
    // 48 * 32 texels of 4 bytes each.
    ASSERT_EQ(ImagePixels.Size, 6144);
    EXPECT_EQ(Image.Pixels, ImagePixels.Data);
    EXPECT_EQ(Image.Width, 48);
    EXPECT_EQ(Image.Height, 32);
    EXPECT_EQ(Image.Pitch, 192);
    EXPECT_EQ(Image.Format, Builtin(ImGui_ImplPixwerk_BuiltinFormat_BGRA8888));
    // Texel (47, 31): blue is 255 - 4 * 47 = 67, green is 32 + 6 * 31 = 218 and red is 32 + 4 * 47
    // = 220.
    const unsigned char* last = ImagePixels.Data + (31 * 48 + 47) * 4;
    EXPECT_EQ(last[0], 67);  // B
    EXPECT_EQ(last[1], 218); // G
    EXPECT_EQ(last[2], 220); // R
    EXPECT_EQ(last[3], 255);
    EXPECT_EQ(ImagePixels[0], 255);
    EXPECT_EQ(ImagePixels[1], 32);
    EXPECT_EQ(ImagePixels[2], 32);
}

// First proves that the reference shows a real scene, then for each format checks a pass and,
// after one changed pixel, a failure in the same buffer.
TEST_F(ValidationRun, EveryFormatMatchesAndASpoiltPixelFails)
{
    // Every buffer is rendered from this one frame, so differences can come only from the pixel
    // format.
    ImDrawData* draw_data = BuildFrame(true);
    ValidationBuffer reference;
    ASSERT_TRUE(Validation_InitBuffer(&reference, Validation_Width, Validation_Height, Builtin(ImGui_ImplPixwerk_BuiltinFormat_RGBA8888)));
    Validation_RenderInto(&reference, draw_data);

    // The scene really is drawn: the red marker and, inside the window, text
    // and the image (the gradient's first texel is at the image's top-left).
    unsigned char marker[4];
    // The point lies in the marker, which spans 8 to 40 both ways, and left of the window, which
    // starts at x = 32.
    Validation_DecodePixel(reference, 20, 20, &marker[0], &marker[1], &marker[2], &marker[3]);
    ASSERT_TRUE(marker[0] == 255 && marker[1] == 0 && marker[2] == 0 && marker[3] == 255) << "red marker missing";
    // Counts pixels in the window's 320 x 180 rectangle that no longer have the clear colour. The
    // threshold is far below the 57600 pixels there, so it does not depend on exact text shapes.
    int differing = 0;
    for (int y = 24; y < 24 + 180; y++)
        for (int x = 32; x < 32 + 320; x++)
        {
            unsigned char r, g, b, a;
            Validation_DecodePixel(reference, x, y, &r, &g, &b, &a);
            differing += (r != Validation_ClearR || g != Validation_ClearG || b != Validation_ClearB);
        }
    ASSERT_GT(differing, 1000) << "the window was not drawn";

    for (const ValidationFormatRow& row : GValidation_FormatRows)
    {
        SCOPED_TRACE(row.Name);
        ValidationBuffer candidate;
        // A new buffer for each row, so nothing rendered in an earlier format can remain.
        ASSERT_TRUE(Validation_InitBuffer(&candidate, Validation_Width, Validation_Height, Builtin(row.Format)));
        Validation_RenderInto(&candidate, draw_data);
        bool ok = false;
        EXPECT_EQ(Compare(&ok, row.Name, reference, candidate, row.Tolerance, row.Tolerance, row.IgnoreAlpha), "");
        EXPECT_TRUE(ok);

        // Inside the red marker: the opposite colour lies beyond any tolerance.
        const int x = 21, y = 17;
        unsigned char ref[4], got[4];
        Validation_DecodePixel(reference, x, y, &ref[0], &ref[1], &ref[2], &ref[3]);
        // The reference pixel is opaque red, so this writes (0, 255, 255): each colour channel is
        // off by 255 while alpha is kept. The failure therefore shows even in rows that ignore
        // alpha.
        Validation_WriteRawPixel(&candidate, x, y, Validation_PackPixel(candidate, 255 - ref[0], 255 - ref[1], 255 - ref[2], ref[3]));
        // Read back rather than assumed, because the line prints what the candidate's format
        // decodes to.
        Validation_DecodePixel(candidate, x, y, &got[0], &got[1], &got[2], &got[3]);
        // The buffer passed a moment ago and only this pixel has changed, so it must be the first
        // mismatch.
        EXPECT_EQ(Compare(&ok, row.Name, reference, candidate, row.Tolerance, row.Tolerance, row.IgnoreAlpha),
                  FailureLine(row.Name, x, y, ref, got));
        EXPECT_FALSE(ok);
    }
}

// Needs no tolerance: the scene uses only palette colours, so the nearest index decodes to exactly
// the reference's colour.
TEST_F(ValidationRun, PaletteSceneMatchesTheIndexedBufferExactly)
{
    ImDrawData* draw_data = BuildFrame(false);
    ValidationBuffer rgba, indexed;
    ASSERT_TRUE(Validation_InitBuffer(&rgba, Validation_Width, Validation_Height, Builtin(ImGui_ImplPixwerk_BuiltinFormat_RGBA8888)));
    ASSERT_TRUE(Validation_InitIndexedBuffer(&indexed, Validation_Width, Validation_Height));
    Validation_RenderInto(&rgba, draw_data);
    // The same draw data goes into both buffers, so the two must agree on shape as well as colour.
    Validation_RenderInto(&indexed, draw_data);
    bool ok = false;
    EXPECT_EQ(Compare(&ok, "Indexed8", rgba, indexed, 0, 0, false), "");
    EXPECT_TRUE(ok);

    // Each rectangle holds its palette index, edges included.
    struct Rect { int x0, y0, x1, y1; unsigned index; };
    // x1 and y1 are exclusive. The first rectangle covers pixels 8 to 39, so (39, 39) holds index
    // 1 and (40, 39) still holds 0.
    const Rect rects[] = {
        { 8, 8, 40, 40, 1 }, { 472, 280, 504, 312, 2 }, { 160, 32, 320, 96, 3 }, { 56, 232, 168, 280, 5 }, { 360, 64, 456, 112, 4 },
    };
    for (const Rect& r : rects)
    {
        EXPECT_EQ(Validation_ReadRawPixel(indexed, r.x0, r.y0), r.index);
        EXPECT_EQ(Validation_ReadRawPixel(indexed, r.x1 - 1, r.y1 - 1), r.index);
        // One pixel beyond the edge must still have the clear index, which catches a rectangle
        // that is one pixel too large.
        EXPECT_EQ(Validation_ReadRawPixel(indexed, r.x1, r.y1 - 1), 0u) << "drawn past the right edge";
        EXPECT_EQ(Validation_ReadRawPixel(indexed, r.x1 - 1, r.y1), 0u) << "drawn past the bottom edge";
    }

    // The point is inside the blue rectangle, so the reference reads blue while index 6 decodes to
    // zeros.
    Validation_WriteRawPixel(&indexed, 300, 40, 6);
    EXPECT_EQ(Compare(&ok, "Indexed8", rgba, indexed, 0, 0, false),
              "Validation failed for Indexed8 at (300, 40): ref=(0,0,255,255) got=(0,0,0,0)\n");
    EXPECT_FALSE(ok);
}

} // namespace
