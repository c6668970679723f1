// libFuzzer entry point: each input is one frame, decoded, rendered and checked by the harness.
// A failed check aborts, so libFuzzer keeps the input as a crash artifact.
#include "pixwerk_fuzz_harness.h"
#include "imgui.h"
#include "imgui_impl_pixwerk.h"
#include <stdio.h>
#include <stdlib.h>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    ImGui_ImplPixwerk_Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string failure = PixwerkFuzz_RunInput(data, size);
    if (!failure.empty())
    {
        fprintf(stderr, "pixwerk_fuzz: %s\n", failure.c_str());
        abort();
    }
    return 0;
}
