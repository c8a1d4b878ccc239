# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-building for 64-bit Windows with Debian's MinGW-w64 (posix threads, so std::thread and
# std::mutex work). Every program is linked statically: each .exe runs alone, beside nothing.
#
# Libraries built for Windows (Qt, GoogleTest, PCRE2, CLI11's header) live in a prefix of their own,
# named by VOK_WINDOWS_PREFIX (a cache variable or the environment variable of the same name).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VOK_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VOK_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VOK_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VOK_MINGW_TRIPLE}-windres)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")

if(NOT VOK_WINDOWS_PREFIX AND DEFINED ENV{VOK_WINDOWS_PREFIX})
  set(VOK_WINDOWS_PREFIX "$ENV{VOK_WINDOWS_PREFIX}")
endif()
# try_compile projects read this file again; they must see the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VOK_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${VOK_MINGW_TRIPLE})
if(VOK_WINDOWS_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH "${VOK_WINDOWS_PREFIX}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest, and gtest_discover_tests at build time, start the Windows programs through Wine.
find_program(VOK_WINE_LOADER NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(NOT VOK_WINE_LOADER)
  find_program(VOK_WINE_LOADER NAMES wine64 wine)
endif()
if(VOK_WINE_LOADER)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${VOK_WINE_LOADER}")
endif()

# zlib (gzip logs) from Debian's libz-mingw-w64-dev, linked statically as everything else.
set(ZLIB_USE_STATIC_LIBS ON)
