tarvel_bench(zrcp_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/zrcp_bench.cpp LIBS tarvel_remote tarvel_emulator)
# The shared test client reports a failed read through GoogleTest.
target_link_libraries(zrcp_bench PRIVATE GTest::gtest)
target_include_directories(zrcp_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/remote)
