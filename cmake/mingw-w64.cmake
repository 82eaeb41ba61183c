# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# Cross build for 64-bit Windows with Debian's mingw-w64 (the posix thread model, which
# std::thread needs). Use: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake ...
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(MIRAKO_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MIRAKO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MIRAKO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MIRAKO_MINGW_TRIPLE}-windres)
set(CMAKE_STRIP ${MIRAKO_MINGW_TRIPLE}-strip)

# Headers and libraries come from the mingw tree and from what is put on CMAKE_PREFIX_PATH
# (the cross-built SDL2); programs (pkg-config, the compilers) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${MIRAKO_MINGW_TRIPLE} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs and tools run under wine on the build machine.
find_program(MIRAKO_WINE NAMES wine wine64)
if(MIRAKO_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${MIRAKO_WINE})
endif()
