# Installing both programs as a desktop game: the programs, their pictures and shipped levels,
# the desktop entries, icons, AppStream data, manual pages and documentation, in the places
# GNUInstallDirs names; and the Debian package CPack builds from the same rules.
# The programs find their data at <prefix>/share/zarvo-krenith from their own folder, so any
# prefix works (src/host/gamedir.cpp).
set(ZK_PACKAGE zarvo-krenith)
set(ZK_APP_ID org.zarvo_krenith)  # desktop ids, icon names and the AppStream component
set(ZK_HOMEPAGE "https://zarvo-krenith.org/")
set(ZK_DATA_DIR ${CMAKE_INSTALL_DATADIR}/${ZK_PACKAGE})
set(ZK_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${ZK_PACKAGE})
set(zk_out ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${zk_out})

install(TARGETS zkgame zkedit zkthumb RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The libretro cores and their information files, where Debian's frontend looks for them.
if(TARGET zkgame_libretro)
  install(TARGETS zkgame_libretro zkedit_libretro LIBRARY DESTINATION ${ZK_LIBRETRO_CORE_DIR})
  install(FILES ${CMAKE_BINARY_DIR}/src/host/libretro/zkgame_libretro.info
                ${CMAKE_BINARY_DIR}/src/host/libretro/zkedit_libretro.info
          DESTINATION ${ZK_LIBRETRO_INFO_DIR})
endif()
# The pictures and levels the build made (zk_assets), without the contact sheet.
install(DIRECTORY ${CMAKE_BINARY_DIR}/assets/ DESTINATION ${ZK_DATA_DIR}
        FILES_MATCHING PATTERN "*.pcx" PATTERN "zklevel.*")

install(FILES ${CMAKE_SOURCE_DIR}/packaging/${ZK_APP_ID}.zkgame.desktop
              ${CMAKE_SOURCE_DIR}/packaging/${ZK_APP_ID}.zkedit.desktop
              ${CMAKE_SOURCE_DIR}/packaging/${ZK_APP_ID}.zkgame.level.desktop
              ${CMAKE_SOURCE_DIR}/packaging/${ZK_APP_ID}.zkedit.level.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# Level files on the desktop: their type (by name), the two hidden entries above that open
# one (play it alone, or keep it and edit it), and the thumbnailer that draws each.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${ZK_APP_ID}.level.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${ZK_APP_ID}.level.thumbnailer
        DESTINATION ${CMAKE_INSTALL_DATADIR}/thumbnailers)
# Installed straight into a prefix (not a staging root, as the package's), the desktop learns
# of the type at once; a package's install has its triggers do the same.
install(CODE "
  find_program(zk_update_mime update-mime-database)
  if(zk_update_mime AND \"\$ENV{DESTDIR}\" STREQUAL \"\")
    execute_process(COMMAND \${zk_update_mime} \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/mime\")
  endif()")
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${ZK_APP_ID}.zkgame.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icons, drawn by zkart from the game's art.
if(TARGET zkart)
  add_custom_command(OUTPUT ${zk_out}/icons/.stamp
                     COMMAND zkart --icons ${CMAKE_SOURCE_DIR}/assets ${zk_out}/icons
                     COMMAND ${CMAKE_COMMAND} -E touch ${zk_out}/icons/.stamp
                     DEPENDS zkart ${CMAKE_SOURCE_DIR}/assets/enemy.txt
                             ${CMAKE_SOURCE_DIR}/assets/palette.txt
                     COMMENT "Drawing the desktop icons")
  add_custom_target(zk_icons ALL DEPENDS ${zk_out}/icons/.stamp)
  install(DIRECTORY ${zk_out}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor
          FILES_MATCHING PATTERN "*.png" PATTERN "web" EXCLUDE)
endif()

# Manual pages and the Debian changelog go compressed, as Debian keeps them (gzip -n: the
# same bytes on every build). zkman makes each page as installed: the project's version in
# place of @ZK_VERSION@ alone (the pages' tables keep their '@' separators), the programs'
# options and host.cfg's settings from the host's settings table.
find_program(ZK_GZIP gzip REQUIRED)
set(zk_man_pages man/zkgame.6 man/zkedit.6 man/zkthumb.6 man/zkrent.cfg.5 man/zklevel.5
                  man/zk-host.cfg.5)
set(zk_compressed)
file(MAKE_DIRECTORY ${zk_out}/man)
foreach(source ${zk_man_pages} changelog)
  get_filename_component(name ${source} NAME)
  set(input ${CMAKE_SOURCE_DIR}/packaging/${source})
  if(source MATCHES "^man/")
    string(REGEX REPLACE "\\.[0-9]$" "" program ${name})
    add_custom_command(OUTPUT ${zk_out}/man/${name}
                       COMMAND zkman ${PROJECT_VERSION} ${input} ${zk_out}/man/${name} ${program}
                       DEPENDS zkman ${input}
                       COMMENT "Making the manual page ${name}")
    set(input ${zk_out}/man/${name})
  endif()
  add_custom_command(OUTPUT ${zk_out}/${name}.gz
                     COMMAND ${ZK_GZIP} -9 -n -c ${input} > ${zk_out}/${name}.gz
                     DEPENDS ${input}
                     COMMENT "Compressing ${name}")
  list(APPEND zk_compressed ${zk_out}/${name}.gz)
endforeach()
add_custom_target(zk_compressed_docs ALL DEPENDS ${zk_compressed})
install(FILES ${zk_out}/zkgame.6.gz ${zk_out}/zkedit.6.gz ${zk_out}/zkthumb.6.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${zk_out}/zkrent.cfg.5.gz ${zk_out}/zklevel.5.gz ${zk_out}/zk-host.cfg.5.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man5)

# The licence's text is in copyright (LICENSE again beside it would be a second copy).
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/packaging/copyright
              ${zk_out}/changelog.gz
        DESTINATION ${ZK_DOC_DIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs DESTINATION ${ZK_DOC_DIR})
# What lintian reports that is meant so, each with its reason.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${ZK_PACKAGE})

# make package: a .deb in the build folder (where CPack runs).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${ZK_PACKAGE})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Zarvo Krenith developers")
set(CPACK_PACKAGE_CONTACT "The Zarvo Krenith developers <maintainers@zarvo-krenith.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade shooter from 1999 with its level editor")
set(CPACK_PACKAGE_DESCRIPTION
    "The ship moves along the bottom of a 320x200, 256-colour screen and shoots
at a formation of enemies that drifts across, turns back at the edges and
fires back. Clear every enemy and the ship climbs out to the next level.

The package holds the game (zkgame), its level editor (zkedit) and the
shipped levels. The player's own levels, settings and screenshots are kept
in ~/.local/share/zarvo-krenith, over the shipped ones.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${ZK_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Debian keeps games' programs in /usr/games; the data stays at ../share/zarvo-krenith from
# there, as from bin/.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/packaging/deb_games.cmake)
# The package's timestamps: SOURCE_DATE_EPOCH where the packager sets it, else the date of
# the changelog's newest entry, as Debian's own tools take it, so that two builds of one
# release make the same .deb. CPack reads the variable from its own environment.
file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/changelog zk_signature REGEX "^ -- " LIMIT_COUNT 1)
string(REGEX REPLACE "^ -- .*>  " "" zk_changelog_date "${zk_signature}")
execute_process(COMMAND date -u -d "${zk_changelog_date}" +%s OUTPUT_VARIABLE zk_changelog_epoch
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
configure_file(${CMAKE_SOURCE_DIR}/packaging/cpack_options.cmake.in
               ${zk_out}/cpack_options.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${zk_out}/cpack_options.cmake)
include(CPack)
