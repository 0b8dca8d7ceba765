// Registry helpers and the user and character settings kept under the program's key.
#pragma once

#include "platform/win.h"
#include "platform/registry.h"

#include <cstddef>

extern const char kRegistryKey[];    // "Software\Brox\Orvane": the full path, for reading
extern const char kRegistryParent[]; // "Software": the parent the writers open
extern const char kRegistrySubKey[]; // "Brox\Orvane": created below the parent when missing

// Reads a DWORD value. 1 with *out = the value (0 for a stored size of 0). A missing or
// unreadable value (not a DWORD, longer than 4 bytes) sets *out = 0 and gives 0; a missing
// key leaves *out as it was and gives 0.
DWORD RegReadDword(DWORD* out, HKEY root, const char* keyPath, const char* valueName);
// Reads a string value of up to 256 bytes and copies at most outSize - 1 bytes of its text,
// always terminated. 1 when read (an empty value gives ""). A missing or unreadable value
// gives "" and 0; a missing key leaves out as it was and gives 0.
DWORD RegReadString(char* out, DWORD outSize, HKEY root, const char* keyPath,
                    const char* valueName);
// Opens parentPath, creates or opens subKeyPath below it (several levels at once) and
// stores the value: the first size bytes (at most 4) of value as REG_DWORD, or exactly size
// bytes of the text buffer as REG_SZ. 1 only when the value was written.
DWORD RegWriteDword(HKEY root, const char* parentPath, const char* subKeyPath,
                    const char* valueName, DWORD value, DWORD size);
DWORD RegWriteString(HKEY root, const char* parentPath, const char* subKeyPath,
                     const char* valueName, const char* text, DWORD size);
// Deletes subKeyPath below parentPath; a key with sub-keys of its own stays. 1 when deleted.
DWORD RegDeleteSubKey(HKEY root, const char* parentPath, const char* subKeyPath);

// Turns a server or character name from its fixed field (at most fieldSize bytes, up to its
// NUL) into one key name: "\", control characters and half a double-byte character become
// "_". 0 for an empty name or one that does not fit out.
DWORD SettingsKeyName(char* out, size_t outSize, const char* field, size_t fieldSize);

// The user's remembered choices (login name, server, character slot, minimap mode and the
// three display options). The password is never stored.
void UserSettingsLoad();
void UserSettingsSave();
// The selected character's whisper names, short-cut bar and skill levels, under a key per
// server and character. A server or character that is not selected, or has no name, is
// neither read nor written (loading then gives the defaults).
void CharSettingsLoad();
void CharSettingsSave();
void CharSettingsDelete();
