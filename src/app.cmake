# The application: the pacing library (no GUI toolkit), the Qt shell and the tarvel executable.

add_library(tarvel_emulator STATIC ${CMAKE_CURRENT_LIST_DIR}/emulator.cpp)
target_link_libraries(tarvel_emulator PUBLIC tarvel_includes tarvel_logger fmt::fmt Threads::Threads)

if(TARVEL_GUI)
  find_package(Qt6 REQUIRED COMPONENTS Widgets)

  # The shell: window, display, keyboard, toolbar and settings dialog.
  add_library(tarvel_shell STATIC
    ${CMAKE_CURRENT_LIST_DIR}/appWindow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/appMenu.cpp
    ${CMAKE_CURRENT_LIST_DIR}/settings.cpp)
  target_link_libraries(tarvel_shell PUBLIC tarvel_emulator tarvel_ruzoz240 tarvel_config Qt6::Widgets)

  # Version: the project version with the git revision when the sources are a git checkout.
  set(TARVEL_VERSION_TEXT ${PROJECT_VERSION})
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} describe --always --dirty
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE git_rev ERROR_QUIET
      RESULT_VARIABLE git_rc OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(git_rc EQUAL 0 AND git_rev)
      set(TARVEL_VERSION_TEXT "${PROJECT_VERSION}-${git_rev}")
    endif()
  endif()
  string(TIMESTAMP TARVEL_BUILD_TIME_TEXT "%Y-%m-%dT%H:%M:%S")

  add_executable(tarvel ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
  target_link_libraries(tarvel PRIVATE tarvel_shell tarvel_debug tarvel_debug_listener tarvel_z80_dis tarvel_resources)
  target_compile_definitions(tarvel PRIVATE
    TARVEL_VERSION="${TARVEL_VERSION_TEXT}" TARVEL_BUILD_TIME="${TARVEL_BUILD_TIME_TEXT}")
  set_target_properties(tarvel PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TARVEL_RUN_DIR})
  # Building tarvel alone still lays out a run folder that starts: the ROM images and a blank drive B.
  add_dependencies(tarvel roms blank_floppy)
endif()
