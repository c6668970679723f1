// The fuzz harness in the normal suite: the seed corpus and every recorded finding must pass all
// of its checks, and the checks themselves must catch the faults they are there for.
#include "imgui_impl_pixwerk.cpp"
#include "pixwerk_fuzz_harness.h"
#include "pixwerk_fuzz_input.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

class FuzzRegressions : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;
        ImGui_ImplPixwerk_Init();
    }
    static void TearDownTestSuite()
    {
        ImGui_ImplPixwerk_Shutdown();
        ImGui::DestroyContext();
    }
};

std::vector<std::filesystem::path> InputsIn(const char* dir)
{
    std::vector<std::filesystem::path> paths;
    if (std::filesystem::is_directory(dir))
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
                paths.push_back(entry.path());
    return paths;
}

std::string RunFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return PixwerkFuzz_RunInput(bytes.data(), bytes.size());
}

TEST_F(FuzzRegressions, SeedCorpusAndRecordedFindingsPassEveryCheck)
{
    const std::vector<std::filesystem::path> seeds = InputsIn(PIXWERK_FUZZ_CORPUS_DIR);
    ASSERT_GE(seeds.size(), 5u) << "the seed corpus is missing from " PIXWERK_FUZZ_CORPUS_DIR;
    for (const auto& path : seeds)
        EXPECT_EQ(RunFile(path), "") << path;
    for (const auto& path : InputsIn(PIXWERK_FUZZ_FINDINGS_DIR))
        EXPECT_EQ(RunFile(path), "") << path;
}

// An 8 x 6 RGBA8888 framebuffer with 4 bytes of padding per row (pitch 36), one draw list holding a
// user callback and a triangle command clipped to pixels x 2..4, y 2..4. The callback scribbles.
std::vector<uint8_t> ScribbleScene()
{
    PixwerkFuzzWriter w;
    w.U8(ImGui_ImplPixwerk_BuiltinFormat_RGBA8888);
    w.U8(8 + 2); w.U8(6 + 2); w.U8(0x04); w.U8(0x00); w.U8(0x12);
    w.U8(0);                                    // no user textures
    w.U8(0);                                    // no font texture
    w.Float(0.0f); w.Float(0.0f); w.Float(1.0f); w.Float(1.0f);
    w.U8(1); w.U8(0);                           // one draw list, all of it listed
    w.U16(3); w.U16(3); w.U8(2);
    for (int k = 0; k < 3; k++)
    {
        // A degenerate triangle: it draws nothing, but its clip rectangle is open to change.
        w.F32(0.0f); w.F32(0.0f); w.F32(0.0f); w.F32(0.0f); w.U32(0xFFFFFFFF);
    }
    w.U16(0); w.U16(1); w.U16(2);
    w.U8(PixwerkFuzz_CommandKind_Callback); w.U16(0); w.U16(0); w.U16(0);
    w.Float(0.0f); w.Float(0.0f); w.Float(8.0f); w.Float(6.0f); w.U8(0);
    w.U8(PixwerkFuzz_CommandKind_Draw); w.U16(3); w.U16(0); w.U16(0);
    w.Float(2.0f); w.Float(2.0f); w.Float(5.0f); w.Float(5.0f); w.U8(0);
    w.U8(0);                                    // no injected values
    return w.Bytes;
}

TEST_F(FuzzRegressions, ChecksCatchEveryStrayByte)
{
    struct Case { const char* where; long offset; const char* failure; };
    const long pitch = 36;
    const Case cases[] =
    {
        { "guard byte in front of the pixels", -1, "guard byte -1 before the pixels changed" },
        { "guard byte after the last row", 6 * pitch, "guard byte 0 after the pixel rows changed" },
        { "padding at the end of row 1", 1 * pitch + 32, "byte 32 of row 1, beyond the row's pixels, changed" },
        { "pixel left of and above the clip rectangle", 0, "pixel (0, 0) outside the clip rectangles changed" },
        { "pixel just right of the clip rectangle", 2 * pitch + 5 * 4, "pixel (5, 2) outside the clip rectangles changed" },
        { "pixel just below the clip rectangle", 5 * pitch + 2 * 4 + 3, "pixel (2, 5) outside the clip rectangles changed" },
        { "pixel inside the clip rectangle", 4 * pitch + 4 * 4 + 1, "" },
    };
    const std::vector<uint8_t> scene = ScribbleScene();
    ASSERT_EQ(PixwerkFuzz_RunInput(scene.data(), scene.size()), "");
    for (const Case& c : cases)
    {
        PixwerkFuzzOptions options;
        options.Scribble = true;
        options.ScribbleOffset = c.offset;
        const std::string failure = PixwerkFuzz_RunInput(scene.data(), scene.size(), options);
        if (c.failure[0] == 0)
            EXPECT_EQ(failure, "") << c.where;
        else
            EXPECT_NE(failure.find(c.failure), std::string::npos) << c.where << ": got \"" << failure << "\"";
    }
}

}   // namespace
