# Cross-builds the Windows pieces (MERAKOLIB.dll, merako-sim.exe, merako.exe and their tests)
# with Debian's MinGW-w64, POSIX thread model. The C++ runtime is linked in statically, so the
# binaries need no DLL besides the system's. Tests run through Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MERAKO_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MERAKO_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MERAKO_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${MERAKO_MINGW_TRIPLET}-windres)

# Libraries and headers of the target only: the Linux system headers never leak in.
set(CMAKE_FIND_ROOT_PATH /usr/${MERAKO_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")

# ctest runs the test executables through Wine (Debian keeps its loader out of PATH).
find_program(MERAKO_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(MERAKO_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${MERAKO_WINE})
endif()
