// The program's random numbers: an R250 shift-register generator over 250 16-bit words,
// seeded through a small linear congruential generator. Window thread only.
#pragma once

#include "platform/win.h"

constexpr int kRandomWords = 250;

extern DWORD dwRandomTable[kRandomWords]; // every word holds 0 to 65535
extern DWORD iRandomIndex;                // the next word to update, 0 to 249
extern DWORD dwLcgState;

void RandomInit(DWORD seed);
DWORD RandomNext(); // one step; the new word, 0 to 65535
// A uniform integer in 0 to bound - 1; 0 without touching the generator for a bound below
// 1 or above 65535.
int RandomInt(int bound);

// The seeding generator, used only by RandomInit.
void LcgSeed(DWORD seed);
DWORD LcgNext(); // 0 to 32767
