/*
 * Drives forms, controls, timers and menus with simulated input and checks the results as pixels,
 * message boxes, click counts and recorded times. The fixture's tests create a form through
 * Application, show it where a window is needed, then send mouse events or move the clock through
 * P and read back what the toolkit did. The form classes expose their controls as public pointers
 * so that tests can attach handlers. The error path test builds its own platform and application
 * scope, while the component and outline tests need neither.
 */
#include <gtest/gtest.h>

#include "Buttons.h"
#include "ExtCtrls.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "ToolkitFixture.h"

using toolkit::Application;
using toolkit::caNone;
using toolkit::clBtnFace;
using toolkit::ColorToPixel;
using toolkit::EConvertError;
using toolkit::EOutOfResources;
using toolkit::ERegistryException;
using toolkit::Exception;
using toolkit::Format;
using toolkit::mbLeft;
using toolkit::mbRight;
using toolkit::opRemove;
using toolkit::ssLeft;
using toolkit::ssRight;
using toolkit::taCenter;
using toolkit::TApplicationScope;
using toolkit::TButton;
using toolkit::TCloseAction;
using toolkit::TColor;
using toolkit::TComponent;
using toolkit::TForm;
using toolkit::TLabel;
using toolkit::TMenuItem;
using toolkit::TMouseButton;
using toolkit::TObject;
using toolkit::TOperation;
using toolkit::TPopupMenu;
using toolkit::TShape;
using toolkit::TShiftState;
using toolkit::TSpeedButton;
using toolkit::TTimer;

namespace {

// A form whose creation handler runs three steps and fails in the second.
class TStepForm : public TForm {
 public:
  // OnCreate is assigned in the constructor so that it is in place when CreateForm fires it.
  explicit TStepForm(TComponent* owner) : TForm(owner) {
    SetBounds(10, 20, 40, 30);
    OnCreate = [this](TObject*) {
      Steps.push_back(1);
      throw ERegistryException(Format("'%s' の取得に失敗しました", {"t"}));
      Steps.push_back(3);
    };
  }
  std::vector<int> Steps;
};

// CreateForm has to catch the handler's exception, report it, and still leave the form set and
// registered as the main form, so that Run has a window to show.
TEST_F(ToolkitTest, AnExceptionInOnCreateEndsItAtThatStepAndStartUpGoesOn) {
  Application->SetTitle("PULSEGRID");
  TStepForm* form = nullptr;
  bool shown = false;
  P.SetScript([&] { shown = P.Window() && P.Window()->Visible(); });
  Application->CreateForm(form);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Steps, std::vector<int>{1});
  ASSERT_EQ(P.MessageBoxes().size(), 1u);
  EXPECT_EQ(P.MessageBoxes()[0].Caption, "PULSEGRID");
  // The report adds a full stop, which the thrown text lacks; a text that already ends in one,
  // such as "Spot failed." further down, gets no second.
  EXPECT_EQ(P.MessageBoxes()[0].Text, "'t' の取得に失敗しました.");
  EXPECT_EQ(P.MessageBoxes()[0].Icon, plat::miError);
  EXPECT_EQ(Application->MainForm(), form);
  Application->Run();
  EXPECT_TRUE(shown);
}

// Two overlapping shapes: Lower covers x 0 to 8 and Upper x 5 to 13, so columns 5 to 8 belong to
// both. The pixel checks depend on these positions.
class TShapeForm : public TForm {
 public:
  explicit TShapeForm(TComponent* owner) : TForm(owner) {
    SetBounds(0, 0, 40, 20);
    Lower = MakeShape(0, 0x0000FF);   // red, as $00BBGGRR
    // The top byte is not part of the colour: 0x02FF0000 has blue FF and no green or red, and
    // arrives in the frame as 0x0000FF because pixels hold red in the high byte.
    Upper = MakeShape(5, 0x02FF0000); // palette-relative blue
  }
  // Swapping the two calls in the constructor would put Lower on top. A pen width of 0 still gives
  // an outline one pixel wide.
  TShape* MakeShape(int left, TColor color) {
    auto* s = new TShape(this);
    s->SetBounds(left, 0, 9, 15);
    s->Pen().SetWidth(0);
    s->Brush().SetColor(color);
    s->SetParent(this);
    return s;
  }
  TShape* Lower;
  TShape* Upper;
};

