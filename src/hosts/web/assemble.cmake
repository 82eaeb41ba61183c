# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# Puts the page together beside the linked mirako.js / mirako.wasm: the page, its manifest and
# icons, the service worker with the build's file list, the bundled pictures; prints the size of
# what every visit downloads.
set(src ${CMAKE_CURRENT_LIST_DIR})
file(MAKE_DIRECTORY ${OUT}/pictures)
set(list "")
set(pictures "")
foreach(p ${PICTURES})
  file(COPY ${p} DESTINATION ${OUT}/pictures)
  get_filename_component(name ${p} NAME)
  string(APPEND list "${name}\n")
  list(APPEND pictures pictures/${name})
endforeach()
file(WRITE ${OUT}/pictures/list.txt "${list}")

# The icons, drawn from the project's own SVG.
foreach(size 192 512)
  execute_process(COMMAND ${RSVG} -w ${size} -h ${size} -o ${OUT}/icon-${size}.png ${SVG}
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "rsvg-convert could not draw icon-${size}.png")
  endif()
endforeach()
# The maskable one: the drawing inside the circle every launcher's mask keeps (four fifths of
# the side), on the theme's blue.
execute_process(COMMAND ${RSVG} -w 320 -h 320 --page-width 512 --page-height 512 --left 96 --top 96
  -b "#0000aa" -o ${OUT}/icon-maskable-512.png ${SVG} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "rsvg-convert could not draw icon-maskable-512.png")
endif()
file(COPY ${src}/manifest.webmanifest DESTINATION ${OUT})
# The page links its licence.
file(COPY ${src}/../../../LICENSE DESTINATION ${OUT})

# The build: a hash of every file the page is made of.
set(sums "")
foreach(f ${src}/index.html ${src}/page.js ${src}/page.css ${src}/sw.js ${src}/manifest.webmanifest
    ${SVG} ${OUT}/mirako.js
    ${OUT}/mirako.wasm ${PICTURES})
  file(SHA256 ${f} h)
  string(APPEND sums "${h}\n")
endforeach()
string(SHA256 build "${sums}")
string(SUBSTRING ${build} 0 16 build)

# The page, its script and its style: no inline script or style, so a strict
# Content-Security-Policy can be sent with it.
foreach(f index.html page.js page.css)
  file(READ ${src}/${f} text)
  string(REPLACE "@MIRAKO_BUILD@" "${build}" text "${text}")
  file(WRITE ${OUT}/${f} "${text}")
endforeach()
# Every file the worker caches, with the hash of its bytes (the first 128 bits of its SHA-256):
# the worker keeps nothing else.
set(files "")
foreach(f index.html page.js page.css mirako.js mirako.wasm manifest.webmanifest icon-192.png
    icon-512.png icon-maskable-512.png pictures/list.txt ${pictures})
  file(SHA256 ${OUT}/${f} h)
  string(SUBSTRING ${h} 0 32 h)
  set(url ${f})
  if(f MATCHES "^(page|mirako)\\.")
    set(url "${f}?v=${build}")
  endif()
  string(APPEND files "['${url}', '${h}'], ")
endforeach()
string(REGEX REPLACE ", $" "" files "${files}")
file(READ ${src}/sw.js worker)
string(REPLACE "@MIRAKO_BUILD@" "${build}" worker "${worker}")
string(REPLACE "@MIRAKO_FILES@" "${files}" worker "${worker}")
file(WRITE ${OUT}/sw.js "${worker}")
file(WRITE ${OUT}/build.txt "${build}\n")

set(sizes "")
foreach(f mirako.js mirako.wasm index.html page.js page.css manifest.webmanifest sw.js)
  execute_process(COMMAND sh -c "gzip -9 <${f} | wc -c" WORKING_DIRECTORY ${OUT}
    OUTPUT_VARIABLE n OUTPUT_STRIP_TRAILING_WHITESPACE)
  list(APPEND sizes ${n})
endforeach()
list(GET sizes 0 js)
list(GET sizes 1 wasm)
list(GET sizes 2 html)
list(GET sizes 3 pagejs)
list(GET sizes 4 css)
list(GET sizes 5 manifest)
list(GET sizes 6 worker)
math(EXPR total "${js} + ${wasm} + ${html} + ${pagejs} + ${css} + ${manifest} + ${worker}")
math(EXPR tenths "${total} * 10 / 1024")
math(EXPR whole "${tenths} / 10")
math(EXPR frac "${tenths} % 10")
message(STATUS "web page: mirako.js ${js} + mirako.wasm ${wasm} + index.html ${html} + page.js ${pagejs} + page.css ${css} + manifest ${manifest} + sw.js ${worker} bytes gzip-compressed = ${whole}.${frac} KiB")
file(WRITE ${OUT}/size.txt "${js} ${wasm} ${html} ${pagejs} ${css} ${manifest} ${worker} ${total}\n")
