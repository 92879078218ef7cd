# Run by cpack after it made the zip: the same files again, written so that every builder gets
# the same bytes. cpack adds the entries in the order the file system lists them, with their
# owners' ids and modes; here they are in name order, with SOURCE_DATE_EPOCH as each time, one
# mode and no owner. SPDX-License-Identifier: MIT
find_program(OZM_PYTHON3 python3 REQUIRED)
foreach(zip IN LISTS CPACK_PACKAGE_FILES)
  execute_process(COMMAND "${OZM_PYTHON3}" "${CMAKE_CURRENT_LIST_DIR}/zip_plain.py" "${zip}.plain"
                          "${CPACK_TEMPORARY_DIRECTORY}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "could not rewrite ${zip}")
  endif()
  file(RENAME "${zip}.plain" "${zip}")
endforeach()
