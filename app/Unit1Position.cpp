// The window's place, kept in the current user's registry between runs.
#include <cstdint>
#include <exception>

#include "Registry.h"
#include "Unit1.h"

using toolkit::Screen;
using toolkit::TRegistry;

namespace {

constexpr const char* PositionKey = "\\Software\\tarnwick\\vessk";

}  // namespace

// No key yet (a first start) keeps the default place without a word; a bad value is an error
// for the caller to show. A place saved on a monitor that has gone since would open where the
// window can be neither seen nor dragged back, and be saved there again at the next close:
// the default place stays instead.
void TForm1::LoadPosition() {
  TRegistry registry;
  if (!registry.OpenKey(PositionKey, false)) return;
  const int left = registry.ReadInteger("l");
  // An unreadable "t" leaves the default top, beside which "l" still applies.
  int top = Top();
  std::exception_ptr error;
  try {
    top = registry.ReadInteger("t");
  } catch (...) {
    error = std::current_exception();
  }
  if (TitleStripOnAMonitor(left, top)) {
    SetLeft(left);
    SetTop(top);
  }
  if (error) std::rethrow_exception(error);
  registry.CloseKey();
}

bool TForm1::TitleStripOnAMonitor(int left, int top) const {
  // In 64 bits: a saved place may be anywhere in the 32-bit range. The strip on the screen is
  // as large as the window's scale makes it.
  const int64_t right = int64_t{left} + int64_t{Image6->Width()} * Scale();
  const int64_t bottom = int64_t{top} + int64_t{Image6->Height()} * Scale();
  for (const plat::TMonitor& monitor : Screen->Monitors()) {
    const plat::TRect& m = monitor.Bounds;
    if (left < m.Right && right > m.Left && top < m.Bottom && bottom > m.Top) return true;
  }
  return false;
}

void TForm1::SavePosition() {
  TRegistry registry;
  if (!registry.OpenKey(PositionKey, true)) return;
  registry.WriteInteger("l", Left());
  registry.WriteInteger("t", Top());
  registry.CloseKey();
}
