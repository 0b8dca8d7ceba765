// Stand-ins for the network calls whose real versions are not written yet.
#include "net/net.h"

void ReqTradeCancel() {}
void ReqPartyAnswer(int) {}
void ReqGuildAnswer(int) {}
void ReqTradeAnswer(int) {}
void ReqEmote(int) {}
void ReqInsertKey() {}
void ReqSetSecondName() {}
void DragAmountConfirm() {}
DWORD bWorldEntered;
// What the minimap reads until the entry into play places the map points.
#include "net/player_state.h"
float aMapPointX[kMapPoints], aMapPointY[kMapPoints];
DWORD aWorldPartState[kWorldParts];
DWORD iWorldWaitTicks;
void ActorEffectsReset(int) {}
