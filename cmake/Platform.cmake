# Which platform backends the build uses: a system backend (files, programs, text, the
# embedded files) and a window toolkit backend, each a folder under src/platform/. The
# resources and the tests ask for the system backend too, so it is chosen before any of them.
if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  set(u830_default_backend "win32;user32")
else()
  set(u830_default_backend "posix;qt")
endif()
set(U830_PLATFORM_BACKEND "${u830_default_backend}" CACHE STRING
  "The platform's backend folders under src/platform/: the system services, then the window toolkit")
list(LENGTH U830_PLATFORM_BACKEND backend_count)
if(NOT backend_count EQUAL 2)
  message(FATAL_ERROR "U830_PLATFORM_BACKEND names two folders (system;toolkit), not \"${U830_PLATFORM_BACKEND}\"")
endif()
list(GET U830_PLATFORM_BACKEND 0 U830_SYSTEM_BACKEND)
list(GET U830_PLATFORM_BACKEND 1 U830_TOOLKIT_BACKEND)
set(U830_PLATFORM_DIR ${PROJECT_SOURCE_DIR}/src/platform)
if(NOT EXISTS ${U830_PLATFORM_DIR}/${U830_SYSTEM_BACKEND}/CMakeLists.txt)
  message(FATAL_ERROR "src/platform/${U830_SYSTEM_BACKEND}/ holds no system backend (U830_PLATFORM_BACKEND)")
endif()
# Without a toolkit backend only the libraries and their tests are built.
if(EXISTS ${U830_PLATFORM_DIR}/${U830_TOOLKIT_BACKEND}/CMakeLists.txt)
  set(U830_HAVE_TOOLKIT ON)
else()
  set(U830_HAVE_TOOLKIT OFF)
  message(STATUS "src/platform/${U830_TOOLKIT_BACKEND}/ holds no toolkit backend yet: no window, no program")
endif()
# The system backend's way of carrying data files inside the program: u830_embed_files().
include(${U830_PLATFORM_DIR}/${U830_SYSTEM_BACKEND}/EmbedFiles.cmake)
