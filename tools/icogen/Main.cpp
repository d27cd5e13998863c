// icogen <picture.bmp> <icon.ico>: turns the program icon's bitmap, whose #FF00FF pixels lie
// outside the drawing, into the icon file that the Windows program's resources embed.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "BmpFile.h"
#include "IcoFile.h"

namespace {
constexpr uint32_t MaskColour = 0xFF00FF;
}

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
  const std::vector<uint8_t> ico = EncodeIco8(picture, MaskColour);
  if (ico.empty()) {
    std::fprintf(stderr, "icogen: %s is too large or has too many colours for an 8-bit icon\n", argv[1]);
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
