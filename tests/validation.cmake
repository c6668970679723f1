# pixwerk_check: its reference codec, its comparison and the real program.

# The program's source again, against the test configuration of Dear ImGui
# (assertions throw) and a backend built from the same source.
add_library(pixwerk_check_tests STATIC
  ${PROJECT_SOURCE_DIR}/validation/pixwerk_check.cpp
  ${PROJECT_SOURCE_DIR}/backends/imgui_impl_pixwerk.cpp)
target_include_directories(pixwerk_check_tests PUBLIC ${PROJECT_SOURCE_DIR}/validation ${PROJECT_SOURCE_DIR}/backends)
target_link_libraries(pixwerk_check_tests PUBLIC imgui_core_tests)
target_compile_options(pixwerk_check_tests PRIVATE ${PIXWERK_WARNINGS})

add_executable(validation_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/validation/validation_codec_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/validation/validation_compare_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/validation/validation_run_test.cpp)
target_link_libraries(validation_tests PRIVATE pixwerk_check_tests GTest::gtest GTest::gtest_main)
target_compile_options(validation_tests PRIVATE ${PIXWERK_WARNINGS})
target_compile_features(validation_tests PRIVATE cxx_std_17)
gtest_discover_tests(validation_tests DISCOVERY_TIMEOUT 60)

# The shipped program, run where its imgui.ini cannot land in the repository.
add_test(NAME pixwerk_check_run
  COMMAND ${CMAKE_COMMAND}
          -DPROGRAM=$<TARGET_FILE:pixwerk_check>
          -DSCRATCH=${CMAKE_CURRENT_BINARY_DIR}/pixwerk_check_run
          -P ${CMAKE_CURRENT_SOURCE_DIR}/validation/run_pixwerk_check.cmake)
