// The seven text-entry buffers: each keeps its text, its length, a limit and a display copy
// that the painters draw (ending in the caret while the box is active).
#pragma once

#include "platform/win.h"

enum : int {
    EDIT_LOGIN_ID = 0,
    EDIT_PASSWORD = 1,
    EDIT_CHAR_NAME = 2,
    EDIT_CHAT = 3,
    EDIT_SECOND_NAME = 4,
    EDIT_AMOUNT = 5,
    EDIT_MONEY = 6,
};
constexpr int kEditBoxes = 7;
constexpr int kEditBoxSize = 512;               // the largest limit, in bytes of text
constexpr int kEditBoxBytes = kEditBoxSize + 1; // a full box and its terminator

extern char szEditText[kEditBoxes][kEditBoxBytes];
extern int aEditBytes[kEditBoxes];
extern int aEditLimit[kEditBoxes];
extern char szEditShow[kEditBoxes][kEditBoxBytes];
extern int aEditShowLen[kEditBoxes];
extern int iEditActive;
extern DWORD bEditEnable;    // 1 while typed text goes into the active box
extern const char szCaret[]; // "_"

void EditBoxClear(int id);                   // the text (all of it) and its length; not the copy
void EditBoxSetLimit(int id, int bytes);     // 0..512, anything else 512
int EditBoxGetText(int id, char* out);       // copies the text and its NUL (kEditBoxBytes)
int EditBoxAppend(int id, const char* text); // the new length, or -1 (nothing appended)
// Removes the last character (two bytes when the last byte is a Big5 trail byte); the new
// length, or -1 when the box was empty.
int EditBoxBackspace(int id);