TEST_F(ToolkitTest, LaterControlsPaintOverEarlierOnesAndPaletteColoursArePlainRgb) {
  TShapeForm* form = nullptr;
  Application->CreateForm(form);
  form->Show();
  const plat::TPixelBuffer& frame = P.Window()->Frame();
  EXPECT_EQ(frame.At(0, 5), 0x000000u);  // one-pixel outline
  EXPECT_EQ(frame.At(3, 5), 0xFF0000u);  // lower shape's own fill
  EXPECT_EQ(frame.At(5, 5), 0x000000u);  // upper shape's outline covers the overlap
  EXPECT_EQ(frame.At(7, 5), 0x0000FFu);
  // Upper's last pixel: 5 + 9 - 1 = 13 across and 15 - 1 = 14 down, so the outline lies inside the
  // bounds.
  EXPECT_EQ(frame.At(13, 14), 0x000000u);
  EXPECT_EQ(frame.At(20, 5), ColorToPixel(clBtnFace));
}

TEST_F(ToolkitTest, ASetterGivenItsCurrentValuePaintsNothing) {
  TShapeForm* form = nullptr;
  Application->CreateForm(form);
  form->Show();
  const uint64_t before = P.Window()->Presents();
  P.SetScript(nullptr);
  form->Lower->SetVisible(true);
  form->Lower->Brush().SetColor(0x0000FF);
  form->Lower->SetLeft(0);
  form->Lower->Pen().SetWidth(0);
  // Gives a postponed repaint time to happen; otherwise an unneeded one could go unnoticed.
  P.Advance(100);
  EXPECT_EQ(P.Window()->Presents(), before);
  form->Lower->SetVisible(false);
  P.Advance(10);
  EXPECT_EQ(P.Window()->Presents(), before + 1);
  EXPECT_EQ(P.Window()->Frame().At(2, 5), ColorToPixel(clBtnFace));
}

// Tests aim at fixed points: (5, 5) and (1, 1) hit Spot alone, (25, 15) hits Label to the right of
// Spot, and (30, 30) lands on the form itself. Moving a control means checking those points again.
class TTriggerForm : public TForm {
 public:
  explicit TTriggerForm(TComponent* owner) : TForm(owner) {
    SetBounds(0, 0, 60, 40);
    Button = new TButton(this);
    Button->SetVisible(false);
    Button->SetParent(this);
    Speed = new TSpeedButton(this);
    Speed->SetVisible(false);
    Speed->SetParent(this);
    Label = new TLabel(this);
    Label->SetBounds(10, 10, 25, 9);
    Label->SetCaption("Label1");
    Label->SetParent(this);
    Spot = new TLabel(this);
    // With automatic sizing off, Spot keeps its 17 by 17 pixels, 0 to 16 each way, whose edge the
    // click test probes.
    Spot->SetAutoSize(false);
    Spot->SetBounds(0, 0, 17, 17);
    Spot->SetTransparent(true);
    Spot->SetParent(this);
    Menu = new TPopupMenu(this);
    Item = new TMenuItem(this);
    Item->SetCaption("Top Most");
    Menu->Add(Item);
    SetPopupMenu(Menu);
    Ticker = new TTimer(this);
  }
  TButton* Button;
  TSpeedButton* Speed;
  TLabel* Label;
  TLabel* Spot;
  TPopupMenu* Menu;
  TMenuItem* Item;
  TTimer* Ticker;
};

TEST_F(ToolkitTest, HiddenTriggersRunTheirHandlersAtOnce) {
  TTriggerForm* form = nullptr;
  Application->CreateForm(form);
  int runs = 0;
  form->Button->OnClick = [&](TObject* sender) { runs += sender == form->Button; };
  form->Speed->OnClick = [&](TObject* sender) { runs += sender == form->Speed; };
  form->Button->Click();
  form->Speed->Click();
  EXPECT_EQ(runs, 2);
}

TEST_F(ToolkitTest, AnAutoSizedLabelKeepsItsLeftEdge) {
  TTriggerForm* form = nullptr;
  Application->CreateForm(form);
  // With centred text a resize might shift both edges; Left must stay at 10 while the right edge
  // takes up the change.
  form->Label->SetAlignment(taCenter);
  form->Label->SetCaption("1234 MBytes");
  EXPECT_EQ(form->Label->Left(), 10);
  EXPECT_GT(form->Label->Width(), 25);
  const int wide = form->Label->Width();
  form->Label->SetCaption("8 GBytes");
  EXPECT_EQ(form->Label->Left(), 10);
  EXPECT_LT(form->Label->Width(), wide);
  EXPECT_EQ(form->Label->Height(), 9);
}

