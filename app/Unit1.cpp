#include "Unit1.h"

#include <climits>
#include <algorithm>
#include <iterator>
#include <string>

#include "DateUtils.h"
#include "Platform.h"
#include "SysUtils.h"
#include "TickPath.h"

using toolkit::Application;
using toolkit::Date;
using toolkit::fsStayOnTop;
using toolkit::IntToStr;
using toolkit::mbLeft;
using toolkit::RegisterUnitInitialization;
using toolkit::ReleaseCapture;
using toolkit::RoundHalfEven;
using toolkit::Screen;
using toolkit::SRCCOPY;
using toolkit::StrToDate;
using toolkit::TDate;
using toolkit::TFormatSettings;

TForm1* Form1 = nullptr;
int32_t MemLevel = 0;
int32_t CpuLevel = 0;
int32_t XmasFrame = 0;
bool MemLevelRead = false;
bool CpuLevelRead = false;

namespace {

const bool Unit1Registered = (RegisterUnitInitialization([] {
                                Form1 = nullptr;
                                MemLevel = 0;
                                CpuLevel = 0;
                                XmasFrame = 0;
                                MemLevelRead = false;
                                CpuLevelRead = false;
                              }),
                              true);

// Greens of segments 1..20; the steps follow no formula.
constexpr uint8_t SegmentGreens[20] = {0x50, 0x56, 0x62, 0x68, 0x74, 0x80, 0x86, 0x92, 0x98, 0xA4,
                                       0xB0, 0xB6, 0xC2, 0xC8, 0xD4, 0xE0, 0xE6, 0xF2, 0xF9, 0xFF};

constexpr int BarLeft = 108;
constexpr int SegmentPitch = 7;
constexpr int CpuBarTop = 45;
constexpr int MemBarTop = 72;

}  // namespace

TColor SegmentColor(int i) { return 0x02000000u | static_cast<TColor>(SegmentGreens[i - 1]) << 8; }

PG_TICK_PATH void ShowLevel(const std::array<TShape*, 20>& bar, int32_t level) {
  const int32_t lit = level < 1 ? 1 : level > 20 ? 20 : level;
  for (int i = 1; i <= 20; ++i) bar[i - 1]->SetVisible(i <= lit);
}

TForm1::TForm1(TComponent* owner) : TForm(owner) { LoadDesign(); }

void TForm1::FormCreate(TObject*) {
  Form1->SetHeight(Image6->Height() + Image2->Height());
  Form1->SetWidth(Image2->Width());
  // The top-left corner, not the centre, goes to the middle, two thirds down; unclamped. The
  // primary monitor need not be at the origin on every system.
  const plat::TRect primary = Screen->PrimaryMonitor().Bounds;
  Form1->SetTop(primary.Top + Screen->Height() * 2 / 3);
  Form1->SetLeft(primary.Left + Screen->Width() / 2);
  ApplyWindowOutline();
  // Only now is the window's scale known, and with it its size on the screen.
  MoveOntoMonitor(primary);
  // A damaged saved place is reported, but must not leave the bars unplaced for the run.
  try {
    LoadPosition();
  } catch (...) {
    Application->HandleException(std::current_exception());
  }

  // Shape1 .. Shape40 in order: the CPU bar's segments, then the memory bar's.
  for (const auto* bar : {&CpuBar(), &MemBar()})
    for (int i = 1; i <= 20; ++i) {
      (*bar)[i - 1]->SetLeft(BarLeft + SegmentPitch * (i - 1));
      (*bar)[i - 1]->SetTop(bar == &CpuBar() ? CpuBarTop : MemBarTop);
    }
  for (const auto* bar : {&CpuBar(), &MemBar()})
    for (int i = 1; i <= 20; ++i) (*bar)[i - 1]->Brush().SetColor(SegmentColor(i));
  FCpuHeard->SetBoundsRect(plat::UnionRect(Shape1->BoundsRect(), Shape20->BoundsRect()));
  FMemHeard->SetBoundsRect(plat::UnionRect(Shape21->BoundsRect(), Shape40->BoundsRect()));

  Button1->Click();
}

