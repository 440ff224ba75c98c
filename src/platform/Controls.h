#pragma once
// The window's controls: the toolkit's interface, the same on every platform. Positions and
// sizes are client-area pixels; colours are the VCL's 0x00BBGGRR values; "\r" in a caption
// breaks the line. What a query named Shown… returns is read back from the toolkit's own
// control, so that tests see what the user sees, not what was set.
#include "Forms.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TBitmap;
class TGraphic;
class TGroupBox;

constexpr TColor clBlack = 0x000000;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clWindowText = 0x000000;
// The system colours as the window was designed with them.
constexpr TColor clBtnFace = 0xF0F0F0;
constexpr TColor clActiveCaption = 0xD1B499;

enum TCursor { crDefault, crHandPoint };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TFontStyle : unsigned { fsBold = 1 };

struct TFontSpec {
  std::string Name = "宋体";
  int Height = -12;  // negative: character height in pixels
  TColor Color = clWindowText;
  unsigned Style = 0;
  bool operator==(const TFontSpec&) const = default;
};

// A control belongs to its owner, which frees it. Its native control lies in the owner's
// window and goes with it.
class TControl : public TComponent {
public:
  ~TControl() override;

  TForm* Form() const { return FForm; }
  void SetBounds(int Left, int Top, int Width, int Height);
  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  bool Visible() const;
  void SetVisible(bool Visible);
  // Whether the control takes the mouse and the keyboard (read back from the toolkit).
  void SetEnabled(bool Enabled);
  bool Enabled() const;
  void SetFont(const TFontSpec& Font);
  // The font the control draws with: name, pixel height (negative) and style; its colour is
  // ShownFontColor's.
  TFontSpec ShownFont() const;
  TColor FontColor() const { return FFontColor; }
  void SetFontColor(TColor Color);
  TColor ShownFontColor() const;
  void SetCursor(TCursor Cursor);
  TCursor ShownCursor() const;

  // Focus: whether the control takes focus at all, whether Tab stops at it, and whether it
  // has it now.
  bool CanFocus() const;
  bool TabStop() const;
  bool Focused() const;
  void SetFocus();

  // What a user does with the mouse, delivered through the toolkit's own way: a left click in
  // the control, the pointer entering it and leaving it.
  void Click();
  void MouseEnter();
  void MouseLeave();

  // The backend's native control (a widget, a window).
  void* Native() const;
  struct TImpl;
  TImpl* Impl() const { return FImpl.get(); }

protected:
  TControl(TForm* Owner, std::unique_ptr<TImpl> Impl);
  // Runs a handler of this control under the application's guard.
  void Fire(const TNotifyEvent& Event);

private:
  TForm* FForm;
  std::unique_ptr<TImpl> FImpl;
  TColor FFontColor = clWindowText;
};

class TLabel : public TControl {
public:
  explicit TLabel(TForm* Owner);
  void SetCaption(const std::string& Caption);
  std::string Caption() const { return FCaption; }
  // The caption as the toolkit shows it, a line break as "\n".
  std::string ShownCaption() const;
  void SetWordWrap(bool Wrap);
  bool ShownWordWrap() const;
  void SetAlignment(TAlignment Alignment);
  TAlignment ShownAlignment() const;

  TNotifyEvent OnClick, OnMouseEnter, OnMouseLeave;
  // Called by the toolkit.
  void DoClick() { Fire(OnClick); }
  void DoMouseEnter() { Fire(OnMouseEnter); }
  void DoMouseLeave() { Fire(OnMouseLeave); }

private:
  std::string FCaption;
};

// A picture loaded by its file's extension, as the registry in Graphics.h says.
class TPicture {
public:
  TPicture();
  ~TPicture();
  // Raises EInvalidGraphic for an unknown extension or a file its picture object cannot read.
  void LoadFromFile(const std::string& FileName);
  // Holds Source's picture in an object of Source's kind that shares its pixels: nothing is
  // decoded or copied.
  void Assign(const TGraphic& Source);
  // Lets the picture go: the image control shows nothing.
  void Clear();
  const TGraphic* Graphic() const { return FGraphic.get(); }
  std::function<void()> OnChange;

private:
  std::unique_ptr<TGraphic> FGraphic;
};

