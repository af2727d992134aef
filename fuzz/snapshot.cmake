tarvel_fuzzer(snapshot_fuzz SOURCES snapshot_fuzz.cpp LIBS tarvel_ruzoz240)
