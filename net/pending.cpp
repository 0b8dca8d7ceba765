// Stand-ins for the network calls whose real versions are not written yet.
#include "net/net.h"

void ReqTradeCancel() {}
void ReqPartyAnswer(int) {}
void ReqGuildAnswer(int) {}
void ReqTradeAnswer(int) {}
DWORD bWorldEntered;
DWORD aWorldPartState[kWorldParts];
DWORD iWorldWaitTicks;
float fLoadPercent;
float fLoadTarget;
void ActorEffectsReset(int) {}
