// The gauge's pictures, drawn in window coordinates and cut into the pieces the form shows.
#pragma once

#include "Canvas.h"

constexpr int WindowWidth = 274;
constexpr int WindowHeight = 112;
constexpr int StripWidth = 124;
constexpr int StripHeight = 19;
constexpr int GreetingLeft = 252;
constexpr int GreetingTop = 82;
constexpr int GreetingWidth = 22;
constexpr int GreetingHeight = 30;

// The whole face: title strip in rows 0..18 (x 0..123), body in rows 19..111. Pixels right
// of the strip in rows 0..18 are outside the window and belong to neither picture.
TCanvas DrawWindowArt();

TCanvas TitleStrip(const TCanvas& window);
TCanvas Body(const TCanvas& window);
// The greeting tree on the body's bottom-right corner; the two frames differ in the baubles.
TCanvas GreetingFrame(const TCanvas& window, bool frameB);
// The program icon at size x size pixels; 32 is the size it is laid out at.
TCanvas DrawIcon(int size = 32);
