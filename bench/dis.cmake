tarvel_bench(dis_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dis_bench.cpp LIBS tarvel_z80_dis)
