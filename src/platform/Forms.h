#pragma once
// The application object and the form: the window toolkit's interface, the same on every
// platform; a toolkit backend (qt/, user32/) puts it on the platform's windows. Every event
// handler runs inside a guard: an exception never reaches the toolkit's event loop, it goes to
// the application's default handler, which shows it in an error box, and the window stays
// usable.
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TForm;
class TControl;

class TObject {
public:
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TDropFilesEvent = std::function<void(TObject* Sender, const std::vector<std::string>& Paths)>;

// Ownership as the VCL has it: a component made with an owner is registered with it and freed
// by it, the last made first, when the owner goes. A component freed earlier (or whose
// constructor fails) leaves its owner's list first.
class TComponent : public TObject {
public:
  explicit TComponent(TComponent* Owner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return FOwner; }
  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int Index) const { return FComponents[static_cast<std::size_t>(Index)].get(); }

protected:
  void DestroyComponents();

private:
  TComponent* FOwner;
  std::vector<std::unique_ptr<TComponent>> FComponents;
};

enum TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;

// A window as the toolkit's own calls take it (an owner of a message box, of a started
// program): opaque here, the backend's native window behind it.
struct TWindowHandleTag;
using TWindowHandle = TWindowHandleTag*;

class TApplication : public TObject {
public:
  TApplication();
  ~TApplication() override;

  void Initialize();
  // Builds the form, which the application owns from then on; its OnCreate runs last, under
  // the default exception handler. The first form created becomes the main window.
  template <typename T>
  void CreateForm(T*& Reference) {
    auto Form = std::make_unique<T>();
    Reference = Form.get();
    Adopt(std::move(Form));
  }
  // Shows the main window and runs the message loop until it closes; returns the exit code.
  int Run();
  // The program's start: Start (Initialize, CreateForm…), then Run. When Start fails (the
  // main window cannot be created, say) the failure is shown in an error box, as
  // ShowException shows it, and the result is kStartFailed instead of Run's.
  static constexpr int kStartFailed = 1;
  int Execute(const std::function<void()>& Start);
  // Handles the messages that wait, then returns: what the running loop would do now.
  void ProcessMessages();

  // Full path of the program file, and the default title: its file name up to the first dot.
  std::string ExeName;
  std::string Title;

  // The default exception handler: a modal error box, stop icon, Title as caption.
  void ShowException(const std::exception& E);
  // Runs Handler, passing any exception to ShowException.
  void Guard(const std::function<void()>& Handler);

  struct TImpl;
  TImpl* Impl() const { return FImpl.get(); }

private:
  void Adopt(std::unique_ptr<TForm> Form);
  std::unique_ptr<TImpl> FImpl;
  std::vector<std::unique_ptr<TForm>> FForms;  // the first is the main window
};

extern TApplication* Application;

enum TBorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4 };
using TColor = unsigned;  // 0x00BBGGRR

// Keys as a test presses them on the focused control (the values of the Windows virtual keys).
enum TKey : unsigned {
  vkTab = 0x09,
  vkReturn = 0x0D,
  vkSpace = 0x20,
  vkLeft = 0x25,
  vkUp = 0x26,
  vkRight = 0x27,
  vkDown = 0x28
};

// The form owns the controls and dialogs made with it as their owner, and frees them before
// its window. The queries read the window back from the toolkit, not from what was set.
class TForm : public TComponent {
public:
  TForm();
  ~TForm() override;

  TWindowHandle Handle() const;
  void SetCaption(const std::string& Caption);
  std::string Caption() const;
  // Outer size and position, as a form file gives them (frame included).
  void SetBounds(int Left, int Top, int Width, int Height);
  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  void SetBorderIcons(unsigned Icons);
  unsigned BorderIcons() const;
  void SetColor(TColor Color);
  TColor Color() const;
  // Family and character height in pixels (a form file's negative Height).
  void SetFont(const std::string& Family, int PixelHeight);
  std::string FontName() const;
  int FontHeight() const;
  void Show();
  void Close();
  bool Visible() const;
  // Paints the whole window now, controls included.
  void Repaint();

  // The focusable controls in the order Tab visits them, first to last: the order is kept
  // here, the toolkit applies it.
  void SetTabOrder(const std::vector<TControl*>& Controls);
  const std::vector<TControl*>& TabOrder() const { return FTabOrder; }
  // The toolkit's own focus chain: the controls that can take focus at all, in its order.
  std::vector<TControl*> FocusChain() const;
  // The topmost visible control at a client point, nullptr for none.
  TControl* ControlAtPos(int X, int Y) const;

  // Makes the window the active one and waits (a few seconds at most) until the toolkit says
  // it is; false if it never became active.
  bool Activate();
  // The control that has the keyboard focus, nullptr for none or one that is not ours.
  TControl* ActiveControl() const;
  // A key pressed and released on the focused control, through the message loop's way.
  void PressKey(TKey Key, bool Shift = false);

  // Files dropped on the window from the desktop: OnDropFiles gets their full paths (UTF-8,
  // '/' between the parts) in the order the desktop gives them. The window takes drops while
  // SetAcceptDroppedFiles(true) holds; AcceptsDroppedFiles reads the toolkit back.
  void SetAcceptDroppedFiles(bool Accept);
  bool AcceptsDroppedFiles() const;

  TNotifyEvent OnCreate;
  TCloseEvent OnClose;
  TDropFilesEvent OnDropFiles;
  // Once, when the window has been painted for the first time, its controls included (the
  // start-up benchmark's moment).
  TNotifyEvent OnFirstPaint;

  struct TImpl;
  TImpl* Impl() const { return FImpl.get(); }
  // Called by the toolkit: the window is closing, files were dropped on it, or the controls
  // of this form need a name.
  void DoClose();
  void DoDropFiles(const std::vector<std::string>& Paths);
  void DoFirstPaint();
  TControl* ControlOf(const void* Native) const;

protected:
  friend class TApplication;
  void DoCreate();

private:
  std::unique_ptr<TImpl> FImpl;
  std::vector<TControl*> FTabOrder;
  bool FPainted = false;
};

// The allowance for the window frame that a form file's outer sizes include: the default
// sizeable border of the platform the window was designed on, at 96 pixels per inch.
constexpr int kWindowFrameWidth = 16;
constexpr int kWindowFrameHeight = 38;
