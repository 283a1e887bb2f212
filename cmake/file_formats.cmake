# The files the editor writes, checked by the programs that consume them: the source-text
# export compiled by Free Pascal (the palette-file reader's fuzz target is in fuzz.cmake).

find_program(PALEDIT_FPC fpc REQUIRED)
add_executable(pas_tests tests/pas/source_text_test.cpp)
target_link_libraries(pas_tests PRIVATE paledit_app virtual_pc GTest::gtest_main)
target_include_directories(pas_tests PRIVATE tests)
target_compile_definitions(pas_tests PRIVATE
  FPC_BINARY="${PALEDIT_FPC}"
  PRINT_PAL_SOURCE="${PROJECT_SOURCE_DIR}/tests/pas/print_pal.pas")
gtest_discover_tests(pas_tests NO_PRETTY_VALUES)
