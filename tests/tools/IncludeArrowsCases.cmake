# The include-arrow check (cmake/IncludeArrows.cmake) on small source trees, one case a run:
#
#   cmake -DCASE=<name> -DCHECK=<IncludeArrows.cmake> -DSCRATCH=<empty folder> -P this
#
# Each case writes its tree into SCRATCH, runs the check on it, and fails unless the check passed
# or failed as the case expects, with the expected lines in what it printed.
cmake_minimum_required(VERSION 3.25)

# put(<file> <include>...): a source file holding the given quoted includes.
function(put file)
  set(text "// ${file}\n#include <vector>\n")
  foreach(included IN LISTS ARGN)
    string(APPEND text "#include \"${included}\"\n")
  endforeach()
  file(WRITE "${SCRATCH}/${file}" "${text}")
endfunction()

file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
# Every tree has the three layers with arrows that hold.
put(engine/math/Math.h)
put(engine/core/Object.h engine/math/Math.h)
put(_ZantrelSDK_Slim/core/Singleton.h engine/core/Object.h)
put(_ZantrelSDK_Slim/storage/Store.h _ZantrelSDK_Slim/core/Singleton.h)
put(game/flow/Session.h _ZantrelSDK_Slim/storage/Store.h engine/core/Object.h)
# What each folder of that tree links, as the build writes it for the check.
file(WRITE "${SCRATCH}/links.cmake" [=[
list(APPEND "links_engine/math" engine/math)
list(APPEND "links_engine/core" engine/core engine/math)
list(APPEND "links_engine/physics" engine/physics engine/core engine/math)
list(APPEND "links__ZantrelSDK_Slim/core" _ZantrelSDK_Slim/core engine/core engine/math)
list(APPEND "links__ZantrelSDK_Slim/storage" _ZantrelSDK_Slim/storage _ZantrelSDK_Slim/core)
list(APPEND "links__ZantrelSDK_Slim/storage" engine/core engine/math)
list(APPEND "links_game/flow" game/flow _ZantrelSDK_Slim/storage _ZantrelSDK_Slim/core)
list(APPEND "links_game/flow" engine/core engine/math)
]=])

set(expect_failure TRUE)
set(expected "")
if(CASE STREQUAL "arrows_that_hold")
  # Third-party quoted includes and includes in comments are no arrows.
  put(engine/core/Log.cpp engine/core/Object.h stb_image_write.h)
  file(APPEND "${SCRATCH}/engine/core/Log.cpp" "// #include \"game/flow/Session.h\"\n")
  put(game/flow/Session.cpp game/flow/Session.h)
  set(expect_failure FALSE)
elseif(CASE STREQUAL "cycle_of_two_kit_folders")
  put(_ZantrelSDK_Slim/analytics/Events.h _ZantrelSDK_Slim/core/Singleton.h)
  put(_ZantrelSDK_Slim/analytics/Events.cpp _ZantrelSDK_Slim/storage/Store.h)
  put(_ZantrelSDK_Slim/storage/Store.cpp _ZantrelSDK_Slim/analytics/Events.h)
  set(expected
    "include cycle between folders: _ZantrelSDK_Slim/analytics -> _ZantrelSDK_Slim/storage -> _ZantrelSDK_Slim/analytics"
    "_ZantrelSDK_Slim/analytics/Events.cpp includes _ZantrelSDK_Slim/storage/Store.h"
    "_ZantrelSDK_Slim/storage/Store.cpp includes _ZantrelSDK_Slim/analytics/Events.h")
elseif(CASE STREQUAL "cycle_through_three_game_folders")
  put(game/gameplay/Pair.h game/flow/Session.h)
  put(game/screens/Hud.h game/gameplay/Pair.h)
  put(game/flow/Session.cpp game/screens/Hud.h)
  set(expected
    "include cycle between folders: game/flow -> game/screens -> game/gameplay -> game/flow"
    "game/flow/Session.cpp includes game/screens/Hud.h"
    "game/screens/Hud.h includes game/gameplay/Pair.h"
    "game/gameplay/Pair.h includes game/flow/Session.h")
elseif(CASE STREQUAL "engine_includes_the_kit")
  put(engine/core/World.cpp _ZantrelSDK_Slim/core/Singleton.h)
  set(expected "engine/core/World.cpp includes _ZantrelSDK_Slim/core/Singleton.h: the engine includes nothing above it")
elseif(CASE STREQUAL "kit_includes_the_game")
  put(_ZantrelSDK_Slim/storage/Store.cpp game/flow/Session.h)
  set(expected "_ZantrelSDK_Slim/storage/Store.cpp includes game/flow/Session.h: the kit includes only the engine below it")
elseif(CASE STREQUAL "game_includes_the_tests")
  put(game/flow/Session.cpp tests/support/TempDir.h)
  set(expected "game/flow/Session.cpp includes tests/support/TempDir.h: the game includes only the kit and the engine below it")
elseif(CASE STREQUAL "folder_includes_one_it_does_not_link")
  # No cycle, and the layers hold: only the links say that game/flow may not use the physics.
  put(engine/physics/Body.h engine/core/Object.h)
  put(game/flow/Session.cpp game/flow/Session.h engine/physics/Body.h)
  set(expected "game/flow/Session.cpp includes engine/physics/Body.h: game/flow does not link engine/physics")
else()
  message(FATAL_ERROR "no case named '${CASE}'")
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" -DROOT=${SCRATCH} -DLINKS=${SCRATCH}/links.cmake
                        -P "${CHECK}"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
message("${out}")
if(expect_failure AND status EQUAL 0)
  message(FATAL_ERROR "the check passed a tree that breaks an arrow")
elseif(NOT expect_failure AND NOT status EQUAL 0)
  message(FATAL_ERROR "the check failed a tree whose arrows hold")
endif()
# The check's message is wrapped by CMake: compare with the line breaks and indents taken out.
string(REGEX REPLACE "[\n ]+" " " flat "${out}")
foreach(line IN LISTS expected)
  string(FIND "${flat}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the check did not say: ${line}")
  endif()
endforeach()
