# Wine takes the user's regional settings from the locale variables it starts with and keeps
# the last ones in the prefix's registry, where they would change the fonts the window tests
# get: this test has a prefix of its own.
add_test(NAME separator_probe_regional
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/check_separator.sh
          ${CMAKE_CURRENT_SOURCE_DIR}/separator_probe_wine.cases - $<TARGET_FILE:separator_probe> "${runner}")
set_tests_properties(separator_probe_regional PROPERTIES
  ENVIRONMENT OZMIREL_WINEPREFIX=${CMAKE_CURRENT_BINARY_DIR}/wineprefix-regional)

# A machine without the memory: each of the probe's processes held to 256 MB of commit.
add_executable(job_limit job_limit.cpp)
add_test(NAME block_probe_job_limit
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/check_probe.sh
          ${CMAKE_CURRENT_SOURCE_DIR}/block_probe_job_limit.cases
          "${runner} $<TARGET_FILE:job_limit> 268435456" $<TARGET_FILE:block_probe>)
set_tests_properties(block_probe_job_limit PROPERTIES SKIP_RETURN_CODE 77)
# Also run in the 64-bit prefix (the windows-wow64 test preset).
set_property(TEST refresh_probe_cases clean_probe_cases block_probe_protocol block_probe_job_limit
  APPEND PROPERTY LABELS wow64)
