# Backend lifecycle, texture requests and the frame driver, on real Dear ImGui contexts.

# driver_internals_test.cpp includes the backend; the other files reach it through its public functions.
pixwerk_add_backend_test(driver_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/driver/driver_internals_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/driver/lifecycle_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/driver/frame_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/driver/end_to_end_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/driver/compat_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/driver/thin_lines_test.cpp
  ${PROJECT_SOURCE_DIR}/bench/bench_common.cpp)
# The thin-line test writes the README's before/after picture into the build tree.
target_include_directories(driver_tests PRIVATE ${PROJECT_SOURCE_DIR}/bench)
target_compile_definitions(driver_tests PRIVATE PIXWERK_THIN_LINES_PICTURE="${CMAKE_CURRENT_BINARY_DIR}/thin_lines_before_after.png")

# Needs a texture format Dear ImGui's enumeration cannot hold, so it is kept apart and, in
# sanitizer builds, compiled without the enumeration-range check that the forged value trips.
add_executable(driver_format_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/driver/format_assert_test.cpp
  ${PROJECT_SOURCE_DIR}/backends/imgui_impl_pixwerk.cpp)
target_include_directories(driver_format_tests PRIVATE ${PROJECT_SOURCE_DIR}/backends)
target_link_libraries(driver_format_tests PRIVATE imgui_core_tests GTest::gtest GTest::gtest_main)
target_compile_options(driver_format_tests PRIVATE ${PIXWERK_WARNINGS})
if(PIXWERK_SANITIZE)
  target_compile_options(driver_format_tests PRIVATE -fno-sanitize=enum)
endif()
target_compile_features(driver_format_tests PRIVATE cxx_std_17)
gtest_discover_tests(driver_format_tests DISCOVERY_TIMEOUT 60)

# The README's usage snippet, built against the shipped libraries exactly as a user would,
# run in a scratch directory (it lets Dear ImGui write imgui.ini), and kept identical to the README.
add_executable(readme_usage ${CMAKE_CURRENT_SOURCE_DIR}/driver/readme_usage.cpp)
target_link_libraries(readme_usage PRIVATE imgui_impl_pixwerk imgui_core)
target_compile_options(readme_usage PRIVATE ${PIXWERK_WARNINGS})
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/readme_usage_run)
add_test(NAME readme_usage COMMAND readme_usage WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/readme_usage_run)
add_test(NAME readme_usage_matches_readme
  COMMAND ${CMAKE_COMMAND}
          -DREADME=${PROJECT_SOURCE_DIR}/README.md
          -DSNIPPET=${CMAKE_CURRENT_SOURCE_DIR}/driver/readme_usage.cpp
          -P ${CMAKE_CURRENT_SOURCE_DIR}/driver/readme_block_matches.cmake)
