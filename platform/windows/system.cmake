# What the Windows build alone asks for; the top CMakeLists.txt includes this before any target.

# The PE header's link time would differ between builds. Large-address-aware: under a 64-bit
# Windows the program has 4 GB of address space, room for the largest block.
add_link_options(-Wl,--no-insert-timestamp -Wl,--large-address-aware)

set(OZM_PROGRAM_DIRS)
set(OZM_TEST_DIRS)
# Its tests run under Wine; the probes set stdout to binary through the C runtime.
set(OZM_UNIT_LABEL wine)
set(OZM_PROBE_STDOUT windows)
# Google Benchmark is not built for mingw: its benchmarks time by hand and need nothing.
set(OZM_BENCH_DEFAULT ON)
