# Cross-builds u830logo for 32-bit Windows (Windows 7 and later) with Debian's mingw-w64,
# statically linked, so that the program file needs nothing but Windows' own DLLs.
# Test programs run under Wine. The libraries Debian does not ship for mingw come from
# scripts/build-windows-deps.sh; point U830_WINDOWS_DEPS at its prefix folder when the
# build folder is not the default one.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(CMAKE_SYSTEM_VERSION 6.1)

set(U830_MINGW_TRIPLE i686-w64-mingw32)
# The posix flavour carries std::thread and std::mutex; the win32 one lacks them in GCC 12.
set(CMAKE_C_COMPILER ${U830_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${U830_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${U830_MINGW_TRIPLE}-windres)

if(NOT DEFINED U830_WINDOWS_DEPS)
  set(U830_WINDOWS_DEPS "${CMAKE_CURRENT_LIST_DIR}/../build/windows-deps/prefix")
endif()
get_filename_component(U830_WINDOWS_DEPS "${U830_WINDOWS_DEPS}" ABSOLUTE)
set(U830_WINDOWS_DEPS "${U830_WINDOWS_DEPS}" CACHE PATH "Prefix of the cross-built libraries")

set(CMAKE_FIND_ROOT_PATH "${U830_WINDOWS_DEPS}" /usr/${U830_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# libz-mingw-w64-dev holds an import library beside the static one; FindZLIB would pick the
# import library, which ties the program to a zlib1.dll that Windows lacks.
set(ZLIB_USE_STATIC_LIBS ON)

set(CMAKE_C_FLAGS_INIT "-D_WIN32_WINNT=0x0601 -DWINVER=0x0601")
set(CMAKE_CXX_FLAGS_INIT "-D_WIN32_WINNT=0x0601 -DWINVER=0x0601")
# libgcc, libstdc++ and winpthread are linked in; a mingw DLL beside the program is never needed.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

find_program(U830_WINE wine)
if(U830_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${U830_WINE}")
endif()
