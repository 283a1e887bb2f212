# The files the editor writes, checked by the programs that consume them: the source-text
# export compiled by Free Pascal, and a fuzz target for the palette-file reader (libFuzzer,
# which needs clang; the project itself builds with g++).

find_program(PALEDIT_FPC fpc REQUIRED)
add_executable(pas_tests tests/pas/source_text_test.cpp)
target_link_libraries(pas_tests PRIVATE paledit_app virtual_pc GTest::gtest_main)
target_include_directories(pas_tests PRIVATE tests)
target_compile_definitions(pas_tests PRIVATE
  FPC_BINARY="${PALEDIT_FPC}"
  PRINT_PAL_SOURCE="${PROJECT_SOURCE_DIR}/tests/pas/print_pal.pas")
gtest_discover_tests(pas_tests NO_PRETTY_VALUES)

# The fuzz target is its own sanitizer build, so the sanitizer configuration skips it.
find_program(PALEDIT_CLANGXX clang++)
if(PALEDIT_CLANGXX AND NOT PALEDIT_SANITIZE)
  set(fuzz_sources
    ${PROJECT_SOURCE_DIR}/tests/fuzz/palette_file_fuzz.cpp
    ${PALEDIT_APP_SOURCES}
    ${PROJECT_SOURCE_DIR}/src/platform/virtual/virtual_machine.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/virtual/virtual_files.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/hosted/far_blocks.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/model/vga_model.cpp)
  set(fuzz_binary ${CMAKE_BINARY_DIR}/fuzz/palette_file_fuzz)
  add_custom_command(OUTPUT ${fuzz_binary}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/fuzz
    COMMAND ${PALEDIT_CLANGXX} -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined
            -fno-sanitize-recover=all -I${PROJECT_SOURCE_DIR}/src -I${PROJECT_SOURCE_DIR}/tests
            ${fuzz_sources} -o ${fuzz_binary}
    DEPENDS ${fuzz_sources}
    COMMENT "Building the palette-file fuzz target with clang"
    VERBATIM)
  add_custom_target(palette_file_fuzz ALL DEPENDS ${fuzz_binary})
  # A few seconds of fuzzing on every test run. New inputs go to the build's own corpus; the
  # seeds (a palette file, and a longer one) stay as they are.
  set(fuzz_corpus ${CMAKE_BINARY_DIR}/fuzz/corpus)
  file(MAKE_DIRECTORY ${fuzz_corpus})
  add_test(NAME palette_file_fuzz
    COMMAND ${fuzz_binary} -max_total_time=4 -timeout=5 -rss_limit_mb=1024
            -artifact_prefix=${CMAKE_BINARY_DIR}/fuzz/
            ${fuzz_corpus} ${PROJECT_SOURCE_DIR}/tests/fuzz/seeds)
endif()
