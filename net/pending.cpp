// Stand-ins for the network calls whose real versions are not written yet.
#include "net/net.h"

// What the request builders read of the mouse input and the windows, until those define it.
int iMoveKind, iMoveFromWindow, iMoveFromSlot, iMoveToWindow, iMoveToSlot;
int iMoveMaxCount, iMoveCount;
