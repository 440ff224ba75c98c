# How the posix backend carries data files: Qt's resource system, where TResourceStream finds
# them as ":/FILE/<NAME>" (posix/ResourceStream.cpp). Included by cmake/Platform.cmake.

# The gzip and zip programs the program writes beside itself and runs: Debian's own. The real
# executables are embedded, not the symlinks that PATH may hold.
function(u830_tool_programs gzip_var zip_var)
  find_program(U830_GZIP_PROGRAM gzip REQUIRED)
  find_program(U830_ZIP_PROGRAM zip REQUIRED)
  file(REAL_PATH "${U830_GZIP_PROGRAM}" gzip_file)
  file(REAL_PATH "${U830_ZIP_PROGRAM}" zip_file)
  set(${gzip_var} ${gzip_file} PARENT_SCOPE)
  set(${zip_var} ${zip_file} PARENT_SCOPE)
endfunction()

# u830_embed_files(TARGET FILES path:NAME...): the files as resources of type "FILE".
# u830_embed_glyph(TARGET FILE): the buttons' glyph, ":/glyph/<file name>".
function(u830_embed_files target)
  set(files)
  foreach(entry IN LISTS ARGN)
    string(REGEX MATCH "^(.*):([A-Z0-9_]+)$" _ "${entry}")
    set_source_files_properties("${CMAKE_MATCH_1}" PROPERTIES QT_RESOURCE_ALIAS "${CMAKE_MATCH_2}")
    list(APPEND files "${CMAKE_MATCH_1}")
  endforeach()
  # Stored as they are: a run reads some of them every time (the base logo image, the template
  # package), and an uncompressed resource is one copy out of the program's memory.
  qt_add_resources(${target} "u830logo_files" PREFIX "/FILE" OPTIONS -no-compress FILES ${files})
endfunction()

function(u830_embed_glyph target file)
  get_filename_component(dir "${file}" DIRECTORY)
  qt_add_resources(${target} "u830logo_glyph" PREFIX "/glyph" BASE ${dir} FILES ${file})
endfunction()
