// Runs a program's entry on a platform, with a fresh application object for the run.
// Kept apart from Forms.h so that a backend's main can use it beside system headers.
#pragma once

#include "Platform.h"

int RunProgram(plat::TPlatform& platform, int (*entry)());
