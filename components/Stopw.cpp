/*
 * Times an interval as the difference between two readings of the platform's tick count, and
 * freezes it on Stop, which is also when the label gets its text.
 */
#include "Stopw.h"

#include "Platform.h"
#include "SysUtils.h"

using toolkit::Format;
using toolkit::opRemove;

void TStopWatch::Start() {
  FFrozenElapsed = 0;
  FRunning = true;
  FStartTick = plat::Platform().TickCount();
}

void TStopWatch::Stop() {
  // Read before FRunning is cleared: afterwards ElapsedTime would return the frozen field, still 0
  // from Start.
  const int32_t elapsed = ElapsedTime();
  FFrozenElapsed = elapsed;
  FRunning = false;
  if (FDisplayLabel) FDisplayLabel->SetCaption(ElapsedText());
}

int32_t TStopWatch::ElapsedTime() const {
  if (!FRunning) return FFrozenElapsed;
  // Unsigned subtraction stays right across the counter's wrap.
  return static_cast<int32_t>(plat::Platform().TickCount() - FStartTick);
}

std::string TStopWatch::ElapsedText() const {
  const int32_t ms = ElapsedTime();
  const auto milliseconds = static_cast<uint16_t>(ms % 1000);
  const auto seconds = static_cast<uint16_t>(ms / 1000);
  // 3,723,045 ms gives 3723 seconds and 45 ms: 1 hour, 2 minutes, 3 seconds.
  return Format("%d時間 %2d分 %2d秒%3.3d",
                {seconds / 3600, seconds / 60 % 60, seconds % 60, static_cast<int>(milliseconds)});
}

void TStopWatch::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == FDisplayLabel) FDisplayLabel = nullptr;
}
