// Stand-ins for the network calls whose real versions are not written yet.
#include "net/net.h"

#include <cstring>

void ReqTradeCancel() {}
void ReqPartyAnswer(int) {}
void ReqGuildAnswer(int) {}
void ReqTradeAnswer(int) {}
DWORD WorldMessageIn(const BYTE*, int) { return 1; }
void ReqBankOpened() {}
// The own values the in-game messages write, until they are built.
#include "net/player_state.h"
DWORD iSkillCapacityMax;
DWORD iMoney;
DWORD byStatA1, byStatA2, byStatA3, byStatA4;
DWORD byStatB1, byStatB2, byStatB3, byStatB4;
DWORD iOwnValue;
DWORD iOwnAttr1, iOwnAttr2, iOwnAttr3, iOwnAttr4, iOwnAttr5, iOwnAttr6, iOwnAttr7;
MapPointRecord aMapPoints[kMapPoints];
DWORD iMapPointCount;
void PlayerStateTablesClear() {
    iSkillCapacityMax = iMoney = iOwnValue = 0;
    byStatA1 = byStatA2 = byStatA3 = byStatA4 = 0;
    byStatB1 = byStatB2 = byStatB3 = byStatB4 = 0;
    iOwnAttr1 = iOwnAttr2 = iOwnAttr3 = iOwnAttr4 = iOwnAttr5 = iOwnAttr6 = iOwnAttr7 = 0;
    memset(aMapPoints, 0, sizeof aMapPoints);
    iMapPointCount = 0;
}
