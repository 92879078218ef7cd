find_package(benchmark REQUIRED)

foreach(name cleanout_bench refresh_bench)
  add_executable(${name} ${name}.cpp)
  target_link_libraries(${name} PRIVATE ozmirel_platform ozmirel_window_logic benchmark::benchmark)
endforeach()

# One tick in the running Linux program: the real widgets on the offscreen platform.
add_executable(qt_refresh_bench qt_refresh_bench.cpp)
target_link_libraries(qt_refresh_bench PRIVATE ozmirel_qtui ozmirel_platform benchmark::benchmark)
target_include_directories(qt_refresh_bench PRIVATE ${PROJECT_SOURCE_DIR})

# Run as root, by hand: what a clean-out pushes out of a memory cgroup of its own.
add_executable(eviction eviction.cpp)
target_link_libraries(eviction PRIVATE ozmirel_platform)
# The clean-out worker of this build, as the tests find it.
foreach(name cleanout_bench eviction)
  target_compile_definitions(${name} PRIVATE OZM_TEST_WORKER="$<TARGET_FILE:ozmirel-worker>")
endforeach()

# The start beside a bare window of the same Qt, to the first window mapped on an X display
# (start_bench.sh): the bare window, and the timer, which watches the display through xcb.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_executable(bare_qt_window bare_qt_window.cpp)
target_link_libraries(bare_qt_window PRIVATE ozmirel_build Qt6::Widgets)
find_package(PkgConfig REQUIRED)
pkg_check_modules(OZM_BENCH_XCB REQUIRED IMPORTED_TARGET xcb)
add_executable(start_bench start_bench.cpp)
target_link_libraries(start_bench PRIVATE ozmirel_build PkgConfig::OZM_BENCH_XCB)
