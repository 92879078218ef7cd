# Install layout and packages: a Debian package and an RPM of the Linux program, a zip and an
# NSIS installer of the Windows one. SPDX-License-Identifier: MIT
if(NOT TARGET ozmirel)
  return()
endif()

# The version shown to people (1.3beta, from the top CMakeLists.txt) and the one package
# managers sort (1.3~beta, before 1.3).
set(ozm_display_version "${OZM_VERSION_TEXT}")
if(OZM_VERSION_SUFFIX)
  set(ozm_package_version "${PROJECT_VERSION}~${OZM_VERSION_SUFFIX}")
else()
  set(ozm_package_version "${PROJECT_VERSION}")
endif()

set(CPACK_PACKAGE_NAME ozmirel)
set(CPACK_PACKAGE_VENDOR "Ozmirel project")
set(CPACK_PACKAGE_CONTACT "Ozmirel project <ozmirel@example.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://ozmirel.example.org/")
# The one-line summary of the packages, the desktop entry's comment and the metainfo's.
set(ozm_summary "Shows physical memory use and pushes other programs out of it on request")
set(ozm_summary_ru "Показывает использование физической памяти и по запросу вытесняет из неё другие программы")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${ozm_summary}")
set(CPACK_PACKAGE_VERSION_MAJOR ${PROJECT_VERSION_MAJOR})
set(CPACK_PACKAGE_VERSION_MINOR ${PROJECT_VERSION_MINOR})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/package)
# Read by cpack per generator: the packages' dates from the last commit, the installer's name.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/PackagingPerGenerator.cmake)
set(CPACK_OZM_SOURCE_DIR ${PROJECT_SOURCE_DIR})

