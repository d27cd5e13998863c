// icogen <picture.bmp> <icon.ico>: turns the program icon's bitmap, whose #FF00FF pixels lie
// outside the drawing, into the icon file that the Windows program's resources embed: the
// sizes the shell asks for, from the small icon of a title bar to the large tiles of Explorer.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "BmpFile.h"
#include "IcoFile.h"

using toolkit::DecodeBmp;

namespace {
constexpr uint32_t MaskColour = 0xFF00FF;
// Bitmaps up to 48; the 256 one is PNG, as the shell expects at that size.
constexpr int BitmapSizes[] = {16, 24, 32, 48};
constexpr int PngSize = 256;
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: icogen <picture.bmp> <icon.ico>\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<uint8_t> bmp((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  plat::TPixelBuffer picture;
  if (!DecodeBmp(bmp, picture)) {
    std::fprintf(stderr, "icogen: %s is not a bitmap this tool reads\n", argv[1]);
    return 1;
  }
  std::vector<TIcoImage> images;
  for (const int size : BitmapSizes) images.push_back(Ico8Image(ScaleWhole(picture, size), MaskColour));
  images.push_back(IcoPngImage(ScaleWhole(picture, PngSize), MaskColour));
  const std::vector<uint8_t> ico = WriteIco(images);
  if (ico.empty()) {
    std::fprintf(stderr, "icogen: %s has too many colours for an 8-bit icon\n", argv[1]);
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary);
  out.write(reinterpret_cast<const char*>(ico.data()), static_cast<std::streamsize>(ico.size()));
  if (!out.good()) {
    std::fprintf(stderr, "icogen: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
