tarvel_fuzzer(pitUsart_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/pitUsart_fuzz.cpp
              LIBS tarvel_ruzoz240_pit tarvel_ruzoz240_usart)
