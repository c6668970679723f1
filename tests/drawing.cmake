# Drawing: triangle rasteriser, rectangle fills and rectangle detection, Fast against Generic.
pixwerk_add_backend_test(drawing_tests ${CMAKE_CURRENT_SOURCE_DIR}/drawing/drawing_test.cpp)

# The same backend built once more with IMGUI_DISABLE_SSE, in the same executable: identical bytes.
pixwerk_add_backend_test(sse_parity_tests ${CMAKE_CURRENT_SOURCE_DIR}/drawing/sse_parity_test.cpp
  ${PROJECT_SOURCE_DIR}/backends/imgui_impl_pixwerk.cpp)