TEST_F(ToolkitTest, AClickNeedsTheReleaseInsideTheControlThatTookThePress) {
  TTriggerForm* form = nullptr;
  Application->CreateForm(form);
  form->Show();
  int clicks = 0;
  form->Spot->OnClick = [&](TObject*) { ++clicks; };
  P.MouseDown(mbLeft, 5, 5);
  // (16, 16) is the last pixel inside Spot, and the release need not be where the press was.
  P.MouseUp(mbLeft, 16, 16);
  EXPECT_EQ(clicks, 1);
  P.MouseDown(mbLeft, 5, 5);
  P.MouseUp(mbLeft, 17, 5);  // just outside
  EXPECT_EQ(clicks, 1);
  P.MouseDown(mbLeft, 30, 30);
  P.MouseUp(mbLeft, 5, 5);  // pressed elsewhere
  EXPECT_EQ(clicks, 1);
  P.MouseDown(mbRight, 5, 5);
  P.MouseUp(mbRight, 5, 5);
  EXPECT_EQ(clicks, 1);
}

// If the form still believed the left button to be down after the lost release, the right press
// would arrive with ssLeft set as well.
TEST_F(ToolkitTest, AfterASystemMoveTookTheReleaseTheNextPressIsJudgedOnItsOwn) {
  TTriggerForm* form = nullptr;
  Application->CreateForm(form);
  form->Show();
  form->Label->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { form->BeginMoveDrag(); };
  std::vector<TShiftState> shifts;
  form->Spot->OnMouseDown = [&](TObject*, TMouseButton, TShiftState shift, int, int) { shifts.push_back(shift); };
  int clicks = 0;
  form->Spot->OnClick = [&](TObject*) { ++clicks; };
  P.MouseDown(mbLeft, 25, 15);
  P.MouseMove(40, 30);
  P.MouseUp(mbLeft, 40, 30);  // the system's move takes it; the form never hears of it
  P.MouseDown(mbRight, 1, 1);
  P.MouseUp(mbRight, 1, 1);
  // The right release opened the form's menu; -1 matches no item, so it ends without a choice
  // before the left press.
  P.ChooseMenuItem(-1);
  P.MouseDown(mbLeft, 1, 1);
  P.MouseUp(mbLeft, 1, 1);
  EXPECT_EQ(shifts, (std::vector<TShiftState>{ssRight, ssLeft}));
  EXPECT_EQ(clicks, 1);
}

TEST_F(ToolkitTest, ARightReleaseOpensTheFormsMenuAtTheMouseAndAChoiceRunsTheItem) {
  TTriggerForm* form = nullptr;
  Application->CreateForm(form);
  // Placed away from the screen's origin so that form and screen coordinates differ: 100 + 30 =
  // 130 and 200 + 20 = 220.
  form->SetBounds(100, 200, 60, 40);
  form->Show();
  int chosen = 0;
  form->Item->OnClick = [&](TObject* sender) { chosen += sender == form->Item; };
  P.MouseDown(mbRight, 30, 20);
  EXPECT_FALSE(P.MenuOpen());
  P.MouseUp(mbRight, 30, 20);
  ASSERT_TRUE(P.MenuOpen());
  EXPECT_EQ(P.Menus().back().Items, std::vector<std::string>{"Top Most"});
  EXPECT_EQ(P.Menus().back().ScreenX, 130);
  EXPECT_EQ(P.Menus().back().ScreenY, 220);
  P.ChooseMenuItem(0);
  EXPECT_EQ(chosen, 1);
}

TEST_F(ToolkitTest, AChoiceThatComesAfterTheMenuOrItsFormIsGoneDoesNothing) {
  // The first pass deletes the menu, the second a whole new form, each while the menu is open. The
  // late choice must not reach the freed objects; chosen is a local, so it can still be read
  // afterwards.
  for (const bool formGoes : {false, true}) {
    TTriggerForm* form = nullptr;
    Application->CreateForm(form);
    form->Show();
    int chosen = 0;
    form->Item->OnClick = [&](TObject*) { ++chosen; };
    P.MouseDown(mbRight, 30, 20);
    P.MouseUp(mbRight, 30, 20);
    ASSERT_TRUE(P.MenuOpen());
    if (formGoes)
      delete form;
    else
      delete form->Menu;
    P.ChooseMenuItem(0);
    EXPECT_EQ(chosen, 0) << formGoes;
  }
}

