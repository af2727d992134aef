tarvel_bench(step_cost SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/step_cost.cpp LIBS tarvel_machine)
