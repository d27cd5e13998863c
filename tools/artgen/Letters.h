// Lettering drawn into the pictures: the program's name on the title strip and the maker's
// logotype on the chip.
#pragma once

#include "Canvas.h"

// "PULSEGRID" in bold capitals 9 pixels high, 73 pixels wide, top-left at x, y.
constexpr int TitleNameWidth = 73;
void DrawTitleName(TCanvas& canvas, int x, int y, uint32_t colour);

// The maker's logotype "kelvo", 39 x 23 pixels, top-left at x, y.
constexpr int LogoWidth = 39;
constexpr int LogoHeight = 23;
void DrawLogo(TCanvas& canvas, int x, int y, uint32_t colour);
