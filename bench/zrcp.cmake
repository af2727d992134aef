tarvel_bench(zrcp_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/zrcp_bench.cpp LIBS tarvel_remote tarvel_emulator)
target_include_directories(zrcp_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/remote)
