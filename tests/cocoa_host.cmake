# AppKit host: pixwerk_cocoa's own source, entry point renamed, run in-process on
# the stand-in platform layer (no display, no macOS). Only where the stand-in builds.
if(TARGET pixwerk_cocoa_standin)
  enable_language(OBJCXX)
  add_executable(cocoa_host_tests ${CMAKE_CURRENT_SOURCE_DIR}/cocoa_host/cocoa_host_test.mm)
  target_include_directories(cocoa_host_tests PRIVATE ${PROJECT_SOURCE_DIR}/examples/pixwerk_cocoa)
  target_link_libraries(cocoa_host_tests PRIVATE imgui_impl_pixwerk example_common pixwerk_cocoa_standin
                        GTest::gtest GTest::gtest_main)
  target_compile_options(cocoa_host_tests PRIVATE ${PIXWERK_WARNINGS})
  target_compile_definitions(cocoa_host_tests PRIVATE PIXWERK_COCOA_BITMAP_PATH="${CMAKE_CURRENT_BINARY_DIR}/pixwerk_cocoa.ppm")
  set_target_properties(cocoa_host_tests PROPERTIES OBJCXX_STANDARD 17 OBJCXX_STANDARD_REQUIRED ON LINKER_LANGUAGE OBJCXX)
  gtest_discover_tests(cocoa_host_tests DISCOVERY_TIMEOUT 60)
endif()
