// Placeholders for the shell calls whose Parts are not built yet. Each does the least that
// lets start-up go on; the code that builds the real call removes it from here.
#include "shell/errorlog.h"
#include "shell/gameinit.h"
#include "shell/random.h"
#include "shell/settings.h"
#include "shell/state.h"

BYTE aClientVersion[3];
void ErrorLogOpen(const char*) {}
void ErrorLogWrite(const char*) {}
void PatchHandOver() {}
DWORD PatchVersionRead(const char*) { return 1; }

void RandomInit(DWORD) {}
int RandomInt(int) { return 0; }

const char kRegistryKey[] = "Software\\Brox\\Orvane";
DWORD RegReadDword(DWORD*, HKEY, const char*, const char*) { return 0; }
DWORD RegReadString(char*, DWORD, HKEY, const char*, const char*) { return 0; }
DWORD RegWriteDword(DWORD, HKEY, const char*, const char*) { return 0; }
DWORD RegWriteString(const char*, HKEY, const char*, const char*) { return 0; }
DWORD RegDeleteSubKey(HKEY, const char*, const char*) { return 0; }
void UserSettingsSave() {}
void CharSettingsSave() {}
void CharSettingsLoad() {}

void MainTick() {}

void RenderStatesInit() {}
DWORD MusicPlayerInit() { return 1; }
DWORD GameDataInit() { return 1; }
void GameMemoryFree() {}
