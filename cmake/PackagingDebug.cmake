# Run by cpack around the .deb's and the RPM's making. Before: each program is split as
# distributions do it (objcopy --only-keep-debug, --strip-unneeded, --add-gnu-debuglink), so
# that both packages hold the same stripped programs. After: their debug files, each named by
# its program's build id under /usr/lib/debug/.build-id/, become the package beside them,
# ozmirel-dbgsym (.deb) or ozmirel-debuginfo (RPM), with the program's version, dates and
# packager. SPDX-License-Identifier: MIT
set(ozm_debug_root "${CPACK_TOPLEVEL_DIRECTORY}/debug-root")
set(ozm_dir_modes DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                  GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(ozm_file_modes FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
if(NOT CPACK_PACKAGE_FILES)  # before the package is made
  find_program(OZM_OBJCOPY objcopy REQUIRED)
  find_program(OZM_READELF readelf REQUIRED)
  file(REMOVE_RECURSE "${ozm_debug_root}")
  file(GLOB_RECURSE programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/ozmirel"
                             "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/libexec/ozmirel/ozmirel-worker")
  list(LENGTH programs count)
  if(NOT count EQUAL 2)
    message(FATAL_ERROR "the two programs are not in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
  endif()
  set(ids)
  foreach(program IN LISTS programs)
    execute_process(COMMAND env LC_ALL=C "${OZM_READELF}" -n "${program}" OUTPUT_VARIABLE notes)
    if(NOT notes MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
      message(FATAL_ERROR "${program} has no build id")
    endif()
    list(APPEND ids "${CMAKE_MATCH_1}${CMAKE_MATCH_2}")
    set(folder "${ozm_debug_root}/usr/lib/debug/.build-id/${CMAKE_MATCH_1}")
    set(debug "${folder}/${CMAKE_MATCH_2}.debug")
    file(MAKE_DIRECTORY "${folder}")
    foreach(step "--only-keep-debug;${program};${debug}" "--strip-unneeded;${program}"
                 "--add-gnu-debuglink=${debug};${program}")
      execute_process(COMMAND "${OZM_OBJCOPY}" ${step} RESULT_VARIABLE failed)
      if(failed)
        message(FATAL_ERROR "objcopy ${step} failed")
      endif()
    endforeach()
    file(CHMOD "${debug}" ${ozm_file_modes})
  endforeach()
  list(SORT ids)
  file(WRITE "${ozm_debug_root}.ids" "${ids}")
  return()
endif()

# After: the package of the debug files.
file(READ "${ozm_debug_root}.ids" ids)
file(GLOB_RECURSE debug_files RELATIVE "${ozm_debug_root}" "${ozm_debug_root}/*.debug")
list(SORT debug_files)
if(NOT debug_files)
  message(FATAL_ERROR "no debug files in ${ozm_debug_root}")
endif()
file(GLOB_RECURSE folders LIST_DIRECTORIES true "${ozm_debug_root}/*")
foreach(folder IN LISTS folders)
  if(IS_DIRECTORY "${folder}")
    file(CHMOD "${folder}" ${ozm_dir_modes})
  endif()
endforeach()
file(CHMOD "${ozm_debug_root}" ${ozm_dir_modes})
set(version "${CPACK_PACKAGE_VERSION}")
set(summary "debug symbols for ozmirel")
set(description "The debug symbols of ozmirel and of its clean-out worker, under\n /usr/lib/debug/.build-id/, where debuggers look them up by build id.")

if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(OZM_DPKG_DEB dpkg-deb REQUIRED)
  find_program(OZM_TOUCH touch REQUIRED)
  execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE arch OUTPUT_STRIP_TRAILING_WHITESPACE)
  # The documentation folder is the program's, as Debian's own -dbgsym packages have it.
  file(MAKE_DIRECTORY "${ozm_debug_root}/usr/share/doc")
  file(CREATE_LINK ozmirel "${ozm_debug_root}/usr/share/doc/ozmirel-dbgsym" SYMBOLIC)
  file(CHMOD "${ozm_debug_root}/usr/share" "${ozm_debug_root}/usr/share/doc" ${ozm_dir_modes})
  set(sums "")
  set(kib 0)
  foreach(f IN LISTS debug_files)
    file(MD5 "${ozm_debug_root}/${f}" sum)
    string(APPEND sums "${sum}  ${f}\n")
    file(SIZE "${ozm_debug_root}/${f}" size)
    math(EXPR kib "${kib} + (${size} + 1023) / 1024")
  endforeach()
  file(REMOVE_RECURSE "${ozm_debug_root}/DEBIAN")
  file(MAKE_DIRECTORY "${ozm_debug_root}/DEBIAN")
  file(WRITE "${ozm_debug_root}/DEBIAN/md5sums" "${sums}")
  string(REPLACE ";" " " build_ids "${ids}")
  file(WRITE "${ozm_debug_root}/DEBIAN/control" "\
Package: ozmirel-dbgsym
Version: ${version}
Architecture: ${arch}
Maintainer: ${CPACK_PACKAGE_CONTACT}
Installed-Size: ${kib}
Depends: ozmirel (= ${version})
Section: debug
Priority: optional
Auto-Built-Package: debug-symbols
Build-Ids: ${build_ids}
Description: ${summary}
 ${description}
")
  file(CHMOD "${ozm_debug_root}/DEBIAN" ${ozm_dir_modes})
  file(CHMOD "${ozm_debug_root}/DEBIAN/control" "${ozm_debug_root}/DEBIAN/md5sums" ${ozm_file_modes})
  # Every time inside is the packages' date.
  execute_process(COMMAND "${OZM_TOUCH}" -h -d "@$ENV{SOURCE_DATE_EPOCH}" ${folders}
                          "${ozm_debug_root}" "${ozm_debug_root}/usr/share/doc/ozmirel-dbgsym")
  set(out "${CPACK_OUTPUT_FILE_PREFIX}/ozmirel-dbgsym_${version}_${arch}.deb")
  file(MAKE_DIRECTORY "${CPACK_OUTPUT_FILE_PREFIX}")
  execute_process(COMMAND "${OZM_DPKG_DEB}" --root-owner-group -Zxz --build "${ozm_debug_root}" "${out}"
                  RESULT_VARIABLE failed OUTPUT_VARIABLE log ERROR_VARIABLE log)
  if(failed)
    message(FATAL_ERROR "dpkg-deb could not make ozmirel-dbgsym: ${log}")
  endif()
  file(CHMOD "${out}" ${ozm_file_modes})
  return()
endif()

find_program(OZM_RPMBUILD rpmbuild REQUIRED)
set(release "${CPACK_RPM_PACKAGE_RELEASE}")
list(TRANSFORM debug_files PREPEND "/")
string(REPLACE ";" "\n" debug_list "${debug_files}")
set(work "${CPACK_TOPLEVEL_DIRECTORY}/debuginfo-rpm")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")
# rpmbuild takes its recipe by any name.
set(recipe "${work}/ozmirel-debuginfo.rpmbuild")
file(WRITE "${recipe}" "\
${CPACK_RPM_SPEC_MORE_DEFINE}
%define _build_id_links none
%define debug_package %{nil}
%define __spec_install_post /bin/true
%define _topdir ${work}
%define _rpmdir ${CPACK_OUTPUT_FILE_PREFIX}
%define _rpmfilename %%{NAME}-%%{VERSION}-%%{RELEASE}.%%{ARCH}.rpm
Name: ozmirel-debuginfo
Version: ${version}
Release: ${release}
Summary: Debug symbols for ozmirel
License: ${CPACK_RPM_PACKAGE_LICENSE}
URL: ${CPACK_RPM_PACKAGE_URL}
Group: Development/Debug
Requires: ozmirel = ${version}-${release}
AutoReqProv: no
%description
${description}
%files
%defattr(-,root,root,-)
${debug_list}
")
execute_process(COMMAND "${OZM_RPMBUILD}" -bb --quiet --buildroot "${ozm_debug_root}"
                        "${recipe}"
                RESULT_VARIABLE failed OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(failed)
  message(FATAL_ERROR "rpmbuild could not make ozmirel-debuginfo: ${log}")
endif()
