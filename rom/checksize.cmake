# cmake -DFILE=f -DSIZE=n -P checksize.cmake: fails unless the file has exactly n bytes.
file(SIZE "${FILE}" actual)
if(NOT actual EQUAL SIZE)
  file(REMOVE "${FILE}")
  message(FATAL_ERROR "${FILE} has ${actual} bytes, expected ${SIZE}")
endif()
