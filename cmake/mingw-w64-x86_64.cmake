# Cross-compiling for 64-bit Windows with Debian's mingw-w64. The posix
# thread model is needed for std::thread and std::mutex in libstdc++.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZED_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZED_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZED_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ZED_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${ZED_MINGW_TRIPLET}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${ZED_MINGW_TRIPLET}-gcc-ranlib-posix CACHE FILEPATH "")

# The cross-built dependencies come in through CMAKE_PREFIX_PATH; the
# compiler's own sysroot holds zlib and the Windows import libraries.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${ZED_MINGW_TRIPLET})
list(APPEND CMAKE_FIND_ROOT_PATH ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libz-mingw-w64-dev ships both libz.a and an import library for zlib1.dll;
# the executable must need no DLL beyond the system's.
set(ZLIB_USE_STATIC_LIBS ON)
