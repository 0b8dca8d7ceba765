// Stand-ins for the network calls whose real versions are not written yet.
#include "net/net.h"

void ReqTradeCancel() {}
void ReqPartyAnswer(int) {}
void ReqGuildAnswer(int) {}
void ReqTradeAnswer(int) {}
void ReqBankOpened() {}
void ActorEffectsReset(int) {}
