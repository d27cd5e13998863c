/*
 * Runs entry with the platform installed until the application scope has been destroyed.
 */
#include "RunProgram.h"

#include "Forms.h"

int RunProgram(plat::TPlatform& platform, int (*entry)()) {
  plat::SetPlatform(&platform);
  int code = 0;
  {
    TApplicationScope scope;
    code = entry();
  }
  plat::SetPlatform(nullptr);
  return code;
}
