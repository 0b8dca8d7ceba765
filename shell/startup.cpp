// WinMain: the start-up steps in their order, the main window, the message loop, and the
// release of everything at the end.
#include "engine/engine.h"
#include "net/net.h"
#include "shell/errorlog.h"
#include "shell/gameinit.h"
#include "shell/shell.h"
#include "ui/ui.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

// Takes the program from its command line to a running message loop, and releases it again.
// WinMain runs the steps in a fixed order, because later ones use what earlier ones leave in
// globals: the message table, the log, the window, then the device. A failure before Direct3D ends
// through StartupFail alone; from D3DInit on, GameRelease and AppShutdown run first. The message
// table must outlive the last box and log line, and gStartupDone tells AppShutdown whether it may
// free it.
HINSTANCE hInst;
HWND hMainWnd;
RECT rcClient;
DWORD bAlreadyRunning;
DWORD bGameReady;
HFONT hFontSmall, hFontSmall2, hFontLarge;
int iCharHeight, iCharWidth, iCharHeight2, iCharWidth2, iCharHeightLarge, iCharWidthLarge;
int iSavedVolumeLeft = 9999, iSavedVolumeRight = 9999;

namespace {

// Until the message loop runs, WinMain itself frees the message table after a failure's
// last box and log line: the paths that release through AppShutdown still need it then.
bool gStartupDone = false;

void StartupBox(int line, UINT icon) { MessageBoxExA(nullptr, MessageLine(line), szGameTitle, MB_OK | icon, 0); }
void Log(int line) { ErrorLogWrite(MessageLine(line)); }

// The Direct3D error code's box and log line; codes 1 and 2 are crossed on purpose.
int D3DErrorLine(DWORD code) {
    switch (code) {
    case 1: return 16;
    case 2: return 15;
    case 3: return 17;
    case 4: return 18;
    case 7: return 21;
    case 8: return 22;
    // Other codes, 5 for example, give 0, and WinMain then shows no box.
    default: return 0;
    }
}

// With no face name, GDI picks a font by the remaining attributes. Returns null on failure, which
// MainWindowCreate checks for all three fonts together.
HFONT FontCreate(int height, int width) {
    return CreateFontA(height, width, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_DONTCARE, nullptr);
}

// Peeking without removing lets the thread sleep in WaitMessage while the queue is empty.
// GetMessageA gives 0 for WM_QUIT, whose wParam becomes the exit code of the program.
int MessageLoop() {
    MSG msg;
    for (;;) {
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            WaitMessage();
            continue;
        }
        if (!GetMessageA(&msg, nullptr, 0, 0)) return static_cast<int>(msg.wParam);
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

}  // namespace

// Looks for a window that already bears the game's title. The whole title must match, not just its
// beginning, and untitled windows are passed over. Returning 1 keeps the enumeration going, so the
// answer is left in bAlreadyRunning.
BOOL WindowTitleEnumProc(HWND hwnd, LPARAM) {
    char text[256];
    if (GetWindowTextA(hwnd, text, sizeof text) > 0 && strncmp(text, szGameTitle, 128) == 0)
        bAlreadyRunning = 1;
    return 1;
}

// The search for a running copy must come before the window is created, or it would find this
// program's own title. Failures show their own box here; WinMain only adds a log line.
DWORD MainWindowCreate() {
    EnumWindows(WindowTitleEnumProc, 0);
    if (bAlreadyRunning == 1) {
        StartupBox(3, 0);
        return 0;
    }

    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = MainWndProc;
    wc.hInstance = hInst;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = szWindowClass;
    if (!RegisterClassExA(&wc)) {
        StartupBox(4, 0);
        Log(4);
        return 0;
    }

    if (bFullScreen) {
        hMainWnd = CreateWindowExA(WS_EX_APPWINDOW, szWindowClass, szGameTitle, WS_POPUP | WS_VISIBLE, 0, 0,
                                   iScreenWidth, iScreenHeight, nullptr, nullptr, hInst, nullptr);
    } else {
        // CreateWindowExA takes the outer size, caption included, so the back buffer size is
        // enlarged: 800 by 600 asks for 806 by 630. Without WS_VISIBLE the window is created
        // hidden.
        hMainWnd = CreateWindowExA(WS_EX_APPWINDOW, szWindowClass, szGameTitle,
                                   WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, iBackBufferWidth + 6,
                                   iBackBufferHeight + 30, nullptr, nullptr, hInst, nullptr);
    }
    if (!hMainWnd) {
        StartupBox(5, 0);
        Log(5);
        return 0;
    }

    POINT tl{0, 0}, br{0, 0};
    RECT rc;
    GetClientRect(hMainWnd, &rc);
    // GetClientRect counts from the window's own corner; both corners are converted so that
    // rcClient holds screen coordinates, which GameInit needs to place the cursor.
    tl = POINT{rc.left, rc.top};
    br = POINT{rc.right, rc.bottom};
    ClientToScreen(hMainWnd, &tl);
    ClientToScreen(hMainWnd, &br);
    rcClient = RECT{tl.x, tl.y, br.x, br.y};

    SetClassLongA(hMainWnd, GCL_HICON, 0);  // there are no icon resources here

    // The sizes stored beside each font must be kept equal to the ones passed to FontCreate.
    hFontSmall = FontCreate(12, 6);
    iCharHeight = 12, iCharWidth = 6;
    hFontSmall2 = FontCreate(12, 6);
    iCharHeight2 = 12, iCharWidth2 = 6;
    hFontLarge = FontCreate(20, 10);
    iCharHeightLarge = 20, iCharWidthLarge = 10;
    if (!hFontSmall || !hFontSmall2 || !hFontLarge) {
        StartupBox(6, 0);
        Log(6);
        DestroyWindow(hMainWnd);
        return 0;
    }

    SetWindowTextA(hMainWnd, szGameTitle);
    return 1;
}

// Returns 0 at the first step that fails and undoes nothing itself: WinMain then calls
// GameRelease. The timer starts only after the sprites, scene, music and game data are ready, with
// its rate set beforehand.
DWORD GameInit() {
    lpDev = D3DDisplayGetDevice(pD3DDisplay);
    if (!lpDev) return 0;
    SetCursorPos(rcClient.left + iScreenWidth / 2, rcClient.top + iScreenHeight / 2);
    // Old and current positions start equal, so the first difference between them is 0.
    iMouseX = iMouseOldX = iScreenWidth / 2;
    iMouseY = iMouseOldY = iScreenHeight / 2;
    RenderStatesInit();
    if (!InterfaceSpritesCreate()) return 0;
    if (!SceneObjectsCreate()) return 0;
    if (!MusicPlayerInit()) return 0;
    if (!GameDataInit()) return 0;
    fTicksPerSecond = 60.0f;
    FrameTimerStart();
    bGameReady = 1;
    return 1;
}

// Also runs after a start-up that stopped half way, so the display may be null here. Sprites and
// scene objects go before the display, and lpDev is cleared because it was obtained from it.
void GameRelease() {
    GameMemoryFree();
    InterfaceSpritesDelete();
    SceneObjectsDelete();
    if (pD3DDisplay) {
        D3DDisplayRelease(pD3DDisplay);
        D3DDisplayDelete(pD3DDisplay);
        pD3DDisplay = nullptr;
    }
    lpDev = nullptr;
}

// Handles are set to null once deleted, so a second call does not delete a font twice. The closing
// log line needs the message table and so comes before the table can go.
DWORD AppShutdown() {
    for (HFONT* f : {&hFontSmall, &hFontSmall2, &hFontLarge}) {
        if (*f) DeleteObject(*f);
        *f = nullptr;
    }
    if (bUseDirectSound == 1) SoundRelease();
    Log(2);
    // Volumes that could never be read (9999) are not a level to restore.
    if (iSavedVolumeLeft != 0 && iSavedVolumeRight != 0) {
        if (iSavedVolumeLeft <= 100 && iSavedVolumeRight <= 100)
            MixerSetVolume(iSavedVolumeLeft, iSavedVolumeRight);
        // A mixer whose level was never read is still closed. When no mixer opened, WinMain has
        // set both volumes to 0 and neither call runs.
        MixerClose();
    }
    // Pairs with CoInitialize in WinMain, whose failure paths call GameRelease first, while COM is
    // still up.
    CoUninitialize();
    if (gStartupDone) MessageTableFree();
    ShowWindow(hMainWnd, SW_HIDE);
    // ShowCursor keeps a count; this makes up for the ShowCursor(FALSE) in WinMain.
    ShowCursor(TRUE);
    return 1;
}

// A failed step ends start-up: the table goes after the step's last box and log line. What
// else the step leaves (the window, the socket library) ends with the process.
static int StartupFail() {
    MessageTableFree();
    return 0;
}

int WinMain(HINSTANCE inst, HINSTANCE, char* cmdLine, int showCmd) {
    gStartupDone = false;
    if (!ConfigLoad()) return 0;
    if (showCmd == SW_HIDE) {
        StartupBox(7, MB_ICONEXCLAMATION);
        return StartupFail();
    }
    // The command line must be exactly one of the two words. An empty one, or "/patchover" with a
    // trailing space, gets box 7 and ends the program.
    const char* cmd = cmdLine ? cmdLine : "";
    if (strcmp(cmd, "/debugmode") == 0) {
        bDebugMode = 1;
    } else if (strcmp(cmd, "/patchover") != 0) {
        StartupBox(7, MB_ICONEXCLAMATION);
        return StartupFail();
    }

    char path[MAX_PATH + 32];
    snprintf(path, sizeof path, "%s\\Error.Log", szCurrentDir);
    ErrorLogOpen(path);
    // Needs the log open, since it writes a line when the copy is moved. Its result is not used:
    // start-up goes on even if the patcher window never closed.
    PatchHandOver();
    snprintf(path, sizeof path, "%s\\Patch.ver", szCurrentDir);
    if (!PatchVersionRead(path)) {
        StartupBox(8, MB_ICONHAND);
        return StartupFail();
    }

    ShowCursor(FALSE);
    hInst = inst;
    if (!MainWindowCreate()) {
        Log(9);
        return StartupFail();
    }
    if (!WinsockInit()) {
        StartupBox(10, MB_ICONHAND);
        Log(10);
        return StartupFail();
    }
    // Success is 0 here, unlike the steps around it.
    if (LocalIpListGet() != 0) {
        StartupBox(11, MB_ICONHAND);
        WinsockCleanup();
        Log(11);
        return StartupFail();
    }
    if (bUseDirectSound == 1) {
        SoundInit(hMainWnd);
    } else {
        Log(12);
    }
    if (MixerOpen(0, hMainWnd)) {
        MixerGetVolume(&iSavedVolumeLeft, &iSavedVolumeRight);
    } else {
        Log(13);
        // Missing sound or mixer does not end start-up; the zeros tell AppShutdown there is
        // nothing to restore.
        iSavedVolumeLeft = iSavedVolumeRight = 0;
    }
    CoInitialize(nullptr);
    if (!D3DInit()) {
        Log(14);
        // Releasing first hides the window and brings the cursor back before the error box
        // appears. The box text is still available because gStartupDone is false.
        GameRelease();
        AppShutdown();
        if (int line = D3DErrorLine(iD3DErrorCode)) {
            StartupBox(line, MB_ICONHAND);
            Log(line);
        }
        return StartupFail();
    }
    if (!GameInit()) {
        GameRelease();
        AppShutdown();
        return StartupFail();
    }
    gStartupDone = true;
    return MessageLoop();
}
