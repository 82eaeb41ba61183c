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
# One rule: the files under src/ whose path matches `where` and not `except` (NONE: no
# exception) hold no line matching `forbidden`; a line that does is reported with `why`.
function(rule where except forbidden why)
  foreach(f ${files})
    file(RELATIVE_PATH rel ${ROOT} ${f})
    if(NOT rel MATCHES "${where}" OR (NOT except STREQUAL "NONE" AND rel MATCHES "${except}"))
      continue()
    endif()
    file(STRINGS ${f} lines REGEX "${forbidden}")
    if(lines)
      list(APPEND bad "${rel}: ${lines} (${why})")
    endif()
  endforeach()
  set(bad "${bad}" PARENT_SCOPE)
endfunction()
rule("^src/" "^src/hosts/sdl/" "${include}[<\"]SDL" "only the window host includes SDL")
rule("^src/" "^src/hosts/" "${include}[<\"](hosts/|emscripten)"
  "a host sits above: reach it through platform/host.hpp")
rule("^src/photos/" NONE "${include}[<\"](menus|frame|puzzle)/"
  "the photos include none of the game's screens")
rule("^src/(frame|puzzle|pictures|menus|savefile|pointer)/" NONE
  "${include}<(cstdio|stdio\\.h|fstream|iostream|filesystem|ctime|time\\.h|chrono|cstdlib|stdlib\\.h|thread|dirent\\.h|unistd\\.h|fcntl\\.h|sys/[a-z]+\\.h)>"
  "call the platform layer instead")
rule("^src/platform/[^/]+$" "_(posix|windows)\\.cpp$"
  "(${include}<(dirent\\.h|unistd\\.h|fcntl\\.h|sys/[a-z]+\\.h|windows\\.h|io\\.h)>)|(#[ \t]*(if|ifdef|ifndef|elif).*(_WIN32|__unix__|__linux__|__APPLE__|_POSIX))"
  "belongs in a *_posix.cpp or *_windows.cpp file")
if(bad)
  # Indented lines are printed as they are, never wrapped.
  string(REPLACE ";" "\n  " bad "${bad}")
  message(FATAL_ERROR "Boundary broken:\n  ${bad}")
endif()
message(STATUS "Boundaries kept in ${ROOT}/src")
