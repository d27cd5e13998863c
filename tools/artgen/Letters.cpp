/*
 * Draws two fixed words from '#' patterns, letter by letter. DrawLetter returns each letter's
 * width, and the callers advance by it plus a gap of two pixels. Each caller then compares the
 * total with the width constant that layouts rely on, so an edited letter that changes it stops
 * the run with an exception.
 */
#include "Letters.h"

#include <cstring>
#include <stdexcept>

namespace {

// One letter as rows of art. Rows not listed are null and mark the end; a letter using all 23 has
// no null, so readers must also stop at a row limit.
struct TLetter {
  const char* Rows[23];
  int Top = 0;  // first row, for letters that start below the ascender line
};

// Draws the rows up to the first null or rowCount, whichever comes first, and returns the advance
// without the gap.
int DrawLetter(TCanvas& canvas, int x, int y, const TLetter& letter, int rowCount, uint32_t colour) {
  int count = 0;
  while (count < rowCount && letter.Rows[count] != nullptr) ++count;
  canvas.Art(x, y + letter.Top, letter.Rows, count, colour);
  // The first row stands for the whole letter, so its rows must be equally long and blank
  // right-hand columns need their dots.
  return static_cast<int>(std::strlen(letter.Rows[0]));
}

// Vertical strokes two pixels wide carry the weight; at nine rows the bars stay one pixel.
const TLetter TitleLetters[] = {
    {{"######.", "##...##", "##...##", "##...##", "######.", "##.....", "##.....", "##.....", "##....."}},
    {{"##...##", "##...##", "##...##", "##...##", "##...##", "##...##", "##...##", "##...##", ".#####."}},
    {{"##....", "##....", "##....", "##....", "##....", "##....", "##....", "##....", "######"}},
    {{".#####.", "##...##", "##.....", "###....", ".#####.", "....###", ".....##", "##...##", ".#####."}},
    {{"#######", "##.....", "##.....", "##.....", "######.", "##.....", "##.....", "##.....", "#######"}},
    {{".#####.", "##...##", "##.....", "##.....", "##..###", "##...##", "##...##", "##...##", ".######"}},
    {{"######.", "##...##", "##...##", "##...##", "######.", "##.##..", "##..##.", "##...##", "##...##"}},
    {{"##", "##", "##", "##", "##", "##", "##", "##", "##"}},
    {{"#####..", "##..##.", "##...##", "##...##", "##...##", "##...##", "##...##", "##..##.", "#####.."}},
};

// Lower case with an x-height of 14 rows under 9 rows of ascender.
const TLetter LogoLetters[] = {
    {{"##.....", "##.....", "##.....", "##.....", "##.....", "##.....", "##.....", "##.....", "##.....",
      "##...##", "##..##.", "##..##.", "##.##..", "##.##..", "####...", "###....", "####...", "##.##..",
      "##.##..", "##..##.", "##..##.", "##...##", "##...##"}},
    {{"..###..", ".#####.", "##...##", "##...##", "##...##", "##...##", "#######", "#######", "##.....",
      "##.....", "##.....", "##....#", ".######", "..####."},
     9},
    {{"##.", "##.", "##.", "##.", "##.", "##.", "##.", "##.", "##.", "##.", "##.", "##.", "##.", "##.",
      "##.", "##.", "##.", "##.", "##.", "##.", "##.", "###", ".##"}},
    {{"##...##", "##...##", "##...##", "##...##", "##...##", "##...##", ".##.##.", ".##.##.", ".##.##.",
      ".##.##.", "..###..", "..###..", "..###..", "...#..."},
     9},
    {{"..###..", ".#####.", "##...##", "##...##", "##...##", "##...##", "##...##", "##...##", "##...##",
      "##...##", "##...##", "##...##", ".#####.", "..###.."},
     9},
};

}  // namespace

void DrawTitleName(TCanvas& canvas, int x, int y, uint32_t colour) {
  const int start = x;
  // Letters shorter than the limit end at their null row; here the nine rows fill it exactly.
  for (const TLetter& letter : TitleLetters) x += DrawLetter(canvas, x, y, letter, 9, colour) + 2;
  // The last letter's gap is taken off again: the widths add up to 57 and the eight gaps between
  // nine letters to 16, giving 73.
  if (x - 2 - start != TitleNameWidth) throw std::logic_error("title name width changed");
}

void DrawLogo(TCanvas& canvas, int x, int y, uint32_t colour) {
  const int start = x;
  // Top moves the 14-row letters down by 9, so they end on row 23 together with the full-height
  // ones.
  for (const TLetter& letter : LogoLetters) x += DrawLetter(canvas, x, y, letter, 23, colour) + 2;
  // Five letters total 31 pixels and their four gaps 8, giving 39.
  if (x - 2 - start != LogoWidth) throw std::logic_error("logo width changed");
}
