# dw_library(<name> <folder-relative sources...> DEPS <targets...>)
# One static library per folder; its include root is the repository root, so includes read
# "engine/core/Object.h".
function(dw_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# dw_test(<name> SOURCES ... DEPS ...): one GoogleTest executable, registered with CTest.
function(dw_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE DW_CONTENT_DIR="${DW_CONTENT_DIR}")
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "DW_TEST_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()

# dw_output_test(<name> COMMAND <command...> EXPECT <patterns...>): passes only when the command
# exits with status 0 and every pattern (an extended regular expression) matches a line of what
# it printed. CTest's PASS_REGULAR_EXPRESSION alone ignores the exit status, so a failing step
# whose output still matched would pass.
function(dw_output_test name)
  cmake_parse_arguments(ARG "" "" "COMMAND;EXPECT" ${ARGN})
  add_test(NAME ${name}
           COMMAND sh ${PROJECT_SOURCE_DIR}/tests/support/expect_output.sh ${ARG_EXPECT}
                   -- ${ARG_COMMAND})
endfunction()
