// Interface state that the settings keep between runs: the login name, the minimap mode,
// the recent whisper names and the chosen skill levels.
#pragma once

#include "platform/win.h"

extern DWORD bKeepLoginID; // the login dialog's "remember the name" box
extern char szLoginID[21]; // the account name as typed, up to 20 bytes
extern int iRaidaMapMode;  // minimap: 0 off, 1 to 3 shown

constexpr int kSecretIDCount = 20;
constexpr int kSecretIDSize = 15; // 14 bytes of name and the NUL
// The recent whisper names; entry 0 is the current whisper target.
extern char szSecretIDList[kSecretIDCount][kSecretIDSize];

constexpr int kSkillLevelChoices = 30;
extern int32_t aSkillLevelChoice[kSkillLevelChoices]; // chosen use level per learned skill
