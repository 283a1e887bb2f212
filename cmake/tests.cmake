# The tests: on the virtual PC, of the terminal pieces, of the real binaries in a
# pseudo-terminal, of the DOS programs in DOSBox, of the files by their consumers; and the
# benchmarks.

add_library(virtual_pc STATIC src/platform/virtual/virtual_machine.cpp
  src/platform/virtual/virtual_files.cpp)
target_link_libraries(virtual_pc PUBLIC vga_model far_blocks)

enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)

# Pictures the tests make with libpng and libjpeg, for the picture library's tests, palload's
# and paledit's; and the library's own tests, on them and on Debian's wallpapers.
find_package(ZLIB REQUIRED)
add_library(test_pictures STATIC tests/picture/test_pictures.cpp)
target_include_directories(test_pictures PUBLIC tests)
target_link_libraries(test_pictures PUBLIC PNG::PNG JPEG::JPEG ZLIB::ZLIB)
file(GLOB PICTURE_TEST_SOURCES CONFIGURE_DEPENDS tests/picture/*_test.cpp)
add_executable(picture_tests ${PICTURE_TEST_SOURCES})
target_link_libraries(picture_tests PRIVATE picture test_pictures GTest::gtest_main)
gtest_discover_tests(picture_tests NO_PRETTY_VALUES)
# palload --from-picture timed on a 24-megapixel photo (bench/run.sh), not a test.
add_executable(picture_bench bench/picture_bench.cpp)
target_link_libraries(picture_bench PRIVATE test_pictures)
target_compile_definitions(picture_bench PRIVATE PALLOAD_BINARY="$<TARGET_FILE:palload>")
add_dependencies(picture_bench palload)

file(GLOB VIRTUAL_TEST_SOURCES CONFIGURE_DEPENDS tests/virtual/*_test.cpp)
add_executable(virtual_tests ${VIRTUAL_TEST_SOURCES})
target_link_libraries(virtual_tests PRIVATE paledit_app virtual_pc GTest::gtest_main)
target_include_directories(virtual_tests PRIVATE tests)
gtest_discover_tests(virtual_tests NO_PRETTY_VALUES)

find_library(VTERM_LIBRARY vterm REQUIRED)
# The unit tests mirror src/: tests/platform/terminal/codec holds the codec's, which link the
# codec alone (and libvterm, which plays the writer's output), so that the codec is seen to
# need nothing of the tty's; tests/platform/terminal/system and tests/platform/posix the rest.
file(GLOB CODEC_TEST_SOURCES CONFIGURE_DEPENDS tests/platform/terminal/codec/*_test.cpp
  tests/platform/model/*_test.cpp)
add_executable(codec_tests ${CODEC_TEST_SOURCES})
target_link_libraries(codec_tests PRIVATE terminal_codec ${VTERM_LIBRARY} GTest::gtest_main)
target_include_directories(codec_tests PRIVATE tests)
gtest_discover_tests(codec_tests NO_PRETTY_VALUES)
# What the codec's tests link, read back from the binary: no terminfo library.
add_test(NAME codec_links_without_terminfo
  COMMAND sh -c "ldd \"$1\" && ! ldd \"$1\" | grep -q libtinfo" sh $<TARGET_FILE:codec_tests>)

file(GLOB SYSTEM_TEST_SOURCES CONFIGURE_DEPENDS tests/platform/terminal/system/*_test.cpp
  tests/platform/posix/*_test.cpp)
add_executable(terminal_system_tests ${SYSTEM_TEST_SOURCES}
  tests/platform/terminal/system/terminfo_entry.cpp)
target_link_libraries(terminal_system_tests PRIVATE terminal_system posix_files ${VTERM_LIBRARY}
  util GTest::gtest_main)
target_include_directories(terminal_system_tests PRIVATE tests)
gtest_discover_tests(terminal_system_tests NO_PRETTY_VALUES)

# The real binaries in a pseudo-terminal, read by libvterm; the virtual PC runs the same
# key scripts for comparison.
add_library(pty_terminal STATIC tests/pty/pty_terminal.cpp)
target_link_libraries(pty_terminal PUBLIC ${VTERM_LIBRARY} util)
file(GLOB PTY_TEST_SOURCES CONFIGURE_DEPENDS tests/pty/*_test.cpp)
# The terminal program's fatal way out, which no key of paledit's reaches: the kit and the
# message windows on the terminal platform, with a program of the test's own.
file(GLOB KIT_AND_MESSAGES_SOURCES CONFIGURE_DEPENDS src/kit/*.cpp src/core/messages.cpp)
add_executable(fatal_exit_in_terminal tests/pty/fatal_exit_main.cpp
  ${PALEDIT_FULL_SCREEN_SOURCES} ${KIT_AND_MESSAGES_SOURCES})
target_include_directories(fatal_exit_in_terminal PRIVATE src)
target_link_libraries(fatal_exit_in_terminal PRIVATE terminal_system posix_files)
add_executable(pty_tests ${PTY_TEST_SOURCES})
target_link_libraries(pty_tests PRIVATE pty_terminal paledit_app virtual_pc terminal_system
  test_pictures themes GTest::gtest_main)
target_include_directories(pty_tests PRIVATE tests)
target_compile_definitions(pty_tests PRIVATE PALEDIT_BINARY="$<TARGET_FILE:paledit>"
  COLORBAR_BINARY="$<TARGET_FILE:colorbar>" PALLOAD_BINARY="$<TARGET_FILE:palload>"
  SAMPLES_DIR="${PROJECT_SOURCE_DIR}/tests/palload/samples"
  FATAL_EXIT_BINARY="$<TARGET_FILE:fatal_exit_in_terminal>")
add_dependencies(pty_tests paledit colorbar palload fatal_exit_in_terminal)
gtest_discover_tests(pty_tests NO_PRETTY_VALUES)

# Measurements of the terminal program, printed beside their goals (bench/run.sh). Its
# yardstick: paledit's screens on the virtual PC, drawn by ncurses. The byte counts depend on
# nothing but the programs, so they are a test as well; the timings are not.
find_library(NCURSESW_LIBRARY ncursesw REQUIRED)
add_executable(ncurses_reference bench/ncurses_reference.cpp)
target_link_libraries(ncurses_reference PRIVATE paledit_app virtual_pc terminal_system
  ${NCURSESW_LIBRARY})
add_executable(terminal_bench bench/terminal_bench.cpp)
target_link_libraries(terminal_bench PRIVATE pty_terminal vga_model)
target_include_directories(terminal_bench PRIVATE tests)
target_compile_definitions(terminal_bench PRIVATE PALEDIT_BINARY="$<TARGET_FILE:paledit>"
  NCURSES_REFERENCE_BINARY="$<TARGET_FILE:ncurses_reference>")
add_dependencies(terminal_bench paledit ncurses_reference)
add_test(NAME frame_bytes_within_their_goals COMMAND terminal_bench --bytes)

include(cmake/dos_tests.cmake)
include(cmake/file_formats.cmake)
include(cmake/fuzz.cmake)

# colorbar on the virtual PC and as the real binary in a pseudo-terminal.
add_library(virtual_text_mode STATIC src/platform/virtual/virtual_text_mode.cpp)
target_link_libraries(virtual_text_mode PUBLIC virtual_pc)

file(GLOB COLORBAR_TEST_SOURCES CONFIGURE_DEPENDS tests/colorbar/*_test.cpp)
add_executable(colorbar_tests ${COLORBAR_TEST_SOURCES})
target_link_libraries(colorbar_tests PRIVATE colorbar_app virtual_text_mode
  pty_terminal terminal_system GTest::gtest_main)
target_include_directories(colorbar_tests PRIVATE tests)
target_compile_definitions(colorbar_tests PRIVATE COLORBAR_BINARY="$<TARGET_FILE:colorbar>")
add_dependencies(colorbar_tests colorbar)
gtest_discover_tests(colorbar_tests NO_PRETTY_VALUES)

# palload's tests: the real binary on a pseudo-terminal, beside paledit; its themes read by
# their real consumers; the installation.
find_program(PALEDIT_XRDB xrdb REQUIRED)
find_program(PALEDIT_XVFB Xvfb REQUIRED)
find_program(PALEDIT_MAN man REQUIRED)
# Debian's own python3, which has tomllib, before any other on the PATH.
find_program(PALEDIT_PYTHON3 python3 HINTS /usr/bin REQUIRED)
# The gnome-terminal export's dconf commands, run on a session bus of their own.
find_program(PALEDIT_DBUS_RUN_SESSION dbus-run-session REQUIRED)
find_program(PALEDIT_DCONF dconf REQUIRED)
# Debian's foot, which checks the foot export without a display.
find_program(PALEDIT_FOOT foot REQUIRED)

# The layers of src/: each folder includes only the folders below it, and the application
# reaches the machine only through the kit. The check prints the folders' include graph; on a
# tree of three crossings it must find all three.
add_test(NAME include_layers
  COMMAND ${PALEDIT_PYTHON3} ${PROJECT_SOURCE_DIR}/scripts/check_layers.py
          ${PROJECT_SOURCE_DIR}/src)
add_test(NAME include_layers_refuse_crossings
  COMMAND ${PALEDIT_PYTHON3} ${PROJECT_SOURCE_DIR}/scripts/check_layers.py
          ${PROJECT_SOURCE_DIR}/tests/layers/src)
set_tests_properties(include_layers_refuse_crossings PROPERTIES
  PASS_REGULAR_EXPRESSION "\n3 include\\(s\\) break the layers")
# The sequences several parts send, each spelled once in the codec; a tree that spells two
# of them again must be refused for both.
add_test(NAME sequences_spelled_once
  COMMAND ${PALEDIT_PYTHON3} ${PROJECT_SOURCE_DIR}/scripts/check_sequences.py
          ${PROJECT_SOURCE_DIR}/src)
add_test(NAME sequences_spelled_once_refuses_respellings
  COMMAND ${PALEDIT_PYTHON3} ${PROJECT_SOURCE_DIR}/scripts/check_sequences.py
          ${PROJECT_SOURCE_DIR}/tests/sequences/src)
set_tests_properties(sequences_spelled_once_refuses_respellings PROPERTIES
  PASS_REGULAR_EXPRESSION "\n2 sequence\\(s\\) not spelled once")
# The key path's system calls, counted under strace (bench/syscalls_per_key.py): at most four
# a key (a look at the tty, the picture, the wait, the read). Not under the sanitizers, whose
# own calls are not the program's.
find_program(PALEDIT_STRACE strace REQUIRED)
if(NOT PALEDIT_SANITIZE)
  add_test(NAME key_path_system_calls_within_their_goal
    COMMAND ${PALEDIT_PYTHON3} ${PROJECT_SOURCE_DIR}/bench/syscalls_per_key.py --at-most 4
            $<TARGET_FILE:paledit>)
endif()
# No file of the terminal's backends over 500 lines: each one concern a reader takes in whole.
add_test(NAME terminal_backend_files_stay_short
  COMMAND sh -c "wc -l \"$0\"/*.cpp \"$0\"/*.h | awk '$2 != \"total\" && $1 > 500 { print; bad = 1 } END { exit bad }'"
          ${PROJECT_SOURCE_DIR}/src/platform/terminal)
# The code map and the tests' map name only what is there.
add_test(NAME maps_name_what_exists
  COMMAND ${PALEDIT_PYTHON3} ${PROJECT_SOURCE_DIR}/tests/docs_paths_test.py ${PROJECT_SOURCE_DIR})
add_test(NAME readable_test_names
  COMMAND ${CMAKE_COMMAND} -DCTEST=${CMAKE_CTEST_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
          -P ${PROJECT_SOURCE_DIR}/scripts/check_test_names.cmake)

file(GLOB PALLOAD_TEST_SOURCES CONFIGURE_DEPENDS tests/palload/*_test.cpp tests/install/*_test.cpp)
# The pure edits of --install are tested on their own, beside the real terminals reading them.
add_executable(palload_tests ${PALLOAD_TEST_SOURCES} tests/palload/palload_support.cpp
  src/install/config_edit.cpp)
target_link_libraries(palload_tests PRIVATE pty_terminal themes virtual_display test_pictures
  GTest::gtest_main)
target_include_directories(palload_tests PRIVATE tests)
target_compile_definitions(palload_tests PRIVATE
  PALLOAD_BINARY="$<TARGET_FILE:palload>"
  PALEDIT_BINARY="$<TARGET_FILE:paledit>"
  XRDB_BINARY="${PALEDIT_XRDB}"
  MAN_BINARY="${PALEDIT_MAN}"
  FOOT_BINARY="${PALEDIT_FOOT}"
  PYTHON3_BINARY="${PALEDIT_PYTHON3}"
  DBUS_RUN_SESSION_BINARY="${PALEDIT_DBUS_RUN_SESSION}"
  CMAKE_BINARY="${CMAKE_COMMAND}"
  BUILD_DIR="${CMAKE_BINARY_DIR}"
  SAMPLES_DIR="${PROJECT_SOURCE_DIR}/tests/palload/samples")
add_dependencies(palload_tests palload paledit colorbar)
# palload --all's choosing, tested on its own.
target_link_libraries(palload_tests PRIVATE all_terminals)
gtest_discover_tests(palload_tests NO_PRETTY_VALUES)

include(cmake/real_terminals.cmake)
# palload's exports in the terminals that read them, seen through the real-terminal tests' X
# client.
target_sources(palload_tests PRIVATE tests/real_terminals/x_client.cpp)
target_link_libraries(palload_tests PRIVATE X11::X11 X11::Xtst)
include(cmake/console.cmake)

# The README followed on a clean clone of the committed tree: ./run.sh builds it there, so
# once is enough, and not under the sanitizers.
if(NOT PALEDIT_SANITIZE)
  add_executable(setup_tests tests/setup/clean_clone_test.cpp)
  target_link_libraries(setup_tests PRIVATE pty_terminal test_pictures GTest::gtest_main)
  target_include_directories(setup_tests PRIVATE tests)
  target_compile_definitions(setup_tests PRIVATE SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(setup_tests NO_PRETTY_VALUES)
endif()

