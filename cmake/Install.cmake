# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# What `cmake --install` adds beside the programs: the bundled pictures, the man pages, and a
# desktop launcher that runs the game in a picture folder of the player's own.
file(GLOB MIRAKO_BUNDLED_PICTURES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/pictures/*.PCX ${PROJECT_SOURCE_DIR}/pictures/*.SCR)
install(FILES ${MIRAKO_BUNDLED_PICTURES} DESTINATION ${CMAKE_INSTALL_DATADIR}/mirako/pictures)
if(EXISTS ${PROJECT_SOURCE_DIR}/pictures/SOURCES.md)
  install(FILES ${PROJECT_SOURCE_DIR}/pictures/SOURCES.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# The game's man pages name the bundled pictures' folder under the prefix configured.
foreach(page mirako.6 mirako-launch.6)
  file(READ ${PROJECT_SOURCE_DIR}/man/${page} MIRAKO_MAN6)
  string(REPLACE "/usr/local/share/mirako/pictures" "${CMAKE_INSTALL_FULL_DATADIR}/mirako/pictures"
    MIRAKO_MAN6 "${MIRAKO_MAN6}")
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/man/${page} CONTENT "${MIRAKO_MAN6}" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/man/${page})
endforeach()
install(FILES ${PROJECT_BINARY_DIR}/man/mirako.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
if(MIRAKO_SDL)
  install(FILES ${PROJECT_BINARY_DIR}/man/mirako-launch.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/man/mirako-script.1 ${PROJECT_SOURCE_DIR}/man/mirako-convert.1
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

if(MIRAKO_SDL)
  install(PROGRAMS ${PROJECT_SOURCE_DIR}/desktop/mirako-launch DESTINATION ${MIRAKO_GAME_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/desktop/mirako.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/desktop/mirako.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  # The software centres' description of the game, with the project's version.
  file(READ ${PROJECT_SOURCE_DIR}/packaging/mirako.metainfo.xml MIRAKO_METAINFO)
  string(REPLACE "@MIRAKO_VERSION@" "${PROJECT_VERSION}" MIRAKO_METAINFO "${MIRAKO_METAINFO}")
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/org.mirako.Mirako.metainfo.xml CONTENT "${MIRAKO_METAINFO}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/mirako.metainfo.xml)
  install(FILES ${PROJECT_BINARY_DIR}/org.mirako.Mirako.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()
