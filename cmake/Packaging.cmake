# Install layout and packages: a Debian package of the Linux program, a zip of the Windows one.
if(NOT TARGET ozmirel)
  return()
endif()

set(CPACK_PACKAGE_NAME ozmirel)
set(CPACK_PACKAGE_VENDOR "Ozmirel project")
set(CPACK_PACKAGE_CONTACT "Ozmirel project <ozmirel@example.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://example.org/ozmirel")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Shows physical memory use and frees memory on request")
set(CPACK_PACKAGE_VERSION_MAJOR ${PROJECT_VERSION_MAJOR})
set(CPACK_PACKAGE_VERSION_MINOR ${PROJECT_VERSION_MINOR})
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/package)

if(WIN32)
  install(TARGETS ozmirel RUNTIME DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/windows/README.txt DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_VERSION "1.3beta")
  set(CPACK_PACKAGE_FILE_NAME "ozmirel-1.3beta-win32")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  include(GNUInstallDirs)
  set(app_id org.example.Ozmirel)
  install(TARGETS ozmirel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/${app_id}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/${app_id}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  foreach(size 16 32 48)
    install(FILES ${PROJECT_SOURCE_DIR}/resources/icon-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${app_id}.png)
  endforeach()

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_VERSION "1.3~beta")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The shared libraries come from dpkg-shlibdeps; Qt loads its display plugins at run time,
  # which no linker sees, so that one is named here.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "Ozmirel shows the memory in use, the free memory and the total, in kilobytes\nand percent, refreshed once a second. On request it takes a zero-filled block\nof memory sized from a slider, releases it and beeps, pushing other programs'\npages out of physical memory. It never asks for more than the machine can\nsupply without waking the out-of-memory killer.")
endif()

include(CPack)
