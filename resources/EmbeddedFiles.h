#pragma once
// The embedded data files are read through the platform: TResourceStream, found by
// EmbeddedFilePath (Classes.h), and the buttons' glyph through LoadToolkitBitmap (Controls.h).
// Their list is in resources/CMakeLists.txt; how they are carried, in the system backend's
// EmbedFiles.cmake.
