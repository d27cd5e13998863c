// pulsegrid-sim: the gauge on the headless platform, driven by a script.
#include <fstream>
#include <iostream>
#include <string>

#include "ScriptParser.h"
#include "Simulator.h"
#include "Usage.h"

int main(int argc, char** argv) {
  const std::string arg = argc > 1 ? argv[1] : "-";
  if (arg == "--help" || arg == "-h") {
    std::cout << sim::UsageText();
    return sim::esOk;
  }
  // A lone "-" means standard input; other arguments with a leading dash are refused here, so a
  // file named like that needs a path before it.
  if (argc > 2 || (arg != "-" && arg.starts_with("-"))) {
    std::cerr << sim::UsageText();
    return sim::esScriptError;
  }

  // Parsing ends before the simulator exists, so a script error leaves standard output empty.
  sim::TScript script;
  try {
    if (arg == "-") {
      script = sim::ParseScript(std::cin);
    } else {
      std::ifstream file(arg);
      if (!file) {
        std::cerr << "pulsegrid-sim: cannot read " << arg << '\n';
        return sim::esScriptError;
      }
      script = sim::ParseScript(file);
    }
  } catch (const sim::EScriptError& e) {
    std::cerr << "pulsegrid-sim: line " << e.Line() << ": " << e.what() << '\n';
    return sim::esScriptError;
  }

  sim::TSimulator simulator(std::cout, std::cerr);
  // The simulator's status becomes the exit code.
  return simulator.Run(script);
}
