# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# The boundaries that keep the game portable:
# - only the SDL backend includes SDL;
# - game code (frame, puzzle, pictures, menus, savefile, pointer) reaches files, the clock, the
#   terminal and the program's end only through the platform layer, never through the C library;
# - in the platform layer only the *_posix.cpp and *_windows.cpp files (behind os.hpp) and the
#   hosts know the operating system: the shared files include none of its headers and never ask
#   which system they run on.
file(GLOB_RECURSE files ${ROOT}/src/*.cpp ${ROOT}/src/*.hpp)
set(bad "")
foreach(f ${files})
  if(f MATCHES "/host_sdl/")
    continue()
  endif()
  file(STRINGS ${f} lines REGEX "#[ \t]*include[ \t]*[<\"]SDL")
  if(lines)
    list(APPEND bad "${f}: includes SDL")
  endif()
  if(f MATCHES "/src/(frame|puzzle|pictures|menus|savefile|pointer)/")
    file(STRINGS ${f} lines REGEX
      "#[ \t]*include[ \t]*<(cstdio|stdio\\.h|fstream|iostream|filesystem|ctime|time\\.h|chrono|cstdlib|stdlib\\.h|thread|dirent\\.h|unistd\\.h|fcntl\\.h|sys/[a-z]+\\.h)>")
    if(lines)
      list(APPEND bad "${f}: ${lines} (call the platform layer instead)")
    endif()
  endif()
  if(f MATCHES "/src/platform/[^/]+$" AND NOT f MATCHES "_(posix|windows)\\.cpp$")
    file(STRINGS ${f} lines REGEX
      "(#[ \t]*include[ \t]*<(dirent\\.h|unistd\\.h|fcntl\\.h|sys/[a-z]+\\.h|windows\\.h|io\\.h)>)|(#[ \t]*(if|ifdef|ifndef|elif).*(_WIN32|__unix__|__linux__|__APPLE__|_POSIX))")
    if(lines)
      list(APPEND bad "${f}: ${lines} (belongs in a *_posix.cpp or *_windows.cpp file)")
    endif()
  endif()
endforeach()
if(bad)
  string(REPLACE ";" "\n" bad "${bad}")
  message(FATAL_ERROR "Boundary broken:\n${bad}")
endif()
