tarvel_bench(debug_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/debug_bench.cpp LIBS tarvel_machine)
