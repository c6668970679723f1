// Decodes one fuzz input (layout in pixwerk_fuzz_input.h) into a framebuffer, textures and draw
// data, renders it with ImGui_ImplPixwerk_RenderDrawData and checks what the backend promises:
// no byte outside the framebuffer's pixel rows changes (guard bytes around it, row padding), no
// pixel outside the clamped clip rectangles of the drawn commands changes, textures, formats and
// the framebuffer record stay untouched, user callbacks run in order with their own list and
// command, texture requests are served, and the fast 32-bit path gives the bytes of the generic one.
// Needs a current Dear ImGui context with the backend initialised.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <string>

struct PixwerkFuzzOptions
{
    // For testing the checks themselves: when set, every user callback stores one byte at this
    // offset from the framebuffer's Pixels (negative reaches the guard bytes in front).
    bool    Scribble = false;
    long    ScribbleOffset = 0;
};

// Empty when every check passed, else a description of the first failure.
std::string PixwerkFuzz_RunInput(const uint8_t* data, size_t size, const PixwerkFuzzOptions& options = PixwerkFuzzOptions());
