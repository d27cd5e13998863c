#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform.h"
#include "x11/Loop.h"
#include "x11/Text.h"
#include "x11/WindowHandle.h"

namespace plat::x11 {

class TX11Platform;

// The standard message box: icon, text and one OK button, modal to the main window.
class TMessageBox : public IEventSink, private TUiLengths {
 public:
  TMessageBox(TX11Platform& platform, const std::string& caption, const std::string& text, TMsgIcon icon);
  ~TMessageBox() override;
  TMessageBox(const TMessageBox&) = delete;
  TMessageBox& operator=(const TMessageBox&) = delete;

  // Until OK (or the window manager's close); timers, posted calls and the main window's
  // painting go on meanwhile.
  void Run();
  void HandleEvent(XEvent& event) override;

 private:
  void Draw();
  void DrawIcon(int x, int y);
  void DrawButton();

  TX11Platform& FPlatform;
  ::Display* FDisplay;
  TMsgIcon FIcon;
  std::vector<std::string> FLines;
  TWindowHandle FHandle;
  std::unique_ptr<TGc> FGc;
  std::unique_ptr<TTextDraw> FDraw;
  // Its own font: Xft goes again when the last box closes.
  TXftFont FFont;
  TXftColor FWhite, FFooter, FInk, FButtonFace, FButtonEdge, FButtonFocus, FRed, FYellow, FBlue;
  int FWidth = 0, FHeight = 0, FTextX = 0, FTextY = 0, FIconY = 0;
  TRect FButton;
  bool FButtonDown = false;
  bool FClosed = false;
};

}  // namespace plat::x11
