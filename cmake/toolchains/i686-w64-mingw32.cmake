# Cross build for 32-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-i686), posix thread
# model: GoogleTest needs std::mutex, which the win32 model lacks in this GCC; markora's DLLs
# are built with it, so a program that uses them is too.
#
#   cmake --workflow --preset win32
#
# The win32 SDK archive carries this file at its top. From there it also makes the unpacked
# folder a place to find packages in, so that a program of another project builds against the
# SDK with nothing more:
#
#   cmake -S app -B build -DCMAKE_TOOLCHAIN_FILE=<unpacked folder>/i686-w64-mingw32.cmake
#
# The programs it builds run under wine when that is installed (the crossing emulator).

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(MARKORA_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER ${MARKORA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MARKORA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MARKORA_MINGW_TRIPLE}-windres)

# Headers, libraries and packages come from the target's root alone, so no host package (a
# host GoogleTest, say) is ever picked up; programs still run from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${MARKORA_MINGW_TRIPLE})
if(EXISTS "${CMAKE_CURRENT_LIST_DIR}/lib/cmake/markora/markoraConfig.cmake")
  list(APPEND CMAKE_FIND_ROOT_PATH "${CMAKE_CURRENT_LIST_DIR}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libgcc and libstdc++ stay shared (GCC's default here, stated so that nobody flips it): an
# exception thrown in one DLL and caught in another must meet a single dw2 unwinder and a
# single type_info registry in the process.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-shared-libgcc")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-shared-libgcc")

find_program(MARKORA_WINE wine)
if(MARKORA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${MARKORA_WINE}")
endif()
