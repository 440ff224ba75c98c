#pragma once
// The one place that includes windows.h: both Windows backends (win32/, user32/) and their
// tests see the same definitions. The W functions are the ones we call (UNICODE), windows.h
// brings no min/max macros and none of the rarely used headers, and the interface is that of
// Windows 7, the oldest system the program runs on.
//
// Our own headers come before this one: windows.h defines macros (MB_OK, IDOK…) that would
// replace the names our interface declares. DeleteFile and CopyFile are our functions' names,
// so their macros go.
#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0601
#endif
#ifndef WINVER
#define WINVER _WIN32_WINNT
#endif
#if _WIN32_WINNT < 0x0601
#error "the program needs the interface of Windows 7 or later"
#endif

#include <windows.h>

#undef DeleteFile
#undef CopyFile
