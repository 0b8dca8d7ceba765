// The error log, the patcher hand-over and the version file.
#pragma once

#include "platform/win.h"

void ErrorLogOpen(const char* path);  // keeps the path and creates the log with its header
void ErrorLogWrite(const char* text);  // one time-stamped line; the text is never a format
void PatchHandOver();
DWORD PatchVersionRead(const char* path);  // 1 after reading, 0 when the file cannot be opened

extern BYTE aClientVersion[3];
