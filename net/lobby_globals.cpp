// The lobby tables that the login and game-server replies fill.
#include "net/lobby.h"

ServerRecord aServerList[kServerListMax];
int iServerCount;
int iServerIndex;
CharacterRecord aCharacterSlots[kCharacterSlots];
int iCharIndex;
DWORD iReplyCode;
