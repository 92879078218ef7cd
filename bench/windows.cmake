# Google Benchmark is not built for mingw: this one times by hand.
add_executable(block_take_bench block_take_bench.cpp)
target_link_libraries(block_take_bench PRIVATE ozmirel_platform)

# The floor for the program's start: a plain window with the same toolchain (start_bench.sh).
add_executable(bare_win32_window WIN32 bare_win32_window.cpp)
target_link_libraries(bare_win32_window PRIVATE ozmirel_build)
target_compile_definitions(bare_win32_window PRIVATE UNICODE _UNICODE)
target_link_options(bare_win32_window PRIVATE -municode)
