tarvel_bench(computer_bench SOURCES computer_bench.cpp LIBS tarvel_machine)
