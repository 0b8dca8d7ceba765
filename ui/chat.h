// The chat panel's ring of lines and its view and scroll-bar numbers.
#pragma once

#include "platform/win.h"

struct ChatLineRecord {
    char m_szText[256]; // at most 71 bytes used, NUL-terminated
    DWORD m_dwColor;    // GDI colour value 0x00BBGGRR
};

constexpr int kChatLines = 256;
extern ChatLineRecord aChatLine[kChatLines];
extern int iChatWrite;     // the line the next text goes into
extern int iChatOldest;    // the oldest line kept
extern int iChatView;      // the end of the shown part
extern int iChatLineCount; // lines in the ring
extern int iChatThumb;     // scroll-bar thumb offset in pixels
