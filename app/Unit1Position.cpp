// The window's place, kept in the current user's registry between runs.
#include <algorithm>
#include <cstdint>
#include <exception>

#include "Consts.h"
#include "Registry.h"
#include "SysUtils.h"
#include "Unit1.h"

using toolkit::ERegistryException;
using toolkit::Format;
using toolkit::Screen;
using toolkit::SRegSetDataFailed;
using toolkit::TRegistry;

namespace {

constexpr const char* PositionKey = "\\Software\\tarnwick\\vessk";

}  // namespace

// No key yet (a first start) keeps the default place without a word; a bad value is an error
// for the caller to show. A place with too little of the drag area on any monitor (one that
// has gone since, or a sliver at a screen's edge) would open where the window cannot be
// dragged back, and be saved there again at the next close: the default place stays instead.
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
  if (DragAreaOnAMonitor(left, top)) {
    SetLeft(left);
    SetTop(top);
  }
  if (error) std::rethrow_exception(error);
  registry.CloseKey();
}

bool TForm1::DragAreaOnAMonitor(int left, int top) const {
  // The drag area is the strip between the close and the minimise marks: what the strip has
  // beside and below them is too thin for the square. In 64 bits: a saved place may be
  // anywhere in the 32-bit range.
  const int64_t scale = Scale();
  const int64_t areaLeft = left + int64_t{Label2->Left() + Label2->Width()} * scale;
  const int64_t areaRight = left + int64_t{Label3->Left()} * scale;
  const int64_t areaTop = top + int64_t{Image6->Top()} * scale;
  const int64_t areaBottom = top + int64_t{Image6->Top() + Image6->Height()} * scale;
  const int64_t hold = int64_t{DragHoldSize} * scale;
  for (const plat::TMonitor& monitor : Screen->Monitors()) {
    const plat::TRect& m = monitor.Bounds;
    const int64_t width = std::min<int64_t>(areaRight, m.Right) - std::max<int64_t>(areaLeft, m.Left);
    const int64_t height = std::min<int64_t>(areaBottom, m.Bottom) - std::max<int64_t>(areaTop, m.Top);
    if (width >= hold && height >= hold) return true;
  }
  return false;
}

void TForm1::MoveOntoMonitor(const plat::TRect& monitor) {
  const int width = Width() * Scale();
  const int height = Height() * Scale();
  SetLeft(std::max(monitor.Left, std::min(Left(), monitor.Right - width)));
  SetTop(std::max(monitor.Top, std::min(Top(), monitor.Bottom - height)));
}

// A key that can be neither opened nor created loses the place as surely as a value that
// cannot be written, and is reported as that would be.
void TForm1::SavePosition() {
  TRegistry registry;
  if (!registry.OpenKey(PositionKey, true)) throw ERegistryException(Format(SRegSetDataFailed, {"l"}));
  registry.WriteInteger("l", Left());
  registry.WriteInteger("t", Top());
  registry.CloseKey();
}
