// Runs a parsed script: set-up on the headless platform, then the real program with the rest
// of the script as its message loop, then whatever follows the program's end.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>

#include "Commands.h"
#include "HeadlessPlatform.h"
#include "StateReport.h"

namespace sim {

enum TExitStatus { esOk = 0, esExpectFailed = 1, esScriptError = 2 };

class TSimulator {
 public:
  TSimulator(std::ostream& out, std::ostream& err) : FOut(out), FErr(err) {}

  TExitStatus Run(const TScript& script);

 private:
  void StartProgram();
  // The program's message loop: commands run until the script ends, fails or the program quits.
  void RunInsideProgram();
  void Execute(const TCommand& command);

  void Do(const TCommand&, const TSetScreen& a) { FPlatform.SetScreenSize(a.Width, a.Height); }
  void Do(const TCommand&, const TSetMonitors& a) { FPlatform.SetMonitors(a.Monitors); }
  void Do(const TCommand&, const TSetScale& a) { FPlatform.SetDisplayScale(a.Scale); }
  void Do(const TCommand&, const TSetMemory& a) { FPlatform.SetMemory(a.Total, a.Avail); }
  void Do(const TCommand&, const TSetCpuBusy& a) { FPlatform.SetProcessorBusy(a.Percent); }
  void Do(const TCommand&, const TSetLateness& a) { FPlatform.SetWorkerLatency(a.Ms); }
  void Do(const TCommand&, const TSetTimerGranularity& a) { FPlatform.SetTimerGranularity(a.Us); }
  void Do(const TCommand&, const TSetNow& a) { FPlatform.SetNow(a.When); }
  void Do(const TCommand&, const TSetDateFormat& a);
  void Do(const TCommand&, const TSetRegistryDword& a);
  void Do(const TCommand&, const TSetRegistryString& a);
  void Do(const TCommand&, const TInjectFault& a);
  void Do(const TCommand&, const TStart&) {}
  void Do(const TCommand& c, const TAdvance& a);
  void Do(const TCommand& c, const TMouseInput& a);
  void Do(const TCommand& c, const TChooseMenu& a);
  void Do(const TCommand& c, const TCloseRequest& a);
  void Do(const TCommand& c, const TRestore& a);
  void Do(const TCommand& c, const TPrint& a);
  void Do(const TCommand& c, const TSnapshot& a);
  void Do(const TCommand& c, const TExpect& a);

  // Input needs the program; after its end it is skipped with a note.
  bool ProgramGone(const TCommand& command);
  void Note(const TCommand& command, const std::string& text);
  void Fail(const TCommand& command, TExitStatus status, const std::string& text);

  std::ostream& FOut;
  std::ostream& FErr;
  plat::headless::THeadlessPlatform FPlatform;
  TRunState FRun;
  const TScript* FScript = nullptr;
  size_t FNext = 0;
  TExitStatus FStatus = esOk;
};

}  // namespace sim
