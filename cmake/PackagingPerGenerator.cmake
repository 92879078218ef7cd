# Read by cpack before each generator runs. SPDX-License-Identifier: MIT

# Every date inside a package is the last commit's, so that two builds of one commit give the
# same bytes (dpkg, the archive writers and rpmbuild all read SOURCE_DATE_EPOCH).
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C "${CPACK_OZM_SOURCE_DIR}" log -1 --format=%ct
                  OUTPUT_VARIABLE ozm_epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE ozm_git ERROR_QUIET)
  if(ozm_git EQUAL 0 AND ozm_epoch MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} "${ozm_epoch}")
  endif()
endif()
# Zip entries hold local times; one zone for every builder.
set(ENV{TZ} UTC)

if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_FILE_NAME}-setup")
endif()
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_POST_BUILD_SCRIPTS "${CPACK_OZM_SOURCE_DIR}/cmake/PackagingDebModes.cmake")
endif()
if(CPACK_GENERATOR STREQUAL "RPM")
  set(CPACK_PRE_BUILD_SCRIPTS "${CPACK_OZM_SOURCE_DIR}/cmake/PackagingRpmLicence.cmake")
endif()
if(CPACK_GENERATOR STREQUAL "ZIP")
  set(CPACK_POST_BUILD_SCRIPTS "${CPACK_OZM_SOURCE_DIR}/cmake/PackagingZipOrder.cmake")
endif()
