tarvel_fuzzer(condexpr_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/condexpr_fuzz.cpp
  LIBS tarvel_condexpr tarvel_debug_breakpoint tarvel_logger)
