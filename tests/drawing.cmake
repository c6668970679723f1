# Drawing: triangle rasteriser, rectangle fills and rectangle detection, Fast against Generic.
pixwerk_add_backend_test(drawing_tests ${CMAKE_CURRENT_SOURCE_DIR}/drawing/drawing_test.cpp)
