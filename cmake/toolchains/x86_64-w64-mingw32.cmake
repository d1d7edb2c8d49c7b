# Cross build for 64-bit Windows with Debian's mingw-w64 compiler. The posix
# thread model, since GoogleTest does not build with the win32 one.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(_vantor_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_vantor_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_vantor_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${_vantor_triplet}-windres)

# Libraries and headers of the target only; programs (the interpreter that
# runs the build's scripts, wine) of the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${_vantor_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
