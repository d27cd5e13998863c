#include "Forms.h"

#include <algorithm>
#include <cstdio>

#include "Consts.h"
#include "Menus.h"
#include "SysUtils.h"

namespace toolkit {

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
  // Marked first: whatever the platform reports from here on (the hint's hiding may find the
  // display gone) finds a form that takes no more requests.
  MarkDestroying();
  // Readers lose the tree before any of it goes.
  if (FWindow) FWindow->SetAccessible(nullptr);
  TApplication::Dispatch([this] { CancelHint(); });
  // Controls go first, while the form they paint into still exists.
  DestroyComponents();
  for (TAccessible* item : FAccessibles)
    if (item) item->FHeardOn = nullptr;
}

void TForm::SetBounds(int left, int top, int width, int height) {
  const bool resized = width != FWidth || height != FHeight;
  if (!resized && left == FLeft && top == FTop) return;
  FLeft = left;
  FTop = top;
  FWidth = width;
  FHeight = height;
  // The buffer takes the new size when it is next painted: a form is sized more than once as it
  // is made, and memory for a size it never shows at would be wasted.
  if (resized) FInvalid = {};
  if (FWindow) FWindow->SetBounds(FLeft, FTop, FWidth, FHeight);
  if (resized) Invalidate({0, 0, FWidth, FHeight});
  AccessibleChanged(plat::AccessibleWindow, plat::acBounds);
}

void TForm::SetFormStyle(TFormStyle style) {
  if (style == FFormStyle) return;
  FFormStyle = style;
  if (FWindow) FWindow->SetStayOnTop(style == fsStayOnTop);
}

