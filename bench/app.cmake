tarvel_bench(appPacing_bench SOURCES appPacing_bench.cpp LIBS tarvel_emulator tarvel_machine tarvel_config)
target_compile_definitions(appPacing_bench PRIVATE TARVEL_RUN_DIR="${TARVEL_RUN_DIR}")
add_executable(sleepLoop sleepLoop.cpp)
