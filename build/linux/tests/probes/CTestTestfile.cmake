# CMake generated Testfile for 
# Source directory: /work/main/tests/probes
# Build directory: /work/main/build/linux/tests/probes
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
add_test([=[refresh_probe_cases]=] "/work/main/tests/probes/check_probe.sh" "/work/main/tests/probes/refresh_probe.cases" "" "/work/main/build/linux/tests/probes/refresh_probe")
set_tests_properties([=[refresh_probe_cases]=] PROPERTIES  _BACKTRACE_TRIPLES "/work/main/tests/probes/CMakeLists.txt;19;add_test;/work/main/tests/probes/CMakeLists.txt;0;")
add_test([=[clean_probe_cases]=] "/work/main/tests/probes/check_probe.sh" "/work/main/tests/probes/clean_probe.cases" "" "/work/main/build/linux/tests/probes/clean_probe")
set_tests_properties([=[clean_probe_cases]=] PROPERTIES  _BACKTRACE_TRIPLES "/work/main/tests/probes/CMakeLists.txt;19;add_test;/work/main/tests/probes/CMakeLists.txt;0;")
