# Cross-builds the Windows pieces for 32-bit x86 (MERAKOLIB.dll, merako-app.exe, merako.exe,
# merako-sim.exe and their tests) with Debian's MinGW-w64, POSIX thread model: a 64-bit program
# cannot load a maker's 32-bit device library, a 32-bit one can. As in the 64-bit build the C++
# runtime is linked in statically, so the binaries need no DLL besides the system's. Tests run
# through Wine's 32-bit loader.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(MERAKO_MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_C_COMPILER ${MERAKO_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MERAKO_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${MERAKO_MINGW_TRIPLET}-windres)

# Libraries and headers of the target only: the Linux system headers never leak in.
set(CMAKE_FIND_ROOT_PATH /usr/${MERAKO_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Doubles computed in SSE2 registers, as on x86-64, not in the x87 unit's 80 bits: there
# 2147483.647 kHz times 1000 stays a hair below 2147483647 and truncates to one hertz less than
# the 64-bit build sends. Every x86 processor that runs Windows 10 has SSE2.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")

# ctest runs the test executables through Wine's 32-bit loader (Debian keeps it out of PATH as
# /usr/lib/wine/wine; /usr/bin/wine is a script that picks it too).
find_program(MERAKO_WINE NAMES wine PATHS /usr/lib/wine NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
find_program(MERAKO_WINE NAMES wine NO_CMAKE_FIND_ROOT_PATH)
if(MERAKO_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${MERAKO_WINE})
endif()
