// R250 (Kirkpatrick and Stoll): word i ^= word i + 103 (mod 250), seeded from a linear
// congruential generator with a diagonal of ones so the sixteen bit columns are independent.
#include "shell/random.h"

DWORD dwRandomTable[kRandomWords];
DWORD iRandomIndex;
DWORD dwLcgState;

void LcgSeed(DWORD seed) {
    dwLcgState = seed;
}

DWORD LcgNext() {
    dwLcgState = dwLcgState * 22695477u + 1u;
    return (dwLcgState >> 16) & 0x7FFF;
}

void RandomInit(DWORD seed) {
    LcgSeed(seed);
    iRandomIndex = 0;
    for (DWORD& w : dwRandomTable)
        w = LcgNext();
    for (DWORD& w : dwRandomTable)
        if (LcgNext() > 16384) w |= 0x8000;
    for (int k = 0; k < 16; ++k) {
        DWORD& w = dwRandomTable[3 + 11 * k];
        w &= 0xFFFFu >> k;
        w |= 0x8000u >> k;
    }
}

DWORD RandomNext() {
    DWORD i = iRandomIndex;
    DWORD j = i >= 147 ? i - 147 : i + 103;
    dwRandomTable[i] ^= dwRandomTable[j];
    iRandomIndex = i == kRandomWords - 1 ? 0 : i + 1;
    return dwRandomTable[i];
}

int RandomInt(int bound) {
    if (bound < 1 || bound > 65535) return 0;
    DWORD n = static_cast<DWORD>(bound);
    DWORD limit = 65535 / n * n; // 65535 itself is always drawn again
    DWORD v;
    do {
        RandomNext();
        v = RandomNext();
    } while (v >= limit);
    return static_cast<int>(v % n);
}
