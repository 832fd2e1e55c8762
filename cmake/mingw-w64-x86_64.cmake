# SPDX-FileCopyrightText: 2026 The Brivola authors
# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-compiling for 64-bit Windows with Debian's MinGW-w64. The posix flavour of the compilers
# is the one whose libstdc++ has std::thread and std::mutex, which Qt needs.
# BRIVO_WINDOWS_PREFIX (the folder where scripts/package-windows installs Qt, SDL2 and
# libjpeg-turbo built for Windows) is searched for libraries and packages.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(BRIVO_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${BRIVO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BRIVO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${BRIVO_MINGW_TRIPLE}-windres)
set(CMAKE_ASM_NASM_COMPILER nasm)

# Try-compiles run with a fresh cache: hand the prefix on to them.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES BRIVO_WINDOWS_PREFIX)
if(NOT BRIVO_WINDOWS_PREFIX AND DEFINED ENV{BRIVO_WINDOWS_PREFIX})
    set(BRIVO_WINDOWS_PREFIX "$ENV{BRIVO_WINDOWS_PREFIX}")
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${BRIVO_MINGW_TRIPLE})
if(BRIVO_WINDOWS_PREFIX)
    list(PREPEND CMAKE_FIND_ROOT_PATH "${BRIVO_WINDOWS_PREFIX}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs built here are run through Wine (try_run, GoogleTest discovery, ctest).
find_program(BRIVO_WINE NAMES wine64 wine PATHS /usr/lib/wine)
if(BRIVO_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${BRIVO_WINE}")
endif()
