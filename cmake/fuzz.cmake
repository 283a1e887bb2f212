# Fuzz targets for the readers of untrusted bytes: libFuzzer, which needs clang (the project
# itself builds with g++). Each is its own sanitizer build, so the sanitizer configuration
# skips them, and each fuzzes a few seconds on every test run: new inputs go to the build's
# own corpus, the seeds in tests/fuzz/seeds/<name> stay as they are.
find_program(PALEDIT_CLANGXX clang++)
if(NOT PALEDIT_CLANGXX OR PALEDIT_SANITIZE)
  return()
endif()

# paledit_fuzz_target(NAME source... [LIBRARIES library...]): tests/fuzz/NAME_fuzz.cpp with
# the sources it reads, linked with the system's libraries named.
function(paledit_fuzz_target name)
  cmake_parse_arguments(FUZZ "" "" "LIBRARIES" ${ARGN})
  set(sources ${PROJECT_SOURCE_DIR}/tests/fuzz/${name}_fuzz.cpp ${FUZZ_UNPARSED_ARGUMENTS})
  set(binary ${CMAKE_BINARY_DIR}/fuzz/${name}_fuzz)
  add_custom_command(OUTPUT ${binary}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/fuzz
    COMMAND ${PALEDIT_CLANGXX} -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined
            -fno-sanitize-recover=all -I${PROJECT_SOURCE_DIR}/src -I${PROJECT_SOURCE_DIR}/tests
            ${sources} ${FUZZ_LIBRARIES} -o ${binary}
    DEPENDS ${sources}
    COMMENT "Building the ${name} fuzz target with clang"
    VERBATIM)
  add_custom_target(${name}_fuzz ALL DEPENDS ${binary})
  set(corpus ${CMAKE_BINARY_DIR}/fuzz/${name}_corpus)
  file(MAKE_DIRECTORY ${corpus})
  add_test(NAME ${name}_fuzz
    COMMAND ${binary} -max_total_time=4 -timeout=5 -rss_limit_mb=1024
            -artifact_prefix=${CMAKE_BINARY_DIR}/fuzz/${name}-
            ${corpus} ${PROJECT_SOURCE_DIR}/tests/fuzz/seeds/${name})
endfunction()

# The palette file, read on the virtual PC.
paledit_fuzz_target(palette_file
  ${PALEDIT_APP_SOURCES}
  ${PROJECT_SOURCE_DIR}/src/platform/virtual/virtual_machine.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/virtual/virtual_files.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/hosted/far_blocks.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/model/vga_model.cpp)
# What a terminal answers: the palette replies at start-up, and colorbar's cursor report.
set(codec ${PROJECT_SOURCE_DIR}/src/platform/terminal/codec)
paledit_fuzz_target(palette_replies ${codec}/terminal_replies.cpp)
paledit_fuzz_target(cursor_report ${codec}/cursor_report.cpp)
# The keys a terminal sends, with the time they are read at.
paledit_fuzz_target(key_decoder ${codec}/key_decoder.cpp ${codec}/cp437.cpp)
list(TRANSFORM PALEDIT_THEME_FORMATS PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE theme_formats)
# palload's theme readers; the seeds are the sample themes of its tests. The sh format's
# writer takes its OSC 4 sequences from the codec.
paledit_fuzz_target(theme
  ${theme_formats}
  ${PROJECT_SOURCE_DIR}/src/files/palette_format.cpp
  ${codec}/sequences.cpp)
# The picture readers through libpng and libjpeg-turbo, and the palette made of what they
# read; the seeds are small pictures of each kind the readers take.
file(GLOB PICTURE_FUZZ_SOURCES ${PROJECT_SOURCE_DIR}/src/picture/*.cpp)
paledit_fuzz_target(picture ${PICTURE_FUZZ_SOURCES} LIBRARIES -lpng -ljpeg)
