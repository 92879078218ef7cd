# Run by cpack after it made the zip: the same archive again with its entries in name order.
# cpack adds them in the order the file system lists them, which differs between build folders.
# SPDX-License-Identifier: MIT
foreach(zip IN LISTS CPACK_PACKAGE_FILES)
  file(GLOB_RECURSE entries LIST_DIRECTORIES false RELATIVE "${CPACK_TEMPORARY_DIRECTORY}"
       "${CPACK_TEMPORARY_DIRECTORY}/*")
  list(SORT entries)
  # cmake -E tar writes the entries in the order given, each with SOURCE_DATE_EPOCH as its time.
  execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${zip}.sorted" --format=zip -- ${entries}
                  WORKING_DIRECTORY "${CPACK_TEMPORARY_DIRECTORY}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "could not rewrite ${zip} in name order")
  endif()
  file(RENAME "${zip}.sorted" "${zip}")
endforeach()
