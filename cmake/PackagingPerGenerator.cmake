# Read by cpack before each generator runs. SPDX-License-Identifier: MIT

# Every date inside a package is the last commit's, so that two builds of one commit give the
# same bytes (dpkg, the archive writers and rpmbuild all read SOURCE_DATE_EPOCH). Sources with
# no git history of their own (a git archive, a release tarball) take the date of their
# version's entry in CHANGELOG.md, and say so.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C "${CPACK_OZM_SOURCE_DIR}" rev-parse --show-toplevel
                  OUTPUT_VARIABLE ozm_top OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE ozm_git ERROR_QUIET)
  if(ozm_git EQUAL 0)
    file(REAL_PATH "${ozm_top}" ozm_top)
    file(REAL_PATH "${CPACK_OZM_SOURCE_DIR}" ozm_here)
    if(ozm_top STREQUAL ozm_here)
      execute_process(COMMAND git -C "${CPACK_OZM_SOURCE_DIR}" log -1 --format=%ct
                      OUTPUT_VARIABLE ozm_epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
  endif()
  if(NOT ozm_epoch MATCHES "^[0-9]+$")
    execute_process(COMMAND sh "${CPACK_OZM_SOURCE_DIR}/packaging/changelog.sh" date
                            "${CPACK_OZM_SOURCE_DIR}/CHANGELOG.md"
                    OUTPUT_VARIABLE ozm_day OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
    if(NOT failed)
      execute_process(COMMAND date -u -d "${ozm_day}" +%s OUTPUT_VARIABLE ozm_epoch
                      OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
    endif()
    if(failed OR NOT ozm_epoch MATCHES "^[0-9]+$")
      message(FATAL_ERROR "no git history, and no date in CHANGELOG.md for the packages' dates")
    endif()
    message(STATUS "Ozmirel: no git history here: the packages' dates are ${ozm_day}, "
                   "the date of this version in CHANGELOG.md (SOURCE_DATE_EPOCH=${ozm_epoch})")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${ozm_epoch}")
endif()
# Zip entries hold local times; one zone for every builder.
set(ENV{TZ} UTC)

if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_FILE_NAME}-setup")
endif()
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_PRE_BUILD_SCRIPTS "${CPACK_OZM_SOURCE_DIR}/cmake/PackagingDebug.cmake")
  set(CPACK_POST_BUILD_SCRIPTS "${CPACK_OZM_SOURCE_DIR}/cmake/PackagingDebModes.cmake"
                               "${CPACK_OZM_SOURCE_DIR}/cmake/PackagingDebug.cmake")
endif()
if(CPACK_GENERATOR STREQUAL "RPM")
  set(CPACK_PRE_BUILD_SCRIPTS "${CPACK_OZM_SOURCE_DIR}/cmake/PackagingRpmLicence.cmake"
                              "${CPACK_OZM_SOURCE_DIR}/cmake/PackagingDebug.cmake")
  set(CPACK_POST_BUILD_SCRIPTS "${CPACK_OZM_SOURCE_DIR}/cmake/PackagingDebug.cmake")
endif()
if(CPACK_GENERATOR STREQUAL "ZIP")
  set(CPACK_POST_BUILD_SCRIPTS "${CPACK_OZM_SOURCE_DIR}/cmake/PackagingZipOrder.cmake")
endif()
