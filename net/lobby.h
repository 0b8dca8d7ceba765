// The lobby tables: the game servers the login server lists and the account's character
// slots. The records are the wire layout itself.
#pragma once

#include "platform/win.h"

#include <cstddef>

// One game server of the login server's list.
struct ServerRecord {
    char m_szName[32]; // Big5, NUL-terminated when it fits
    char m_szIP[32];   // dotted IPv4 text
    WORD m_wPort;
    WORD m_wUnused;
    int32_t m_iUsers; // shown after the name
};
static_assert(sizeof(ServerRecord) == 72, "ServerRecord is read from the wire");
static_assert(offsetof(ServerRecord, m_wPort) == 64 && offsetof(ServerRecord, m_iUsers) == 68);

constexpr int kServerListMax = 20;
extern ServerRecord aServerList[kServerListMax];
extern int iServerCount; // records the login server listed; may be negative or above 20
extern int iServerIndex; // the chosen server; remembered in the registry, checked before use

// One character slot of the account.
struct CharacterRecord {
    char m_szName[16];       // Big5, NUL-terminated when it fits
    char m_szSecondName[16]; // the line shown under the name
    BYTE m_abyUnread32[24];
    BYTE m_bySex; // 0 empty slot, 1 male, 2 female
    BYTE m_byBodyType;
    BYTE m_byClass;
    BYTE m_byLevel;
    BYTE m_abyStats[4];
    BYTE m_byMap;
    BYTE m_byHeadModel;
    BYTE m_byHeadColor;
    BYTE m_byBodyModel;
    BYTE m_byHelmetChosen;
    BYTE m_byHelmetShown;
    BYTE m_abyUnread70[2];
    WORD m_wStatPoints;
    WORD m_wSkillPoints;
    WORD m_wValue76;
    WORD m_wValue78;
    WORD m_wValue80;
    BYTE m_abyUnread82[2];
    DWORD m_dwValue84;
    DWORD m_dwMoney;
};
static_assert(sizeof(CharacterRecord) == 92, "CharacterRecord is read from the wire");
static_assert(offsetof(CharacterRecord, m_bySex) == 56 &&
              offsetof(CharacterRecord, m_byMap) == 64 &&
              offsetof(CharacterRecord, m_wStatPoints) == 72 &&
              offsetof(CharacterRecord, m_dwValue84) == 84 &&
              offsetof(CharacterRecord, m_dwMoney) == 88);

constexpr int kCharacterSlots = 3;
extern CharacterRecord aCharacterSlots[kCharacterSlots];
extern int iCharIndex; // the chosen slot, 0 to 2; remembered in the registry, checked before use

// The answer to the pending login or lobby request, for the state machine: 0 none yet, 1 to
// 9 a refusal or a result, 2 the character list received, 99 accepted (a creation answer is
// the server's signed byte, so -1 reads as 0xFFFFFFFF).
extern DWORD iReplyCode;

// Lobby requests on the game connection.
enum : DWORD {
    CM_CHAR_SELECT = 31, // u32, u8 slot
    CM_CHAR_CREATE = 32, // u32, u8 slot, the slot's CharacterRecord
    CM_CHAR_LIST = 33,   // u32
    CM_CHAR_DELETE = 34, // u32, u8 slot
};
