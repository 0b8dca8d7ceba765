// ConfigLoad: the game directory, the random seed, the message table, the start values of
// the program's globals, the registry options and the login-server list.
#include "engine/engine.h"
#include "net/net.h"
#include "shell/random.h"
#include "shell/settings.h"
#include "shell/shell.h"
#include "ui/ui.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

char szCurrentDir[MAX_PATH];
char szGameTitle[128];
char szWindowClass[128];
char szIniFile[16];
char szLoginServerIP[3][64];
DWORD iLoginServerPort[3];
char szTextureExt[4];
DWORD bFullScreen, bEnableLightMap, bEnableWave, bEnableBumpMap, bEnableFog, bEnableParticle,
    bEnableLowPerformance, bEnableSound, bEnableMusic;
DWORD bDebugMode;
DWORD iClientPhase, iClientState;

namespace {

// Returns 1 with the block handed to pMessageText, which MessageTableFree later releases. Every
// path that returns 0 after the allocation frees the block itself.
DWORD MessageTableLoad() {
    // Cleared before anything can fail, so after a failed load MessageLine gives an empty string
    // for every number.
    for (DWORD& o : dwMessageOffset) o = kNoMessageLine;
    char* block = static_cast<char*>(GlobalAlloc(GMEM_FIXED, kMessageBlockSize));
    if (!block) return 0;
    char path[MAX_PATH + 32];
    snprintf(path, sizeof path, "%s\\Data\\Message.txt", szCurrentDir);
    HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) {
        GlobalFree(block);
        return 0;
    }
    DWORD read = 0;
    // At most kMessageBlockSize bytes are read; the rest of a longer file is ignored.
    BOOL ok = ReadFile(f, block, kMessageBlockSize, &read, nullptr);
    CloseHandle(f);
    if (!ok || read == 0) {
        GlobalFree(block);
        return 0;
    }
    pMessageText = block;
    dwMessageSize = read;
    // Splits the text in place, so the offsets point into this same block. A last line without a
    // closing CR LF gets no offset and reads as absent.
    MessageTableSplit(block, read);
    return 1;
}

void StartValues() {
    // Title and class name hold at most 127 bytes of line 1 and their NUL.
    snprintf(szGameTitle, sizeof szGameTitle, "%s", MessageLine(1));
    snprintf(szWindowClass, sizeof szWindowClass, "%s", MessageLine(1));
    snprintf(szIniFile, sizeof szIniFile, "%s", "IPData.ini");
    snprintf(szTextureExt, sizeof szTextureExt, "%s", "txb");
    iScreenWidth = iBackBufferWidth = 800;
    iScreenHeight = iBackBufferHeight = 600;
    iPixelMode = 1;
    wRedMask = 0xF800, wGreenMask = 0x07E0, wBlueMask = 0x001F;
    wRedShift = 11, wGreenShift = 5, wBlueShift = 0;
    iD3DErrorCode = 0;
    bUseDirectSound = bUseMusicPlayer = 1;
    bEnableSound = bEnableMusic = 1;
    iSavedVolumeLeft = iSavedVolumeRight = 9999;
    fTicksPerSecond = 60.0f;
    fFrameRate = 0;
    bTickArmed = 0;
    uFrameTimerID = 0;
    bDebugMode = 0;
    bFullScreen = 0;
    bAlreadyRunning = 0;
    bGameReady = 0;
    iMouseX = iMouseY = iMouseOldX = iMouseOldY = 0;
    bRButtonDown = 0;
    iLButtonHold = 0;
    iRepeatTicks = 0;
    iClientPhase = PHASE_LOGO;
    iClientState = STATE_LOGO_LOAD;
}

void RegistryOptionsRead() {
    struct Option {
        const char* name;
        DWORD* flag;
        DWORD absent;
    };
    const Option options[] = {
        {"FullScreen", &bFullScreen, 0},
        {"EnableLightMap", &bEnableLightMap, 1},
        {"EnableWave", &bEnableWave, 1},
        {"EnableBumpMap", &bEnableBumpMap, 1},
        {"EnableFog", &bEnableFog, 1},
        {"EnableParticle", &bEnableParticle, 1},
        {"EnableLowPerformance", &bEnableLowPerformance, 1},
        {"EnableSound", &bEnableSound, 1},
        {"EnableMusic", &bEnableMusic, 1},
    };
    // A value that cannot be read takes its absent default, whatever StartValues set before.
    for (const Option& o : options) {
        DWORD value = 0;
        *o.flag = RegReadDword(&value, HKEY_CURRENT_USER, kRegistryKey, o.name) ? value : o.absent;
    }
    // Must follow the loop, which would otherwise set the four flags again. With no registry
    // values at all, low performance defaults to 1, so light map, wave, bump map and particles end
    // at 0 while fog, sound and music stay 1.
    if (bEnableLowPerformance == 1) {
        bEnableLightMap = bEnableWave = bEnableBumpMap = bEnableParticle = 0;
    }
}

void LoginServersRead() {
    char file[MAX_PATH + 32];
    snprintf(file, sizeof file, "%s\\%s", szCurrentDir, szIniFile);
    // Sections count from 1 and the arrays from 0: LoginServer1 fills entry 0. A missing key
    // leaves an empty address or port 0.
    for (int k = 1; k <= 3; ++k) {
        char section[32];
        snprintf(section, sizeof section, "LoginServer%d", k);
        char text[64];
        memset(szLoginServerIP[k - 1], 0, sizeof szLoginServerIP[k - 1]);
        if (GetPrivateProfileStringA(section, "ServerIP", nullptr, text, sizeof text, file) > 0)
            snprintf(szLoginServerIP[k - 1], sizeof szLoginServerIP[k - 1], "%s", text);
        iLoginServerPort[k - 1] = 0;
        if (GetPrivateProfileStringA(section, "ServerPort", nullptr, text, sizeof text, file) > 0)
            iLoginServerPort[k - 1] = static_cast<DWORD>(atoi(text));
    }
}

}  // namespace

DWORD ConfigLoad() {
    if (GetCurrentDirectoryA(sizeof szCurrentDir, szCurrentDir) == 0 ||
        strlen(szCurrentDir) >= sizeof szCurrentDir)
        szCurrentDir[0] = 0;
    RandomInit(static_cast<DWORD>(time(nullptr)));
    if (!MessageTableLoad()) return 0;
    // Needs the message table for the title, and must run before the two readers below.
    StartValues();
    RegistryOptionsRead();
    hSocket = 65535;
    LoginServersRead();
    return 1;
}
