# The demonstration is built from the sources of three targets. Their own
# source lists are the one list of its files; anything else that builds or
# copies the demonstration (a program for gdb, the experiments) asks here.

set(COMPOUND_DEMO_TARGETS compound_demo_driver compound_demo compound_utilities)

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
