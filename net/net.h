// The network protocol as the rest of the client calls it.
#pragma once

#include "platform/win.h"

extern DWORD hSocket;       // 65535 when there is none
extern int iSendQueueLen;  // bytes waiting in the request queue

DWORD WinsockInit();      // 1 or 0
DWORD WinsockCleanup();   // 1
DWORD LocalIpListGet();   // 0 for success, 1 or 2 for failure
void LoginSocketEvent(HWND hwnd, WPARAM wParam, LPARAM lParam);
void GameSocketEvent(HWND hwnd, WPARAM wParam, LPARAM lParam);
DWORD SendQueueFlush();   // sends the whole queue as one frame and sets dwLastSendTime

void ReqTradeCancel();
void ReqPartyAnswer(int answer);
void ReqGuildAnswer(int answer);
void ReqTradeAnswer(int answer);
