#include "Forms.h"

#include <algorithm>

#include "Menus.h"
#include "SysUtils.h"

TApplication* Application = nullptr;
TScreen* Screen = nullptr;

namespace {

// One mouse, so one capture: the control that took the last left press.
TControl* GCapture = nullptr;
// The control that takes a click if the left button is released over it.
TControl* GClicked = nullptr;

std::span<const unsigned char> GIconBmp;
uint32_t GIconTransparent = 0;

std::vector<std::function<void()>>& UnitInitializations() {
  static std::vector<std::function<void()>> inits;
  return inits;
}

TShiftState ButtonFlag(TMouseButton button) {
  return button == mbLeft ? ssLeft : button == mbRight ? ssRight : ssMiddle;
}

}  // namespace

void ReleaseCapture() { GCapture = nullptr; }

void SetProgramIcon(std::span<const unsigned char> bmp, uint32_t transparentPixel) {
  GIconBmp = bmp;
  GIconTransparent = transparentPixel;
}

// ---- TForm

TForm::TForm(TComponent* owner) : TComponent(owner) {}

TForm::~TForm() {
  CancelHint();
  // Controls go first, while the form they paint into still exists.
  MarkDestroying();
  DestroyComponents();
}

void TForm::SetBounds(int left, int top, int width, int height) {
  const bool resized = width != FWidth || height != FHeight;
  if (!resized && left == FLeft && top == FTop) return;
  FLeft = left;
  FTop = top;
  FWidth = width;
  FHeight = height;
  if (resized) {
    FBuffer.Resize(std::max(width, 0), std::max(height, 0));
    FInvalid = {};
  }
  if (FWindow) FWindow->SetBounds(FLeft, FTop, FWidth, FHeight);
  if (resized) Invalidate({0, 0, FWidth, FHeight});
}

void TForm::SetFormStyle(TFormStyle style) {
  if (style == FFormStyle) return;
  FFormStyle = style;
  if (FWindow) FWindow->SetStayOnTop(style == fsStayOnTop);
}

void TForm::AfterConstruction() {
  if (!OnCreate) return;
  Application->Dispatch([this] { OnCreate(this); });
}

void TForm::HandleNeeded() {
  if (FWindow) return;
  FWindow = plat::Platform().CreateMainWindow(*this);
  FWindow->SetBounds(FLeft, FTop, FWidth, FHeight);
  if (!GIconBmp.empty()) {
    TBitmap icon;
    icon.LoadFromBmp(GIconBmp);
    for (uint32_t& p : icon.Pixels().Pixels) p = p == GIconTransparent ? 0 : 0xFF000000u | p;
    FWindow->SetIcon(icon.Pixels());
  }
  if (FFormStyle == fsStayOnTop) FWindow->SetStayOnTop(true);
}

void TForm::Show() {
  HandleNeeded();
  if (FVisible) return;
  FVisible = true;
  FInvalid = {};
  PaintRect({0, 0, FWidth, FHeight});
  FWindow->SetVisible(true);
}

void TForm::Hide() {
  if (!FVisible) return;
  FVisible = false;
  if (FWindow) FWindow->SetVisible(false);
}

void TForm::Close() {
  TCloseAction action = caHide;
  if (OnClose) OnClose(this, action);
  if (action == caNone) return;
  if (Application && Application->MainForm() == this)
    Application->Terminate();
  else
    Hide();
}

void TForm::SetOutline(const std::vector<plat::TPoint>& polygon) {
  HandleNeeded();
  FOutline = plat::RasterisePolygon(polygon);
  FWindow->SetOutline(polygon);
}

bool TForm::InOutline(int x, int y) const {
  if (!plat::TRect{0, 0, FWidth, FHeight}.Contains(x, y)) return false;
  return !FOutline || std::any_of(FOutline->begin(), FOutline->end(), [&](const plat::TRect& r) { return r.Contains(x, y); });
}

void TForm::BeginMoveDrag() {
  HandleNeeded();
  FWindow->BeginMoveDrag();
}

void TForm::Invalidate(const plat::TRect& rect) {
  if (Destroying() || !FVisible) return;
  const plat::TRect r = plat::IntersectRect(rect, {0, 0, FWidth, FHeight});
  if (r.Empty()) return;
  FInvalid = plat::UnionRect(FInvalid, r);
  FWindow->Invalidate(r);
}

void TForm::Update() {
  if (FInvalid.Empty() || !FWindow) return;
  const plat::TRect r = FInvalid;
  FInvalid = {};
  PaintRect(r);
  // Presented now: the paint the window was asked for would only present it again.
  FWindow->Validate(r);
}

void TForm::Paint(const plat::TRect& rect) {
  // Paint what was invalidated, plus what the system lost.
  const plat::TRect r = plat::IntersectRect(plat::UnionRect(FInvalid, rect), {0, 0, FWidth, FHeight});
  FInvalid = {};
  if (!r.Empty()) PaintRect(r);
}

void TForm::PaintRect(const plat::TRect& rect) {
  const uint32_t background = ColorToPixel(FColor);
  for (int y = rect.Top; y < rect.Bottom; ++y)
    std::fill_n(&FBuffer.At(rect.Left, y), rect.Width(), background);
  for (TControl* control : FControls) {
    if (!control->Visible()) continue;
    const plat::TRect clip = plat::IntersectRect(rect, control->BoundsRect());
    if (!clip.Empty()) control->Paint(FBuffer, clip);
  }
  if (FWindow) FWindow->Present(FBuffer, rect);
}

void TForm::InsertControl(TControl* control) {
  FControls.push_back(control);
  if (control->Visible()) Invalidate(control->BoundsRect());
}

