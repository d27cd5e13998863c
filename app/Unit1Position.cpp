// The window's place, kept in the current user's registry between runs.
#include "Registry.h"
#include "Unit1.h"

namespace {

constexpr const char* PositionKey = "\\Software\\tarnwick\\vessk";

}  // namespace

// No key yet (a first start) keeps the default place without a word; a bad value is an error
// for the caller to show.
void TForm1::LoadPosition() {
  TRegistry registry;
  if (!registry.OpenKey(PositionKey, false)) return;
  SetLeft(registry.ReadInteger("l"));
  SetTop(registry.ReadInteger("t"));
  registry.CloseKey();
}

void TForm1::SavePosition() {
  TRegistry registry;
  if (!registry.OpenKey(PositionKey, true)) return;
  registry.WriteInteger("l", Left());
  registry.WriteInteger("t", Top());
  registry.CloseKey();
}
