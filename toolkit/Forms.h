// Forms, the application object and the screen.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Classes.h"
#include "Controls.h"
#include "Graphics.h"
#include "Platform.h"

namespace toolkit {

class TPopupMenu;

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TCloseAction { caNone, caHide, caFree, caMinimize };

using TCloseEvent = std::function<void(TObject* sender, TCloseAction& action)>;

// Gives up the mouse capture that a left press gave the control under the pointer.
void ReleaseCapture();

class TForm : public TComponent, private plat::IWindowEvents, private plat::IAccessibleSource {
 public:
  explicit TForm(TComponent* owner);
  ~TForm() override;

  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetLeft(int value) { SetBounds(value, FTop, FWidth, FHeight); }
  void SetTop(int value) { SetBounds(FLeft, value, FWidth, FHeight); }
  void SetWidth(int value) { SetBounds(FLeft, FTop, value, FHeight); }
  void SetHeight(int value) { SetBounds(FLeft, FTop, FWidth, value); }
  void SetBounds(int left, int top, int width, int height);
  // Without a border the client area is the whole window.
  int ClientWidth() const { return FWidth; }
  int ClientHeight() const { return FHeight; }
  void SetClientWidth(int value) { SetWidth(value); }
  void SetClientHeight(int value) { SetHeight(value); }

  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& caption) { FCaption = caption; }
  TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle style) { FBorderStyle = style; }
  TFormStyle FormStyle() const { return FFormStyle; }
  void SetFormStyle(TFormStyle style);
  TColor Color() const { return FColor; }
  TFont& Font() { return FFont; }
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool value) { FShowHint = value; }
  TPopupMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* menu) { FPopupMenu = menu; }
  bool Visible() const { return FVisible; }

  TNotifyEvent OnCreate;
  TCloseEvent OnClose;

  // Runs OnCreate; an exception there is reported and creation goes on.
  void AfterConstruction();
  void Show();
  void Hide();
  // Closes by the one close path: OnClose, then the end of the application for its main form.
  void Close();

  // The window's shape, in window coordinates.
  void SetOutline(const std::vector<plat::TPoint>& polygon);
  // Whether a point in window coordinates is on the window's shape (its rectangle until one is set).
  bool InOutline(int x, int y) const;
  // How many screen pixels each of the form's pixels takes across and down; the form paints
  // and handles the mouse in its own pixels, and only its place is in screen pixels.
  int Scale() const { return FWindow ? FWindow->Scale() : 1; }
  // A point of the form in screen coordinates.
  plat::TPoint ClientToScreen(int x, int y) const;
  // Hands the window to the system's move until the left button is released.
  void BeginMoveDrag();

  bool HandleAllocated() const { return FWindow != nullptr; }
  void HandleNeeded();

  void Invalidate(const plat::TRect& rect);
  // Paints what is invalid now instead of waiting for the loop.
  void Update();
  const plat::TPixelBuffer& Buffer() const { return FBuffer; }

  // Controls register in creation order, which is their stacking order.
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);
  TControl* ControlAt(int x, int y) const;

  // What a screen reader hears, in this order, as the window's children: each item keeps its
  // place (its id) for the form's life; one that goes is heard no more.
  void AddAccessible(TAccessible* item);
  void RemoveAccessible(TAccessible* item);
  // An item, or the window itself (plat::AccessibleWindow), changed in what a listener hears.
  void AccessibleChanged(int id, plat::TAccessibleChange change);
  // The tree as the window gives it to readers and tests.
  const plat::IAccessibleSource& Accessible() const { return *this; }
  plat::IAccessibleSource& Accessible() { return *this; }

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  // plat::IWindowEvents
  void MouseDown(TMouseButton button, int x, int y) override;
  void MouseUp(TMouseButton button, int x, int y) override;
  void MouseMove(int x, int y) override;
  void MouseLeave() override;
  void Moved(int left, int top) override;
  void CloseRequest() override;
  void EndRequest() override;
  void ActiveChanged(bool active) override;
  void KeyDown(plat::TKey key, bool shift) override;
  void Paint(const plat::TRect& rect) override;

  // plat::IAccessibleSource
  std::string AccessibleTitle() const override;
  int AccessibleCount() const override { return static_cast<int>(FAccessibles.size()); }
  plat::TAccessibleItem AccessibleItem(int id) const override;
  bool AccessibleCanAct(int id) const override;
  bool AccessibleAction(int id) override;
  bool AccessibleActive() const override { return FActive; }
  int AccessibleFocus() const override { return FActive ? FFocus : plat::AccessibleWindow; }
  int AccessibleAt(int x, int y) const override;
  TAccessible* AccessibleAt(int id) const;
  // Moves the keyboard focus to the next (or previous) item in the focus order, round.
  void MoveFocus(int step);
  void ActivatedTo(bool active);
  void KeyPressed(plat::TKey key, bool shift);

  void PaintInvalid(const plat::TRect& rect);
  void PaintRect(const plat::TRect& rect);
  // Tooltips: a control's hint shows after the pointer rests on it, and goes after a while,
  // when the pointer leaves it, or when a button is pressed.
  void HintMouseMove(int x, int y);
  void StartHintTimer(uint32_t ms);
  void CancelHint();
  void HintTimerFired();

  int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  std::string FCaption;
  TFormBorderStyle FBorderStyle = bsSizeable;
  TFormStyle FFormStyle = fsNormal;
  TColor FColor = clBtnFace;
  TFont FFont;
  bool FShowHint = false;
  bool FVisible = false;
  TPopupMenu* FPopupMenu = nullptr;
  std::unique_ptr<plat::IWindow> FWindow;
  std::optional<std::vector<plat::TRect>> FOutline;
  plat::TPixelBuffer FBuffer;
  plat::TRect FInvalid;
  std::vector<TControl*> FControls;
  std::vector<TAccessible*> FAccessibles;
  TShiftState FButtons = 0;
  TControl* FHintControl = nullptr;
  plat::TPoint FHintPoint;
  bool FHintShown = false;
  uint32_t FHintTimer = 0;
  bool FEnding = false;
  // Close runs once at a time: a second request while its box is open is no new close.
  bool FClosing = false;
  bool FActive = false;
  // The item with the focus while the window is active; it keeps it while inactive.
  int FFocus = plat::AccessibleWindow;

 public:
  static constexpr uint32_t HintPause = 500;
  static constexpr uint32_t HintHidePause = 2500;
};