class TImage : public TControl {
public:
  explicit TImage(TForm* Owner);
  ~TImage() override;
  TPicture* Picture() { return &FPicture; }
  void SetAutoSize(bool AutoSize) { FAutoSize = AutoSize; }
  // The picture the control paints now (null when empty): the toolkit paints its pixels
  // where they lie, without a copy.
  const TGraphic* Shown() const;

private:
  void PictureChanged();
  TPicture FPicture;
  bool FAutoSize = false;
};

class TMemo : public TControl {
public:
  explicit TMemo(TForm* Owner);
  void SetLines(const std::vector<std::string>& Lines);
  std::vector<std::string> Lines() const;
  void SetReadOnly(bool ReadOnly);
  bool ReadOnly() const;
};

class TBitBtn : public TControl {
public:
  explicit TBitBtn(TForm* Owner);
  void SetCaption(const std::string& Caption);
  std::string Caption() const;
  // Glyph holds NumGlyphs images side by side (normal, disabled); its bottom-left pixel's
  // colour is drawn transparent, the glyph on the caption's left.
  void SetGlyph(const TBitmap& Glyph, int NumGlyphs);
  TNotifyEvent OnClick;
  void DoClick() { Fire(OnClick); }
};

// A frame with a caption that holds the controls made with it as their Parent: their places
// are in its client area, Tab walks through them, and its radio buttons are a group of their
// own, apart from the form's.
class TGroupBox : public TControl {
public:
  explicit TGroupBox(TForm* Owner);
  void SetCaption(const std::string& Caption);
  std::string Caption() const;
};

// The radio buttons of one parent (the form, or a group box) are one group: one checked, and
// it alone a tab stop; the arrow keys move within the group.
class TRadioButton : public TControl {
public:
  explicit TRadioButton(TForm* Owner, TGroupBox* Parent = nullptr);
  void SetCaption(const std::string& Caption);
  std::string Caption() const;
  bool Checked() const;
  void SetChecked(bool Checked);
  void SetWordWrap(bool) {}  // the captions fit on one line
  // Follows each check the user makes (a click, an arrow key); SetChecked does not fire it.
  TNotifyEvent OnClick;
};

// A check box, a tab stop. OnClick follows each change the user makes (a click, Space);
// SetChecked does not fire it.
class TCheckBox : public TControl {
public:
  explicit TCheckBox(TForm* Owner, TGroupBox* Parent = nullptr);
  void SetCaption(const std::string& Caption);
  std::string Caption() const;
  bool Checked() const;
  void SetChecked(bool Checked);
  TNotifyEvent OnClick;
};

// A drop-down list (the VCL's csDropDownList), a tab stop: one of Items is chosen, or none
// (ItemIndex -1). OnChange follows each choice the user makes, with the mouse or the arrow
// keys; SetItems and SetItemIndex do not fire it.
class TComboBox : public TControl {
public:
  explicit TComboBox(TForm* Owner, TGroupBox* Parent = nullptr);
  // Replaces the items; none is chosen afterwards.
  void SetItems(const std::vector<std::string>& Items);
  std::vector<std::string> Items() const;
  int ItemIndex() const;
  void SetItemIndex(int Index);
  // The chosen item, "" for none.
  std::string Text() const;
  TNotifyEvent OnChange;
};

// A push button with a caption, a tab stop.
class TButton : public TControl {
public:
  explicit TButton(TForm* Owner, TGroupBox* Parent = nullptr);
  void SetCaption(const std::string& Caption);
  std::string Caption() const;
  TNotifyEvent OnClick;
};

// The toolkit's own picture Name ("ARROW": the generate buttons' glyph, 32 × 16, two images)
// as a bitmap. Raises EResNotFound when the toolkit has none of that name.
std::unique_ptr<TBitmap> LoadToolkitBitmap(const std::string& Name);
