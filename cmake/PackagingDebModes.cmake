# Run by cpack after it made the .deb: its three ar members (debian-binary, control.tar.*,
# data.tar.*) carry the modes the builder's umask gave cpack's temporary files. Each becomes
# 0644, as dpkg-deb writes them; the same in the debug symbols' package (-dbgsym, .ddeb).
# SPDX-License-Identifier: MIT
find_program(OZM_DD dd REQUIRED)
file(WRITE "${CPACK_TOPLEVEL_DIRECTORY}/ar-mode" "100644  ")
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  file(SIZE "${deb}" size)
  set(at 8)  # after "!<arch>\n"; each member: a 60-byte header, then its data, padded to even
  while(at LESS size)
    file(READ "${deb}" header OFFSET ${at} LIMIT 60)
    string(SUBSTRING "${header}" 48 10 length)
    string(STRIP "${length}" length)
    if(NOT length MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${deb}: no ar member header at ${at}")
    endif()
    math(EXPR mode_at "${at} + 40")
    execute_process(COMMAND "${OZM_DD}" "of=${deb}" bs=1 seek=${mode_at} conv=notrunc status=none
                    INPUT_FILE "${CPACK_TOPLEVEL_DIRECTORY}/ar-mode" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "${deb}: could not set a member's mode")
    endif()
    math(EXPR at "${at} + 60 + ${length} + ${length} % 2")
  endwhile()
endforeach()
file(REMOVE "${CPACK_TOPLEVEL_DIRECTORY}/ar-mode")
