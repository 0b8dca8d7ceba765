// The program's shift-register random generator.
#pragma once

#include "platform/win.h"

void RandomInit(DWORD seed);
int RandomInt(int bound);  // uniform below bound
