# 32-bit Windows with the mingw-w64 cross compiler, posix thread variant (std::mutex and
# std::thread need it). Programs link statically and import only system DLLs.
# Plain i686 code (x87 floating point), no -msse2: the program's work is integer and memory
# (parsing, sorting, text), and exporting a 600 MB log took the same time either way (14-25 s
# x87, 20-22 s SSE2, same rows), while SSE2 would shut out the pre-SSE2 processors that
# Windows 7, the oldest target, still runs on.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# ctest runs the Windows binaries through Wine (tools/wine-run.sh sets up the prefix).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/wine-run.sh)
