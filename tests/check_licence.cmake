# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# Every source file of the project names its licence in its first lines, so a file copied out of
# the tree still says under what terms it may be used.
if(FIXTURE)
  # A tree with one file that lacks the line: the check must refuse it.
  set(line "# SPDX-License-Identifier: GPL-3.0-or-later\n")
  file(WRITE ${ROOT}/CMakeLists.txt "${line}")
  file(WRITE ${ROOT}/Makefile "${line}")
  file(WRITE ${ROOT}/src/licensed.cpp "// SPDX-License-Identifier: GPL-3.0-or-later\n")
  file(WRITE ${ROOT}/src/unlicensed.cpp "// A file without its licence line.\n")
endif()
file(GLOB_RECURSE files RELATIVE ${ROOT}
  ${ROOT}/src/* ${ROOT}/tools/* ${ROOT}/tests/* ${ROOT}/bench/* ${ROOT}/fuzz/* ${ROOT}/scripts/*
  ${ROOT}/cmake/* ${ROOT}/desktop/* ${ROOT}/packaging/*)
list(APPEND files CMakeLists.txt Makefile)
set(bad "")
foreach(f ${files})
  if(NOT f MATCHES "(\\.(cpp|hpp|h|c|js|mjs|sh|py|cmake|html|css)|CMakeLists\\.txt|Makefile|/mirako-launch)$")
    continue()
  endif()
  if(f MATCHES "(^|/)(node_modules|build[^/]*)/")
    continue()
  endif()
  file(STRINGS ${ROOT}/${f} head LIMIT_COUNT 5)
  if(NOT head MATCHES "SPDX-License-Identifier: GPL-3\\.0-or-later")
    list(APPEND bad ${f})
  endif()
endforeach()
if(bad)
  string(REPLACE ";" "\n" bad "${bad}")
  message(FATAL_ERROR "No SPDX-License-Identifier line in the first lines of:\n${bad}")
endif()
