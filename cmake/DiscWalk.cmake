# dw_library(<name> <folder-relative sources...> DEPS <targets...>)
# One static library per folder; its include root is the repository root, so includes read
# "engine/core/Object.h".
function(dw_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  # For the include-arrow check: which folder each library is (dw_write_folder_links).
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES DW_FOLDER "${folder}")
  set_property(GLOBAL APPEND PROPERTY DW_LIBRARIES ${name})
endfunction()

# The folders a library reaches through what it links, its own among them; an interface library
# (the kit's hub) stands for what it wraps.
function(dw_linked_folders target out)
  set(queue ${target})
  set(seen "")
  set(folders "")
  while(queue)
    list(POP_FRONT queue next)
    string(REGEX REPLACE "^\\$<LINK_LIBRARY:[^,]*,(.*)>$" "\\1" next "${next}")
    if(next IN_LIST seen OR NOT TARGET ${next})
      continue()
    endif()
    list(APPEND seen ${next})
    get_target_property(folder ${next} DW_FOLDER)
    if(folder)
      list(APPEND folders "${folder}")
    endif()
    get_target_property(type ${next} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${next} INTERFACE_LINK_LIBRARIES)
    else()
      get_target_property(links ${next} LINK_LIBRARIES)
    endif()
    if(links)
      list(APPEND queue ${links})
    endif()
  endwhile()
  set(${out} "${folders}" PARENT_SCOPE)
endfunction()

# dw_write_folder_links(<file>): for every library of the engine, the kit and the game, the
# folders it links, as `list(APPEND links_<folder> ...)` lines for cmake/IncludeArrows.cmake,
# which then fails a folder that includes a header of a library it does not link. Written only
# when it changes, so the check reruns only then.
function(dw_write_folder_links file)
  get_property(libraries GLOBAL PROPERTY DW_LIBRARIES)
  set(text "")
  foreach(library IN LISTS libraries)
    get_target_property(folder ${library} DW_FOLDER)
    if(folder MATCHES "^(engine|_ZantrelSDK_Slim|game)(/|$)")
      dw_linked_folders(${library} folders)
      list(JOIN folders " " shown)
      string(APPEND text "list(APPEND \"links_${folder}\" ${shown})\n")
    endif()
  endforeach()
  file(CONFIGURE OUTPUT "${file}" CONTENT "${text}" @ONLY)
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
