// The five registry helpers and the settings built on them: the user's choices under the
// program's key, and per server and character a key of its own.
#include "shell/settings.h"

#include "net/lobby.h"
#include "net/player_state.h"
#include "shell/shell.h"
#include "ui/ui_state.h"

#include <cstdio>
#include <cstring>

const char kRegistryKey[] = "Software\\Brox\\Orvane";
const char kRegistryParent[] = "Software";
const char kRegistrySubKey[] = "Brox\\Orvane";

namespace {

constexpr DWORD kRegReadBuffer = 256; // the longest string value the settings read

} // namespace

// ---- Registry helpers ------------------------------------------------------------------

DWORD RegReadDword(DWORD* out, HKEY root, const char* keyPath, const char* valueName) {
    HKEY key;
    if (RegOpenKeyExA(root, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
    DWORD value = 0, size = sizeof value, type = REG_NONE;
    LSTATUS r =
        RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    // Only a DWORD reads as one: text or other data written by another program does not.
    if (r != ERROR_SUCCESS || type != REG_DWORD) {
        if (out) *out = 0;
        return 0;
    }
    if (out) *out = size == 0 ? 0 : value;
    return 1;
}

DWORD RegReadString(char* out, DWORD outSize, HKEY root, const char* keyPath,
                    const char* valueName) {
    if (!out || outSize == 0) return 0;
    HKEY key;
    if (RegOpenKeyExA(root, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
    char buf[kRegReadBuffer + 1];
    DWORD size = kRegReadBuffer, type = REG_NONE;
    LSTATUS r =
        RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
    RegCloseKey(key);
    if (r != ERROR_SUCCESS || type != REG_SZ) {
        out[0] = 0;
        return 0;
    }
    // The stored bytes need not end with a NUL; the text is what comes before the first.
    size_t len = strnlen(buf, size);
    if (len > outSize - 1) len = outSize - 1;
    memcpy(out, buf, len);
    out[len] = 0;
    return 1;
}

namespace {

DWORD RegWriteValue(HKEY root, const char* parentPath, const char* subKeyPath,
                    const char* valueName, DWORD type, const BYTE* data, DWORD size) {
    HKEY parent, sub;
    if (RegOpenKeyExA(root, parentPath, 0, KEY_WRITE, &parent) != ERROR_SUCCESS) return 0;
    DWORD disposition;
    if (RegCreateKeyExA(parent, subKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                        &sub, &disposition) != ERROR_SUCCESS) {
        RegCloseKey(parent);
        return 0;
    }
    LSTATUS r = RegSetValueExA(sub, valueName, 0, type, data, size);
    LSTATUS closed = RegCloseKey(sub);
    // The last key closed writes the store: only then is the value kept for good (inside a
    // batch it is written, or lost, with the batch).
    if (RegCloseKey(parent) != ERROR_SUCCESS) closed = ERROR_CANTWRITE;
    return r == ERROR_SUCCESS && closed == ERROR_SUCCESS;
}

// The values of one settings routine reach the store file together: the parent key stays
// open across their writes, so the file is written once, when the batch ends. A batch that
// cannot be written is taken back whole; the file keeps the settings before it.
HKEY SettingsBatchBegin() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kRegistryParent, 0, KEY_WRITE, &key) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

void SettingsBatchEnd(HKEY batch) {
    if (batch) RegCloseKey(batch);
}

} // namespace

DWORD RegWriteDword(HKEY root, const char* parentPath, const char* subKeyPath,
                    const char* valueName, DWORD value, DWORD size) {
    if (size > sizeof value) return 0; // there are no more bytes to write
    return RegWriteValue(root, parentPath, subKeyPath, valueName, REG_DWORD,
                         reinterpret_cast<const BYTE*>(&value), size);
}

DWORD RegWriteString(HKEY root, const char* parentPath, const char* subKeyPath,
                     const char* valueName, const char* text, DWORD size) {
    if (!text && size) return 0;
    return RegWriteValue(root, parentPath, subKeyPath, valueName, REG_SZ,
                         reinterpret_cast<const BYTE*>(text), size);
}

DWORD RegDeleteSubKey(HKEY root, const char* parentPath, const char* subKeyPath) {
    HKEY parent;
    if (RegOpenKeyExA(root, parentPath, 0, KEY_WRITE, &parent) != ERROR_SUCCESS) return 0;
    LSTATUS r = RegDeleteKeyA(parent, subKeyPath);
    RegCloseKey(parent);
    return r == ERROR_SUCCESS;
}

DWORD SettingsKeyName(char* out, size_t outSize, const char* field, size_t fieldSize) {
    if (!out || outSize == 0) return 0;
    out[0] = 0;
    if (!field) return 0;
    size_t len = strnlen(field, fieldSize);
    if (len == 0 || len >= outSize) return 0;
    for (size_t i = 0; i < len; ++i) {
        BYTE c = static_cast<BYTE>(field[i]);
        BYTE next = i + 1 < len ? static_cast<BYTE>(field[i + 1]) : 0;
        if (IsDBCSLeadByte(c) && next >= 0x40 && next != 0x7F) {
            // A whole double-byte character: its second byte may be 0x5C and is no separator.
            out[i] = static_cast<char>(c);
            out[i + 1] = static_cast<char>(next);
            ++i;
        } else if (c == '\\' || c < 0x20 || c == 0x7F || IsDBCSLeadByte(c)) {
            out[i] = '_';
        } else {
            out[i] = static_cast<char>(c);
        }
    }
    out[len] = 0;
    return 1;
}

// ---- User settings ---------------------------------------------------------------------

namespace {

DWORD ReadUserDword(const char* name, DWORD absent) {
    DWORD v = 0;
    return RegReadDword(&v, HKEY_CURRENT_USER, kRegistryKey, name) ? v : absent;
}

void WriteUserDword(const char* name, DWORD value) {
    RegWriteDword(HKEY_CURRENT_USER, kRegistryParent, kRegistrySubKey, name, value, sizeof value);
}

} // namespace

void UserSettingsLoad() {
    bKeepLoginID = ReadUserDword("KeepLoginID", 0);
    memset(szLoginID, 0, sizeof szLoginID);
    if (bKeepLoginID == 0) {
        // Every log-in attempt stores the name; without "keep" it goes at the next start.
        RegWriteString(HKEY_CURRENT_USER, kRegistryParent, kRegistrySubKey, "User", szLoginID,
                       sizeof szLoginID);
    } else {
        char buf[kRegReadBuffer];
        if (RegReadString(buf, sizeof buf, HKEY_CURRENT_USER, kRegistryKey, "User"))
            memcpy(szLoginID, buf, strnlen(buf, sizeof szLoginID - 1));
    }
    iCharIndex = static_cast<int>(ReadUserDword("CharacterNumber", 0));
    iServerIndex = static_cast<int>(ReadUserDword("ServerNumber", 0));
    iRaidaMapMode = static_cast<int>(ReadUserDword("RaidaMapMode", 2));
}

void UserSettingsSave() {
    if (!szLoginID[0]) return; // a user who never typed a name saves nothing
    HKEY batch = SettingsBatchBegin();
    WriteUserDword("KeepLoginID", bKeepLoginID);
    RegWriteString(HKEY_CURRENT_USER, kRegistryParent, kRegistrySubKey, "User", szLoginID,
                   sizeof szLoginID);
    WriteUserDword("CharacterNumber", static_cast<DWORD>(iCharIndex));
    WriteUserDword("ServerNumber", static_cast<DWORD>(iServerIndex));
    WriteUserDword("RaidaMapMode", static_cast<DWORD>(iRaidaMapMode));
    WriteUserDword("EnableFog", bEnableFog);
    WriteUserDword("EnableParticle", bEnableParticle);
    WriteUserDword("EnableLowPerformance", bEnableLowPerformance);
    SettingsBatchEnd(batch);
}

// ---- Character settings ----------------------------------------------------------------

namespace {

// The selected character's key: the full path for reading and the sub-key below
// "Software" for writing. False when no server or slot is selected or a name is empty.
bool CharKeyPaths(char* full, size_t fullSize, char* sub, size_t subSize) {
    if (iServerIndex < 0 || iServerIndex >= kServerListMax || iCharIndex < 0 ||
        iCharIndex >= kCharacterSlots)
        return false;
    char server[sizeof aServerList[0].m_szName + 1],
        character[sizeof aCharacterSlots[0].m_szName + 1];
    const ServerRecord& s = aServerList[iServerIndex];
    const CharacterRecord& c = aCharacterSlots[iCharIndex];
    if (!SettingsKeyName(server, sizeof server, s.m_szName, sizeof s.m_szName) ||
        !SettingsKeyName(character, sizeof character, c.m_szName, sizeof c.m_szName))
        return false;
    int n = snprintf(full, fullSize, "%s\\%s\\%s", kRegistryKey, server, character);
    int m = snprintf(sub, subSize, "%s\\%s\\%s", kRegistrySubKey, server, character);
    return n > 0 && static_cast<size_t>(n) < fullSize && m > 0 && static_cast<size_t>(m) < subSize;
}

constexpr size_t kCharKeyMax = 128;
// The stored fields of a short-cut, in the order they are read and written; the count is
// not stored.
const char* const kShortCutFields[4] = {"Class", "Number", "ItemNum", "Level"};

// A short-cut that names no class the bar knows, or a slot outside the tables it points
// into, is dropped: later users index the inventory and the skill list with it.
bool ShortCutValid(const ShortCutRecord& s) {
    return (s.m_iClass == kShortCutClassSkill || s.m_iClass == kShortCutClassItem) &&
           s.m_iNumber >= 0 && s.m_iNumber < kShortCutTargetMax;
}

} // namespace

void CharSettingsLoad() {
    char key[kCharKeyMax], sub[kCharKeyMax];
    bool named = CharKeyPaths(key, sizeof key, sub, sizeof sub);
    char name[64];
    // Registry value n is entry n - 1: the tables count from 0, the value names from 1.
    for (int n = 1; n <= kSecretIDCount; ++n) {
        char* entry = szSecretIDList[n - 1];
        char buf[kRegReadBuffer];
        snprintf(name, sizeof name, "SecretIDList%d", n);
        memset(entry, 0, kSecretIDSize);
        if (named && RegReadString(buf, sizeof buf, HKEY_CURRENT_USER, key, name))
            memcpy(entry, buf, strnlen(buf, kSecretIDSize - 1));
    }
    for (int n = 1; n <= kShortCutSlots; ++n) {
        ShortCutRecord& s = aShortCut[n - 1];
        s = ShortCutRecord{};
        if (!named) continue;
        int32_t* fields[] = {&s.m_iClass, &s.m_iNumber, &s.m_iItemNum, &s.m_iLevel};
        for (int f = 0; f < 4; ++f) {
            DWORD v = 0;
            snprintf(name, sizeof name, "ShortCut%d%s", n, kShortCutFields[f]);
            RegReadDword(&v, HKEY_CURRENT_USER, key, name);
            *fields[f] = static_cast<int32_t>(v);
        }
        if (!ShortCutValid(s)) s = ShortCutRecord{};
    }
    for (int n = 1; n <= kSkillLevelChoices; ++n) {
        DWORD v = 0;
        snprintf(name, sizeof name, "SkillLevel%d", n);
        aSkillLevelChoice[n - 1] =
            named && RegReadDword(&v, HKEY_CURRENT_USER, key, name) ? static_cast<int32_t>(v) : 1;
    }
}

void CharSettingsSave() {
    char key[kCharKeyMax], sub[kCharKeyMax];
    if (!CharKeyPaths(key, sizeof key, sub, sizeof sub)) return;
    char name[64];
    auto dword = [&](const char* valueName, int32_t value) {
        RegWriteDword(HKEY_CURRENT_USER, kRegistryParent, sub, valueName, static_cast<DWORD>(value),
                      sizeof(DWORD));
    };
    HKEY batch = SettingsBatchBegin(); // 86 values, one write of the store
    for (int n = 1; n <= kSecretIDCount; ++n) {
        snprintf(name, sizeof name, "SecretIDList%d", n);
        // The whole entry, with whatever follows the name's end in it.
        RegWriteString(HKEY_CURRENT_USER, kRegistryParent, sub, name, szSecretIDList[n - 1],
                       kSecretIDSize);
    }
    for (int n = 1; n <= kShortCutSlots; ++n) {
        const ShortCutRecord& s = aShortCut[n - 1];
        const int32_t fields[] = {s.m_iClass, s.m_iNumber, s.m_iItemNum, s.m_iLevel};
        for (int f = 0; f < 4; ++f) {
            snprintf(name, sizeof name, "ShortCut%d%s", n, kShortCutFields[f]);
            dword(name, fields[f]);
        }
    }
    for (int n = 1; n <= kSkillLevelChoices; ++n) {
        snprintf(name, sizeof name, "SkillLevel%d", n);
        dword(name, aSkillLevelChoice[n - 1]);
    }
    SettingsBatchEnd(batch);
}

void CharSettingsDelete() {
    char key[kCharKeyMax], sub[kCharKeyMax];
    if (!CharKeyPaths(key, sizeof key, sub, sizeof sub)) return;
    RegDeleteSubKey(HKEY_CURRENT_USER, kRegistryParent, sub);
}
