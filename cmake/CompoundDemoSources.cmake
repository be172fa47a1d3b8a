# The demonstration is built from the sources of three targets, which take
# them from the one list of its files, demo-sources.txt beside this file; the
# learner's tools read that list too. Anything else in CMake that builds or
# copies the demonstration (a program for gdb, the experiments) asks here.

set(COMPOUND_DEMO_TARGETS compound_demo_driver compound_demo compound_utilities)
set(COMPOUND_DEMO_SOURCE_LIST ${CMAKE_CURRENT_LIST_DIR}/demo-sources.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${COMPOUND_DEMO_SOURCE_LIST})

# compound_listed_sources(<out-var> <target>): the absolute paths of the files
# that the list gives <target>, in the list's order.
function(compound_listed_sources out target)
  file(STRINGS ${COMPOUND_DEMO_SOURCE_LIST} lines REGEX "^[^#]")
  set(paths "")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "^([A-Za-z0-9_]+)[ \t]+([^ \t]+)$" matched "${line}")
    if(NOT matched)
      message(FATAL_ERROR "${COMPOUND_DEMO_SOURCE_LIST}: \"${line}\" is not TARGET PATH")
    endif()
    if(CMAKE_MATCH_1 STREQUAL target)
      get_filename_component(root ${CMAKE_CURRENT_FUNCTION_LIST_DIR} DIRECTORY)
      list(APPEND paths ${root}/${CMAKE_MATCH_2})
    endif()
  endforeach()
  if(NOT paths)
    message(FATAL_ERROR "${COMPOUND_DEMO_SOURCE_LIST} lists no file of ${target}")
  endif()
  set(${out} "${paths}" PARENT_SCOPE)
endfunction()

# compound_target_sources(<out-var> <target>...): the absolute paths of every
# file that the targets list, headers included, in the targets' order.
function(compound_target_sources out)
  set(paths "")
  foreach(target IN LISTS ARGN)
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
      if(source MATCHES "\\$<")
        message(FATAL_ERROR "${target} lists a generated source (${source}): compound_target_sources cannot copy it")
      endif()
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${dir}" NORMALIZE OUTPUT_VARIABLE path)
      list(APPEND paths "${path}")
    endforeach()
  endforeach()
  set(${out} "${paths}" PARENT_SCOPE)
endfunction()

# compound_demo_sources(<out-var>): the same for the whole demonstration.
function(compound_demo_sources out)
  compound_target_sources(paths ${COMPOUND_DEMO_TARGETS})
  set(${out} "${paths}" PARENT_SCOPE)
endfunction()
