#pragma once
// Handles owned by small objects: each releases its handle in its destructor, so a
// constructor that fails half-way leaves nothing behind and no code rolls back by hand.
#include "WinApi.h"

#include <utility>

// Owns one handle; Traits says which values hold nothing and how a handle is released.
template <typename T, typename Traits>
class TScopedHandle {
public:
  TScopedHandle() = default;
  explicit TScopedHandle(T Handle) : FHandle(Handle) {}
  ~TScopedHandle() { Reset(); }
  TScopedHandle(TScopedHandle&& Other) noexcept : FHandle(Other.Release()) {}
  TScopedHandle& operator=(TScopedHandle&& Other) noexcept {
    if (this != &Other) Reset(Other.Release());
    return *this;
  }
  TScopedHandle(const TScopedHandle&) = delete;
  TScopedHandle& operator=(const TScopedHandle&) = delete;

  T Get() const { return FHandle; }
  explicit operator bool() const { return Traits::Valid(FHandle); }
  // Gives the handle up without releasing it.
  T Release() { return std::exchange(FHandle, Traits::Empty()); }
  void Reset(T Handle = Traits::Empty()) {
    if (Traits::Valid(FHandle)) Traits::Close(FHandle);
    FHandle = Handle;
  }

private:
  T FHandle = Traits::Empty();
};

// A kernel object: files, pipes, processes. Both null and INVALID_HANDLE_VALUE hold nothing.
struct TKernelHandleTraits {
  static HANDLE Empty() { return nullptr; }
  static bool Valid(HANDLE H) { return H && H != INVALID_HANDLE_VALUE; }
  static void Close(HANDLE H) { CloseHandle(H); }
};
using TKernelHandle = TScopedHandle<HANDLE, TKernelHandleTraits>;

// A GDI object of ours: a font, a brush, a bitmap (not selected into a device context when it
// goes).
template <typename T>
struct TGdiObjectTraits {
  static T Empty() { return nullptr; }
  static bool Valid(T H) { return H != nullptr; }
  static void Close(T H) { DeleteObject(H); }
};
using TFontHandle = TScopedHandle<HFONT, TGdiObjectTraits<HFONT>>;
using TBrushHandle = TScopedHandle<HBRUSH, TGdiObjectTraits<HBRUSH>>;
using TBitmapHandle = TScopedHandle<HBITMAP, TGdiObjectTraits<HBITMAP>>;

// A memory device context (CreateCompatibleDC).
struct TMemoryDcTraits {
  static HDC Empty() { return nullptr; }
  static bool Valid(HDC H) { return H != nullptr; }
  static void Close(HDC H) { DeleteDC(H); }
};
using TMemoryDc = TScopedHandle<HDC, TMemoryDcTraits>;

// Memory of GlobalAlloc that nobody else took over.
struct TGlobalMemoryTraits {
  static HGLOBAL Empty() { return nullptr; }
  static bool Valid(HGLOBAL H) { return H != nullptr; }
  static void Close(HGLOBAL H) { GlobalFree(H); }
};
using TGlobalMemory = TScopedHandle<HGLOBAL, TGlobalMemoryTraits>;

// Memory the system allocated for us with LocalAlloc (FormatMessage's text).
struct TLocalMemoryTraits {
  static HLOCAL Empty() { return nullptr; }
  static bool Valid(HLOCAL H) { return H != nullptr; }
  static void Close(HLOCAL H) { LocalFree(H); }
};
using TLocalMemory = TScopedHandle<HLOCAL, TLocalMemoryTraits>;

// A window of ours, destroyed with its children when it goes.
struct TWindowTraits {
  static HWND Empty() { return nullptr; }
  static bool Valid(HWND H) { return H != nullptr; }
  static void Close(HWND H) { DestroyWindow(H); }
};
using TWindowHandleOwner = TScopedHandle<HWND, TWindowTraits>;

// A window's device context (GetDC), given back with ReleaseDC.
class TWindowDc {
public:
  explicit TWindowDc(HWND Window) : FWindow(Window), FDc(GetDC(Window)) {}
  ~TWindowDc() {
    if (FDc) ReleaseDC(FWindow, FDc);
  }
  TWindowDc(const TWindowDc&) = delete;
  TWindowDc& operator=(const TWindowDc&) = delete;
  HDC Get() const { return FDc; }

private:
  HWND FWindow;
  HDC FDc;
};

// An object selected into a device context for a while; the previous one goes back.
class TSelection {
public:
  TSelection(HDC Dc, HGDIOBJ Object) : FDc(Dc), FOld(SelectObject(Dc, Object)) {}
  ~TSelection() {
    if (FOld && FOld != HGDI_ERROR) SelectObject(FDc, FOld);
  }
  TSelection(const TSelection&) = delete;
  TSelection& operator=(const TSelection&) = delete;

private:
  HDC FDc;
  HGDIOBJ FOld;
};
