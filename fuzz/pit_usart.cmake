tarvel_fuzzer(pit_usart_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/pit_usart_fuzz.cpp
              LIBS tarvel_ruzoz240_pit tarvel_ruzoz240_usart)
