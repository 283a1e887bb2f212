# Every test's name is readable in ctest's output: no parameter value printed after it (each
# gtest_discover_tests takes NO_PRETTY_VALUES) and at most 95 characters, so that no line of
# the output passes 140.
#   cmake -DCTEST=<ctest> -DBUILD_DIR=<build directory> -P check_test_names.cmake
execute_process(COMMAND ${CTEST} -N --test-dir ${BUILD_DIR}
  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ctest -N failed: ${status}")
endif()
string(REGEX MATCHALL "Test +#[0-9]+: [^\n]+" tests "${listing}")
set(faults 0)
foreach(test IN LISTS tests)
  string(REGEX REPLACE "^Test +#[0-9]+: " "" name "${test}")
  string(LENGTH "${name}" length)
  if(name MATCHES "GetParam")
    message("carries its parameter's value: ${name}")
    math(EXPR faults "${faults} + 1")
  elseif(length GREATER 95)
    message("${length} characters: ${name}")
    math(EXPR faults "${faults} + 1")
  endif()
endforeach()
list(LENGTH tests count)
if(faults GREATER 0)
  message(FATAL_ERROR "${faults} of ${count} test names are not readable")
endif()
message("${count} test names, none longer than 95 characters or carrying a value")
