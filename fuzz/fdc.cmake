tarvel_fuzzer(fdc_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fdc_fuzz.cpp LIBS tarvel_machine)
