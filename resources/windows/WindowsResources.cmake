# The Windows program file's own resources (icon, manifest, version) and the check of its
# import table. Include this file where the program's target is made, in a Windows build:
#
#   include(${PROJECT_SOURCE_DIR}/resources/windows/WindowsResources.cmake)
#   u830_add_windows_resources(u830logo)
#   u830_add_import_test(u830logo)
#
# The icon is made by resources/tools/make_icon.py and committed; the build runs no generator.

# windres compiles the .rc; the toolchain file names it. Enabling a language is only allowed
# at file scope, so it happens here, when the file is included.
get_property(u830_enabled_languages GLOBAL PROPERTY ENABLED_LANGUAGES)
if(NOT "RC" IN_LIST u830_enabled_languages)
  enable_language(RC)
endif()

# Adds the icon, the manifest and the version resource (the project's version, 3.2.0 as
# 3.2.0.0) to the sources of TARGET, an executable. The .rc is written into the caller's
# binary folder.
function(u830_add_windows_resources target)
  set(here ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  set(U830_RC_ICON ${here}/u830logo.ico)
  set(U830_RC_MANIFEST ${here}/u830logo.manifest)
  # A version resource has four numbers; the project gives two or three.
  set(parts)
  foreach(part IN ITEMS MAJOR MINOR PATCH TWEAK)
    if("${PROJECT_VERSION_${part}}" STREQUAL "")
      list(APPEND parts 0)
    else()
      list(APPEND parts ${PROJECT_VERSION_${part}})
    endif()
  endforeach()
  list(JOIN parts "," U830_RC_VERSION_COMMAS)
  list(JOIN parts "." U830_RC_VERSION_DOTS)
  # windres reads a quoted file name with C escapes; the names are passed as they are.
  foreach(path IN ITEMS "${U830_RC_ICON}" "${U830_RC_MANIFEST}")
    if(path MATCHES "[\"\\\\]")
      message(FATAL_ERROR "the resource file ${path} has a quote or a backslash in its path")
    endif()
  endforeach()

  # The program file's own name: u830logo, or its console companion u830pack.
  set(U830_RC_NAME ${target})
  set(rc_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.rc)
  configure_file(${here}/u830logo.rc.in ${rc_file} @ONLY)
  # windres does not report the files that the .rc pulls in, so name them.
  set_source_files_properties(${rc_file} PROPERTIES OBJECT_DEPENDS "${U830_RC_ICON};${U830_RC_MANIFEST}")
  target_sources(${target} PRIVATE ${rc_file})
endfunction()

# Registers the test TARGET_imports: the import table of TARGET's program file names only DLLs
# that every Windows from 7 on has; tests/windows/imports_test.sh lists them and says why each
# is there. Further arguments narrow the allowed DLLs to those named (KERNEL32.dll ...).
function(u830_add_import_test target)
  find_program(U830_BASH bash REQUIRED)
  add_test(NAME ${target}_imports
    COMMAND ${U830_BASH} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../../tests/windows/imports_test.sh
      $<TARGET_FILE:${target}> ${ARGN})
endfunction()

# The installer of TARGET's program, u830logo-VERSION-setup.exe in the build folder (NSIS,
# installer.nsi), made with every build where makensis is installed (package nsis); the
# target "installer". The version resource's four numbers come from the project's version.
function(u830_add_installer target)
  find_program(U830_MAKENSIS makensis)
  if(NOT U830_MAKENSIS)
    message(STATUS "makensis not found (package nsis): no installer")
    return()
  endif()
  set(here ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  set(parts)
  foreach(part IN ITEMS MAJOR MINOR PATCH TWEAK)
    if("${PROJECT_VERSION_${part}}" STREQUAL "")
      list(APPEND parts 0)
    else()
      list(APPEND parts ${PROJECT_VERSION_${part}})
    endif()
  endforeach()
  list(JOIN parts "." version4)
  set(setup ${CMAKE_BINARY_DIR}/u830logo-${PROJECT_VERSION}-setup.exe)
  add_custom_command(OUTPUT ${setup}
    COMMAND ${U830_MAKENSIS} -V2 -WX -DVERSION=${PROJECT_VERSION} -DVERSION4=${version4}
            -DEXE=$<TARGET_FILE:${target}> -DICON=${here}/u830logo.ico -DOUTFILE=${setup}.part
            ${here}/installer.nsi
    COMMAND ${CMAKE_COMMAND} -E rename ${setup}.part ${setup}
    DEPENDS ${target} ${here}/installer.nsi ${here}/u830logo.ico
    COMMENT "Making the installer u830logo-${PROJECT_VERSION}-setup.exe"
    VERBATIM)
  add_custom_target(installer ALL DEPENDS ${setup})
  set_property(GLOBAL PROPERTY U830_INSTALLER_FILE ${setup})
endfunction()
