# The demonstration is built from the sources of three targets. Their own
# source lists are the one list of its files; anything else that builds or
# copies the demonstration (a program for gdb, the experiments) asks here.

set(COMPOUND_DEMO_TARGETS compound_demo_driver compound_demo compound_utilities)

# compound_demo_sources(<out-var>): the absolute paths of every file that the
# three targets list, headers included, in the targets' order.
function(compound_demo_sources out)
  set(paths "")
  foreach(target IN LISTS COMPOUND_DEMO_TARGETS)
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
      if(source MATCHES "\\$<")
        message(FATAL_ERROR "${target} lists a generated source (${source}): compound_demo_sources cannot copy it")
      endif()
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${dir}" NORMALIZE OUTPUT_VARIABLE path)
      list(APPEND paths "${path}")
    endforeach()
  endforeach()
  set(${out} "${paths}" PARENT_SCOPE)
endfunction()

# compound_demo_include_dirs(<out-var>): the absolute include folders those
# sources are compiled with, as they are in this build tree.
function(compound_demo_include_dirs out)
  set(dirs "")
  foreach(target IN LISTS COMPOUND_DEMO_TARGETS)
    get_property(includes TARGET ${target} PROPERTY INCLUDE_DIRECTORIES)
    foreach(include IN LISTS includes)
      if(include MATCHES "^\\$<INSTALL_INTERFACE:")
        continue()
      endif()
      string(REGEX REPLACE "^\\$<BUILD_INTERFACE:(.*)>$" "\\1" include "${include}")
      list(APPEND dirs "${include}")
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  set(${out} "${dirs}" PARENT_SCOPE)
endfunction()
