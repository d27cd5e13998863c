/*
 * Runs whole command lines and compares all that a run leaves behind: printed text, refused text,
 * exit status and the width of the window, if one was shown. TOutcome is passed in as the console
 * and so collects the text, while RunWith adds the callback that starts the gauge on the headless
 * platform. A second test looks at the usage text itself.
 */
#include <gtest/gtest.h>

#include "CommandLine.h"
#include "ProgramRun.h"

namespace {

// What a run printed, refused and showed.
struct TOutcome : plat::IConsole {
  void Print(const std::string& text) override { Out += text; }
  // The line end is added here, so the expected Err strings carry a newline even though the caller
  // passes none.
  void Refuse(const std::string& line) override { Err += line + "\n"; }
  std::string Out, Err;
  int Status = -1;
  int WindowWidth = 0;  // 0: no window was shown
};

// WindowWidth stays 0 unless the callback is called, which is how the table tells that --help,
// --version and refused arguments start no gauge.
TOutcome RunWith(const std::vector<std::string>& args, const char* environment, plat::TUnknownArguments unknown) {
  TOutcome outcome;
  outcome.Status = plat::RunCommandLine(args, environment, unknown, outcome, [&](const plat::TScaleRequest& scale) {
    TProgramRun run;
    // Has to come before Run, which shows the window: 274 pixels wide at scale 1, so 548 at 2 and
    // 822 at 3.
    run.Platform.SetChosenScale(scale.Scale);
    return run.Run([&] {
      if (run.Platform.Window()->Visible()) outcome.WindowWidth = run.Platform.Window()->Bounds().Width();
      run.Platform.RequestClose();
    });
  });
  return outcome;
}

// Arguments count from left to right. "--version --bogus" prints the version and never complains,
// while "--bogus --help" is refused with status 2. A bad scale is milder: its error is printed,
// but the gauge still runs at scale 1 and ends with status 0.
TEST(CommandLine, PrintsRefusesOrRunsTheGauge) {
  const std::string usage = plat::UsageText();
  const std::string version = "pulsegrid 2.0.0.56\n";
  const std::string unknownBogus = "pulsegrid: unknown argument \"--bogus\"; pulsegrid --help lists the options\n";
  const struct {
    std::vector<std::string> Args;
    const char* Environment;
    plat::TUnknownArguments Unknown;
    std::string Out, Err;
    int Status, WindowWidth;
  } cases[] = {
      // Linux
      {{}, nullptr, plat::uaRefuse, "", "", 0, 274},
      {{"--help"}, nullptr, plat::uaRefuse, usage, "", 0, 0},
      {{"--version"}, nullptr, plat::uaRefuse, version, "", 0, 0},
      {{"--help", "--version"}, nullptr, plat::uaRefuse, usage, "", 0, 0},
      {{"--version", "--bogus"}, nullptr, plat::uaRefuse, version, "", 0, 0},
      {{"--scale", "2", "--help"}, "9", plat::uaRefuse, usage, "", 0, 0},
      {{"--bogus"}, nullptr, plat::uaRefuse, "", unknownBogus, 2, 0},
      {{"--bogus", "--help"}, nullptr, plat::uaRefuse, "", unknownBogus, 2, 0},
      {{"--scale=2", "--bogus"}, nullptr, plat::uaRefuse, "", unknownBogus, 2, 0},
      {{"-h"}, nullptr, plat::uaRefuse, "", "pulsegrid: unknown argument \"-h\"; pulsegrid --help lists the options\n", 2, 0},
      {{""}, nullptr, plat::uaRefuse, "", "pulsegrid: unknown argument \"\"; pulsegrid --help lists the options\n", 2, 0},
      {{"--scale", "2"}, nullptr, plat::uaRefuse, "", "", 0, 548},
      {{"--scale=3"}, nullptr, plat::uaRefuse, "", "", 0, 822},
      {{}, "2", plat::uaRefuse, "", "", 0, 548},
      // The value after --scale is the scale's, even when it looks like an option.
      {{"--scale", "--help"}, nullptr, plat::uaRefuse, "",
       "pulsegrid: --scale \"--help\" refused: a scale is a whole number from 1 to 8\n", 0, 274},
      // Windows: an unknown argument is passed over, the rest is the same.
      {{"--bogus"}, nullptr, plat::uaIgnore, "", "", 0, 274},
      {{"--bogus", "--scale", "2", "/x"}, nullptr, plat::uaIgnore, "", "", 0, 548},
      {{"--bogus", "--help"}, nullptr, plat::uaIgnore, usage, "", 0, 0},
      {{"--version"}, nullptr, plat::uaIgnore, version, "", 0, 0},
  };
  for (const auto& c : cases) {
    std::string what = c.Unknown == plat::uaRefuse ? "refuse:" : "ignore:";
    // The brackets keep an empty argument visible in a failure message, as in "refuse: []".
    for (const std::string& arg : c.Args) what += " [" + arg + "]";
    const TOutcome outcome = RunWith(c.Args, c.Environment, c.Unknown);
    EXPECT_EQ(outcome.Out, c.Out) << what;
    EXPECT_EQ(outcome.Err, c.Err) << what;
    EXPECT_EQ(outcome.Status, c.Status) << what;
    EXPECT_EQ(outcome.WindowWidth, c.WindowWidth) << what;
  }
}

TEST(CommandLine, TheUsageNamesEveryOptionAndTheSettings) {
  const std::string usage = plat::UsageText();
  for (const char* part : {"--scale N", "PULSEGRID_SCALE", "--help", "--version", "pulsegrid/registry.reg",
                           "HKEY_CURRENT_USER\\Software\\tarnwick\\vessk"})
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  // Print in TOutcome adds no line end, so the text has to bring its own.
  EXPECT_EQ(usage.back(), '\n');
}

}  // namespace