# Each system its own packages; one with none here makes none.
if(OZM_PLATFORM STREQUAL "windows")
  set(ozm_win ${PROJECT_SOURCE_DIR}/packaging/windows)
  install(TARGETS ozmirel RUNTIME DESTINATION .)
  # The texts with Windows line ends and a UTF-8 byte-order mark, which Notepad before
  # Windows 10 needs to read them (the readme's Russian words above all); the readme names the
  # version. The copy makes CMake run again when the licence changes.
  string(ASCII 239 187 191 ozm_bom)
  configure_file(${ozm_win}/README.txt ${CMAKE_BINARY_DIR}/doc/README.txt.lf @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${CMAKE_BINARY_DIR}/doc/LICENSE.txt.lf COPYONLY)
  foreach(name README LICENSE)
    file(READ ${CMAKE_BINARY_DIR}/doc/${name}.txt.lf text)
    string(REPLACE "\n" "\r\n" text "${ozm_bom}${text}")
    file(WRITE ${CMAKE_BINARY_DIR}/doc/${name}.txt "${text}")
  endforeach()
  # The notices of the runtime linked in, from the toolchain packages' copyright files (with
  # Windows line ends too).
  set(ozm_notices ${CMAKE_BINARY_DIR}/doc/THIRD-PARTY-NOTICES.txt)
  add_custom_command(OUTPUT ${ozm_notices}
    COMMAND sh ${PROJECT_SOURCE_DIR}/packaging/notices.sh windows ${CMAKE_CXX_COMPILER} ${ozm_notices}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/notices.sh VERBATIM)
  add_custom_target(ozmirel_notices ALL DEPENDS ${ozm_notices})
  install(FILES ${CMAKE_BINARY_DIR}/doc/README.txt ${ozm_notices} ${CMAKE_BINARY_DIR}/doc/LICENSE.txt
          DESTINATION .)
  set(CPACK_GENERATOR ZIP NSIS)
  set(CPACK_PACKAGE_VERSION "${ozm_display_version}")
  set(CPACK_PACKAGE_FILE_NAME "ozmirel-${ozm_display_version}-win32")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_STRIP_FILES ON)

  # The installer: packaging/windows/NSIS.template.in in place of CPack's own.
  list(PREPEND CMAKE_MODULE_PATH ${ozm_win})
  set(CPACK_NSIS_DISPLAY_NAME Ozmirel)
  set(CPACK_NSIS_PACKAGE_NAME Ozmirel)
  set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/resources/ozmirel.ico)
  set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/resources/ozmirel.ico)
  set(CPACK_NSIS_URL_INFO_ABOUT "${CPACK_PACKAGE_HOMEPAGE_URL}")
  set(CPACK_NSIS_CONTACT ozmirel@example.org)
  set(CPACK_NSIS_OZM_FILE_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.0.0")
elseif(OZM_PLATFORM STREQUAL "linux")
  include(GNUInstallDirs)
  set(app_id org.example.Ozmirel)
  set(ozm_linux ${PROJECT_SOURCE_DIR}/packaging/linux)
  install(TARGETS ozmirel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The compilers' and the C library's version notes (.comment) serve nobody once installed;
  # strip keeps them. This runs after both programs are installed (and stripped).
  install(CODE "
    foreach(binary ${CMAKE_INSTALL_BINDIR}/ozmirel ${CMAKE_INSTALL_LIBEXECDIR}/ozmirel/ozmirel-worker)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${binary}\" RESULT_VARIABLE failed)
      if(failed)
        message(FATAL_ERROR \"objcopy could not remove .comment from \${binary}\")
      endif()
    endforeach()")
  configure_file(${ozm_linux}/${app_id}.desktop.in ${CMAKE_BINARY_DIR}/doc/${app_id}.desktop @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/doc/${app_id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  # The metainfo's latest release is this version; a suffix makes it a development one.
  if(OZM_VERSION_SUFFIX)
    set(ozm_release_type development)
  else()
    set(ozm_release_type stable)
  endif()
  # The Debian changelog, the RPM's %changelog and the metainfo's releases, from CHANGELOG.md,
  # whose newest entry must be this version.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/packaging/changelog.sh)
  foreach(form version date deb rpm metainfo)
    execute_process(COMMAND sh ${PROJECT_SOURCE_DIR}/packaging/changelog.sh ${form} ${PROJECT_SOURCE_DIR}/CHANGELOG.md
                    OUTPUT_VARIABLE ozm_changelog_${form} RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "packaging/changelog.sh could not read CHANGELOG.md")
    endif()
  endforeach()
  string(STRIP "${ozm_changelog_version}" ozm_changelog_version)
  # The manual pages' date is this version's, from the changelog.
  string(STRIP "${ozm_changelog_date}" ozm_changelog_date)
  if(NOT ozm_changelog_version STREQUAL OZM_VERSION_TEXT)
    message(FATAL_ERROR "CHANGELOG.md's newest entry is ${ozm_changelog_version}, not ${OZM_VERSION_TEXT}")
  endif()
  string(REPLACE "@ozm_release_type@" "${ozm_release_type}" ozm_releases "${ozm_changelog_metainfo}")
  file(WRITE ${CMAKE_BINARY_DIR}/doc/changelog.in "${ozm_changelog_deb}")
  file(WRITE ${CMAKE_BINARY_DIR}/doc/rpm-changelog "${ozm_changelog_rpm}")
  # The screenshots' sizes, from the pictures themselves (a PNG's width and height are the
  # big-endian words at bytes 16 and 20).
  foreach(shot linux-main linux-about)
    set(png ${PROJECT_SOURCE_DIR}/docs/${shot}.png)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${png})
    file(READ ${png} header LIMIT 24 HEX)
    string(SUBSTRING "${header}" 32 8 width)
    string(SUBSTRING "${header}" 40 8 height)
    string(REPLACE "-" "_" shot "${shot}")
    math(EXPR ozm_${shot}_width "0x${width}")
    math(EXPR ozm_${shot}_height "0x${height}")
  endforeach()
  configure_file(${ozm_linux}/${app_id}.metainfo.xml.in ${CMAKE_BINARY_DIR}/doc/${app_id}.metainfo.xml @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/doc/${app_id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  # The sizes desktops and software centres ask for (these want 64 px or more), and the drawing.
  set(ozm_icon_sizes 16 32 48 64 128 256)
  foreach(size ${ozm_icon_sizes})
    install(FILES ${PROJECT_SOURCE_DIR}/resources/icon-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${app_id}.png)
  endforeach()
  install(FILES ${PROJECT_SOURCE_DIR}/resources/icon.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${app_id}.svg)

  # The worker's and the bell's figures that the manual pages give, read from the code that
  # holds them, so that the pages follow a change there. One that is no longer found reads
  # UNKNOWN, which the documents check refuses.
  foreach(fact
      "margin_mib:platform/linux/guard.cpp:max<std::uint64_t>\\(([0-9]+) \\* kMiB"
      "margin_share:platform/linux/guard.cpp:kMiB, total / ([0-9]+)\\)"
      "standby_fds:platform/linux/blocks.cpp:kSpareForStandby = ([0-9]+)"
      "deadline_ms:platform/linux/blocks.h:deadlineFloor\\{([0-9]+)\\}"
      "deadline_per_gib_ms:platform/linux/blocks.cpp:size / \\(kGiB / ([0-9]+)\\)"
      "error_pause_ms:ui/qt/qt_sound.cpp:kErrorPause = std::chrono::milliseconds\\(([0-9]+)\\)"
      "bell_wait_ms:ui/qt/qt_sound.cpp:kMostWait = std::chrono::milliseconds\\(([0-9]+)\\)")
    string(REGEX MATCH "^([a-z_]+):([^:]+):(.*)$" _ "${fact}")
    set(name ${CMAKE_MATCH_1})
    set(file ${PROJECT_SOURCE_DIR}/${CMAKE_MATCH_2})
    set(pattern "${CMAKE_MATCH_3}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
    file(READ ${file} code)
    if(code MATCHES "${pattern}")
      set(ozm_${name} ${CMAKE_MATCH_1})
    else()
      message(WARNING "the manual pages' ${name} is no longer found in ${file}")
      set(ozm_${name} UNKNOWN)
    endif()
  endforeach()
  foreach(name deadline deadline_per_gib)
    if(ozm_${name}_ms MATCHES "^[0-9]+$")
      math(EXPR ozm_${name}_s "${ozm_${name}_ms} / 1000")
    else()
      set(ozm_${name}_s UNKNOWN)
    endif()
  endforeach()

  # The manual pages and the changelog go in compressed, without names or times (gzip -n), so
  # that two builds give the same bytes.
  find_program(OZM_GZIP gzip REQUIRED)
  set(ozm_doc ${CMAKE_BINARY_DIR}/doc)
  set(ozm_gzipped)
  foreach(pair "man/ozmirel.1:man1/ozmirel.1" "man/ozmirel.ru.1:ru/man1/ozmirel.1" "-:changelog")
    string(REPLACE ":" ";" pair "${pair}")
    list(GET pair 0 from)
    list(GET pair 1 to)
    # The manual pages name the package's version; the changelog is made above.
    if(NOT from STREQUAL "-")
      configure_file(${ozm_linux}/${from} ${ozm_doc}/${to}.in @ONLY)
    endif()
    add_custom_command(OUTPUT ${ozm_doc}/${to}.gz
      COMMAND ${CMAKE_COMMAND} -E copy ${ozm_doc}/${to}.in ${ozm_doc}/${to}
      COMMAND ${OZM_GZIP} -9nf ${ozm_doc}/${to}
      DEPENDS ${ozm_doc}/${to}.in VERBATIM)
    list(APPEND ozm_gzipped ${ozm_doc}/${to}.gz)
  endforeach()
  install(FILES ${ozm_doc}/man1/ozmirel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${ozm_doc}/ru/man1/ozmirel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/ru/man1)
  set(ozm_docdir ${CMAKE_INSTALL_DATADIR}/doc/ozmirel)
  # Ozmirel's own terms, then those of the runtime the worker has built in, from the toolchain
  # packages' copyright files.
  add_custom_command(OUTPUT ${ozm_doc}/copyright
    COMMAND sh ${PROJECT_SOURCE_DIR}/packaging/notices.sh linux ${CMAKE_CXX_COMPILER}
            ${ozm_linux}/copyright ${ozm_doc}/copyright $<$<NOT:$<BOOL:${OZM_WORKER_STATIC_RUNTIME}>>:shared>
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/notices.sh ${ozm_linux}/copyright VERBATIM)
  list(APPEND ozm_gzipped ${ozm_doc}/copyright)
  add_custom_target(ozmirel_docs ALL DEPENDS ${ozm_gzipped})
  install(FILES ${ozm_doc}/changelog.gz ${ozm_doc}/copyright DESTINATION ${ozm_docdir})

  set(CPACK_GENERATOR DEB RPM)
  set(CPACK_PACKAGE_VERSION "${ozm_package_version}")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_PACKAGE_DESCRIPTION
      "Ozmirel shows the memory in use, the free memory and the total, in kilobytes\nand percent, refreshed once a second. On request it takes a zero-filled block\nof memory sized from a slider, releases it and beeps, pushing other programs'\npages out of physical memory. It never asks for more than the machine and its\nmemory cgroups can supply, and only its clean-out worker is the out-of-memory\nkiller's first choice. Its texts are in Russian only.")
  # Owners and permissions of the files in the packages, whatever the umask of the build.
  set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
      OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The shared libraries come from dpkg-shlibdeps; Qt loads its display plugins at run time,
  # which no linker sees, so that one is named here.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
  # The labels' font is chosen by its widths; Nimbus Sans is the installed face that fits them
  # all. Without it the program takes the next closest face, and a label or two may clip.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-urw-base35")
  # A session with no X display draws the windows through Qt's Wayland plugin.
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-wayland")
  # The icon folders and their index.theme belong to the icon theme (the RPM requires it).
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "${CPACK_DEBIAN_PACKAGE_RECOMMENDS}, hicolor-icon-theme")
  # The debug symbols go apart, into ozmirel-dbgsym: cmake/PackagingDebug.cmake.

  set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
  set(CPACK_RPM_PACKAGE_RELEASE 1)
  set(CPACK_RPM_CHANGELOG_FILE ${CMAKE_BINARY_DIR}/doc/rpm-changelog)
  set(CPACK_RPM_PACKAGE_LICENSE MIT)
  set(CPACK_RPM_PACKAGE_GROUP "Applications/System")
  set(CPACK_RPM_PACKAGE_URL "${CPACK_PACKAGE_HOMEPAGE_URL}")
  set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
  # Library requirements come from rpmbuild's own scan of the binaries. The Qt display plugins
  # are named differently by each RPM distribution, so none is named here.
  set(CPACK_RPM_PACKAGE_AUTOREQ ON)
  set(CPACK_RPM_PACKAGE_AUTOPROV ON)
  # The debug symbols go apart, into ozmirel-debuginfo: cmake/PackagingDebug.cmake.
  # The icon folders belong to the icon theme.
  set(CPACK_RPM_PACKAGE_REQUIRES "hicolor-icon-theme")
  # RPM systems keep licences apart from the documentation: cmake/PackagingRpmLicence.cmake moves
  # the copyright file there before rpmbuild runs.
  set(CPACK_RPM_USER_FILELIST "%license /usr/share/licenses/ozmirel/copyright")
  set(CPACK_OZM_DOCDIR ${ozm_docdir})
  # The shared folders belong to the system (filesystem, hicolor-icon-theme, man-pages).
  set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
      /usr/libexec /usr/share/applications /usr/share/metainfo /usr/share/icons
      /usr/share/icons/hicolor /usr/share/man /usr/share/man/man1 /usr/share/man/ru
      /usr/share/man/ru/man1 /usr/share/licenses)
  foreach(size ${ozm_icon_sizes})
    list(APPEND CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
         /usr/share/icons/hicolor/${size}x${size} /usr/share/icons/hicolor/${size}x${size}/apps)
  endforeach()
  list(APPEND CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
       /usr/share/icons/hicolor/scalable /usr/share/icons/hicolor/scalable/apps)
  # The build-id links only in the debuginfo package, beside its debug files, so that the
  # program's package holds the same files as the .deb. The build time, every file's time and
  # the build host are the same for every builder, as in the .deb.
  string(JOIN "\n" CPACK_RPM_SPEC_MORE_DEFINE
    "%define _build_id_links alldebug"
    "%define use_source_date_epoch_as_buildtime 1"
    "%define clamp_mtime_to_source_date_epoch 1"
    "%define _buildhost reproducible"
    "%define packager ${CPACK_PACKAGE_CONTACT}")
endif()

include(CPack)
