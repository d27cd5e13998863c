/*
 * Tests what a command line leads to on Linux and on Windows: text printed, a refusal, or the
 * gauge shown at some scale. RunWith passes the arguments to RunCommandLine with a console that
 * records the output and a callback that runs the whole program and measures its window. The first
 * test compares such outcomes with a table, and the second checks the wording of the usage text
 * itself.
 */
#include <gtest/gtest.h>

#include "CommandLine.h"
#include "ProgramRun.h"

namespace {

// What a run printed, refused and showed.
struct TOutcome : plat::IConsole {
  void Print(const std::string& text) override { Out += text; }
  // The line comes without its newline, whereas Print gets text that already ends in one.
  void Refuse(const std::string& line) override { Err += line + "\n"; }
  std::string Out, Err;
  int Status = -1;
  int WindowWidth = 0;  // 0: no window was shown
};

// The outcome is both the console written to during the run and the result returned. A null
// environment stands for no scale set there.
TOutcome RunWith(const std::vector<std::string>& args, const char* environment, plat::TCommandLineOf system) {
  TOutcome outcome;
  // Called only when the arguments lead to the gauge; after --help or a refused argument
  // WindowWidth keeps its 0.
  outcome.Status = plat::RunCommandLine(args, environment, system, outcome, [&](const plat::TScaleRequest& scale) {
    TProgramRun run;
    // Set before Run, so that the window is already scaled when it is measured: scale 2 gives 2 *
    // 274 = 548.
    run.Platform.SetChosenScale(scale.Scale);
    return run.Run([&] {
      // Measured inside the run, because the program and its platform are local to this callback
      // and gone once it returns.
      if (run.Platform.Window()->Visible()) outcome.WindowWidth = run.Platform.Window()->Bounds().Width();
      run.Platform.RequestClose();
    });
  });
  return outcome;
}

TEST(CommandLine, PrintsRefusesOrRunsTheGauge) {
  // The expected usage comes from UsageText too, so the table checks when it is printed, not what
  // it says.
  const std::string usage = plat::UsageText(plat::clLinux);
  const std::string windowsUsage = plat::UsageText(plat::clWindows);
  const std::string version = "pulsegrid 2.0.0.56\n";
  const std::string unknownBogus = "pulsegrid: unknown argument \"--bogus\"; pulsegrid --help lists the options\n";
  // A refused argument ends with status 2 and no window, while a refused scale only writes its
  // line: the gauge still opens at 274, with status 0.
  const struct {
    std::vector<std::string> Args;
    const char* Environment;
    plat::TCommandLineOf System;
    std::string Out, Err;
    int Status, WindowWidth;
  } cases[] = {
      // Linux
      {{}, nullptr, plat::clLinux, "", "", 0, 274},
      {{"--help"}, nullptr, plat::clLinux, usage, "", 0, 0},
      {{"--version"}, nullptr, plat::clLinux, version, "", 0, 0},
      {{"--help", "--version"}, nullptr, plat::clLinux, usage, "", 0, 0},
      {{"--version", "--bogus"}, nullptr, plat::clLinux, version, "", 0, 0},
      {{"--scale", "2", "--help"}, "9", plat::clLinux, usage, "", 0, 0},
      {{"--bogus"}, nullptr, plat::clLinux, "", unknownBogus, 2, 0},
      {{"--bogus", "--help"}, nullptr, plat::clLinux, "", unknownBogus, 2, 0},
      {{"--scale=2", "--bogus"}, nullptr, plat::clLinux, "", unknownBogus, 2, 0},
      {{"-h"}, nullptr, plat::clLinux, usage, "", 0, 0},
      {{"-V"}, nullptr, plat::clLinux, version, "", 0, 0},
      {{"--scale", "2", "-V"}, nullptr, plat::clLinux, version, "", 0, 0},
      {{"-v"}, nullptr, plat::clLinux, "", "pulsegrid: unknown argument \"-v\"; pulsegrid --help lists the options\n", 2, 0},
      {{"-help"}, nullptr, plat::clLinux, "", "pulsegrid: unknown argument \"-help\"; pulsegrid --help lists the options\n", 2, 0},
      {{""}, nullptr, plat::clLinux, "", "pulsegrid: unknown argument \"\"; pulsegrid --help lists the options\n", 2, 0},
      {{"--scale", "2"}, nullptr, plat::clLinux, "", "", 0, 548},
      {{"--scale=3"}, nullptr, plat::clLinux, "", "", 0, 822},
      {{}, "2", plat::clLinux, "", "", 0, 548},
      // The value after --scale is the scale's, even when it looks like an option.
      {{"--scale", "--help"}, nullptr, plat::clLinux, "",
       "pulsegrid: --scale \"--help\" refused: a scale is a whole number from 1 to 8\n", 0, 274},
      // Windows: an unknown argument is passed over, the rest is the same.
      {{"--bogus"}, nullptr, plat::clWindows, "", "", 0, 274},
      {{"--bogus", "--scale", "2", "/x"}, nullptr, plat::clWindows, "", "", 0, 548},
      {{"--bogus", "--help"}, nullptr, plat::clWindows, windowsUsage, "", 0, 0},
      {{"-h"}, nullptr, plat::clWindows, windowsUsage, "", 0, 0},
      {{"--version"}, nullptr, plat::clWindows, version, "", 0, 0},
      {{"-V"}, nullptr, plat::clWindows, version, "", 0, 0},
  };
  for (const auto& c : cases) {
    // The brackets keep an empty argument visible in a failure: {""} reads "Linux: []", no
    // arguments just "Linux:".
    std::string what = c.System == plat::clLinux ? "Linux:" : "Windows:";
    for (const std::string& arg : c.Args) what += " [" + arg + "]";
    const TOutcome outcome = RunWith(c.Args, c.Environment, c.System);
    EXPECT_EQ(outcome.Out, c.Out) << what;
    EXPECT_EQ(outcome.Err, c.Err) << what;
    EXPECT_EQ(outcome.Status, c.Status) << what;
    EXPECT_EQ(outcome.WindowWidth, c.WindowWidth) << what;
  }
}

// Each system's usage names its own settings, not the other's. The Windows one is read in a
// message box's proportional font, where only line breaks line anything up.
TEST(CommandLine, TheUsageNamesEveryOptionAndThatSystemsSettings) {
  const struct {
    plat::TCommandLineOf System;
    const char* Settings;
    const char* OthersSettings;
  } cases[] = {{plat::clLinux, "~/.config/pulsegrid/registry.reg", "HKEY_CURRENT_USER"},
               {plat::clWindows, "HKEY_CURRENT_USER\\Software\\tarnwick\\vessk", "registry.reg"}};
  for (const auto& c : cases) {
    const std::string usage = plat::UsageText(c.System);
    // The first four parts are common to both systems; the fifth is the system's own settings
    // place.
    for (const char* part : {"--scale N", "PULSEGRID_SCALE", "-h, --help", "-V, --version", c.Settings})
      EXPECT_NE(usage.find(part), std::string::npos) << c.Settings << ": " << part;
    EXPECT_EQ(usage.find(c.OthersSettings), std::string::npos) << c.Settings;
    // Print adds no newline, so the text has to bring its own.
    EXPECT_EQ(usage.back(), '\n');
  }
  const std::string box = plat::UsageText(plat::clWindows);
  // Two spaces in a row would be column padding, and a space after a line break an indent.
  EXPECT_EQ(box.find("  "), std::string::npos) << box;
  EXPECT_EQ(box.find("\n "), std::string::npos) << box;
}

}  // namespace
