// pixwerk_check: renders fixed Dear ImGui frames into buffers of every built-in
// colour format and of an 8-bit indexed format, and compares each with an
// RGBA8888 reference. This header exposes the program's pieces so the tests can
// drive them one by one; main.cpp runs them in order.
//
// The pixel codec here is deliberately the program's own: it reads every
// format through its masks, shifts and losses (or its palette), so it checks
// the backend's per-format codecs instead of sharing their mistakes.
#pragma once
#include "imgui.h"
#include "imgui_impl_pixwerk.h"

// A render target that owns its pixels, its palette and its format. It points
// into itself (Pixwerk.Format at Format, Pixwerk.Pixels into Storage,
// Format.Palette into Palette), so it is never copied or moved.
struct ValidationBuffer
{
    ImVector<unsigned char>         Storage;    // Height rows of Pitch bytes, back to back
    ImVector<unsigned int>          Palette;    // canonical colour words; empty unless indexed
    ImGui_ImplPixwerk_PixelFormat   Format;
    ImGui_ImplPixwerk_Framebuffer   Pixwerk;    // what the backend draws into

    ValidationBuffer() : Format(), Pixwerk() {}
    // Members go in reverse order: Palette's memory is freed before Storage's.
    ~ValidationBuffer() {}

    ValidationBuffer(const ValidationBuffer&) = delete;
    ValidationBuffer& operator=(const ValidationBuffer&) = delete;
    ValidationBuffer(ValidationBuffer&&) = delete;
    ValidationBuffer& operator=(ValidationBuffer&&) = delete;
};

// One candidate of the main scene: the format, its printed name, and how far a
// channel may drift after the format's rounding.
struct ValidationFormatRow
{
    ImGui_ImplPixwerk_BuiltinFormat Format;
    const char*                     Name;
    int                             Tolerance;      // colour and alpha alike
    bool                            IgnoreAlpha;    // the format stores no alpha
};

extern const ValidationFormatRow    GValidation_FormatRows[9];

// The clear colour of every buffer of the run; entry 0 of the indexed palette.
enum { Validation_ClearR = 114, Validation_ClearG = 140, Validation_ClearB = 153, Validation_ClearA = 255 };
enum { Validation_Width = 512, Validation_Height = 320 };

// Buffers
bool            Validation_InitBuffer(ValidationBuffer* buffer, int width, int height, const ImGui_ImplPixwerk_PixelFormat* format);
bool            Validation_InitIndexedBuffer(ValidationBuffer* buffer, int width, int height);
void            Validation_ClearBuffer(ValidationBuffer* buffer, unsigned char r, unsigned char g, unsigned char b, unsigned char a);

// Reference codec
unsigned int    Validation_ReadRawPixel(const ValidationBuffer& buffer, int x, int y);
void            Validation_WriteRawPixel(ValidationBuffer* buffer, int x, int y, unsigned int value);
unsigned int    Validation_CompressBits(unsigned char value, int bits);
unsigned char   Validation_ExpandBits(unsigned int value, int bits);
void            Validation_UnpackCanonicalRGBA(unsigned int color, unsigned char* r, unsigned char* g, unsigned char* b, unsigned char* a);
unsigned int    Validation_MapNearestPaletteColor(const ImGui_ImplPixwerk_PixelFormat* format, unsigned char r, unsigned char g, unsigned char b, unsigned char a);
unsigned int    Validation_PackPixel(const ValidationBuffer& buffer, unsigned char r, unsigned char g, unsigned char b, unsigned char a);
void            Validation_DecodePixel(const ValidationBuffer& buffer, int x, int y, unsigned char* r, unsigned char* g, unsigned char* b, unsigned char* a);

// The run
void            Validation_FillBGRAImage(ImVector<unsigned char>* pixels, ImGui_ImplPixwerk_Texture* texture);
void            Validation_BuildMainScene(const ImGui_ImplPixwerk_Texture* texture);
void            Validation_BuildPaletteScene();
bool            Validation_RenderInto(ValidationBuffer* buffer, ImDrawData* draw_data);
bool            Validation_CompareBuffers(const char* name, const ValidationBuffer& reference, const ValidationBuffer& candidate,
                                          int color_tolerance, int alpha_tolerance, bool ignore_alpha);
