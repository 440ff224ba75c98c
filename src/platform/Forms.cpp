// The toolkit's shared half: ownership, the guard of the event handlers, the tab order's
// bookkeeping. The backend defines the rest of TApplication and TForm; the default exception
// handler's box is Dialogs.cpp's.
#include "Forms.h"

#include "Exceptions.h"
#include "FileNames.h"
#include "FormsBackend.h"

#include <algorithm>

TApplication* Application = nullptr;

// Example: "/usr/bin/viewer.app.bin" gives "viewer". A name without a dot is kept whole, since
// find returns npos and substr then takes everything.
std::string DefaultApplicationTitle(const std::string& ExeName) {
  const std::string Name = ExtractFileName(ExeName);
  return Name.substr(0, Name.find('.'));
}

TComponent::TComponent(TComponent* Owner) : FOwner(Owner) {
  // Registering hands over ownership: the owner's list holds a unique_ptr to this object, so the
  // owner frees it.
  if (FOwner) FOwner->FComponents.emplace_back(this);
}

TComponent::~TComponent() {
  DestroyComponents();
  if (!FOwner) return;
  auto& List = FOwner->FComponents;
  const auto Mine = std::find_if(List.begin(), List.end(), [this](const auto& C) { return C.get() == this; });
  if (Mine != List.end()) {
    (void)Mine->release();  // being destroyed already
    List.erase(Mine);
  }
}

void TComponent::DestroyComponents() {
  while (!FComponents.empty()) {
    // The last pointer is moved out and popped before it frees the child. The list is therefore
    // valid while the child's destructor runs, and that destructor's search no longer finds itself
    // in it. Children go last-made first.
    const std::unique_ptr<TComponent> Last = std::move(FComponents.back());
    FComponents.pop_back();
  }
}

void TApplication::Adopt(std::unique_ptr<TForm> Form) {
  TForm* Created = Form.get();
  FForms.push_back(std::move(Form));
  // The form is already in FForms when OnCreate runs. A failing OnCreate is therefore shown by
  // ShowException, and the form stays owned.
  Guard([Created] { Created->DoCreate(); });
}

int TApplication::Execute(const std::function<void()>& Start) {
  try {
    Start();
  } catch (const std::exception& E) {
    ShowException(E);
    return kStartFailed;
  } catch (...) {
    ShowException(Exception("Unknown exception"));
    return kStartFailed;
  }
  return Run();
}

void TApplication::Guard(const std::function<void()>& Handler) {
  try {
    Handler();
  } catch (const std::exception& E) {
    ShowException(E);
  } catch (...) {
    ShowException(Exception("Unknown exception"));
  }
}

void TForm::DoCreate() {
  if (OnCreate) OnCreate(this);
}

void TForm::DoFirstPaint() {
  // FPainted makes OnFirstPaint fire at most once, however many paints follow.
  if (FPainted) return;
  FPainted = true;
  if (OnFirstPaint) OnFirstPaint(this);
}

void TForm::DoClose() {
  TCloseAction Action = caFree;
  if (OnClose) Application->Guard([&] { OnClose(this, Action); });
}

void TForm::DoDropFiles(const std::vector<std::string>& Paths) {
  if (OnDropFiles) Application->Guard([&] { OnDropFiles(this, Paths); });
}

void TForm::SetTabOrder(const std::vector<TControl*>& Controls) {
  FTabOrder = Controls;
  BackendApplyTabOrder(*this, Controls);
}
