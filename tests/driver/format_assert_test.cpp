// A Dear ImGui texture in a format the backend cannot describe is refused, whatever its request.
// Dear ImGui's format enumeration has no third value, so the test forges one; this executable is
// built without the sanitizer's enumeration check for that reason alone.
#include "driver_test_support.h"
#include <gtest/gtest.h>

TEST(PixwerkTextureRequests, UnsupportedFormatFailsWhateverTheStatus)
{
    PixwerkTestContext ctx;
    const ImTextureStatus statuses[] = { ImTextureStatus_WantCreate, ImTextureStatus_WantUpdates, ImTextureStatus_WantDestroy,
                                         ImTextureStatus_OK, ImTextureStatus_Destroyed };
    for (ImTextureStatus status : statuses)
    {
        SCOPED_TRACE((int)status);
        ImTextureData tex;
        tex.Create(ImTextureFormat_RGBA32, 2, 2);
        const int forged = 2;
        static_assert(sizeof(tex.Format) == sizeof(forged), "ImTextureFormat is expected to be int-sized");
        memcpy((void*)&tex.Format, &forged, sizeof(forged));
        tex.Status = status;    // as set: newer releases turn Destroyed with pixels into WantCreate

        EXPECT_EQ(PIXWERK_CAPTURE_ASSERT(ImGui_ImplPixwerk_UpdateTexture(&tex)), "false && \"Unsupported ImTextureData format for imgui_impl_pixwerk\"");
        EXPECT_EQ(tex.Status, status);
        EXPECT_EQ(tex.TexID, ImTextureID_Invalid);
        EXPECT_EQ(tex.BackendUserData, nullptr);
    }
}
