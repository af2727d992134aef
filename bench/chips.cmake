tarvel_bench(chips_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/chips_bench.cpp
             LIBS tarvel_ruzoz240_pic tarvel_ruzoz240_pit tarvel_ruzoz240_usart tarvel_ruzoz240_fdc tarvel_machine)