class TApplication : public TComponent {
 public:
  TApplication() : TComponent(nullptr) {}
  ~TApplication() override;

  void Initialize() {}
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& title);

  // Creates a form owned by the application; `reference` is set before the form's
  // OnCreate runs. The first form created becomes the main form.
  template <class T>
  void CreateForm(T*& reference) {
    auto* form = new T(this);  // owned by the application from here on
    reference = form;
    form->AfterConstruction();
    if (!FMainForm) FMainForm = form;
  }
  TForm* MainForm() const { return FMainForm; }

  // Shows the main form and processes events until Terminate.
  void Run();
  void Terminate();
  bool Terminated() const { return FTerminated; }
  // Minimises the application: its windows are hidden, its taskbar button stays.
  void Minimize();

  // The standard error box for an exception that escaped a handler. Never throws: when the
  // box cannot be shown, the message goes to standard error and the program runs on.
  void HandleException(const std::exception_ptr& error) noexcept;
  void ShowException(const std::string& message) noexcept;
  // Every call from the platform into the toolkit enters here (window events, timers, posted
  // calls, menu choices): whatever escapes fn is reported and the program runs on. fn is called
  // as it is, never wrapped, so that entering costs no allocation that could itself fail.
  // While a modal box or a popup menu is open, the window takes no input: neither clicks
  // nor a reader's presses.
  static bool ModalOpen() { return FModalDepth > 0; }
  class TModalScope {
   public:
    TModalScope() { ++FModalDepth; }
    ~TModalScope() { --FModalDepth; }
    TModalScope(const TModalScope&) = delete;
    TModalScope& operator=(const TModalScope&) = delete;
  };
  template <class F>
  static void Dispatch(F&& fn) noexcept {
    try {
      fn();
    } catch (...) {
      ReportEscaped();
    }
  }

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  // Reports the exception being handled; only called from inside a catch.
  static void ReportEscaped() noexcept;

  static inline int FModalDepth = 0;
  std::string FTitle;
  TForm* FMainForm = nullptr;
  bool FTerminated = false;
};

// The screen is the primary monitor; the others are listed in Monitors.
class TScreen : public TComponent {
 public:
  TScreen() : TComponent(nullptr) {}
  int Width() const { return PrimaryMonitor().Bounds.Width(); }
  int Height() const { return PrimaryMonitor().Bounds.Height(); }
  std::vector<plat::TMonitor> Monitors() const { return plat::Platform().Monitors(); }
  plat::TMonitor PrimaryMonitor() const;
};

// The text the error box shows for a message: a full stop is added unless the message
// already ends in one or in a character that sorts before it.
std::string ErrorBoxText(const std::string& message);

extern TApplication* Application;
extern TScreen* Screen;

// Creates Application and Screen and re-runs each unit's initialisation, so that every run
// of the program (the real one, or one in a test) starts from a fresh state; destroys them,
// and with them every form and component, at its end.
class TApplicationScope {
 public:
  TApplicationScope();
  ~TApplicationScope();
  TApplicationScope(const TApplicationScope&) = delete;
  TApplicationScope& operator=(const TApplicationScope&) = delete;
};

// Runs a program's entry on a platform, with a fresh application object for the run.
int RunProgram(plat::TPlatform& platform, int (*entry)());

// The program's icon: a bitmap in which one colour stands for transparent pixels.
void SetProgramIcon(std::span<const unsigned char> bmp, uint32_t transparentPixel);

// The timer id the platform gave; raises EOutOfResources for none (0).
uint32_t CheckedTimer(uint32_t id);

// A periodic platform timer whose ticks run onTick through TApplication::Dispatch. Raises
// EOutOfResources when the system has no timer to give. onTick is held as it is, so that a
// tick makes one call through the platform's std::function and none through another.
template <class F>
uint32_t StartTimer(uint32_t periodMs, F onTick) {
  return CheckedTimer(
      plat::Platform().SetTimer(periodMs, [onTick = std::move(onTick)] { TApplication::Dispatch(onTick); }));
}

// A unit registers how its variables start; TApplicationScope runs these.
void RegisterUnitInitialization(std::function<void()> init);

}  // namespace toolkit
