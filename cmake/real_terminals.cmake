# A private X server for the tests that need one, and paledit in real terminals on it.
add_library(virtual_display STATIC tests/x11/virtual_display.cpp tests/x11/x_program.cpp)
target_include_directories(virtual_display PUBLIC tests)
target_compile_definitions(virtual_display PRIVATE XVFB_BINARY="${PALEDIT_XVFB}")

find_package(X11 REQUIRED COMPONENTS Xtst)
add_executable(real_terminal_tests tests/real_terminals/real_terminals_test.cpp
  tests/real_terminals/own_colors_test.cpp tests/real_terminals/screen_grid.cpp
  tests/real_terminals/x_client.cpp)
target_link_libraries(real_terminal_tests PRIVATE virtual_display X11::X11 X11::Xtst
  GTest::gtest_main)
target_compile_definitions(real_terminal_tests PRIVATE PALEDIT_BINARY="$<TARGET_FILE:paledit>"
  BUILD_DIR="${CMAKE_BINARY_DIR}" SAMPLES_DIR="${PROJECT_SOURCE_DIR}/tests/palload/samples")
add_dependencies(real_terminal_tests paledit)
# Each terminal is a test of its own with its own display, so they run side by side; the bound
# is for a terminal that hangs, well above what a run takes.
gtest_discover_tests(real_terminal_tests NO_PRETTY_VALUES PROPERTIES TIMEOUT 240)

# More terminals as they come: the keys each keeps, reached by their second keys.
add_executable(more_terminal_tests tests/real_terminals/more_terminals_test.cpp
  tests/real_terminals/screen_grid.cpp tests/real_terminals/x_client.cpp)
target_link_libraries(more_terminal_tests PRIVATE virtual_display X11::X11 X11::Xtst
  GTest::gtest_main)
target_compile_definitions(more_terminal_tests PRIVATE PALEDIT_BINARY="$<TARGET_FILE:paledit>"
  BUILD_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(more_terminal_tests paledit)
gtest_discover_tests(more_terminal_tests NO_PRETTY_VALUES PROPERTIES TIMEOUT 240)
