# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# The boundaries that keep the game portable and the layers reading top-down:
# - only the window host (src/hosts/sdl) includes SDL;
# - nothing below the hosts includes one: the platform layer, the game and the photos reach a
#   host only through platform/host.hpp;
# - the photos' core includes none of the game's screens (menus, frame, puzzle): the converter
#   is built without them;
# - game code (frame, puzzle, pictures, menus, savefile, pointer) reaches files, the clock, the
#   terminal and the program's end only through the platform layer, never through the C library;
# - in the platform layer only the *_posix.cpp and *_windows.cpp files (behind os.hpp) know the
#   operating system: the shared files include none of its headers and never ask which system
#   they run on.
# ROOT is the tree to check (its src/ folder). With SOURCE, PLANT (a file under src/) and LINE,
# the tree is first made as a copy of SOURCE's src/ with LINE added to PLANT: the check must then
# refuse that file.
if(PLANT)
  file(REMOVE_RECURSE ${ROOT}/src)
  file(COPY ${SOURCE}/src DESTINATION ${ROOT})
  file(APPEND ${ROOT}/${PLANT} "${LINE}\n")
endif()
file(GLOB_RECURSE files ${ROOT}/src/*.cpp ${ROOT}/src/*.hpp ${ROOT}/src/*.h)
set(include "#[ \t]*include[ \t]*")
set(bad "")
foreach(f ${files})
  file(RELATIVE_PATH rel ${ROOT} ${f})
  if(NOT rel MATCHES "^src/hosts/sdl/")
    file(STRINGS ${f} lines REGEX "${include}[<\"]SDL")
    if(lines)
      list(APPEND bad "${rel}: includes SDL")
    endif()
  endif()
  if(NOT rel MATCHES "^src/hosts/")
    file(STRINGS ${f} lines REGEX "${include}[<\"](hosts/|emscripten)")
    if(lines)
      list(APPEND bad "${rel}: ${lines} (a host sits above: reach it through platform/host.hpp)")
    endif()
  endif()
  if(rel MATCHES "^src/photos/")
    file(STRINGS ${f} lines REGEX "${include}[<\"](menus|frame|puzzle)/")
    if(lines)
      list(APPEND bad "${rel}: ${lines} (the photos include none of the game's screens)")
    endif()
  endif()
  if(rel MATCHES "^src/(frame|puzzle|pictures|menus|savefile|pointer)/")
    file(STRINGS ${f} lines REGEX
      "${include}<(cstdio|stdio\\.h|fstream|iostream|filesystem|ctime|time\\.h|chrono|cstdlib|stdlib\\.h|thread|dirent\\.h|unistd\\.h|fcntl\\.h|sys/[a-z]+\\.h)>")
    if(lines)
      list(APPEND bad "${rel}: ${lines} (call the platform layer instead)")
    endif()
  endif()
  if(rel MATCHES "^src/platform/[^/]+$" AND NOT rel MATCHES "_(posix|windows)\\.cpp$")
    file(STRINGS ${f} lines REGEX
      "(${include}<(dirent\\.h|unistd\\.h|fcntl\\.h|sys/[a-z]+\\.h|windows\\.h|io\\.h)>)|(#[ \t]*(if|ifdef|ifndef|elif).*(_WIN32|__unix__|__linux__|__APPLE__|_POSIX))")
    if(lines)
      list(APPEND bad "${rel}: ${lines} (belongs in a *_posix.cpp or *_windows.cpp file)")
    endif()
  endif()
endforeach()
if(bad)
  # Indented lines are printed as they are, never wrapped.
  string(REPLACE ";" "\n  " bad "${bad}")
  message(FATAL_ERROR "Boundary broken:\n  ${bad}")
endif()
message(STATUS "Boundaries kept in ${ROOT}/src")
