# Example hosts: the shared window contents and timing, and the SDL2 host pixwerk_sdl.

add_executable(example_common_tests ${CMAKE_CURRENT_SOURCE_DIR}/sdl_host/example_common_test.cpp)
target_link_libraries(example_common_tests PRIVATE example_common GTest::gtest GTest::gtest_main)
target_compile_options(example_common_tests PRIVATE ${PIXWERK_WARNINGS})
target_compile_features(example_common_tests PRIVATE cxx_std_17)
gtest_discover_tests(example_common_tests DISCOVERY_TIMEOUT 60)

if(TARGET pixwerk_sdl)
  # The host's own source with its entry point renamed, so its file-local functions can be
  # driven directly against SDL surfaces of any format (SDL's dummy video driver, no display).
  add_executable(sdl_host_tests ${CMAKE_CURRENT_SOURCE_DIR}/sdl_host/recreate_framebuffer_test.cpp)
  target_include_directories(sdl_host_tests PRIVATE ${PROJECT_SOURCE_DIR}/examples/pixwerk_sdl)
  target_link_libraries(sdl_host_tests PRIVATE imgui_impl_pixwerk imgui_impl_sdl2 example_common GTest::gtest GTest::gtest_main)
  target_compile_options(sdl_host_tests PRIVATE ${PIXWERK_WARNINGS})
  target_compile_features(sdl_host_tests PRIVATE cxx_std_17)
  gtest_discover_tests(sdl_host_tests DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy")

  # Records which framebuffer surfaces the real host builds. Kept free of the sanitizers:
  # it is preloaded, ahead of the host's own runtime.
  add_library(sdl_surface_probe MODULE ${CMAKE_CURRENT_SOURCE_DIR}/sdl_host/surface_probe.c)
  target_link_libraries(sdl_surface_probe PRIVATE SDL2::SDL2 ${CMAKE_DL_LIBS})
  target_compile_options(sdl_surface_probe PRIVATE -Wall -Wextra -Werror -fno-sanitize=all)
  target_link_options(sdl_surface_probe PRIVATE -fno-sanitize=all)

  # Real windows in a private Xvfb server.
  find_program(PIXWERK_XVFB Xvfb)
  find_program(PIXWERK_XWD xwd)
  find_program(PIXWERK_XWININFO xwininfo)
  find_program(PIXWERK_CONVERT convert)
  if(PIXWERK_XVFB AND PIXWERK_XWD AND PIXWERK_XWININFO AND PIXWERK_CONVERT)
    foreach(depth 24 16 8)
      set(_shot "")
      if(depth EQUAL 24)
        set(_shot ${CMAKE_CURRENT_BINARY_DIR}/pixwerk_sdl.png)
      endif()
      add_test(NAME pixwerk_sdl_window_depth${depth}
               COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/sdl_host/window_test.sh
                       $<TARGET_FILE:pixwerk_sdl> $<TARGET_FILE:sdl_surface_probe> ${depth} ${_shot})
      set_tests_properties(pixwerk_sdl_window_depth${depth} PROPERTIES TIMEOUT 120)
    endforeach()
  else()
    message(STATUS "Xvfb, xwd, xwininfo or convert missing: pixwerk_sdl window tests are not registered")
  endif()
endif()