namespace {

// The total in whole units of a thousand: at most three digits, so that the text stays as wide as
// the chip it is written on allows.
std::string MemoryCaption(uint64_t total) {
  static constexpr const char* Units[] = {" MBytes", " GBytes", " TBytes", " PBytes"};
  uint64_t figure = total / 1000000;
  size_t unit = 0;
  while (figure >= 1000 && unit + 1 < std::size(Units)) {
    figure /= 1000;
    ++unit;
  }
  return IntToStr(static_cast<int64_t>(figure)) + Units[unit];
}

}  // namespace

PG_TICK_PATH void TForm1::Timer1Timer(TObject*) {
  const plat::TMemoryStatus status = plat::Platform().MemoryStatus();
  // No reading (the system could not say, or said what no machine has): the label claims no
  // figure and the bar no memory, until a figure can be read again.
  FMemUnread = !plat::IsMemoryReading(status);
  const uint64_t total = FMemUnread ? 0 : status.TotalPhys;
  const uint64_t avail = status.AvailPhys;
  const bool moved = !FMemFigure || FMemFigure->TotalPhys != total || FMemFigure->AvailPhys != avail;
  if (!FMemUnread && moved) {
    const long double free = static_cast<long double>(avail) / total * 100;
    const long double x = 20 - free * 0.05L * 4;
    MemLevel = static_cast<int32_t>(RoundHalfEven(x));
    MemLevelRead = true;
  }
  if (!FMemUnread) FMemFigure = status;
  // The text changes only with the total, so a tick with the same total does not build it again.
  if (FCaptionTotal != total) {
    Label1->SetCaption(FMemUnread ? std::string() : MemoryCaption(total));
    FCaptionTotal = total;
  }
  Button1->Click();
}

PG_TICK_PATH void TForm1::Button1Click(TObject*) {
  // The greeting's dates are written year/month/day and are read that way, whatever the
  // user's regional settings.
  static const TFormatSettings WrittenAs{'/', "yy/MM/dd"};
  // They are read in today's year and century, so they change only when the day does: read
  // once a day rather than on every tick.
  const TDate today = Date();
  if (today != FGreetingDatesOf) {
    FChristmas97 = StrToDate("97/12/25", WrittenAs);
    FChristmas98 = StrToDate("98/12/25", WrittenAs);
    FChristmasEve = StrToDate("12/24", WrittenAs);
    FGreetingDatesOf = today;
  }
  int32_t dayCount = FChristmas97 - today;
  if (dayCount < 0) dayCount = FChristmas98 - today;
  if (dayCount == 1) {
    Image5->SetVisible(true);
    Timer2->SetEnabled(true);
  }
  // Every Christmas Eve, not only those of the two target years.
  if (FChristmasEve == today) {
    Image5->SetVisible(true);
    Timer2->SetEnabled(true);
  }

  if (FMemUnread)
    ShowBarLevel(MemBar(), NoLevel, FMemLevelShown, *FMemHeard);
  else if (MemLevelRead)
    ShowBarLevel(MemBar(), MemLevel, FMemLevelShown, *FMemHeard);
}

void TForm1::Timer2Timer(TObject*) {
  TImage* frame = XmasFrame == 0 ? Image3 : Image4;
  BitBlt(Image5->Picture(), 0, 0, 22, 30, frame->Picture(), 0, 0, SRCCOPY);
  Image5->Refresh();
  XmasFrame = XmasFrame == 0 ? 1 : 0;
}

void TForm1::FormClose(TObject*, TCloseAction&) {
  // A place that cannot be written is reported, and the program still ends.
  try {
    SavePosition();
  } catch (...) {
    Application->HandleException(std::current_exception());
  }
}

