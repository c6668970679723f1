# Fuzzing in the normal suite: the seed corpus and every recorded finding replayed through the
# fuzz harness's checks (any compiler), and the bounded fuzzing run in the sanitizer build.
pixwerk_add_backend_test(fuzz_regressions_test
  fuzz_regressions/fuzz_regressions_test.cpp
  ${PROJECT_SOURCE_DIR}/fuzz/pixwerk_fuzz_harness.cpp)
target_include_directories(fuzz_regressions_test PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
target_compile_definitions(fuzz_regressions_test PRIVATE
  PIXWERK_FUZZ_CORPUS_DIR="${PROJECT_SOURCE_DIR}/fuzz/corpus"
  PIXWERK_FUZZ_FINDINGS_DIR="${CMAKE_CURRENT_SOURCE_DIR}/fuzz_regressions/inputs")

if(TARGET pixwerk_fuzz AND PIXWERK_SANITIZE)
  add_test(NAME pixwerk_fuzz_bounded
    COMMAND ${CMAKE_COMMAND} -DFUZZER=$<TARGET_FILE:pixwerk_fuzz> -DSEEDS=${PROJECT_SOURCE_DIR}/fuzz/corpus
            -DWORK=${CMAKE_CURRENT_BINARY_DIR}/pixwerk_fuzz_bounded -DSECONDS=60
            -P ${PROJECT_SOURCE_DIR}/fuzz/run_bounded.cmake)
  set_tests_properties(pixwerk_fuzz_bounded PROPERTIES TIMEOUT 300)
endif()
