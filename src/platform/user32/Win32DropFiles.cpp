// Files dropped on a form from the desktop (DragAcceptFiles, WM_DROPFILES).
#include "Win32Toolkit.h"

#include "WinText.h"

namespace {
// The drop's memory, given back with DragFinish.
class TDrop {
public:
  explicit TDrop(HDROP Drop) : FDrop(Drop) {}
  ~TDrop() { DragFinish(FDrop); }
  TDrop(const TDrop&) = delete;
  TDrop& operator=(const TDrop&) = delete;
  HDROP Get() const { return FDrop; }

private:
  HDROP FDrop;
};
}  // namespace

// This takes ownership of the drop: TDrop calls DragFinish on return or on a throw, so the handle
// is unusable afterwards. Index 0xFFFFFFFF asks for the count, and each path's length is read
// first so one more slot can hold the terminator.
std::vector<std::string> DroppedFiles(HDROP Handle) {
  const TDrop Drop(Handle);
  std::vector<std::string> Paths;
  const UINT Count = DragQueryFileW(Drop.Get(), 0xFFFFFFFF, nullptr, 0);
  for (UINT I = 0; I < Count; ++I) {
    const UINT Length = DragQueryFileW(Drop.Get(), I, nullptr, 0);
    std::wstring Path(Length + 1, L'\0');
    Path.resize(DragQueryFileW(Drop.Get(), I, Path.data(), Length + 1));
    Paths.push_back(PathOf(Path));
  }
  return Paths;
}

void TForm::SetAcceptDroppedFiles(bool Accept) { DragAcceptFiles(FImpl->Window.Get(), Accept); }

bool TForm::AcceptsDroppedFiles() const {
  // Reads WS_EX_ACCEPTFILES, the style that DragAcceptFiles sets or clears.
  return GetWindowLongPtrW(FImpl->Window.Get(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES;
}
