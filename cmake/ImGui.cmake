# Dear ImGui 1.92: located or fetched at configure time, built as static
# libraries in two configurations (programs and tests) that differ only in
# what a failed IM_ASSERT does.

if(IMGUI_DIR)
  set(_pixwerk_imgui_env IMGUI_DIR=${IMGUI_DIR})
else()
  set(_pixwerk_imgui_env IMGUI_DIR=)
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env ${_pixwerk_imgui_env}
          ${CMAKE_CURRENT_SOURCE_DIR}/tools/fetch_imgui.sh ${CMAKE_CURRENT_SOURCE_DIR}/third_party
  OUTPUT_VARIABLE IMGUI_SOURCE_DIR
  OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE _pixwerk_imgui_result)
if(NOT _pixwerk_imgui_result EQUAL 0 OR NOT EXISTS "${IMGUI_SOURCE_DIR}/imgui.h")
  message(FATAL_ERROR "Dear ImGui 1.92 could not be found or fetched (see the message above).")
endif()
file(STRINGS "${IMGUI_SOURCE_DIR}/imgui.h" _pixwerk_imgui_version REGEX "^#define IMGUI_VERSION ")
message(STATUS "Dear ImGui: ${IMGUI_SOURCE_DIR} (${_pixwerk_imgui_version})")
set(IMGUI_SOURCE_DIR "${IMGUI_SOURCE_DIR}" CACHE INTERNAL "")

# Dear ImGui options a project may set in its imconfig.h (IMGUI_USE_BGRA_PACKED_COLOR,
# ImDrawIdx=unsigned int, ...): they reach Dear ImGui, the backend and the tests alike.
set(PIXWERK_IMGUI_DEFINITIONS "" CACHE STRING "Dear ImGui configuration macros, ;-separated, for every target")

set(IMGUI_CORE_SOURCES
  ${IMGUI_SOURCE_DIR}/imgui.cpp
  ${IMGUI_SOURCE_DIR}/imgui_draw.cpp
  ${IMGUI_SOURCE_DIR}/imgui_tables.cpp
  ${IMGUI_SOURCE_DIR}/imgui_widgets.cpp
  ${IMGUI_SOURCE_DIR}/imgui_demo.cpp)

# Programs: assertions enabled in every build type.
add_library(imgui_core STATIC ${IMGUI_CORE_SOURCES})
target_include_directories(imgui_core PUBLIC ${IMGUI_SOURCE_DIR} ${IMGUI_SOURCE_DIR}/backends)
target_compile_definitions(imgui_core PUBLIC
  IMGUI_USER_CONFIG="${CMAKE_CURRENT_SOURCE_DIR}/cmake/imconfig_programs.h" ${PIXWERK_IMGUI_DEFINITIONS})

# Tests: a failed assertion throws, with the asserted expression as its text.
add_library(imgui_core_tests STATIC ${IMGUI_CORE_SOURCES} ${CMAKE_CURRENT_SOURCE_DIR}/tests/support/assert_capture.cpp)
target_include_directories(imgui_core_tests PUBLIC ${IMGUI_SOURCE_DIR} ${IMGUI_SOURCE_DIR}/backends
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/support)
target_compile_definitions(imgui_core_tests PUBLIC
  IMGUI_USER_CONFIG="${CMAKE_CURRENT_SOURCE_DIR}/tests/imconfig_tests.h" ${PIXWERK_IMGUI_DEFINITIONS})
target_compile_features(imgui_core_tests PUBLIC cxx_std_17)
