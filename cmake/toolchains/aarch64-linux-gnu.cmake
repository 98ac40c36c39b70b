# Cross build for 64-bit ARM Linux (the phones' CPU) with Debian's cross compiler, against the
# :arm64 development packages (.ci/deps-arm64.sh installs both). Programs built here run under
# qemu's user mode: ctest and gtest's discovery start them through the emulator, and programs they
# start in turn (gravok-sim, the crash children, assetgen from the build) go through the kernel's
# binfmt_misc hook. Plain qemu-aarch64: with -L the sysroot's and the :arm64 packages' C libraries
# would mix and programs hang at their first thread.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(GRAVOK_CROSS_TRIPLE aarch64-linux-gnu)

set(CMAKE_C_COMPILER ${GRAVOK_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${GRAVOK_CROSS_TRIPLE}-g++)

find_program(GRAVOK_QEMU_AARCH64 qemu-aarch64)
if(GRAVOK_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${GRAVOK_QEMU_AARCH64})
endif()

# Debian's multiarch layout: the :arm64 libraries live in /usr/lib/aarch64-linux-gnu and share
# /usr/include with the host's, so the root stays / and the library architecture picks them.
set(CMAKE_LIBRARY_ARCHITECTURE ${GRAVOK_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH /usr/${GRAVOK_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
# Only the :arm64 .pc files: the host's would hand out x86-64 library paths.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${GRAVOK_CROSS_TRIPLE}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
