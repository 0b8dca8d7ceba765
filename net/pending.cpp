// Stand-ins for the network calls whose real versions are not written yet.
#include "net/net.h"

void ReqTradeCancel() {}
void ReqPartyAnswer(int) {}
void ReqGuildAnswer(int) {}
void ReqTradeAnswer(int) {}
DWORD bWorldEntered;
DWORD WorldMessageIn(const BYTE*, int) { return 1; }
// What the heads-up display and the minimap read until their writers are built.
#include "net/player_state.h"
float fHpPercent, fMpPercent, fStPercent, fExpPercent;
float fHpTrail, fMpTrail, fStTrail;
DWORD iMapPointCount;
float aMapPointX[kMapPoints], aMapPointY[kMapPoints];
