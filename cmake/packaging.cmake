# Installation and packages. On Linux: the executable, a desktop entry with
# icons made at build time from the built-in picture, AppStream metadata
# and a manual page, packed by CPack as a .deb. On Windows: a portable
# .zip of the executable and a README.
include(GNUInstallDirs)

if(WIN32)
  install(TARGETS zedudoz RUNTIME DESTINATION .)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/README-windows.txt DESTINATION . RENAME README.txt)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_PACKAGE_FILE_NAME "zedudoz-${PROJECT_VERSION}-windows-x86_64")
else()
  install(TARGETS zedudoz RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/zedudoz.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/io.github.zedudoz.Zedudoz.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/zedudoz.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

  # The icon theme's sizes, resampled from the same picture the window uses.
  if(NOT CMAKE_CROSSCOMPILING)
    add_executable(app_icons tools/app_icons.cpp)
    target_link_libraries(app_icons PRIVATE zedudoz_shell)
    set(ZED_ICON_DIR ${CMAKE_BINARY_DIR}/icons/hicolor)
    set(ZED_ICON_SIZES 16 32 48 64 128 256 512)
    set(ZED_ICON_FILES)
    foreach(size ${ZED_ICON_SIZES})
      list(APPEND ZED_ICON_FILES ${ZED_ICON_DIR}/${size}x${size}/apps/zedudoz.png)
    endforeach()
    add_custom_command(OUTPUT ${ZED_ICON_FILES}
                       COMMAND app_icons ${ZED_ICON_DIR}
                       DEPENDS app_icons ${ZED_ICON_PNG}
                       VERBATIM)
    add_custom_target(app_icon_files ALL DEPENDS ${ZED_ICON_FILES})
    install(DIRECTORY ${ZED_ICON_DIR} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
  endif()

  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Zedudoz developers <zedudoz@localhost>")
  # The libraries the executable links, as dpkg-shlibdeps reads them from it.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # Loaded at run time, not linked: OpenGL (the software renderer serves
  # without it) and the font fontconfig finds first.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1, libegl1, fonts-dejavu-core")
endif()

set(CPACK_PACKAGE_NAME zedudoz)
set(CPACK_PACKAGE_VENDOR "The Zedudoz developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Choose, inspect and convert colors, and pick them from the screen")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
include(CPack)
