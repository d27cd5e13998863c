#pragma once

// The program's entry: set up the application, create the main form, run until it closes.
// Returns the process exit code. The platform must be set before.
int Project1();