void TForm::AfterConstruction() {
  if (!OnCreate) return;
  TApplication::Dispatch([this] { OnCreate(this); });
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
  FWindow->SetAccessible(this);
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
  if (FClosing) return;
  TCloseAction action = caHide;
  if (OnClose) {
    FClosing = true;
    // Reset however OnClose ends: a close it refused can be asked for again.
    struct TReset {
      bool& Flag;
      ~TReset() { Flag = false; }
    } reset{FClosing};
    OnClose(this, action);
  }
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

plat::TPoint TForm::ClientToScreen(int x, int y) const {
  const int scale = Scale();
  return {FLeft + x * scale, FTop + y * scale};
}

void TForm::BeginMoveDrag() {
  HandleNeeded();
  // The system's move takes the left button's release, which may never reach us: the press
  // ends here, so the next click is judged on its own press and release.
  FButtons &= static_cast<TShiftState>(~ssLeft);
  GCapture = nullptr;
  GClicked = nullptr;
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
  TApplication::Dispatch([&] { PaintInvalid(rect); });
}

void TForm::PaintInvalid(const plat::TRect& rect) {
  // Paint what was invalidated, plus what the system lost.
  const plat::TRect r = plat::IntersectRect(plat::UnionRect(FInvalid, rect), {0, 0, FWidth, FHeight});
  FInvalid = {};
  if (!r.Empty()) PaintRect(r);
}

void TForm::PaintRect(const plat::TRect& rect) {
  const uint32_t background = ColorToPixel(FColor);
  if (FBuffer.Width != std::max(FWidth, 0) || FBuffer.Height != std::max(FHeight, 0)) {
    // Made in the background colour: no second pass over fresh memory.
    FBuffer.Resize(std::max(FWidth, 0), std::max(FHeight, 0), background);
  } else {
    for (int y = rect.Top; y < rect.Bottom; ++y)
      std::fill_n(&FBuffer.At(rect.Left, y), rect.Width(), background);
  }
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

void TForm::AddAccessible(TAccessible* item) {
  if (item->FHeardOn) item->FHeardOn->RemoveAccessible(item);
  item->FHeardOn = this;
  item->FAccessibleId = static_cast<int>(FAccessibles.size());
  FAccessibles.push_back(item);
  if (item->Describe().Showing) AccessibleChanged(item->FAccessibleId, plat::acShowing);
}

void TForm::RemoveAccessible(TAccessible* item) {
  if (item->FHeardOn != this) return;
  const int id = item->FAccessibleId;
  FAccessibles[static_cast<size_t>(id)] = nullptr;
  item->FHeardOn = nullptr;
  item->FAccessibleId = -1;
  AccessibleChanged(id, plat::acShowing);
}

void TForm::AccessibleChanged(int id, plat::TAccessibleChange change) {
  if (FWindow && !Destroying()) FWindow->AccessibleChanged(id, change);
}

std::string TForm::AccessibleTitle() const {
  // The main window carries the application's title on the taskbar and in its title.
  if (Application && Application->MainForm() == this && !Application->Title().empty()) return Application->Title();
  return FCaption;
}

TAccessible* TForm::AccessibleAt(int id) const {
  return id >= 0 && id < AccessibleCount() ? FAccessibles[static_cast<size_t>(id)] : nullptr;
}

plat::TAccessibleItem TForm::AccessibleItem(int id) const {
  const TAccessible* item = AccessibleAt(id);
  if (!item) {
    plat::TAccessibleItem gone;
    gone.Showing = false;
    return gone;
  }
  plat::TAccessibleItem described = item->Describe();
  described.Focused = FActive && id == FFocus && described.Focusable && described.Showing;
  return described;
}

bool TForm::AccessibleCanAct(int id) const {
  const TAccessible* item = AccessibleAt(id);
  if (!item || TApplication::ModalOpen() || FClosing || FEnding) return false;
  const plat::TAccessibleItem described = item->Describe();
  return described.Showing && described.HasAction;
}

bool TForm::AccessibleAction(int id) {
  if (!AccessibleCanAct(id)) return false;
  TAccessible* item = AccessibleAt(id);
  bool done = false;
  TApplication::Dispatch([&] { done = item->DoDefaultAction(); });
  return done;
}

int TForm::AccessibleAt(int x, int y) const {
  for (int id = AccessibleCount() - 1; id >= 0; --id) {
    const TAccessible* item = AccessibleAt(id);
    if (!item) continue;
    const plat::TAccessibleItem described = item->Describe();
    if (described.Showing && described.Bounds.Contains(x, y)) return id;
  }
  return plat::AccessibleWindow;
}

void TForm::MoveFocus(int step) {
  std::vector<int> order;
  for (int id = 0; id < AccessibleCount(); ++id) {
    const TAccessible* item = AccessibleAt(id);
    if (!item) continue;
    const plat::TAccessibleItem described = item->Describe();
    if (described.Showing && described.Focusable) order.push_back(id);
  }
  if (order.empty()) return;
  const auto at = std::find(order.begin(), order.end(), FFocus);
  const int count = static_cast<int>(order.size());
  const int index = at == order.end() ? (step > 0 ? -1 : 0) : static_cast<int>(at - order.begin());
  const int to = order[static_cast<size_t>(((index + step) % count + count) % count)];
  if (to == FFocus) return;
  FFocus = to;
  if (FActive) AccessibleChanged(FFocus, plat::acFocus);
}

void TForm::ActiveChanged(bool active) {
  TApplication::Dispatch([&] { ActivatedTo(active); });
}

void TForm::ActivatedTo(bool active) {
  if (active == FActive) return;
  FActive = active;
  AccessibleChanged(plat::AccessibleWindow, plat::acActive);
  if (!active) return;
  // The first activation puts the focus on the first item; later ones find it where it was.
  if (FFocus == plat::AccessibleWindow || !AccessibleItem(FFocus).Focused)
    MoveFocus(1);
  else
    AccessibleChanged(FFocus, plat::acFocus);
}

void TForm::KeyDown(plat::TKey key, bool shift) {
  if (!FActive || TApplication::ModalOpen()) return;
  TApplication::Dispatch([&] { KeyPressed(key, shift); });
}

void TForm::KeyPressed(plat::TKey key, bool shift) {
  switch (key) {
    case plat::vkTab: MoveFocus(shift ? -1 : 1); break;
    case plat::vkRight:
    case plat::vkDown: MoveFocus(1); break;
    case plat::vkLeft:
    case plat::vkUp: MoveFocus(-1); break;
    case plat::vkReturn:
    case plat::vkSpace:
      if (FFocus != plat::AccessibleWindow) AccessibleAction(FFocus);
      break;
  }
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
  // A hint that cannot be taken down must not cost the press.
  TApplication::Dispatch([this] { CancelHint(); });
  TApplication::Dispatch([&] {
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
  TApplication::Dispatch([&] {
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
      if (button == mbRight && FPopupMenu && InOutline(x, y)) {
        const plat::TPoint at = ClientToScreen(x, y);
        FPopupMenu->Popup(at.X, at.Y);
      }
    }
  });
}

void TForm::MouseMove(int x, int y) {
  TApplication::Dispatch([&] { HintMouseMove(x, y); });
}

void TForm::MouseLeave() {
  TApplication::Dispatch([this] {
    FHintControl = nullptr;
    CancelHint();
  });
}

void TForm::HintMouseMove(int x, int y) {
  TControl* control = ControlAt(x, y);
  FHintPoint = {x, y};
  if (control == FHintControl) return;
  CancelHint();
  FHintControl = control;
  if (control && control->HintEnabled() && !control->Hint().empty())
    StartHintTimer(HintPause);
}

void TForm::HintTimerFired() {
  plat::Platform().KillTimer(FHintTimer);
  FHintTimer = 0;
  if (!FWindow || !FHintControl) return;
  if (FHintShown) {
    FHintShown = false;
    FWindow->ShowHint("", 0, 0);
    return;
  }
  // Below the pointer, as tooltips sit.
  const plat::TPoint at = ClientToScreen(FHintPoint.X, FHintPoint.Y + 20);
  FWindow->ShowHint(FHintControl->Hint(), at.X, at.Y);
  FHintShown = true;
  StartHintTimer(HintHidePause);
}

void TForm::StartHintTimer(uint32_t ms) {
  FHintTimer = StartTimer(ms, [this] { HintTimerFired(); });
}

void TForm::CancelHint() {
  if (FHintTimer) plat::Platform().KillTimer(FHintTimer);
  FHintTimer = 0;
  const bool shown = FHintShown;
  FHintShown = false;
  if (shown && FWindow) FWindow->ShowHint("", 0, 0);
}

void TForm::Moved(int left, int top) {
  if (left == FLeft && top == FTop) return;
  TApplication::Dispatch([&] {
    FLeft = left;
    FTop = top;
  });
  AccessibleChanged(plat::AccessibleWindow, plat::acBounds);
}

void TForm::CloseRequest() {
  TApplication::Dispatch([this] { Close(); });
}

void TForm::EndRequest() {
  // A form being destroyed has nothing left to close.
  if (Destroying()) return;
  // A second request while the first one's close still runs (a box about a failed save is
  // open) only ends the program: the place is not saved twice.
  if (!FEnding) {
    FEnding = true;
    TApplication::Dispatch([this] { Close(); });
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

namespace {

// The last resort of the error path: C stdio, which cannot throw.
void ReportToStandardError(const char* message, const char* why) noexcept {
  std::fprintf(stderr, "pulsegrid: %s\n", message);
  if (why) std::fprintf(stderr, "pulsegrid: (the error box could not be shown: %s)\n", why);
  std::fflush(stderr);
}

}  // namespace

void TApplication::ShowException(const std::string& message) noexcept {
  try {
    const TModalScope modal;
    plat::Platform().ShowMessageBox(FTitle, ErrorBoxText(message), plat::miError);
  } catch (const std::exception& e) {
    ReportToStandardError(message.c_str(), e.what());
  } catch (...) {
    ReportToStandardError(message.c_str(), "unknown error");
  }
}

void TApplication::HandleException(const std::exception_ptr& error) noexcept {
  // Taking the message may itself fail (no memory for a copy): then only a fixed text is left.
  try {
    try {
      std::rethrow_exception(error);
    } catch (const Exception& e) {
      ShowException(e.Message());
    } catch (const std::exception& e) {
      ShowException(e.what());
    } catch (...) {
      ShowException("Unknown error");
    }
  } catch (...) {
    ReportToStandardError("an error could not be reported", nullptr);
  }
}

void TApplication::ReportEscaped() noexcept {
  // Without an application object (before it is made, after it is gone) there is no box.
  if (Application) {
    Application->HandleException(std::current_exception());
    return;
  }
  try {
    throw;
  } catch (const std::exception& e) {
    ReportToStandardError(e.what(), nullptr);
  } catch (...) {
    ReportToStandardError("Unknown error", nullptr);
  }
}

void TApplication::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == FMainForm) FMainForm = nullptr;
}

uint32_t CheckedTimer(uint32_t id) {
  if (id == 0) throw EOutOfResources(SNoTimers);
  return id;
}

// ---- TScreen

plat::TMonitor TScreen::PrimaryMonitor() const { return plat::PrimaryMonitorOf(Monitors()); }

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

int RunProgram(plat::TPlatform& platform, int (*entry)()) {
  plat::SetPlatform(&platform);
  int code = 0;
  {
    TApplicationScope scope;
    code = entry();
  }
  plat::SetPlatform(nullptr);
  return code;
}

}  // namespace toolkit
