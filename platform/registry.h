// The registry calls the client makes, on one file-backed store per user.
//
// The store is one file, "$XDG_CONFIG_HOME/orvane/registry" (or "~/.config/orvane/registry"),
// read when a key below a predefined root is first opened and rewritten whole, atomically:
// changes made while keys are open are written together when the last of them closes, a
// change made with no key open at once. Key paths and value names are strings inside that
// file; they never name a file. Names compare without regard to ASCII letter case, and a
// Big5 double-byte character is one character: its second byte is never taken as a "\" or
// folded. Like every user's registry, the store always holds the key "Software".
#pragma once

#include "platform/win.h"

struct RegistryKey;
using HKEY = RegistryKey*;
using LSTATUS = LONG;
using REGSAM = DWORD;

#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u)))

// Access rights of a key handle.
enum : REGSAM {
    KEY_QUERY_VALUE = 0x0001,
    KEY_SET_VALUE = 0x0002,
    KEY_CREATE_SUB_KEY = 0x0004,
    KEY_ENUMERATE_SUB_KEYS = 0x0008,
    KEY_READ = KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS,
    KEY_WRITE = KEY_SET_VALUE | KEY_CREATE_SUB_KEY,
    KEY_ALL_ACCESS = KEY_READ | KEY_WRITE,
};

// Value types. Data is kept as the bytes given; the type is only a label.
enum : DWORD { REG_NONE = 0, REG_SZ = 1, REG_BINARY = 3, REG_DWORD = 4 };

enum : DWORD { REG_OPTION_NON_VOLATILE = 0 };
enum : DWORD { REG_CREATED_NEW_KEY = 1, REG_OPENED_EXISTING_KEY = 2 };


// Limits: a key name component and a value name hold at most 255 bytes, a value 1 MiB.
constexpr DWORD kRegNameMax = 255;
constexpr DWORD kRegValueMax = 1u << 20;

// Opens an existing key below key (null or "" opens key itself); ERROR_FILE_NOT_FOUND when
// any level is missing. *result is set only on success.
LSTATUS RegOpenKeyExA(HKEY key, const char* subKey, DWORD options, REGSAM sam, HKEY* result);
// Opens or creates a key below key, every missing level at once; needs KEY_CREATE_SUB_KEY
// on key. *disposition (may be null) says whether the key was new.
LSTATUS RegCreateKeyExA(HKEY key, const char* subKey, DWORD reserved, char* className,
                        DWORD options, REGSAM sam, void* security, HKEY* result,
                        DWORD* disposition);
// Reads a value (null or "" names the key's default value); needs KEY_QUERY_VALUE. With data
// null and size given: *size = the stored size. With data: the bytes when *size holds them,
// else ERROR_MORE_DATA and data untouched; *size = the stored size either way. *type (may be
// null) = the stored type. ERROR_FILE_NOT_FOUND when the value is missing.
LSTATUS RegQueryValueExA(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data,
                         DWORD* size);
// Stores exactly size bytes of data under the value name with the type; needs KEY_SET_VALUE.
// The predefined root itself takes no values (ERROR_ACCESS_DENIED).
LSTATUS RegSetValueExA(HKEY key, const char* valueName, DWORD reserved, DWORD type,
                       const BYTE* data, DWORD size);
// Deletes the key subKey below key with its values; ERROR_ACCESS_DENIED when it has sub-keys
// of its own, ERROR_FILE_NOT_FOUND when missing.
LSTATUS RegDeleteKeyA(HKEY key, const char* subKey);
// Frees a handle; predefined roots stay valid. ERROR_INVALID_HANDLE for an unknown handle.
// Closing the last open key writes the changes made meanwhile; ERROR_CANTWRITE when they
// could not be written (they are then taken back; the handle is freed either way).
LSTATUS RegCloseKey(HKEY key);
