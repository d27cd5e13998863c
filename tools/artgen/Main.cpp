// artgen <folder> [--preview <file.bmp>]: draws the gauge's pictures and writes them as 8-bit
// bitmaps sharing one palette. The preview is the whole window with both bars fully lit and a
// sample memory text, for checking how the overlays fit the art.
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Png.h"
#include "BmpFile.h"
#include "Enlarge.h"
#include "PixelFont.h"
#include "Skin.h"

using toolkit::DrawPixelText;
using toolkit::EncodeBmp8;

namespace {

// The pictures are shown on palette displays with one shared palette of this size.
constexpr size_t PaletteSize = 218;

struct TPicture {
  std::string Name;
  TCanvas Canvas;
};

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return file.good() && !bytes.empty();
}

// Every colour any picture uses, in order of first use, then unused greys up to the full size.
bool BuildPalette(const std::vector<TPicture>& pictures, std::vector<uint32_t>& palette,
                  std::map<uint32_t, uint8_t>& index) {
  for (const TPicture& picture : pictures)
    for (uint32_t colour : picture.Canvas.Pixels().Pixels)
      if (!index.contains(colour)) {
        if (palette.size() == PaletteSize) return false;
        index[colour] = static_cast<uint8_t>(palette.size());
        palette.push_back(colour);
      }
  for (uint32_t level = 0; palette.size() < PaletteSize && level < 256; ++level) {
    const uint32_t grey = level * 0x010101;
    if (!index.contains(grey)) {
      index[grey] = static_cast<uint8_t>(palette.size());
      palette.push_back(grey);
    }
  }
  return true;
}

std::vector<uint8_t> Encode(const TCanvas& canvas, const std::vector<uint32_t>& palette,
                            const std::map<uint32_t, uint8_t>& index) {
  std::vector<uint8_t> indices;
  indices.reserve(canvas.Pixels().Pixels.size());
  for (uint32_t colour : canvas.Pixels().Pixels) indices.push_back(index.at(colour));
  return EncodeBmp8(canvas.Width(), canvas.Height(), indices, palette);
}

// Segment i of a bar: left 108 + 7(i - 1), 9 wide (8 for the end ones), 15 high, black
// outline, later segments over earlier ones.
void DrawLitBars(TCanvas& window) {
  constexpr int Greens[20] = {80, 86, 98, 104, 116, 128, 134, 146, 152, 164,
                              176, 182, 194, 200, 212, 224, 230, 242, 249, 255};
  for (int top : {45, 72})
    for (int i = 0; i < 20; ++i) {
      const int left = 108 + 7 * i;
      const int width = i == 0 || i == 19 ? 8 : 9;
      window.Fill(left, top, left + width - 1, top + 14, 0x000000);
      window.Fill(left + 1, top + 1, left + width - 2, top + 13, static_cast<uint32_t>(Greens[i]) << 8);
    }
}

TCanvas Preview(const TCanvas& window, const TCanvas& strip, const TCanvas& body) {
  TCanvas preview(window.Width(), window.Height(), 0x808080);
  preview.Paste(body, 0, StripHeight);
  preview.Paste(strip, 0, 0);
  DrawLitBars(preview);
  DrawPixelText(preview.Buffer(), 28, 80, "67 MBytes", 0xFFFFFF, {0, 0, WindowWidth, WindowHeight});
  return preview;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--preview")) {
    std::fprintf(stderr, "usage: artgen <folder> [--preview <file.bmp>]\n");
    return 2;
  }
  const std::string folder = argv[1];
  const TCanvas window = DrawWindowArt();
  const TCanvas frameB = GreetingFrame(window, true);
  const std::vector<TPicture> pictures = {
      {"TitleStrip.bmp", TitleStrip(window)},       {"Body.bmp", Body(window)},
      {"FrameA.bmp", GreetingFrame(window, false)}, {"FrameB.bmp", frameB},
      {"Greeting.bmp", frameB},                     {"Icon.bmp", DrawIcon()},
  };

  std::vector<uint32_t> palette;
  std::map<uint32_t, uint8_t> index;
  if (!BuildPalette(pictures, palette, index)) {
    std::fprintf(stderr, "artgen: the pictures use more than %zu colours\n", PaletteSize);
    return 1;
  }
  for (const TPicture& picture : pictures) {
    const std::string path = folder + "/" + picture.Name;
    if (!WriteFile(path, Encode(picture.Canvas, palette, index))) {
      std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
      return 1;
    }
  }

  // The icon for desktop entries and docks, at the sizes icon themes look for, with its
  // magenta as transparency. Up to 32 it is drawn at the size; above, the drawn art is
  // enlarged by whole pixels, so that it stays sharp.
  const std::vector<std::pair<int, plat::TPixelBuffer>> icons = {
      {16, DrawIcon(16).Pixels()},
      {22, DrawIcon(22).Pixels()},
      {24, DrawIcon(24).Pixels()},
      {32, DrawIcon(32).Pixels()},
      {48, plat::Enlarged(DrawIcon(24).Pixels(), 2)},
      {64, plat::Enlarged(DrawIcon(32).Pixels(), 2)},
      {128, plat::Enlarged(DrawIcon(32).Pixels(), 4)},
      {256, plat::Enlarged(DrawIcon(32).Pixels(), 8)},
  };
  for (const auto& [size, icon] : icons) {
    const std::string path = folder + "/Icon" + std::to_string(size) + ".png";
    if (!plat::WritePng(path, icon, [&icon = icon](int x, int y) { return icon.At(x, y) != 0xFF00FF; })) {
      std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
      return 1;
    }
  }

  if (argc == 4) {
    const TCanvas preview = Preview(window, pictures[0].Canvas, pictures[1].Canvas);
    std::vector<uint32_t> previewPalette;
    std::map<uint32_t, uint8_t> previewIndex;
    for (uint32_t colour : preview.Pixels().Pixels)
      if (!previewIndex.contains(colour) && previewPalette.size() < 256) {
        previewIndex[colour] = static_cast<uint8_t>(previewPalette.size());
        previewPalette.push_back(colour);
      }
    if (previewIndex.size() != previewPalette.size() ||
        !WriteFile(argv[3], Encode(preview, previewPalette, previewIndex))) {
      std::fprintf(stderr, "artgen: cannot write the preview %s\n", argv[3]);
      return 1;
    }
  }
  return 0;
}
