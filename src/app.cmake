# The application: the pacing library (no GUI toolkit), the Qt shell and the tarvel executable.

add_library(tarvel_emulator STATIC ${CMAKE_CURRENT_LIST_DIR}/emulator.cpp)
target_link_libraries(tarvel_emulator PUBLIC tarvel_includes tarvel_logger fmt::fmt Threads::Threads)

if(TARVEL_GUI)
  find_package(Qt6 REQUIRED COMPONENTS Widgets)

  # The shell: window, display, keyboard, toolbar and settings dialog.
  add_library(tarvel_shell STATIC
    ${CMAKE_CURRENT_LIST_DIR}/appWindow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/appMenu.cpp
    ${CMAKE_CURRENT_LIST_DIR}/appHelp.cpp
    ${CMAKE_CURRENT_LIST_DIR}/settings.cpp)
  target_link_libraries(tarvel_shell PUBLIC tarvel_emulator tarvel_machine tarvel_config Qt6::Widgets)
  # The window's icon, rendered from packaging/tarvel.svg: :/icons/tarvel-48.png and tarvel-128.png.
  qt_add_resources(tarvel_shell tarvel_icon PREFIX /icons BASE ${TARVEL_ICON_DIR}
                   FILES ${TARVEL_ICON_DIR}/tarvel-48.png ${TARVEL_ICON_DIR}/tarvel-128.png)
  add_dependencies(tarvel_shell tarvel_icons)
  # Help shows the console's terminal codes as the ROM's README documents them: :/docs/rom/README.md.
  qt_add_resources(tarvel_shell tarvel_docs PREFIX /docs BASE ${PROJECT_SOURCE_DIR}
                   FILES ${PROJECT_SOURCE_DIR}/rom/README.md)

  # The version text and build time live in a generated source of their own, rewritten at build time
  # only when `git describe` changes: an unchanged revision rebuilds and relinks nothing.
  find_package(Git QUIET)
  set(version_cpp ${CMAKE_CURRENT_BINARY_DIR}/version.cpp)
  add_custom_target(tarvel_version
    COMMAND ${CMAKE_COMMAND} -DOUT=${version_cpp} -DVERSION=${PROJECT_VERSION} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
            -DGIT=${GIT_EXECUTABLE} -P ${CMAKE_CURRENT_LIST_DIR}/version.cmake
    BYPRODUCTS ${version_cpp}
    COMMENT "Checking the version text"
    VERBATIM)

  add_executable(tarvel ${CMAKE_CURRENT_LIST_DIR}/main.cpp ${version_cpp})
  target_link_libraries(tarvel PRIVATE tarvel_shell tarvel_debug tarvel_remote tarvel_z80_dis tarvel_resources)
  add_dependencies(tarvel tarvel_version)
  set_target_properties(tarvel PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TARVEL_RUN_DIR})
  # Building tarvel alone still lays out a run folder that starts: the ROM images, a blank drive B and
  # the utilities disk that the run folder's tarvel.yml loads into drive C.
  add_dependencies(tarvel roms blank_floppy run_utilities_disk)
  install(TARGETS tarvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
