// The gauge's one form: its controls, its handlers and the unit's shared variables.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "Accessible.h"
#include "Buttons.h"
#include "DateUtils.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "Stopw.h"
#include "ThdTimer.h"

using toolkit::TButton;
using toolkit::TCloseAction;
using toolkit::TColor;
using toolkit::TComponent;
using toolkit::TForm;
using toolkit::TImage;
using toolkit::TLabel;
using toolkit::TMenuItem;
using toolkit::TMouseButton;
using toolkit::TObject;
using toolkit::TPopupMenu;
using toolkit::TShape;
using toolkit::TShiftState;
using toolkit::TSpeedButton;
using toolkit::TTimer;

class TForm1 : public TForm {
 public:
  explicit TForm1(TComponent* owner);

  TTimer* Timer1 = nullptr;
  TShape* Shape1 = nullptr; TShape* Shape2 = nullptr; TShape* Shape3 = nullptr; TShape* Shape4 = nullptr;
  TShape* Shape5 = nullptr; TShape* Shape6 = nullptr; TShape* Shape7 = nullptr; TShape* Shape8 = nullptr;
  TShape* Shape9 = nullptr; TShape* Shape10 = nullptr; TShape* Shape11 = nullptr; TShape* Shape12 = nullptr;
  TShape* Shape13 = nullptr; TShape* Shape14 = nullptr; TShape* Shape15 = nullptr; TShape* Shape16 = nullptr;
  TShape* Shape17 = nullptr; TShape* Shape18 = nullptr; TShape* Shape19 = nullptr; TShape* Shape20 = nullptr;
  TLabel* Label1 = nullptr;
  TImage* Image2 = nullptr;
  TShape* Shape21 = nullptr; TShape* Shape22 = nullptr; TShape* Shape23 = nullptr; TShape* Shape24 = nullptr;
  TShape* Shape25 = nullptr; TShape* Shape26 = nullptr; TShape* Shape27 = nullptr; TShape* Shape28 = nullptr;
  TShape* Shape29 = nullptr; TShape* Shape30 = nullptr; TShape* Shape31 = nullptr; TShape* Shape32 = nullptr;
  TShape* Shape33 = nullptr; TShape* Shape34 = nullptr; TShape* Shape35 = nullptr; TShape* Shape36 = nullptr;
  TShape* Shape37 = nullptr; TShape* Shape38 = nullptr; TShape* Shape39 = nullptr; TShape* Shape40 = nullptr;
  TButton* Button1 = nullptr;
  TImage* Image3 = nullptr;
  TImage* Image4 = nullptr;
  TTimer* Timer2 = nullptr;
  TImage* Image5 = nullptr;
  TImage* Image6 = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Label3 = nullptr;
  TPopupMenu* PopupMenu1 = nullptr;
  TMenuItem* TopMost1 = nullptr;
  TSpeedButton* SpeedButton1 = nullptr;
  TThreadedTimer* ThreadedTimer1 = nullptr;
  TStopWatch* StopWatch1 = nullptr;

  void Timer1Timer(TObject* sender);
  void FormCreate(TObject* sender);
  void Button1Click(TObject* sender);
  void Timer2Timer(TObject* sender);
  void FormClose(TObject* sender, TCloseAction& action);
  void Image6MouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  void Label2Click(TObject* sender);
  void Label3Click(TObject* sender);
  void TopMost1Click(TObject* sender);
  void SpeedButton1Click(TObject* sender);
  void ThreadedTimer1Timer(TObject* sender);

  // Gives the window its L shape: the title strip over the full-width body.
  void ApplyWindowOutline();
  // The window's place in the user's registry: read at creation, written at every close.
  void LoadPosition();
  void SavePosition();
  // Whether enough of the drag area to take hold of (a square of DragHoldSize pixels at the
  // window's scale) lies on one monitor with the window's top-left corner at left, top.
  bool DragAreaOnAMonitor(int left, int top) const;
  static constexpr int DragHoldSize = 8;
  // Moves the window as little as needed to lie on the monitor, its top-left corner first
  // where the window is larger than the monitor.
  void MoveOntoMonitor(const plat::TRect& monitor);

  // Segments 1..20 of the CPU bar (Shape1..Shape20) and of the memory bar (Shape21..Shape40).
  const std::array<TShape*, 20>& CpuBar() const { return FCpuBar; }
  const std::array<TShape*, 20>& MemBar() const { return FMemBar; }

 private:
  // The stored design: creates the components with their stored properties.
  void LoadDesign();
  // ShowLevel, where the level differs from the one shown last; NoLevel darkens the bar.
  static constexpr int32_t NoLevel = INT32_MIN;
  static void ShowBarLevel(const std::array<TShape*, 20>& bar, int32_t level, std::optional<int32_t>& shown,
                           toolkit::TAccessibleLevel& heard);
  // What a screen reader hears of the window, in the order it hears it.
  void DescribeForReaders();

  std::array<TShape*, 20> FCpuBar{};
  // Processor times when the stopwatch started, to set the busy share beside the lateness.
  plat::TProcessorTimes FCpuTimesAtStart;
  std::array<TShape*, 20> FMemBar{};
  // The greeting's dates as read on the day FGreetingDatesOf (0: not read yet).
  toolkit::TDate FGreetingDatesOf = 0;
  toolkit::TDate FChristmas97 = 0;
  toolkit::TDate FChristmas98 = 0;
  toolkit::TDate FChristmasEve = 0;
  // What Label1 and the bars show now, so that a tick that changes nothing leaves them alone.
  std::optional<uint64_t> FCaptionTotal;
  // The last tick could read no memory figures.
  bool FMemUnread = false;
  // The figure the memory level was last worked out from: the arithmetic runs only when it moves.
  std::optional<plat::TMemoryStatus> FMemFigure;
  std::optional<int32_t> FMemLevelShown;
  std::optional<int32_t> FCpuLevelShown;
  // The two bars as a screen reader hears them: each a level, 0 .. 100.
  toolkit::TAccessibleLevel* FCpuHeard = nullptr;
  toolkit::TAccessibleLevel* FMemHeard = nullptr;
};

extern TForm1* Form1;
extern int32_t MemLevel;
extern int32_t CpuLevel;
extern int32_t XmasFrame;
// Whether the gauge has produced a level yet: until then its bar keeps its start-up look.
extern bool MemLevelRead;
extern bool CpuLevelRead;

// The green of segment i (1..20), as a palette-relative colour.
TColor SegmentColor(int i);
// Lights segments 1..level of a bar. A level below 1 lights segment 1 only and one above 20
// lights all, so that an idle reading never leaves a stale bar on show.
void ShowLevel(const std::array<TShape*, 20>& bar, int32_t level);
