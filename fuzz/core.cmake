tarvel_fuzzer(core_fuzz SOURCES core_fuzz.cpp LIBS tarvel_z80_core tarvel_testsupport)
