tarvel_bench(rom_bench SOURCES rom_bench.cpp LIBS tarvel_machine tarvel_resources)
target_compile_definitions(rom_bench PRIVATE TARVEL_BINARY_DIR="${PROJECT_BINARY_DIR}")
add_dependencies(rom_bench roms)
