/*
 * Starts the application, with CreateForm filling the global Form1 that the handlers use.
 */
#include "Project1.h"

#include "Forms.h"
#include "Unit1.h"

using toolkit::Application;

int Project1() {
  Application->Initialize();
  Application->SetTitle("PULSEGRID");
  Application->CreateForm(Form1);
  Application->Run();
  return 0;
}
