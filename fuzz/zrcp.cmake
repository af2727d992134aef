tarvel_fuzzer(zrcp_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/zrcp_fuzz.cpp LIBS tarvel_remote
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/zrcp)
