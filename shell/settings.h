// Registry helpers and the user and character settings kept under the program's key.
#pragma once

#include "platform/win.h"
#include "platform/registry.h"

extern const char kRegistryKey[];  // "Software\Brox\Orvane"

// Reads a DWORD value; returns 1 and sets *out when the value was there, else 0.
DWORD RegReadDword(DWORD* out, HKEY root, const char* keyPath, const char* valueName);
DWORD RegReadString(char* out, DWORD outSize, HKEY root, const char* keyPath, const char* valueName);
DWORD RegWriteDword(DWORD value, HKEY root, const char* keyPath, const char* valueName);
DWORD RegWriteString(const char* value, HKEY root, const char* keyPath, const char* valueName);
DWORD RegDeleteSubKey(HKEY root, const char* keyPath, const char* subKey);

void UserSettingsSave();
void CharSettingsSave();
void CharSettingsLoad();
