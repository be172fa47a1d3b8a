# Configures, builds, runs and installs the host project in this folder with
# CI=true, as a host's CI would, and fails unless the guest stayed a guest: it
# built beside targets of the same names, added no -Werror to any compile,
# and put no file of its own into the host's install.
# In a cross build, TOOLCHAIN is the toolchain file and EMULATOR the command
# that runs the host's program.
#   cmake -DSOURCE=... -DBINARY=... -DGENERATOR=... -DCXX=... [-DCXX_FLAGS=...]
#         [-DLINK_FLAGS=...] [-DTOOLCHAIN=...] [-DEMULATOR=...] -P check.cmake
get_filename_component(project_root "${SOURCE}/../.." ABSOLUTE)
set(prefix "${BINARY}/installed")
file(REMOVE_RECURSE "${BINARY}")

function(run what)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env CI=true ${ARGN}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed:\n${output}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

set(toolchain "")
if(TOOLCHAIN)
  set(toolchain "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}")
endif()
run("configuring the host" ${CMAKE_COMMAND} -S "${SOURCE}" -B "${BINARY}" -G "${GENERATOR}"
  ${toolchain} "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
  "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
  "-DCOMPOUND_SOURCE_DIR=${project_root}")
run("building the host" ${CMAKE_COMMAND} --build "${BINARY}")
run("running the host" ${EMULATOR} "${BINARY}/host")
if(NOT output STREQUAL "guest and host 42\n")
  message(FATAL_ERROR "the host printed: ${output}")
endif()

file(READ "${BINARY}/compile_commands.json" commands)
if(commands MATCHES "-Werror|/WX")
  message(FATAL_ERROR "the guest imposed warnings as errors on the host")
endif()
if(NOT commands MATCHES "utilities/src/text.cpp")
  message(FATAL_ERROR "the guest's library was not compiled")
endif()

run("installing the host" ${CMAKE_COMMAND} --install "${BINARY}" --prefix "${prefix}")
file(GLOB_RECURSE installed RELATIVE "${prefix}" "${prefix}/*")
if(NOT installed STREQUAL "bin/host")
  message(FATAL_ERROR "the host's install holds more than its own program: ${installed}")
endif()
