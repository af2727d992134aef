tarvel_bench(app_pacing_bench SOURCES app_pacing_bench.cpp LIBS tarvel_emulator tarvel_machine tarvel_config)
target_compile_definitions(app_pacing_bench PRIVATE TARVEL_RUN_DIR="${TARVEL_RUN_DIR}")
add_executable(sleep_loop sleep_loop.cpp)
