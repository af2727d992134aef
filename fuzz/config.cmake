tarvel_fuzzer(config_fuzz SOURCES config_fuzz.cpp LIBS tarvel_config)
