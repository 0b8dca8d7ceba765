// Interface state that the settings keep between runs.
#include "ui/ui_state.h"

DWORD bKeepLoginID;
char szLoginID[21];
int iRaidaMapMode = 2;
char szSecretIDList[kSecretIDCount][kSecretIDSize];
int32_t aSkillLevelChoice[kSkillLevelChoices] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                                 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
