tarvel_bench(stepCost SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/stepCost.cpp LIBS tarvel_machine)
