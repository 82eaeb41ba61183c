# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# What Explorer shows of a Windows program (its version resource) and, for the window program,
# the manifest Windows reads before it starts it: asInvoker, per-monitor DPI awareness and the
# Windows versions it was tried on. Each resource script is written into the build folder from
# the project's version.
#   MirakoWindowsResources(TARGET "File description" [MANIFEST] [ICON file.ico])
function(MirakoWindowsResources target description)
  cmake_parse_arguments(PARSE_ARGV 2 arg "MANIFEST" "ICON" "")
  set(major ${PROJECT_VERSION_MAJOR})
  string(REGEX REPLACE "^0+([0-9])" "\\1" minor "${PROJECT_VERSION_MINOR}")
  set(rc ${PROJECT_BINARY_DIR}/${target}-resources.rc)
  set(text "#include <winver.h>\n")
  if(arg_ICON)
    string(APPEND text "1 ICON \"${arg_ICON}\"\n")
  endif()
  if(arg_MANIFEST)
    string(APPEND text "1 24 \"${PROJECT_SOURCE_DIR}/packaging/windows/mirako.manifest\"\n")
  endif()
  string(APPEND text "VS_VERSION_INFO VERSIONINFO
FILEVERSION ${major},${minor},0,0
PRODUCTVERSION ${major},${minor},0,0
FILEFLAGSMASK VS_FFI_FILEFLAGSMASK
FILEFLAGS 0
FILEOS VOS_NT_WINDOWS32
FILETYPE VFT_APP
FILESUBTYPE VFT2_UNKNOWN
BEGIN
  BLOCK \"StringFileInfo\"
  BEGIN
    BLOCK \"040904B0\"
    BEGIN
      VALUE \"CompanyName\", \"The MIRAKO developers\"
      VALUE \"FileDescription\", \"${description}\"
      VALUE \"FileVersion\", \"${PROJECT_VERSION}\"
      VALUE \"InternalName\", \"${target}\"
      VALUE \"LegalCopyright\", \"2026 The MIRAKO developers, GPL-3.0-or-later\"
      VALUE \"OriginalFilename\", \"${target}.exe\"
      VALUE \"ProductName\", \"MIRAKO\"
      VALUE \"ProductVersion\", \"${PROJECT_VERSION}\"
    END
  END
  BLOCK \"VarFileInfo\"
  BEGIN
    VALUE \"Translation\", 0x409, 1200
  END
END
")
  file(CONFIGURE OUTPUT ${rc} CONTENT "${text}")
  set(depends "")
  if(arg_MANIFEST)
    list(APPEND depends ${PROJECT_SOURCE_DIR}/packaging/windows/mirako.manifest)
  endif()
  if(arg_ICON)
    list(APPEND depends ${arg_ICON})
  endif()
  if(depends)
    set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${depends}")
  endif()
  target_sources(${target} PRIVATE ${rc})
endfunction()
