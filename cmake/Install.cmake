# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# What `cmake --install` adds beside the programs: the bundled pictures, the man pages, and a
# desktop launcher that runs the game in a picture folder of the player's own.
file(GLOB MIRAKO_BUNDLED_PICTURES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/pictures/*.PCX ${PROJECT_SOURCE_DIR}/pictures/*.SCR)
install(FILES ${MIRAKO_BUNDLED_PICTURES} DESTINATION ${CMAKE_INSTALL_DATADIR}/mirako/pictures)
install(FILES ${PROJECT_SOURCE_DIR}/NEWS DESTINATION ${CMAKE_INSTALL_DOCDIR})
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
  # The icon at the sizes menus and software centres take a bitmap in, drawn from the SVG.
  find_program(MIRAKO_RSVG rsvg-convert REQUIRED)
  foreach(px 48 128 256)
    set(png ${PROJECT_BINARY_DIR}/icons/${px}/mirako.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/icons/${px}
      COMMAND ${MIRAKO_RSVG} -w ${px} -h ${px} -o ${png} ${PROJECT_SOURCE_DIR}/desktop/mirako.svg
      DEPENDS ${PROJECT_SOURCE_DIR}/desktop/mirako.svg VERBATIM)
    list(APPEND MIRAKO_ICON_PNGS ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${px}x${px}/apps)
  endforeach()
  add_custom_target(mirako-icons ALL DEPENDS ${MIRAKO_ICON_PNGS})

  # The software centres' description of the game, with the project's version, and the release's
  # date and notes from NEWS, whose first entry must be this version.
  file(STRINGS ${PROJECT_SOURCE_DIR}/NEWS MIRAKO_NEWS)
  set(MIRAKO_RELEASE_DATE "")
  set(MIRAKO_RELEASE_NOTES "")
  foreach(line ${MIRAKO_NEWS})
    if(line MATCHES "^([0-9][^ ]*) \\(([0-9-]+)\\)$")
      if(MIRAKO_RELEASE_DATE)
        break()
      endif()
      if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
        message(FATAL_ERROR "NEWS begins with release ${CMAKE_MATCH_1}, not ${PROJECT_VERSION}")
      endif()
      set(MIRAKO_RELEASE_DATE ${CMAKE_MATCH_2})
    elseif(MIRAKO_RELEASE_DATE AND line MATCHES "^- (.*)$")
      string(APPEND MIRAKO_RELEASE_NOTES "          <li>${CMAKE_MATCH_1}")
    elseif(MIRAKO_RELEASE_DATE AND line MATCHES "^  +(.*)$")
      string(APPEND MIRAKO_RELEASE_NOTES " ${CMAKE_MATCH_1}")
    endif()
  endforeach()
  string(REGEX REPLACE "          <li>" "</li>\n          <li>" MIRAKO_RELEASE_NOTES "${MIRAKO_RELEASE_NOTES}")
  string(REGEX REPLACE "^</li>\n" "" MIRAKO_RELEASE_NOTES "${MIRAKO_RELEASE_NOTES}")
  if(NOT MIRAKO_RELEASE_NOTES)
    message(FATAL_ERROR "NEWS has no entry for ${PROJECT_VERSION}")
  endif()
  set(MIRAKO_RELEASE_NOTES "        <ul>\n${MIRAKO_RELEASE_NOTES}</li>\n        </ul>")
  file(READ ${PROJECT_SOURCE_DIR}/packaging/mirako.metainfo.xml MIRAKO_METAINFO)
  string(REPLACE "@MIRAKO_VERSION@" "${PROJECT_VERSION}" MIRAKO_METAINFO "${MIRAKO_METAINFO}")
  string(REPLACE "@MIRAKO_RELEASE_DATE@" "${MIRAKO_RELEASE_DATE}" MIRAKO_METAINFO "${MIRAKO_METAINFO}")
  string(REPLACE "@MIRAKO_RELEASE_NOTES@" "${MIRAKO_RELEASE_NOTES}" MIRAKO_METAINFO "${MIRAKO_METAINFO}")
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/org.mirako.Mirako.metainfo.xml CONTENT "${MIRAKO_METAINFO}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/packaging/mirako.metainfo.xml ${PROJECT_SOURCE_DIR}/NEWS)
  install(FILES ${PROJECT_BINARY_DIR}/org.mirako.Mirako.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()
