// The message table "Data\Message.txt": line n of the file, counted from 1.
#pragma once

#include "platform/win.h"

#include <cstdarg>

constexpr DWORD kMessageBlockSize = 32768;
constexpr int kMessageEntries = 1024;  // entries 1 to 1023 hold lines
constexpr DWORD kNoMessageLine = 0xFFFFFFFFu;

extern char* pMessageText;
extern DWORD dwMessageOffset[kMessageEntries];
extern DWORD dwMessageSize;

// Builds the table from the bytes of a message file, in place: the block must hold
// kMessageBlockSize bytes. Used by ConfigLoad and its tests.
void MessageTableSplit(char* block, DWORD size);
// Line n as a NUL-terminated text; "" when the line has no entry or the table is not loaded.
const char* MessageLine(int n);
void MessageTableFree();

// The one way a message line is used as a format: the line's conversions are compared with
// the kinds of the arguments given ('d' int, 'u' unsigned, 's' text, 'c' char, 'f' double,
// 'x' unsigned shown in hex), in count and kind; a line that does not match is copied as it
// stands. The output is cut to outSize - 1 bytes and always terminated. Returns its length.
int MessageFormat(char* out, size_t outSize, int line, const char* kinds, ...);
int FormatChecked(char* out, size_t outSize, const char* format, const char* kinds, ...);
int FormatCheckedV(char* out, size_t outSize, const char* format, const char* kinds, va_list args);
