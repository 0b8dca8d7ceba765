// Stand-ins for the network calls whose real versions are not written yet.
#include "net/net.h"

DWORD bWorldEntered;
// What the minimap reads until the entry into play places the map points.
#include "net/player_state.h"
float aMapPointX[kMapPoints], aMapPointY[kMapPoints];
DWORD aWorldPartState[kWorldParts];
DWORD iWorldWaitTicks;
// What the request builders read of the mouse input and the windows, until those define it.
int iTalkNpcId;
int iTargetSlot = -1;
int iTargetKind;
int iTargetMode;
BYTE byPickMode;
int iMoveKind, iMoveFromWindow, iMoveFromSlot, iMoveToWindow, iMoveToSlot;
int iMoveMaxCount, iMoveCount;
int iDragWindow, iDropWindow;
