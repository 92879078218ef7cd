# Read by cpack before each generator runs. SPDX-License-Identifier: MIT

# Every date inside a package is midnight UTC of this version's entry in CHANGELOG.md, so that
# one commit gives the same bytes from a git checkout, a git archive or a tarball alike (dpkg,
# the archive writers and rpmbuild all read SOURCE_DATE_EPOCH); a builder's own
# SOURCE_DATE_EPOCH stands.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND sh "${CPACK_OZM_SOURCE_DIR}/packaging/changelog.sh" date
                          "${CPACK_OZM_SOURCE_DIR}/CHANGELOG.md"
                  OUTPUT_VARIABLE ozm_day OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
  if(NOT failed)
    execute_process(COMMAND date -u -d "${ozm_day}" +%s OUTPUT_VARIABLE ozm_epoch
                    OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
  endif()
  if(failed OR NOT ozm_epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "no date in CHANGELOG.md for the packages' dates")
  endif()
  message(STATUS "Ozmirel: the packages' dates are ${ozm_day}, "
                 "the date of this version in CHANGELOG.md (SOURCE_DATE_EPOCH=${ozm_epoch})")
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
