tarvel_bench(core_bench SOURCES core_bench.cpp LIBS tarvel_z80_core)
