// Placeholders for the network calls whose Parts are not built yet.
#include "net/net.h"

DWORD hSocket = 65535;
int iSendQueueLen = 0;

DWORD WinsockInit() { return 1; }
DWORD WinsockCleanup() { return 1; }
DWORD LocalIpListGet() { return 0; }
void LoginSocketEvent(HWND, WPARAM, LPARAM) {}
void GameSocketEvent(HWND, WPARAM, LPARAM) {}
DWORD SendQueueFlush() {
    iSendQueueLen = 0;
    return 1;
}
void ReqTradeCancel() {}
void ReqPartyAnswer(int) {}
void ReqGuildAnswer(int) {}
void ReqTradeAnswer(int) {}
