tarvel_bench(core_bench SOURCES core_bench.cpp LIBS tarvel_z80_core)
# A whole command, so that two builds can be timed against each other (bench/pair.sh).
tarvel_bench(zexdocSpeed SOURCES zexdocSpeed.cpp LIBS tarvel_z80_core)