TEST_F(ToolkitTest, AnExceptionFromAHandlerIsReportedAndTheProgramRunsOn) {
  Application->SetTitle("PULSEGRID");
  TTriggerForm* form = nullptr;
  Application->CreateForm(form);
  form->Show();
  int ticks = 0;
  form->Ticker->SetInterval(100);
  form->Ticker->SetOnTimer([&](TObject*) {
    // The tick is counted before the throw, so 300 ms at 100 ms apart gives 3 and shows that the
    // exception did not stop the timer.
    if (++ticks == 1) throw EConvertError("'97/12/25' は日付ではありません");
  });
  form->Spot->OnClick = [&](TObject*) { throw Exception("Spot failed."); };
  P.Advance(300);
  EXPECT_EQ(ticks, 3);
  P.MouseDown(mbLeft, 1, 1);
  P.MouseUp(mbLeft, 1, 1);
  ASSERT_EQ(P.MessageBoxes().size(), 2u);
  EXPECT_EQ(P.MessageBoxes()[0].Text, "'97/12/25' は日付ではありません.");
  EXPECT_EQ(P.MessageBoxes()[1].Text, "Spot failed.");
  EXPECT_FALSE(P.Quitting());
}

// Every way the platform calls into the toolkit, each with a handler that fails while the
// error box cannot be shown either: the message reaches standard error and the program runs on.
TEST(ErrorPath, WhenTheErrorBoxCannotBeShownTheErrorGoesToStandardErrorAndTheProgramRunsOn) {
  // Name is also the start of the expected message: the check looks for Name followed by "
  // failed", so the two must agree. Arm prepares the form, then Trigger raises the event through
  // the platform.
  struct TEntry {
    const char* Name;
    std::function<void(TTriggerForm&)> Arm;
    std::function<void(plat::headless::THeadlessPlatform&)> Trigger;
  };
  // The hint entry has no failing handler; FailHint makes showing the hint fail instead, once the
  // mouse has rested on Label for HintPause.
  const std::vector<TEntry> entries = {
      {"timer", [](TTriggerForm& f) { f.Ticker->SetInterval(10); f.Ticker->SetOnTimer([](TObject*) { throw Exception("timer failed"); }); },
       [](plat::headless::THeadlessPlatform& p) { p.Advance(10); }},
      {"click", [](TTriggerForm& f) { f.Spot->OnClick = [](TObject*) { throw Exception("click failed"); }; },
       [](plat::headless::THeadlessPlatform& p) { p.MouseDown(mbLeft, 1, 1); p.MouseUp(mbLeft, 1, 1); }},
      {"menu", [](TTriggerForm& f) { f.Item->OnClick = [](TObject*) { throw Exception("menu failed"); }; },
       [](plat::headless::THeadlessPlatform& p) { p.MouseDown(mbRight, 30, 30); p.MouseUp(mbRight, 30, 30); p.ChooseMenuItem(0); }},
      {"close", [](TTriggerForm& f) { f.OnClose = [](TObject*, TCloseAction&) { throw Exception("close failed"); }; },
       [](plat::headless::THeadlessPlatform& p) { p.RequestClose(); }},
      {"hint", [](TTriggerForm& f) { f.Label->SetHint("a hint"); f.Label->SetShowHint(true); },
       [](plat::headless::THeadlessPlatform& p) { p.FailHint = "hint failed"; p.MouseMove(25, 15); p.Advance(TForm::HintPause); }},
  };
  for (const TEntry& entry : entries) {
    SCOPED_TRACE(entry.Name);
    // A fresh platform for each entry keeps one entry's failures from the next. The inner block
    // ends the application scope while the platform is still set, and the pointer is cleared
    // before the platform is destroyed.
    plat::headless::THeadlessPlatform platform;
    plat::SetPlatform(&platform);
    {
      TApplicationScope scope;
      platform.FailMessageBox = "no font";
      TTriggerForm* form = nullptr;
      Application->CreateForm(form);
      form->Show();
      entry.Arm(*form);
      testing::internal::CaptureStderr();
      entry.Trigger(platform);
      const std::string errors = testing::internal::GetCapturedStderr();
      EXPECT_NE(errors.find(std::string(entry.Name) + " failed"), std::string::npos) << errors;
      EXPECT_NE(errors.find("no font"), std::string::npos) << errors;
      EXPECT_TRUE(platform.MessageBoxes().empty());
      // Still running: a later event is handled as usual.
      int clicks = 0;
      // Replaces the throwing handler of the click entry, which would otherwise run again here.
      form->Spot->OnClick = [&](TObject*) { ++clicks; };
      platform.MouseDown(mbLeft, 1, 1);
      platform.MouseUp(mbLeft, 1, 1);
      EXPECT_EQ(clicks, 1);
      // For the close entry this also shows that a failing OnClose does not end the program.
      EXPECT_FALSE(platform.Quitting());
    }
    plat::SetPlatform(nullptr);
  }
}

