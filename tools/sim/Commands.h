// One parsed line of a simulator script.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "Platform.h"

namespace sim {

// Where the program keeps its window position.
inline constexpr const char* PositionKey = "Software\\tarnwick\\vessk";

struct TSetScreen {
  int Width = 0;
  int Height = 0;
};

// Monitors in screen coordinates; the one marked primary is the program's screen.
struct TSetMonitors {
  std::vector<plat::TMonitor> Monitors;
};

// The display's whole scale: the window is that many times the form's size.
struct TSetScale {
  int Scale = 1;
};

struct TSetMemory {
  uint64_t Total = 0;
  uint64_t Avail = 0;
};

// The processor's busy share, in percent, from now on.
struct TSetCpuBusy {
  uint32_t Percent = 0;
};

// How late the worker thread wakes after each sleep: a starved low-priority thread.
struct TSetLateness {
  uint32_t Ms = 0;
};

// The period of the system clock on whose ticks timed waits end, in microseconds; 0: on time.
struct TSetTimerGranularity {
  uint32_t Us = 0;
};

struct TSetNow {
  plat::TLocalDateTime When;
};

struct TSetDateFormat {
  std::string Format;
  char Separator = '/';
};

struct TSetRegistryDword {
  std::string Name;
  int32_t Value = 0;
};

struct TSetRegistryString {
  std::string Name;
  std::string Text;
};

enum TFaultKind { fkOpen, fkCreate, fkWrite, fkNone };

struct TInjectFault {
  TFaultKind Kind = fkNone;
  std::string Name;  // the value whose write fails, for fkWrite
};

struct TStart {};

struct TAdvance {
  uint64_t Ms = 0;
};

enum TMouseAction { maPress, maRelease, maClick, maMove };

struct TMouseInput {
  TMouseAction Action = maMove;
  plat::TMouseButton Button = plat::mbLeft;
  int X = 0;
  int Y = 0;
};

struct TChooseMenu {
  int Index = -1;  // -1 dismisses the menu
};

struct TCloseRequest {};

struct TRestore {};

struct TPrint {
  std::string Key;  // empty: every key
};

struct TSnapshot {
  std::string File;
};

struct TExpect {
  std::string Key;
  std::string Value;
};

using TAction = std::variant<TSetScreen, TSetMonitors, TSetScale, TSetMemory, TSetCpuBusy, TSetLateness, TSetTimerGranularity,
                             TSetNow, TSetDateFormat, TSetRegistryDword, TSetRegistryString, TInjectFault, TStart,
                             TAdvance, TMouseInput, TChooseMenu, TCloseRequest, TRestore, TPrint, TSnapshot, TExpect>;

struct TCommand {
  int Line = 0;
  std::string Verb;  // as written, for messages
  TAction Action;
};

using TScript = std::vector<TCommand>;

}  // namespace sim