void TForm1::ApplyWindowOutline() {
  const int W = Form1->Width(), H = Form1->Height();
  const int w = Image6->Width(), h = Image6->Height();
  Form1->SetOutline({{0, 0}, {0, H}, {W, H}, {W, h}, {w, h}, {w, 0}});
}

void TForm1::Image6MouseDown(TObject*, TMouseButton button, TShiftState, int, int) {
  if (button != mbLeft) return;
  // The system's move takes the pointer over from here.
  ReleaseCapture();
  Form1->BeginMoveDrag();
}

void TForm1::Label2Click(TObject*) { Close(); }

void TForm1::Label3Click(TObject*) { Application->Minimize(); }

void TForm1::TopMost1Click(TObject*) {
  SetFormStyle(fsStayOnTop);
  // A reader hears the item as a check item that is on from now on; nothing is drawn.
  TopMost1->SetChecked(true);
  // Becoming topmost may replace the native window, which loses its shape.
  ApplyWindowOutline();
}

void TForm1::ThreadedTimer1Timer(TObject*) {
  // Every other tick starts the stopwatch; the tick after it reads the span.
  SetTag(1 - Tag());
  if (Tag() == 0) {
    StopWatch1->Start();
    FCpuTimesAtStart = plat::Platform().ProcessorTimes();
    return;
  }
  const bool measured = StopWatch1->Running();
  StopWatch1->Stop();
  int64_t d = static_cast<int64_t>(StopWatch1->ElapsedTime()) - 200;
  // Where timed waits end on the system clock's tick, an idle worker wakes up to one tick
  // late (as a whole-millisecond count shows it): that much is the clock, not load.
  const int64_t grainMs = (static_cast<int64_t>(plat::Platform().WaitGrainUs()) + 999) / 1000;
  if (d > 0 && d <= grainMs) d = 0;
  long double percentage = RoundHalfEven(d * (1.0L / 60) * 100);
  // A low-priority thread wakes late only when every processor is starved, and on some
  // systems hardly ever: the share of time the system counts as busy is read as well.
  if (measured) {
    const plat::TProcessorTimes now = plat::Platform().ProcessorTimes();
    if (now.Total > FCpuTimesAtStart.Total && now.Busy >= FCpuTimesAtStart.Busy) {
      const long double busy = static_cast<long double>(now.Busy - FCpuTimesAtStart.Busy) /
                               static_cast<long double>(now.Total - FCpuTimesAtStart.Total) * 100;
      percentage = std::max(percentage, RoundHalfEven(busy));
    }
  }
  // A span too long for the 32-bit figure, or one so long that the signed millisecond count
  // wrapped, is a full load.
  if (percentage > 100 || percentage < INT32_MIN) percentage = 100;
  CpuLevel = static_cast<int32_t>(RoundHalfEven(percentage * 0.05L * 4));
  // The first tick finds a stopwatch that never ran: that is no reading.
  if (measured) CpuLevelRead = true;
  SpeedButton1->Click();
}

void TForm1::SpeedButton1Click(TObject*) {
  if (CpuLevelRead) ShowBarLevel(CpuBar(), CpuLevel, FCpuLevelShown, *FCpuHeard);
}

PG_TICK_PATH void TForm1::ShowBarLevel(const std::array<TShape*, 20>& bar, int32_t level, std::optional<int32_t>& shown,
                                       toolkit::TAccessibleLevel& heard) {
  // Nothing else lights the segments: a level already on show needs none of them visited.
  if (shown == level) return;
  if (level == NoLevel) {
    for (TShape* segment : bar) segment->SetVisible(false);
  } else {
    ShowLevel(bar, level);
  }
  shown = level;
  // A reader hears the level as a share: five points a segment, the lit ones counted.
  heard.SetPosition(level == NoLevel ? 0 : std::clamp(level, 0, 20) * 5);
}
