// The boxes and the dialog as the program calls them: the test seam answers first, the
// backend shows the platform's own otherwise.
#include "Dialogs.h"

#include "DialogsBackend.h"

#include <memory>

namespace {
// The one hook set in force. A Scope sets it on construction and clears it on destruction, so
// Scopes do not nest: when an inner one ends, no hooks are left.
std::unique_ptr<Seam::Hooks> CurrentHooks;
}  // namespace

namespace Seam {
Scope::Scope(Hooks H) { CurrentHooks = std::make_unique<Hooks>(std::move(H)); }
Scope::~Scope() { CurrentHooks.reset(); }
const Hooks* Current() { return CurrentHooks.get(); }
}  // namespace Seam

// With a MessageBox hook, the hook gets the text, caption, type and whether an owner was given,
// and the call returns IDOK whatever buttons Type asks for; otherwise the backend shows the box.
int MessageBoxA(TWindowHandle Owner, const std::string& Text, const std::string& Caption, unsigned Type) {
  if (const Seam::Hooks* Hooks = Seam::Current(); Hooks && Hooks->MessageBox) {
    Hooks->MessageBox({Text, Caption, Type, Owner != nullptr});
    return IDOK;
  }
  return BackendMessageBox(Owner, Text, Caption, Type);
}

void TApplication::ShowException(const std::exception& E) {
  MessageBoxA(nullptr, E.what(), Title, MB_OK | MB_ICONSTOP);
}

void ShowMessage(const std::string& Text) { MessageBoxA(nullptr, Text, Application->Title, MB_OK); }

// A hook receives only File and the call returns 33 instead of the backend's result.
int ShellExecuteA(TWindowHandle Owner, const char* Operation, const std::string& File, const char* Parameters,
                  const char* Directory, int ShowCmd) {
  if (Seam::Current() && Seam::Current()->ShellExecute) {
    Seam::Current()->ShellExecute(File);
    return 33;
  }
  return BackendShellExecute(Owner, Operation, File, Parameters, Directory, ShowCmd);
}

// A hook's empty answer means cancelled and leaves Color unchanged; a chosen colour is stored and
// true returned.
bool TColorDialog::Execute() {
  if (Seam::Current() && Seam::Current()->ColorDialog) {
    const std::optional<TColor> Chosen = Seam::Current()->ColorDialog(*this);
    if (!Chosen) return false;
    Color = *Chosen;
    return true;
  }
  return BackendColorDialog(*this, FOwner);
}

// As for the colour dialog: an empty answer leaves FileName unchanged, a chosen path is stored.
bool TOpenPictureDialog::Execute() {
  if (Seam::Current() && Seam::Current()->OpenDialog) {
    const std::optional<std::string> Chosen = Seam::Current()->OpenDialog(*this);
    if (!Chosen) return false;
    FileName = *Chosen;
    return true;
  }
  return BackendOpenDialog(*this, FOwner);
}
