# cmake -DOUT=file.cpp -DVERSION=x.y.z -DSOURCE_DIR=dir [-DGIT=git] -P version.cmake
# Writes the program's version text and build time into OUT. The version is VERSION followed by
# `git describe` when the sources are a git checkout. OUT is left untouched while the version text is
# the one it already holds, so an unchanged revision recompiles and relinks nothing; the build time
# is therefore the time this revision was first built here.
set(text "${VERSION}")
if(GIT)
  execute_process(COMMAND "${GIT}" describe --always --dirty
    WORKING_DIRECTORY "${SOURCE_DIR}" OUTPUT_VARIABLE rev ERROR_QUIET
    RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(rc EQUAL 0 AND rev)
    set(text "${VERSION}-${rev}")
  endif()
endif()

# A tag may hold any character a C++ string literal cares about.
string(REPLACE "\\" "\\\\" text "${text}")
string(REPLACE "\"" "\\\"" text "${text}")
set(version_line "const char* const Version = \"${text}\";")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
  string(FIND "${old}" "\n${version_line}\n" at)
  if(at GREATER_EQUAL 0)
    return()
  endif()
endif()

string(TIMESTAMP now "%Y-%m-%dT%H:%M:%S")
file(WRITE "${OUT}.tmp"
  "// Written by version.cmake at build time.\n"
  "#include \"version.h\"\n"
  "namespace app {\n"
  "${version_line}\n"
  "const char* const BuildTime = \"${now}\";\n"
  "}  // namespace app\n")
file(RENAME "${OUT}.tmp" "${OUT}")
