// A window class whose procedure records every message it gets, for platform and shell
// tests that need a window.
#pragma once

#include "platform/win.h"

#include <vector>

struct RecordedMessage {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// Messages seen by recorder windows, in order.
std::vector<RecordedMessage>& RecordedMessages();
// Registers the recorder class (once per platform reset) and creates a window of it.
HWND RecorderWindowCreate(const char* title, DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU,
                          UINT classStyle = CS_DBLCLKS);
// The messages of one kind that were recorded.
std::vector<RecordedMessage> RecordedOf(UINT msg);