TEST_F(ToolkitTest, TimersRunAtLeastTenMillisecondsApartAndReEnablingKeepsThePeriod) {
  TTriggerForm* form = nullptr;
  Application->CreateForm(form);
  std::vector<uint64_t> at;
  form->Ticker->SetInterval(1);
  form->Ticker->SetOnTimer([&](TObject*) { at.push_back(P.Clock()); });
  P.Advance(35);
  EXPECT_EQ(at, (std::vector<uint64_t>{10, 20, 30}));

  at.clear();
  // The new interval counts from now: 35 + 1000 = 1035. Had SetEnabled at 635 begun the period
  // again, no tick would fall before 1135, where the second Advance stops.
  form->Ticker->SetInterval(1000);
  P.Advance(600);
  form->Ticker->SetEnabled(true);  // already on: the period goes on undisturbed
  P.Advance(500);
  EXPECT_EQ(at, std::vector<uint64_t>{1035});
  form->Ticker->SetEnabled(false);
  P.Advance(5000);
  EXPECT_EQ(at.size(), 1u);
}

TEST_F(ToolkitTest, ATimerTheSystemRefusesRaisesAndALaterOneRuns) {
  TTriggerForm* form = nullptr;
  Application->CreateForm(form);
  int ticks = 0;
  P.FailTimers = true;
  // Setting the handler is what asks for the system timer, so the refusal surfaces here. The
  // handler is kept even so, because SetInterval alone brings the ticks later.
  EXPECT_THROW(form->Ticker->SetOnTimer([&](TObject*) { ++ticks; }), EOutOfResources);
  P.Advance(2000);
  EXPECT_EQ(ticks, 0);
  P.FailTimers = false;
  form->Ticker->SetInterval(100);
  P.Advance(200);
  EXPECT_EQ(ticks, 2);
}

TEST_F(ToolkitTest, ClosingTheMainFormEndsRunAndAVetoKeepsItOpen) {
  TTriggerForm* form = nullptr;
  Application->CreateForm(form);
  bool veto = true;
  // The action comes by reference; left alone, it lets the close go ahead, which for the main form
  // ends the application.
  form->OnClose = [&](TObject*, TCloseAction& action) {
    if (veto) action = caNone;
  };
  form->Close();
  EXPECT_FALSE(Application->Terminated());
  veto = false;
  form->Close();
  EXPECT_TRUE(Application->Terminated());
  EXPECT_TRUE(P.Quitting());
}

// A component that keeps a reference to another and must hear of its removal.
class TWatcher : public TComponent {
 public:
  using TComponent::TComponent;
  // Not owned; Notification sets it to null when the component it points to is removed.
  TComponent* Watched = nullptr;

 protected:
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == Watched) Watched = nullptr;
  }
};

TEST(Components, AnOwnerTellsItsComponentsOfARemovalAndDestroysThemWithItself) {
  auto owner = std::make_unique<TComponent>(nullptr);
  auto* watcher = new TWatcher(owner.get());
  auto* label = new TComponent(owner.get());
  watcher->Watched = label;
  EXPECT_EQ(owner->ComponentCount(), 2);
  delete label;
  EXPECT_EQ(watcher->Watched, nullptr);
  EXPECT_EQ(owner->ComponentCount(), 1);
  bool destroyed = false;
  // The destructor writes through a reference, so the bool must outlive the component. Since
  // destroyed is declared after owner, it would be gone first at the end of the test; the explicit
  // reset destroys owner while the flag still exists.
  struct TFlag : TComponent {
    TFlag(TComponent* o, bool& f) : TComponent(o), Flag(f) {}
    ~TFlag() override { Flag = true; }
    bool& Flag;
  };
  new TFlag(owner.get(), destroyed);
  owner.reset();
  EXPECT_TRUE(destroyed);
}

