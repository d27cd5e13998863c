// A stopwatch of milliseconds on the system's wrapping 32-bit tick counter.
#pragma once

#include <cstdint>
#include <string>

#include "Classes.h"
#include "StdCtrls.h"

using toolkit::TComponent;
using toolkit::TLabel;
using toolkit::TOperation;

class TStopWatch : public TComponent {
 public:
  using TComponent::TComponent;

  void Start();
  // Fixes the elapsed time and shows it in DisplayLabel, if there is one.
  void Stop();
  // Milliseconds: the running time while running, else the time fixed by the last Stop.
  int32_t ElapsedTime() const;
  // Hours, minutes, seconds and milliseconds; whole seconds wrap at 65,536.
  std::string ElapsedText() const;
  bool Running() const { return FRunning; }

  TLabel* DisplayLabel() const { return FDisplayLabel; }
  void SetDisplayLabel(TLabel* label) { FDisplayLabel = label; }

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  uint32_t FStartTick = 0;
  int32_t FFrozenElapsed = 0;
  TLabel* FDisplayLabel = nullptr;
  bool FRunning = false;
};
