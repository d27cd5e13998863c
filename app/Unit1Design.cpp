// The form's stored design: components in creation order (which is also their stacking
// order) with their stored properties, then the handler bindings.
#include "Unit1.h"
#include "pg_app_embedded.h"

using toolkit::bsNone;
using toolkit::clWhite;
using toolkit::clWindowText;
using toolkit::SetProgramIcon;
using toolkit::SHIFTJIS_CHARSET;
using toolkit::taCenter;
using toolkit::tpLower;

namespace {

// Magenta marks the icon's transparent pixels.
const bool IconSet = (SetProgramIcon(res::Icon, 0xFF00FF), true);

// The form is passed both as the owner and as the parent, and the name follows the index, so 21
// gives "Shape21", the first segment of the memory bar.
TShape* StoredSegment(TForm1* form, int index) {
  auto* shape = new TShape(form);
  shape->SetName("Shape" + std::to_string(index));
  shape->SetParent(form);
  // Places are given by FormCreate; the end segments are one column narrower.
  const int position = (index - 1) % 20 + 1;
  // Index 21 gives position 1 and index 40 gives position 20, so both bars get 8-wide ends.
  // FormCreate sets the segments 7 apart, so a 9-wide one reaches two columns under or over its
  // right-hand neighbour.
  shape->SetBounds(0, 0, position == 1 || position == 20 ? 8 : 9, 15);
  shape->Pen().SetWidth(0);
  return shape;
}

// FormCreate and ApplyWindowOutline read the sizes of Image2 and Image6 back to size and shape the
// window, so their pictures must be loaded before either runs.
TImage* StoredImage(TForm1* form, const char* name, int left, int top, int width, int height, bool visible,
                    bool autoSize, std::span<const unsigned char> picture) {
  auto* image = new TImage(form);
  image->SetName(name);
  image->SetBounds(left, top, width, height);
  image->SetVisible(visible);
  image->SetParent(form);
  image->SetAutoSize(autoSize);
  image->LoadStoredPicture(picture);
  return image;
}

// The label gets no caption, so auto-sizing is turned off to keep the 17 by 17 click area, and it
// is transparent so that the title strip shows through.
TLabel* StoredHotSpot(TForm1* form, const char* name, int left) {
  auto* label = new TLabel(form);
  label->SetName(name);
  label->SetAutoSize(false);
  label->SetBounds(left, 0, 17, 17);
  label->SetTransparent(true);
  label->SetParent(form);
  return label;
}

}  // namespace

