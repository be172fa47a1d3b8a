# Shared by the Linux cross toolchains in this folder: Debian's cross g++ for
# COMPOUND_CROSS_TRIPLE (g++-<triple>), linked statically so that qemu-user
# runs the programs without a target sysroot, and run by qemu-<processor>.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${COMPOUND_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${COMPOUND_CROSS_TRIPLE}-g++)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

find_program(COMPOUND_QEMU qemu-${CMAKE_SYSTEM_PROCESSOR})
if(NOT COMPOUND_QEMU)
  message(FATAL_ERROR "qemu-${CMAKE_SYSTEM_PROCESSOR} not found: install it (Debian: qemu-user)")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${COMPOUND_QEMU})

# Libraries, headers and packages of the target only; programs of the host.
# Packages built elsewhere for the target are given by <Package>_DIR, or by
# adding their install prefix to CMAKE_FIND_ROOT_PATH.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${COMPOUND_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
