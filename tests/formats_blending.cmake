# The backend's pixel layer: formats and surface descriptions, codecs, blending.
pixwerk_add_backend_test(formats_blending_tests ${CMAKE_CURRENT_SOURCE_DIR}/formats_blending/pixel_layer_test.cpp)

# The backend is a drop-in C++11 pair: it must compile without a warning as C++11 with each
# compiler at hand, in Dear ImGui's default configuration, as someone else's project builds it.
find_program(PIXWERK_CLANGXX NAMES clang++ clang++-15 clang++-14)
find_program(PIXWERK_GXX NAMES g++)
foreach(_compiler_name clang gcc)
  if(_compiler_name STREQUAL "clang")
    set(_compiler ${PIXWERK_CLANGXX})
  else()
    set(_compiler ${PIXWERK_GXX})
  endif()
  if(NOT _compiler)
    message(STATUS "${_compiler_name}: not found, the C++11 compile check of the backend is not registered for it")
    continue()
  endif()
  add_test(NAME backend_compiles_as_cxx11_${_compiler_name}
           COMMAND ${_compiler} -std=c++11 -Wall -Wextra -Werror -ffp-contract=off -O2
                   -I${IMGUI_SOURCE_DIR} -I${PROJECT_SOURCE_DIR}/backends
                   -c ${PROJECT_SOURCE_DIR}/backends/imgui_impl_pixwerk.cpp
                   -o ${CMAKE_CURRENT_BINARY_DIR}/backend_compiles_as_cxx11_${_compiler_name}.o)
endforeach()

# x87 arithmetic keeps float expressions in wider registers and would change pixels: the build must
# stop with one message that names the flags to use. GCC on x86-64 can ask for x87 with -mfpmath=387.
if(PIXWERK_GXX AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|i.86)$")
  add_test(NAME backend_refuses_excess_float_precision
           COMMAND ${PIXWERK_GXX} -std=c++11 -mfpmath=387 -fsyntax-only
                   -I${IMGUI_SOURCE_DIR} -I${PROJECT_SOURCE_DIR}/backends
                   ${PROJECT_SOURCE_DIR}/backends/imgui_impl_pixwerk.cpp)
  set_tests_properties(backend_refuses_excess_float_precision PROPERTIES
    PASS_REGULAR_EXPRESSION "#error \"imgui_impl_pixwerk needs float expressions evaluated in float \\(FLT_EVAL_METHOD 0\\): on 32-bit x86 build with -msse2 -mfpmath=sse\"")
endif()
