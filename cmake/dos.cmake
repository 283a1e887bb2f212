# The DOS programs: the application and the kit compiled a second time as 16-bit real-mode
# code, with the DOS backend and a start-up in assembly, linked into .COM files at 100h.

find_program(PALEDIT_NASM nasm REQUIRED)
find_program(PALEDIT_LD ld REQUIRED)
find_program(PALEDIT_OBJCOPY objcopy REQUIRED)

set(PALEDIT_DOS_DIR ${CMAKE_BINARY_DIR}/dos)
set(PALEDIT_DOS_SOURCE_DIR ${PROJECT_SOURCE_DIR}/src/platform/dos)
set(PALEDIT_DOS_LINKER_SCRIPT ${PALEDIT_DOS_SOURCE_DIR}/com_program.ld)
# The stack of the .COM programs. Strings are 256-byte values, so a deep call chain of
# string expressions needs a few kilobytes (3.5 KB the deepest today, by -fstack-usage).
set(PALEDIT_DOS_STACK_BYTES 8192)

set(PALEDIT_DOS_COMPILE_OPTIONS
  -m16 -march=i386 -Os -ffreestanding -fno-exceptions -fno-rtti -fno-threadsafe-statics
  -fno-pic -fno-asynchronous-unwind-tables -nostdlib -Wall -Wextra -Werror=return-type
  # Each function and table in a section of its own, so that the link keeps only those used.
  -ffunction-sections -fdata-sections
  # A PC has no default text, background or cursor colours of a terminal.
  -DPALEDIT_NO_DEFAULT_COLORS
  # A switch as compares: its table of 16-bit addresses, one for every scan code between the
  # least and the greatest, took more of the segment than the compares do.
  -fno-jump-tables)

# A static library of 16-bit objects. The hosted build's own options (sanitizers among them)
# are replaced, not added to: these objects run in real mode without a C library.
function(paledit_dos_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  set_property(TARGET ${name} PROPERTY COMPILE_OPTIONS ${PALEDIT_DOS_COMPILE_OPTIONS})
  set_target_properties(${name} PROPERTIES
    POSITION_INDEPENDENT_CODE OFF
    ARCHIVE_OUTPUT_DIRECTORY ${PALEDIT_DOS_DIR}/lib)
endfunction()

paledit_dos_library(paledit_dos_app ${PALEDIT_APP_SOURCES})
paledit_dos_library(dos_platform
  ${PALEDIT_DOS_SOURCE_DIR}/dos_files.cpp
  ${PALEDIT_DOS_SOURCE_DIR}/dos_machine.cpp
  ${PALEDIT_DOS_SOURCE_DIR}/dos_runtime.cpp)
# Loops that copy or fill must not turn into calls of memcpy and memset inside themselves.
set_source_files_properties(${PALEDIT_DOS_SOURCE_DIR}/dos_runtime.cpp PROPERTIES
  COMPILE_OPTIONS -fno-tree-loop-distribute-patterns)

set(PALEDIT_DOS_START ${PALEDIT_DOS_DIR}/lib/start.o)
add_custom_command(OUTPUT ${PALEDIT_DOS_START}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PALEDIT_DOS_DIR}/lib
  COMMAND ${PALEDIT_NASM} -f elf32 -o ${PALEDIT_DOS_START} ${PALEDIT_DOS_SOURCE_DIR}/start.asm
  DEPENDS ${PALEDIT_DOS_SOURCE_DIR}/start.asm
  VERBATIM)

# paledit_dos_com(NAME [DIRECTORY dir] LIBRARIES lib...): NAME.COM in build/dos (or dir)
# from the start-up and the libraries, and its size printed at every build. The first
# library to define ProgramMain provides it, so a test program can stand in front of the
# application's libraries.
function(paledit_dos_com name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DIRECTORY" "LIBRARIES")
  if(NOT arg_DIRECTORY)
    set(arg_DIRECTORY ${PALEDIT_DOS_DIR})
  endif()
  set(com ${arg_DIRECTORY}/${name}.COM)
  set(elf ${PALEDIT_DOS_DIR}/lib/${name}.elf)
  set(map ${PALEDIT_DOS_DIR}/lib/${name}.map)
  set(archives)
  foreach(library IN LISTS arg_LIBRARIES)
    list(APPEND archives $<TARGET_FILE:${library}>)
  endforeach()
  # Linked as ELF, where ld can drop the sections nothing uses and merge equal strings (it does
  # neither for a binary output); the .COM is the image from 100h on. The segment is RWX by
  # design and the stack is no concern of an ELF loader: those warnings are silenced.
  add_custom_command(OUTPUT ${com} ${map}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${arg_DIRECTORY}
    COMMAND ${PALEDIT_LD} -m elf_i386 --gc-sections -z noexecstack --no-warn-rwx-segments
            --defsym=STACK_SIZE=${PALEDIT_DOS_STACK_BYTES}
            -T ${PALEDIT_DOS_LINKER_SCRIPT} -Map=${map} -o ${elf}
            ${PALEDIT_DOS_START} ${archives}
    COMMAND ${PALEDIT_OBJCOPY} -O binary ${elf} ${com}
    DEPENDS ${PALEDIT_DOS_START} ${PALEDIT_DOS_LINKER_SCRIPT} ${arg_LIBRARIES}
    COMMENT "Linking ${name}.COM"
    COMMAND_EXPAND_LISTS VERBATIM)
  string(TOLOWER ${name} target)
  add_custom_target(${target}_com ALL DEPENDS ${com})
  add_custom_target(${target}_com_size ALL
    COMMAND ${CMAKE_COMMAND} -DCOM=${com} -DMAP=${map}
            -P ${PALEDIT_DOS_SOURCE_DIR}/report_size.cmake
    VERBATIM)
  add_dependencies(${target}_com_size ${target}_com)
endfunction()

paledit_dos_com(PALEDIT LIBRARIES paledit_dos_app dos_platform)

# COLORBAR.COM: colorbar's own sources with the console calls of the video BIOS, and the DOS
# platform for the cursor and the start-up.
paledit_dos_library(colorbar_dos
  ${PROJECT_SOURCE_DIR}/src/colorbar/colorbar.cpp
  ${PROJECT_SOURCE_DIR}/src/colorbar/text_output.cpp)
paledit_dos_library(dos_text_mode ${PALEDIT_DOS_SOURCE_DIR}/dos_text_mode.cpp)
paledit_dos_com(COLORBAR LIBRARIES colorbar_dos dos_text_mode dos_platform)
