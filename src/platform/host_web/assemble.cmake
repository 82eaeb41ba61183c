# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# Puts the page together beside the linked mirako.js / mirako.wasm and prints its download size.
file(COPY ${PAGE} DESTINATION ${OUT})
file(MAKE_DIRECTORY ${OUT}/pictures)
set(list "")
foreach(p ${PICTURES})
  file(COPY ${p} DESTINATION ${OUT}/pictures)
  get_filename_component(name ${p} NAME)
  string(APPEND list "${name}\n")
endforeach()
file(WRITE ${OUT}/pictures/list.txt "${list}")
execute_process(COMMAND sh -c "cat mirako.js | gzip -9 | wc -c; cat mirako.wasm | gzip -9 | wc -c"
  WORKING_DIRECTORY ${OUT} OUTPUT_VARIABLE sizes OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REPLACE "\n" ";" sizes "${sizes}")
list(GET sizes 0 js)
list(GET sizes 1 wasm)
math(EXPR total "${js} + ${wasm}")
math(EXPR tenths "${total} * 10 / 1024")
math(EXPR whole "${tenths} / 10")
math(EXPR frac "${tenths} % 10")
message(STATUS "web page: mirako.js ${js} + mirako.wasm ${wasm} bytes gzip-compressed = ${whole}.${frac} KiB")
file(WRITE ${OUT}/size.txt "${js} ${wasm} ${total}\n")
