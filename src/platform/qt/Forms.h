#pragma once
// The application object and the form, over Qt Widgets. Every event handler runs inside a
// guard: an exception never reaches Qt's event loop, it goes to the application's default
// handler, which shows it in an error box, and the window stays usable.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QApplication;
class QWidget;
class TForm;

class TObject {
public:
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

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

protected:
  void DestroyComponents();

private:
  TComponent* FOwner;
  std::vector<std::unique_ptr<TComponent>> FComponents;
};

enum TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;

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

  // Full path of the program file, and the default title: its file name up to the first dot.
  std::string ExeName;
  std::string Title;

  // The default exception handler: a modal error box, stop icon, Title as caption.
  void ShowException(const std::exception& E);
  // Runs Handler, passing any exception to ShowException.
  void Guard(const std::function<void()>& Handler);

private:
  void Adopt(std::unique_ptr<TForm> Form);
  std::unique_ptr<QApplication> FQtApp;
  std::vector<std::unique_ptr<TForm>> FForms;  // the first is the main window
};

extern TApplication* Application;

enum TBorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4 };
using TColor = unsigned;  // 0x00BBGGRR

class TFormWidget;

// The form owns the controls and dialogs made with it as their owner, and frees them before
// its window.
class TForm : public TComponent {
public:
  TForm();
  ~TForm() override;

  QWidget* Handle() const;
  void SetCaption(const std::string& Caption);
  // Outer size and position, as a form file gives them (frame included).
  void SetBounds(int Left, int Top, int Width, int Height);
  void SetBorderIcons(unsigned Icons);
  void SetColor(TColor Color);
  // Family and character height in pixels (a form file's negative Height).
  void SetFont(const std::string& Family, int PixelHeight);
  void Show();
  void Close();

  TNotifyEvent OnCreate;
  TCloseEvent OnClose;

protected:
  friend class TApplication;
  friend class TFormWidget;
  void DoCreate();
  void DoClose();

private:
  std::unique_ptr<TFormWidget> FWidget;
};

// The allowance for the window frame that a form file's outer sizes include: the default
// sizeable border of the platform the window was designed on, at 96 pixels per inch.
constexpr int kWindowFrameWidth = 16;
constexpr int kWindowFrameHeight = 38;
