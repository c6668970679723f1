# Specialised drawing paths (runs of one colour, fixed-colour triangles, inlined texel reads,
# the double-precision multiply-add) against their plain references, byte for byte.
pixwerk_add_backend_test(bench_paths_tests ${CMAKE_CURRENT_SOURCE_DIR}/bench_paths/bench_paths_test.cpp)