// Runs from the constructor and has to fill the component pointers before FormCreate or a timer
// handler uses them, since those handlers test none for null.
void TForm1::LoadDesign() {
  SetName("Form1");
  // FormCreate replaces all four numbers. With the stored picture sizes the window becomes 274
  // wide and 19 + 93 = 112 high.
  SetBounds(184, 195, 274, 175);
  SetBorderStyle(bsNone);
  SetCaption("Pulsegrid");
  Font().SetCharset(SHIFTJIS_CHARSET);
  Font().SetColor(clWindowText);
  Font().SetHeight(-12);
  Font().SetName("ＭＳ Ｐゴシック");

  // Created before the segments and Label1, so that it lies beneath them. Its top, 19, is the
  // height of the title strip.
  Image2 = StoredImage(this, "Image2", 0, 19, 274, 93, true, true, res::Body);
  Shape1 = StoredSegment(this, 1); Shape2 = StoredSegment(this, 2); Shape3 = StoredSegment(this, 3);
  Shape4 = StoredSegment(this, 4); Shape5 = StoredSegment(this, 5); Shape6 = StoredSegment(this, 6);
  Shape7 = StoredSegment(this, 7); Shape8 = StoredSegment(this, 8); Shape9 = StoredSegment(this, 9);
  Shape10 = StoredSegment(this, 10); Shape11 = StoredSegment(this, 11); Shape12 = StoredSegment(this, 12);
  Shape13 = StoredSegment(this, 13); Shape14 = StoredSegment(this, 14); Shape15 = StoredSegment(this, 15);
  Shape16 = StoredSegment(this, 16); Shape17 = StoredSegment(this, 17); Shape18 = StoredSegment(this, 18);
  Shape19 = StoredSegment(this, 19); Shape20 = StoredSegment(this, 20);

  Label1 = new TLabel(this);
  Label1->SetName("Label1");
  Label1->SetBounds(28, 80, 25, 9);
  Label1->SetAlignment(taCenter);
  Label1->SetTransparent(true);
  Label1->SetParentFont(false);
  Label1->Font().SetCharset(SHIFTJIS_CHARSET);
  Label1->Font().SetColor(clWhite);
  Label1->Font().SetHeight(9);
  Label1->Font().SetName("ＭＳ Ｐゴシック");
  // Stands only until the first Timer1 tick: FCaptionTotal starts empty and so differs from
  // whatever total is read, even 0.
  Label1->SetCaption("Label1");
  Label1->SetParent(this);

  Shape21 = StoredSegment(this, 21); Shape22 = StoredSegment(this, 22); Shape23 = StoredSegment(this, 23);
  Shape24 = StoredSegment(this, 24); Shape25 = StoredSegment(this, 25); Shape26 = StoredSegment(this, 26);
  Shape27 = StoredSegment(this, 27); Shape28 = StoredSegment(this, 28); Shape29 = StoredSegment(this, 29);
  Shape30 = StoredSegment(this, 30); Shape31 = StoredSegment(this, 31); Shape32 = StoredSegment(this, 32);
  Shape33 = StoredSegment(this, 33); Shape34 = StoredSegment(this, 34); Shape35 = StoredSegment(this, 35);
  Shape36 = StoredSegment(this, 36); Shape37 = StoredSegment(this, 37); Shape38 = StoredSegment(this, 38);
  Shape39 = StoredSegment(this, 39); Shape40 = StoredSegment(this, 40);
  // The arrays copy the pointers, so they are filled only once the segments exist; element 0 holds
  // segment 1.
  FCpuBar = {Shape1, Shape2, Shape3, Shape4, Shape5, Shape6, Shape7, Shape8, Shape9, Shape10,
             Shape11, Shape12, Shape13, Shape14, Shape15, Shape16, Shape17, Shape18, Shape19, Shape20};
  FMemBar = {Shape21, Shape22, Shape23, Shape24, Shape25, Shape26, Shape27, Shape28, Shape29, Shape30,
             Shape31, Shape32, Shape33, Shape34, Shape35, Shape36, Shape37, Shape38, Shape39, Shape40};

  // Image3 and Image4 stay hidden as sources: Timer2Timer copies them in turn into Image5's
  // picture. The 22 by 30 size must match the numbers in that copy.
  Image3 = StoredImage(this, "Image3", 148, 79, 22, 30, false, true, res::FrameA);
  Image4 = StoredImage(this, "Image4", 188, 79, 22, 30, false, true, res::FrameB);
  Image5 = StoredImage(this, "Image5", 252, 82, 22, 30, false, false, res::Greeting);
  Image5->SetHint("Merry Xmas!");
  Image5->SetShowHint(true);
  Image5->SetParentShowHint(false);
  Image6 = StoredImage(this, "Image6", 0, 0, 124, 19, true, true, res::TitleStrip);
  // Created after Image6 so that both marks lie above it and take their own clicks. Between them,
  // from 17 to 104, the strip is left for dragging.
  Label2 = StoredHotSpot(this, "Label2", 0);
  Label3 = StoredHotSpot(this, "Label3", 104);

  // Never shown: ThreadedTimer1Timer calls its Click to bring a new CpuLevel to the bar. Button1
  // does the same for memory and also checks the greeting's dates.
  SpeedButton1 = new TSpeedButton(this);
  SpeedButton1->SetName("SpeedButton1");
  SpeedButton1->SetBounds(16, 152, 25, 17);
  SpeedButton1->SetVisible(false);
  SpeedButton1->SetParent(this);

  Button1 = new TButton(this);
  Button1->SetName("Button1");
  Button1->SetBounds(128, 48, 75, 25);
  Button1->SetVisible(false);
  Button1->SetTabStop(false);
  Button1->SetCaption("Button1");
  Button1->SetParent(this);

  Timer1 = new TTimer(this);
  Timer1->SetName("Timer1");
  Timer1->SetInterval(1);
  Timer1->SetOnTimer([this](TObject* sender) { Timer1Timer(sender); });

  Timer2 = new TTimer(this);
  Timer2->SetName("Timer2");
  // Off until Button1Click finds a greeting day and shows Image5.
  Timer2->SetEnabled(false);
  Timer2->SetOnTimer([this](TObject* sender) { Timer2Timer(sender); });

  ThreadedTimer1 = new TThreadedTimer(this);
  ThreadedTimer1->SetName("ThreadedTimer1");
  // Must equal the 200 that ThreadedTimer1Timer subtracts from the measured span. With a clock
  // grain of 1 ms, a span of 212 is 12 late: 12 / 60 is 20 percent, or 4 segments, unless the busy
  // share is higher.
  ThreadedTimer1->SetInterval(200);
  ThreadedTimer1->SetOnTimer([this](TObject* sender) { ThreadedTimer1Timer(sender); });
  ThreadedTimer1->SetThreadPriority(tpLower);

  StopWatch1 = new TStopWatch(this);
  StopWatch1->SetName("StopWatch1");

  PopupMenu1 = new TPopupMenu(this);
  PopupMenu1->SetName("PopupMenu1");
  TopMost1 = new TMenuItem(this);
  TopMost1->SetName("TopMost1");
  TopMost1->SetCaption("Top Most");
  TopMost1->OnClick = [this](TObject* sender) { TopMost1Click(sender); };
  PopupMenu1->Add(TopMost1);

  // Bound before FormCreate runs, because that ends with Button1->Click(). No memory level has
  // been read by then, so this first click only checks the dates.
  Button1->OnClick = [this](TObject* sender) { Button1Click(sender); };
  SpeedButton1->OnClick = [this](TObject* sender) { SpeedButton1Click(sender); };
  Image6->OnMouseDown = [this](TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
    Image6MouseDown(sender, button, shift, x, y);
  };
  Label2->OnClick = [this](TObject* sender) { Label2Click(sender); };
  Label3->OnClick = [this](TObject* sender) { Label3Click(sender); };

  SetPopupMenu(PopupMenu1);
  // FormCreate works through the global Form1, not this, so Form1 must be assigned before the
  // event is raised.
  OnCreate = [this](TObject* sender) { FormCreate(sender); };
  OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
  // Comes after the labels and Image5 are created, as it uses their pointers.
  DescribeForReaders();
}

// The two levels have no bounds yet; FormCreate lays each over its bar's segments. ShowBarLevel
// then sets their positions, so 12 lit segments are heard as 60.
void TForm1::DescribeForReaders() {
  FCpuHeard = new toolkit::TAccessibleLevel(this);
  FCpuHeard->SetCaption("CPU load");
  FMemHeard = new toolkit::TAccessibleLevel(this);
  FMemHeard->SetCaption("Memory in use");
  AddAccessible(FCpuHeard);
  AddAccessible(FMemHeard);
  // The total memory, by its text, said as what it is.
  Label1->SetAccessibleLead("Total memory");
  AddAccessible(Label1);
  // The label has no text of its own and acts as a button, so role and name are both given here.
  Label2->SetAccessibleRole(plat::arButton);
  Label2->SetAccessibleName("Close");
  AddAccessible(Label2);
  Label3->SetAccessibleRole(plat::arButton);
  Label3->SetAccessibleName("Minimise");
  AddAccessible(Label3);
  // The greeting, by its tooltip, while it shows; last, so that the others keep their places.
  Image5->SetAccessibleRole(plat::arPicture);
  AddAccessible(Image5);
}
