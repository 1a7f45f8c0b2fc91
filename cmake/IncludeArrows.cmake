# The include arrows between folders, checked on every build:
#
#   cmake -DROOT=<source folder> [-DLINKS=<folder links>] [-DSTAMP=<file to touch when they hold>]
#         -P IncludeArrows.cmake
#
# - The layers point down: the engine includes nothing of the kit or the game, the kit includes
#   the engine, the game includes the kit and the engine. None includes app/, tests/, tools/ or
#   bench/.
# - Within the layers no folder reaches itself again through the includes of other folders: the
#   folders form no cycle, each being one library that links only those below it.
# - Given LINKS (the build writes it: a `list(APPEND links_<folder> <folder>...)` line per library
#   with the folders it links, directly or through others), a folder includes only headers of
#   folders it links, so the include arrows are the link arrows.
#
# An include is a quoted one whose path starts with one of the source folders above; angle
# includes and other quoted ones (system and third-party headers) are not arrows. Every broken
# rule is reported with the includes that break it, and the script fails.

cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED ROOT)
  message(FATAL_ERROR
    "usage: cmake -DROOT=<source folder> [-DLINKS=<file>] [-DSTAMP=<file>] -P IncludeArrows.cmake")
endif()
if(DEFINED LINKS)
  include("${LINKS}")
endif()

set(layers engine _ZantrelSDK_Slim game)
set(above app tests tools bench)
# What each layer may include besides itself, and how the rule reads.
set(allowed_engine "")
set(allowed__ZantrelSDK_Slim engine)
set(allowed_game _ZantrelSDK_Slim engine)
set(rule_engine "the engine includes nothing above it")
set(rule__ZantrelSDK_Slim "the kit includes only the engine below it")
set(rule_game "the game includes only the kit and the engine below it")

set(problems "")
set(nodes "")
foreach(layer IN LISTS layers)
  file(GLOB_RECURSE files RELATIVE "${ROOT}" "${ROOT}/${layer}/*.h" "${ROOT}/${layer}/*.cpp")
  list(SORT files)
  foreach(file IN LISTS files)
    get_filename_component(from "${file}" DIRECTORY)
    list(APPEND nodes "${from}")
    file(STRINGS "${ROOT}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" included "${line}")
      string(REGEX MATCH "^[^/]+" top "${included}")
      if(top IN_LIST above OR (top IN_LIST layers AND NOT top STREQUAL layer
                                AND NOT top IN_LIST allowed_${layer}))
        string(APPEND problems "\n  ${file} includes ${included}: ${rule_${layer}}")
        continue()
      endif()
      if(NOT top IN_LIST layers)
        continue()
      endif()
      get_filename_component(to "${included}" DIRECTORY)
      if(to STREQUAL from)
        continue()
      endif()
      if(DEFINED "links_${from}" AND NOT to IN_LIST "links_${from}")
        string(APPEND problems "\n  ${file} includes ${included}: ${from} does not link ${to}")
      endif()
      if(NOT DEFINED "seen_${from}+${to}")
        set("seen_${from}+${to}" "${file} includes ${included}")
        list(APPEND "edges_${from}" "${to}")
      endif()
    endforeach()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES nodes)

# Which folders each folder reaches through includes, one breadth-first walk per folder.
foreach(node IN LISTS nodes)
  set(queue ${edges_${node}})
  set(reached "")
  while(queue)
    list(POP_FRONT queue next)
    if(NOT next IN_LIST reached)
      list(APPEND reached "${next}")
      list(APPEND queue ${edges_${next}})
    endif()
  endwhile()
  set("reach_${node}" "${reached}")
endforeach()

# The shortest walk from `start` back to itself, as a list of folders beginning with `start`.
function(shortest_cycle start out)
  set(queue ${edges_${start}})
  foreach(next IN LISTS queue)
    set("parent_${next}" "${start}")
  endforeach()
  set(visited ${queue})
  while(queue)
    list(POP_FRONT queue node)
    if(node STREQUAL start)
      break()
    endif()
    foreach(next IN LISTS edges_${node})
      if(NOT next IN_LIST visited)
        list(APPEND visited "${next}")
        list(APPEND queue "${next}")
        set("parent_${next}" "${node}")
      endif()
    endforeach()
  endwhile()
  set(walk "${start}")
  set(node "${parent_${start}}")
  while(NOT node STREQUAL start)
    list(PREPEND walk "${node}")
    set(node "${parent_${node}}")
  endwhile()
  list(PREPEND walk "${start}")
  set(${out} "${walk}" PARENT_SCOPE)
endfunction()

# Each group of folders that reach one another is reported once, with one cycle through it.
set(reported "")
foreach(node IN LISTS nodes)
  if(node IN_LIST reported OR NOT node IN_LIST reach_${node})
    continue()
  endif()
  set(group "${node}")
  foreach(other IN LISTS reach_${node})
    if(NOT other STREQUAL node AND node IN_LIST reach_${other})
      list(APPEND group "${other}")
    endif()
  endforeach()
  list(APPEND reported ${group})
  shortest_cycle("${node}" walk)
  list(JOIN walk " -> " shown)
  string(APPEND problems "\n  include cycle between folders: ${shown}")
  list(LENGTH walk count)
  math(EXPR last "${count} - 2")
  foreach(i RANGE ${last})
    math(EXPR j "${i} + 1")
    list(GET walk ${i} from)
    list(GET walk ${j} to)
    string(APPEND problems "\n    ${seen_${from}+${to}}")
  endforeach()
  list(LENGTH group members)
  if(members GREATER_EQUAL count)
    list(SORT group)
    list(JOIN group ", " all)
    string(APPEND problems "\n    (${members} folders reach one another: ${all})")
  endif()
endforeach()

if(problems)
  message(FATAL_ERROR "Include arrows broken (cmake/IncludeArrows.cmake):${problems}")
endif()
if(DEFINED STAMP)
  file(TOUCH "${STAMP}")
endif()