void TForm::RemoveControl(TControl* control) {
  std::erase(FControls, control);
  if (FHintControl == control) {
    CancelHint();
    FHintControl = nullptr;
  }
  if (GCapture == control) GCapture = nullptr;
  if (GClicked == control) GClicked = nullptr;
  if (control->Visible()) Invalidate(control->BoundsRect());
}

TControl* TForm::ControlAt(int x, int y) const {
  for (auto it = FControls.rbegin(); it != FControls.rend(); ++it)
    if ((*it)->Visible() && (*it)->BoundsRect().Contains(x, y)) return *it;
  return nullptr;
}

void TForm::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == FPopupMenu) FPopupMenu = nullptr;
}

void TForm::MouseDown(TMouseButton button, int x, int y) {
  FButtons |= ButtonFlag(button);
  CancelHint();
  Application->Dispatch([&] {
    TControl* control = ControlAt(x, y);
    if (button == mbLeft) {
      GCapture = control;
      GClicked = control;
    }
    if (control) control->MouseDown(button, FButtons, x - control->Left(), y - control->Top());
  });
}

void TForm::MouseUp(TMouseButton button, int x, int y) {
  FButtons &= static_cast<TShiftState>(~ButtonFlag(button));
  Application->Dispatch([&] {
    TControl* control = button == mbLeft && GCapture ? GCapture : ControlAt(x, y);
    if (button == mbLeft) {
      GCapture = nullptr;
      const bool click = control && GClicked == control && control->BoundsRect().Contains(x, y);
      GClicked = nullptr;
      if (control) control->MouseUp(button, FButtons, x - control->Left(), y - control->Top());
      if (click) control->Click();
    } else {
      if (control) control->MouseUp(button, FButtons, x - control->Left(), y - control->Top());
      // A right press keeps the pointer until its release, which may be off the window.
      if (button == mbRight && FPopupMenu && InOutline(x, y)) FPopupMenu->Popup(FLeft + x, FTop + y);
    }
  });
}

void TForm::MouseMove(int x, int y) { HintMouseMove(x, y); }

void TForm::MouseLeave() {
  CancelHint();
  FHintControl = nullptr;
}

void TForm::HintMouseMove(int x, int y) {
  TControl* control = ControlAt(x, y);
  FHintPoint = {x, y};
  if (control == FHintControl) return;
  CancelHint();
  FHintControl = control;
  if (control && control->HintEnabled() && !control->Hint().empty())
    FHintTimer = plat::Platform().SetTimer(HintPause, [this] { HintTimerFired(); });
}

void TForm::HintTimerFired() {
  plat::Platform().KillTimer(FHintTimer);
  FHintTimer = 0;
  if (!FWindow || !FHintControl) return;
  if (FHintShown) {
    FWindow->ShowHint("", 0, 0);
    FHintShown = false;
    return;
  }
  // Below the pointer, as tooltips sit.
  FWindow->ShowHint(FHintControl->Hint(), FLeft + FHintPoint.X, FTop + FHintPoint.Y + 20);
  FHintShown = true;
  FHintTimer = plat::Platform().SetTimer(HintHidePause, [this] { HintTimerFired(); });
}

void TForm::CancelHint() {
  if (FHintTimer) plat::Platform().KillTimer(FHintTimer);
  FHintTimer = 0;
  if (FHintShown && FWindow) FWindow->ShowHint("", 0, 0);
  FHintShown = false;
}

void TForm::Moved(int left, int top) {
  FLeft = left;
  FTop = top;
}

void TForm::CloseRequest() {
  Application->Dispatch([this] { Close(); });
}

void TForm::EndRequest() {
  // A second request while the first one's close still runs (a box about a failed save is
  // open) only ends the program: the place is not saved twice.
  if (!FEnding) {
    FEnding = true;
    Application->Dispatch([this] { Close(); });
  }
  Application->Terminate();
}

// ---- TApplication

TApplication::~TApplication() {
  MarkDestroying();
  DestroyComponents();
}

void TApplication::SetTitle(const std::string& title) {
  FTitle = title;
  plat::Platform().SetApplicationTitle(title);
}

void TApplication::Run() {
  if (FMainForm && !FTerminated) {
    FMainForm->Show();
    plat::Platform().RunLoop();
  }
}

void TApplication::Terminate() {
  FTerminated = true;
  plat::Platform().Quit();
}

void TApplication::Minimize() { plat::Platform().MinimiseApplication(); }

std::string ErrorBoxText(const std::string& message) {
  if (!message.empty() && LastCodePoint(message) > '.') return message + ".";
  return message;
}

void TApplication::ShowException(const std::string& message) {
  plat::Platform().ShowMessageBox(FTitle, ErrorBoxText(message), plat::miError);
}

void TApplication::HandleException(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const Exception& e) {
    ShowException(e.Message());
  } catch (const std::exception& e) {
    ShowException(e.what());
  } catch (...) {
    ShowException("Unknown error");
  }
}

void TApplication::Dispatch(const std::function<void()>& fn) {
  try {
    fn();
  } catch (...) {
    HandleException(std::current_exception());
  }
}

void TApplication::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == FMainForm) FMainForm = nullptr;
}

// ---- TScreen

plat::TMonitor TScreen::PrimaryMonitor() const {
  for (const plat::TMonitor& monitor : Monitors())
    if (monitor.Primary) return monitor;
  return {};
}

// ---- TApplicationScope

void RegisterUnitInitialization(std::function<void()> init) { UnitInitializations().push_back(std::move(init)); }

TApplicationScope::TApplicationScope() {
  for (const auto& init : UnitInitializations()) init();
  Application = new TApplication();
  Screen = new TScreen();
}

TApplicationScope::~TApplicationScope() {
  delete Application;
  Application = nullptr;
  delete Screen;
  Screen = nullptr;
  GCapture = nullptr;
  GClicked = nullptr;
}
