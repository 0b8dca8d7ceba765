// The error log, the patcher hand-over and the version file.
#pragma once

#include "platform/win.h"

extern char szErrorLogPath[512];

// Keeps the path and creates the log anew with its header line (message line 24 with the
// local hour, minute and second). A path that does not fit is not kept: there is no log.
void ErrorLogOpen(const char* path);
// Appends one line: message line 25 with the local time and the text, which is only ever an
// argument, never a format. The line is cut to 255 bytes. Writes nothing without a log.
void ErrorLogWrite(const char* text);

// Waits up to 16 seconds for the patcher's window (title: message line 108) to close, then
// moves "Patch\Patch.new" over "Patch.exe". 1 when the window was gone (the move was
// tried), 0 when it stayed through every look.
DWORD PatchHandOver();
// The wait between two looks for the patcher's window: Sleep. Tests may put their own wait

// Reads the client version bytes from the first 3 bytes of the file; a byte the file does
// not hold reads as 0. 1 after reading, 0 when the file cannot be opened.
DWORD PatchVersionRead(const char* path);

extern BYTE aClientVersion[3];
// The same three bytes by the names the handshakes and the version line use.
inline BYTE& byVersion1 = aClientVersion[0];
inline BYTE& byVersion2 = aClientVersion[1];
inline BYTE& byVersion3 = aClientVersion[2];
