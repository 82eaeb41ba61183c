# The boundaries that keep the game portable:
# - only the SDL backend includes SDL;
# - game code (frame, puzzle, pictures, menus, savefile, pointer) reaches files, the clock, the
#   terminal and the program's end only through the platform layer, never through the C library.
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
endforeach()
if(bad)
  string(REPLACE ";" "\n" bad "${bad}")
  message(FATAL_ERROR "Boundary broken:\n${bad}")
endif()
