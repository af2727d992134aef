# The application: the pacing library (no GUI toolkit), the Qt shell and the tarvel executable.

add_library(tarvel_emulator STATIC ${CMAKE_CURRENT_LIST_DIR}/emulator.cpp)
target_link_libraries(tarvel_emulator PUBLIC tarvel_includes tarvel_logger fmt::fmt Threads::Threads)
