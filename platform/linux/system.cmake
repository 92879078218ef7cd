# What the Linux build alone asks for; the top CMakeLists.txt includes this before any target.

if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # The hardening Debian builds with (dpkg-buildflags): fortified calls where optimised,
  # stack protector and stack-clash probes, control-flow protection, full RELRO; PIE is the
  # compiler's default.
  add_compile_options(-fstack-protector-strong -fstack-clash-protection -Wformat
                      -Werror=format-security)
  # Fortified calls only where the builder's flags say nothing of them: a distribution's own
  # level (3, or none at all) stands, and a second definition would only warn "redefined".
  string(TOUPPER "${CMAKE_BUILD_TYPE}" ozm_config)
  set(ozm_flags "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${ozm_config}}")
  if(NOT ozm_flags MATCHES "_FORTIFY_SOURCE")
    add_compile_options($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=2>)
  endif()
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|i.86)$")
    add_compile_options(-fcf-protection)
  endif()
  add_link_options(-Wl,-z,relro,-z,now)
endif()

# The clean-out worker, a program of its own, between the platform folder and the windows.
set(OZM_PROGRAM_DIRS worker)
# The tests beside tests/platform/linux and tests/ui/qt: the long runs, the program on real
# desktops, and the packages of both systems, which this host builds.
set(OZM_TEST_DIRS soak desktop package)
# Tests that need nothing but the build; the probes write through POSIX stdout.
set(OZM_UNIT_LABEL unit)
set(OZM_PROBE_STDOUT posix)
# Most of the benchmarks are Google Benchmark programs.
find_package(benchmark QUIET)
set(OZM_BENCH_DEFAULT ${benchmark_FOUND})
