# Run by cpack before rpmbuild: RPM systems keep a package's licence under
# /usr/share/licenses/NAME, apart from its documentation; the .deb keeps it in the doc folder.
# SPDX-License-Identifier: MIT
file(GLOB_RECURSE copyrights "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/${CPACK_OZM_DOCDIR}/copyright")
foreach(from IN LISTS copyrights)
  string(REPLACE "/${CPACK_OZM_DOCDIR}/" "/share/licenses/ozmirel/" to "${from}")
  get_filename_component(folder "${to}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  # Whatever the builder's umask, as install() makes its folders.
  file(CHMOD "${folder}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
       GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  file(RENAME "${from}" "${to}")
endforeach()
if(NOT copyrights)
  message(FATAL_ERROR "no copyright file under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
