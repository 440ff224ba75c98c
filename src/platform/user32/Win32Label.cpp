// Labels: static texts that report clicks and the mouse entering and leaving them.
#include "Win32Toolkit.h"

#include "Win32Captions.h"

namespace {
// Only the SS_TYPEMASK bits are swapped, which keeps SS_NOTIFY and SS_NOPREFIX. The window is then
// invalidated with erase, so the text is drawn again in the new kind.
void SetStaticKind(HWND Window, DWORD Kind) {
  LONG_PTR Style = GetWindowLongPtrW(Window, GWL_STYLE);
  Style = (Style & ~static_cast<LONG_PTR>(SS_TYPEMASK)) | Kind;
  SetWindowLongPtrW(Window, GWL_STYLE, Style);
  InvalidateRect(Window, nullptr, TRUE);
}
DWORD StaticKind(HWND Window) { return GetWindowLongPtrW(Window, GWL_STYLE) & SS_TYPEMASK; }
}  // namespace

TLabel::TLabel(TForm* Owner)
    : TControl(Owner,
               MakeControlImpl(Owner, TControlKind::Label, L"STATIC", SS_LEFTNOWORDWRAP | SS_NOTIFY | SS_NOPREFIX)) {
  TImpl& C = *Impl();
  C.OnCommand = [this](WORD Code) {
    if (Code == STN_CLICKED) DoClick();
  };
  // Hovering is set on the first mouse move so that TrackMouseEvent is asked for only once per
  // entry, and DoMouseEnter fires only once. Windows then posts WM_MOUSELEAVE, which clears the
  // flag for the next entry. Both messages return nullopt, so the common handling still runs.
  C.OnMessage = [this, &C](HWND Window, UINT Message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (Message == WM_MOUSEMOVE && !C.Hovering) {
      C.Hovering = true;
      TRACKMOUSEEVENT Track{sizeof Track, TME_LEAVE, Window, 0};
      TrackMouseEvent(&Track);
      DoMouseEnter();
    } else if (Message == WM_MOUSELEAVE && C.Hovering) {
      C.Hovering = false;
      DoMouseLeave();
    }
    return std::nullopt;
  };
}

void TLabel::SetCaption(const std::string& Text) {
  FCaption = Text;
  SetWindowTextW(Impl()->Handle(), WideText(Text).c_str());
}

std::string TLabel::ShownCaption() const { return ShownText(Impl()->Handle()); }

// Only the two left-aligned kinds are switched between, so a centred or right-aligned label keeps
// its kind.
void TLabel::SetWordWrap(bool Wrap) {
  const DWORD Kind = StaticKind(Impl()->Handle());
  if (Kind == SS_LEFT || Kind == SS_LEFTNOWORDWRAP) SetStaticKind(Impl()->Handle(), Wrap ? SS_LEFT : SS_LEFTNOWORDWRAP);
}

// Every kind except SS_LEFTNOWORDWRAP counts as wrapping, so a centred or right-aligned label
// reports true.
bool TLabel::ShownWordWrap() const { return StaticKind(Impl()->Handle()) != SS_LEFTNOWORDWRAP; }

// Left alignment always goes back to SS_LEFTNOWORDWRAP. For example, SetWordWrap(true) and then
// SetAlignment(taLeftJustify) leaves the label without wrap.
void TLabel::SetAlignment(TAlignment Alignment) {
  SetStaticKind(Impl()->Handle(), Alignment == taCenter         ? SS_CENTER
                                  : Alignment == taRightJustify ? SS_RIGHT
                                                                : SS_LEFTNOWORDWRAP);
}

TAlignment TLabel::ShownAlignment() const {
  const DWORD Kind = StaticKind(Impl()->Handle());
  return Kind == SS_CENTER ? taCenter : Kind == SS_RIGHT ? taRightJustify : taLeftJustify;
}
