/*
 * Plays a script through one shared cursor, FNext. Run takes commands from it until it meets a
 * start, which hands control to the real program; the platform then calls RunInsideProgram as the
 * message loop, and that goes on from the same cursor. When the loop returns and the program ends,
 * Run carries on with what is left. Both loops stop as soon as FStatus is no longer esOk.
 */
#include "Simulator.h"

#include "Forms.h"
#include "Project1.h"

namespace sim {

TExitStatus TSimulator::Run(const TScript& script) {
  // Only the address is kept, so the script must outlive the run.
  FScript = &script;
  FNext = 0;
  while (FStatus == esOk && FNext < script.size()) {
    const TCommand& command = script[FNext++];
    if (std::holds_alternative<TStart>(command.Action))
      StartProgram();
    else
      Execute(command);
  }
  return FStatus;
}

void TSimulator::StartProgram() {
  // The script must be set before RunProgram, which does not return until the program is over.
  // Ended is set after that, so commands inside the loop still count as having a program to act
  // on.
  FPlatform.SetScript([this] { RunInsideProgram(); });
  FRun.ExitCode = toolkit::RunProgram(FPlatform, Project1);
  FRun.Ended = true;
}

void TSimulator::RunInsideProgram() {
  // BuildReport reads Form1 only while this flag is set, so it must bracket the loop exactly.
  FRun.FormAlive = true;
  // Returning lets the program end: on a quit, on a failure, or when the script runs out.
  while (FStatus == esOk && FNext < FScript->size() && !FPlatform.Quitting()) Execute((*FScript)[FNext++]);
  FRun.FormAlive = false;
}

void TSimulator::Execute(const TCommand& command) {
  // The type held by the variant picks the Do overload, so a new action without its own Do does
  // not compile. A start met inside the loop lands in an empty Do and does not nest a second
  // program.
  std::visit([&](const auto& action) { Do(command, action); }, command.Action);
}

void TSimulator::Do(const TCommand&, const TSetDateFormat& a) {
  plat::TDateSettings settings;
  settings.ShortDateFormat = a.Format;
  settings.DateSeparator = a.Separator;
  FPlatform.SetDateSettings(settings);
}

void TSimulator::Do(const TCommand&, const TSetRegistryDword& a) { FPlatform.Store().SetDword(PositionKey, a.Name, a.Value); }

void TSimulator::Do(const TCommand&, const TSetRegistryString& a) {
  // The stored bytes include an ending zero: "ab" is kept as three bytes.
  std::vector<uint8_t> bytes(a.Text.begin(), a.Text.end());
  bytes.push_back(0);
  FPlatform.Store().Keys[PositionKey][a.Name] = {1, std::move(bytes)};
}

void TSimulator::Do(const TCommand&, const TInjectFault& a) {
  plat::headless::THeadlessRegistry& store = FPlatform.Store();
  // Faults add up and stay until fkNone clears all three; a second fkWrite replaces the name of
  // the first.
  switch (a.Kind) {
    case fkOpen: store.FailOpen = true; break;
    case fkCreate: store.FailCreate = true; break;
    case fkWrite: store.FailWriteOf = a.Name; break;
    case fkNone:
      store.FailOpen = false;
      store.FailCreate = false;
      store.FailWriteOf.reset();
      break;
  }
}

void TSimulator::Do(const TCommand& c, const TAdvance& a) {
  if (!ProgramGone(c)) FPlatform.Advance(a.Ms);
}

void TSimulator::Do(const TCommand& c, const TMouseInput& a) {
  if (ProgramGone(c)) return;
  switch (a.Action) {
    case maPress: FPlatform.MouseDown(a.Button, a.X, a.Y); break;
    case maRelease: FPlatform.MouseUp(a.Button, a.X, a.Y); break;
    case maMove: FPlatform.MouseMove(a.X, a.Y); break;
    case maClick:
      FPlatform.MouseDown(a.Button, a.X, a.Y);
      // The press alone may make the program quit, and then no release is delivered.
      if (!FPlatform.Quitting()) FPlatform.MouseUp(a.Button, a.X, a.Y);
      break;
  }
}

void TSimulator::Do(const TCommand& c, const TChooseMenu& a) {
  if (ProgramGone(c)) return;
  if (!FPlatform.MenuOpen()) return Fail(c, esScriptError, "no popup menu is open");
  const size_t items = FPlatform.Menus().back().Items.size();
  // The sign is tested before the cast, since -1 as a size_t would exceed any count and a
  // dismissal would be refused. With three items, 0 to 2 pass and 3 fails.
  if (a.Index >= 0 && static_cast<size_t>(a.Index) >= items)
    return Fail(c, esScriptError, "the open menu has " + std::to_string(items) + " items, numbered from 0");
  FPlatform.ChooseMenuItem(a.Index);
}

void TSimulator::Do(const TCommand& c, const TCloseRequest&) {
  if (!ProgramGone(c)) FPlatform.RequestClose();
}

void TSimulator::Do(const TCommand& c, const TRestore&) {
  if (!ProgramGone(c)) FPlatform.RestoreApplication();
}

void TSimulator::Do(const TCommand&, const TPrint& a) {
  const TReport report = BuildReport(FPlatform, FRun);
  bool found = false;
  for (const auto& [key, value] : report) {
    if (!a.Key.empty() && key != a.Key) continue;
    FOut << key << (value.empty() ? ":" : ": ") << value << '\n';
    found = true;
  }
  if (!a.Key.empty() && !found) FOut << a.Key << ": " << ReportValue(report, a.Key) << '\n';  // a box not shown (yet)
  FOut.flush();
}

void TSimulator::Do(const TCommand& c, const TSnapshot& a) {
  if (!FPlatform.Window()) return Fail(c, esScriptError, "there is no window to take a picture of");
  if (!FPlatform.Snapshot(a.File)) Fail(c, esScriptError, "cannot write " + a.File);
}

void TSimulator::Do(const TCommand& c, const TExpect& a) {
  // The report holds escaped text, so a line break in a caption is matched by a backslash and an n
  // in the expected value.
  const std::string actual = ReportValue(BuildReport(FPlatform, FRun), a.Key);
  if (actual != a.Value) Fail(c, esExpectFailed, a.Key + " is \"" + actual + "\", expected \"" + a.Value + "\"");
}

bool TSimulator::ProgramGone(const TCommand& command) {
  // Before the start Ended is still false, so this is about a finished program only.
  if (!FRun.Ended) return false;
  Note(command, "the program has ended; ignored");
  return true;
}

void TSimulator::Note(const TCommand& command, const std::string& text) {
  FErr << "pulsegrid-sim: line " << command.Line << ": note: " << command.Verb << ": " << text << '\n';
}

// Only records the status: the caller has to return by itself, and the loops stop before their
// next command.
void TSimulator::Fail(const TCommand& command, TExitStatus status, const std::string& text) {
  FErr << "pulsegrid-sim: line " << command.Line << ": " << command.Verb << ": " << text << '\n';
  FStatus = status;
}

}  // namespace sim
