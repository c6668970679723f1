// The backend's pixel layer: pixel formats and surface descriptions, pixel codecs, blending.
// One translation unit, because it compiles the backend itself to reach its file-local functions;
// the cases live in one file per layer.
#include "imgui_impl_pixwerk.cpp"
#include "pixel_layer_support.h"

#include "formats_test.inl"
#include "codecs_test.inl"
#include "blending_test.inl"