TEST(Outline, AnLShapedPolygonCoversExactlyTheStripAndTheBody) {
  // Right and bottom are exclusive: the strip takes rows 0 to 18 and the body rows 19 to 111, so
  // they meet without overlap.
  const std::vector<plat::TPoint> polygon{{0, 0}, {0, 112}, {274, 112}, {274, 19}, {124, 19}, {124, 0}};
  const auto rects = plat::RasterisePolygon(polygon);
  EXPECT_EQ(rects, (std::vector<plat::TRect>{{0, 0, 124, 19}, {0, 19, 274, 112}}));
}

// Rows with the same spans make one rectangle; a slanted edge gives a rectangle a row.
TEST(Outline, RowsWithTheSameSpansMergeAndSlantedEdgesGiveEachRowsPixels) {
  struct TCase {
    const char* What;
    std::vector<plat::TPoint> Polygon;
    std::vector<plat::TRect> Rects;
  };
  // Order counts in the comparison: top to bottom, then left to right. In the slanted case row y
  // holds y pixels, so row 0 gives no rectangle and rows 1 to 3 give widths 1, 2 and 3.
  const std::vector<TCase> cases = {
      {"a U: two spans, then one",
       {{0, 0}, {0, 10}, {9, 10}, {9, 0}, {6, 0}, {6, 5}, {3, 5}, {3, 0}},
       {{0, 0, 3, 5}, {6, 0, 9, 5}, {0, 5, 9, 10}}},
      {"a notch: the spans come back as they were",
       {{0, 0}, {0, 9}, {8, 9}, {8, 6}, {5, 6}, {5, 3}, {8, 3}, {8, 0}},
       {{0, 0, 8, 3}, {0, 3, 5, 6}, {0, 6, 8, 9}}},
      {"the gauge's L at twice the size",
       {{0, 0}, {0, 224}, {548, 224}, {548, 38}, {248, 38}, {248, 0}},
       {{0, 0, 248, 38}, {0, 38, 548, 224}}},
      {"a slanted edge", {{0, 0}, {4, 4}, {0, 4}}, {{0, 1, 1, 2}, {0, 2, 2, 3}, {0, 3, 3, 4}}},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::RasterisePolygon(c.Polygon), c.Rects) << c.What;
}

TEST(Outline, ASquareTracedTwiceIsFilledByTheWindingRule) {
  // Even-odd would leave it empty; winding counts two turns and fills it.
  const std::vector<plat::TPoint> polygon{{0, 0}, {0, 4}, {4, 4}, {4, 0}, {0, 0}, {0, 4}, {4, 4}, {4, 0}};
  EXPECT_EQ(plat::RasterisePolygon(polygon), (std::vector<plat::TRect>{{0, 0, 4, 4}}));
}

}  // namespace

TEST_F(ToolkitTest, AnAccessibleItemThatGoesIsHeardNoMoreAndTheOthersKeepTheirIds) {
  using TEvent = plat::headless::THeadlessWindow::TAccessibleEvent;
  TTriggerForm* form = nullptr;
  Application->CreateForm(form);
  form->Spot->SetAccessibleRole(plat::arButton);
  form->Spot->SetAccessibleName("Close");
  // Ids follow the order of adding: Label gets 0 and Spot 1.
  form->AddAccessible(form->Label);
  form->AddAccessible(form->Spot);
  form->Show();
  auto& events = P.Window()->AccessibleEvents();
  const plat::IAccessibleSource& tree = *P.Window()->Accessible();
  EXPECT_EQ(plat::ShownAccessibles(tree), (std::vector<int>{0, 1}));
  EXPECT_EQ(tree.AccessibleItem(0).Name, "Label1");

  // A hidden item leaves the children and comes back in its place.
  form->Label->SetVisible(false);
  EXPECT_EQ(events, (std::vector<TEvent>{{0, plat::acShowing}}));
  EXPECT_EQ(plat::ShownAccessibles(tree), (std::vector<int>{1}));
  form->Label->SetVisible(true);
  EXPECT_EQ(plat::ShownAccessibles(tree), (std::vector<int>{0, 1}));

  events.clear();
  // Id 0 is retired, not handed on: Spot stays 1, and an action on 0 is refused instead of
  // reaching the deleted label.
  delete form->Label;
  EXPECT_EQ(events, (std::vector<TEvent>{{0, plat::acShowing}}));
  EXPECT_EQ(plat::ShownAccessibles(tree), (std::vector<int>{1}));
  EXPECT_FALSE(form->Accessible().AccessibleAction(0));
  int clicks = 0;
  form->Spot->OnClick = [&](TObject*) { ++clicks; };
  EXPECT_TRUE(form->Accessible().AccessibleAction(1));
  EXPECT_EQ(clicks, 1);
}
