// The keys and typed characters: editing the active box, the pre-game screens' keys, the
// screenshot and quitting in every state; the keys of play go to their own half.
#include "engine/engine.h"
#include "engine/snapshot.h"
#include "net/lobby.h"
#include "net/net.h"
#include "shell/settings.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "ui/edit_box.h"
#include "ui/keyboard.h"
#include "ui/lobby.h"
#include "ui/pregame.h"
#include "ui/ui.h"

#include <cstring>

BYTE aKeyDown[256];
DWORD bCtrlDown, bShiftDown;

namespace {

constexpr int kTrailTries = 10;
constexpr UINT kVkF11 = VK_F1 + 10;

bool BoxValid(int id) {
    return id >= 0 && id < kEditBoxes;
}

// A key that acts once per press: 1 the first time, 0 while it stays down.
bool KeyOnce(UINT vk) {
    if (aKeyDown[vk]) return false;
    aKeyDown[vk] = 1;
    return true;
}

// The creation screen's create button depends on the name box: it follows every change.
void NameChanged() {
    if (iClientState == STATE_CHAR_CREATE) CharCreateReadyUpdate();
}

void Backspace() {
    const int id = iEditActive;
    if (bEditEnable < 1 || !BoxValid(id) || aEditShowLen[id] < 1) return;
    const int len = EditBoxBackspace(id);
    aEditShowLen[id] = len < 0 ? 0 : len;
    EditShowBuild(id, true);
    NameChanged();
}

// Quitting in play refuses what waits for an answer and keeps the character's choices.
void PlayQuitPrepare() {
    if (WindowIsOpen(CnltTradeLeft)) pfnReqTradeCancel();
    if (WindowIsOpen(CnltInviteParty)) pfnReqPartyAnswer(0);
    if (WindowIsOpen(CnltInviteGuild)) pfnReqGuildAnswer(0);
    if (WindowIsOpen(CnltInviteTrade)) pfnReqTradeAnswer(0);
    pfnCharSettingsSave();
    pfnWindowLayoutSave();
}

void Quit() {
    if (iClientPhase == PHASE_EXIT) return;
    if (iClientState == STATE_PLAY && KeyOnce(VK_F12)) PlayQuitPrepare();
    iClientPhase = PHASE_EXIT;
    iClientState = STATE_EXIT_REQUEST;
}

void LoginBoxSwitch() {
    const int from = iEditActive;
    EditShowBuild(from, false);
    const int to = from == EDIT_LOGIN_ID ? EDIT_PASSWORD : EDIT_LOGIN_ID;
    iEditActive = to;
    EditShowBuild(to, true);
}

// RETURN as the screen's default button, released where it stands. The key has no release
// of its own to forget the button, so it is forgotten here.
void DefaultButton(void (*release)()) {
    iLobbyButton = 1;
    LobbyClickSound();
    release();
    iLobbyButton = 0;
}

void ReturnKey() {
    switch (iClientState) {
    case STATE_LOGO_SHOW:
        iFadeAlpha = 0;
        iClientState = STATE_LOGO_END;
        break;
    case STATE_LOGIN_DIALOG:
        bEditEnable = 0;
        DefaultButton(LoginDialogUp);
        break;
    case STATE_LOGIN_MESSAGE:
        DefaultButton(LoginMessageUp);
        break;
    case STATE_SERVER_LIST:
        DefaultButton(ServerListUp);
        break;
    case STATE_CHAR_SELECT:
        DefaultButton(CharSelectUp);
        break;
    case STATE_CHAR_MESSAGE:
        DefaultButton(CharMessageUp);
        break;
    case STATE_CHAR_CREATE_MESSAGE:
        DefaultButton(CharCreateMessageUp);
        break;
    case STATE_CHAR_CREATE:
        DefaultButton(CharCreateUp);
        break;
    default:
        break;
    }
}

// UP and DOWN walk the servers round; the rows follow, so the chosen one is always shown.
void ServerStep(int step) {
    const int count = iServerCount > kServerListMax ? kServerListMax : iServerCount;
    if (count < 1) return;
    int index = iServerIndex < 0 || iServerIndex >= count ? 0 : iServerIndex;
    index += step;
    if (index < 0) index = count - 1;
    if (index >= count) index = 0;
    iServerIndex = index;
    if (index < iServerListTop)
        ServerListScroll(index - iServerListTop);
    else if (index >= iServerListTop + kServerRowsShown)
        ServerListScroll(index - (iServerListTop + kServerRowsShown - 1));
    LobbyClickSound();
}

void SlotStep(int step) {
    int slot = iCharIndex + step;
    if (slot < 0) slot = kCharacterSlots - 1;
    if (slot >= kCharacterSlots) slot = 0;
    iCharIndex = slot;
}

void PreGameKeyDown(UINT vk) {
    switch (vk) {
    case VK_TAB:
        if (iClientState == STATE_LOGIN_DIALOG) LoginBoxSwitch();
        break;
    case VK_RETURN:
        ReturnKey();
        break;
    case VK_LEFT:
        if (iClientState == STATE_CHAR_SELECT) SlotStep(-1);
        break;
    case VK_RIGHT:
        if (iClientState == STATE_CHAR_SELECT) SlotStep(1);
        break;
    case VK_UP:
        if (iClientState == STATE_SERVER_LIST) ServerStep(-1);
        break;
    case VK_DOWN:
        if (iClientState == STATE_SERVER_LIST) ServerStep(1);
        break;
    default:
        break;
    }
}

} // namespace

void KeyDown(HWND hwnd, WPARAM wParam) {
    if (wParam > 0xFF) return;
    const UINT vk = static_cast<UINT>(wParam);
    switch (vk) {
    case VK_SHIFT:
        bShiftDown = 1;
        return;
    case VK_CONTROL:
        bCtrlDown = 1;
        return;
    case VK_BACK:
        Backspace();
        return;
    case kVkF11:
        if (KeyOnce(vk)) pfnScreenShotSave();
        return;
    case VK_F12:
        Quit();
        return;
    default:
        break;
    }
    if (iClientState == STATE_PLAY)
        KeyPlayDown(hwnd, vk);
    else
        PreGameKeyDown(vk);
}

void KeyUp(HWND, WPARAM wParam) {
    if (wParam > 0xFF) return;
    if (wParam == VK_SHIFT) bShiftDown = 0;
    if (wParam == VK_CONTROL) bCtrlDown = 0;
    // Only keys that act once per press ever set their byte.
    aKeyDown[wParam] = 0;
}

void KeysHeldRelease() {
    bCtrlDown = bShiftDown = 0;
    memset(aKeyDown, 0, sizeof aKeyDown);
}

int KeyChar(HWND hwnd, WPARAM wParam) {
    const BYTE ch = static_cast<BYTE>(wParam & 0xFF);
    char text[3] = {static_cast<char>(ch), 0, 0};
    if (IsDBCSLeadByte(ch)) {
        // The trail byte of a double-byte character is the next typed character.
        MSG next{};
        bool found = false;
        for (int i = 0; i < kTrailTries && !found; ++i)
            found = PeekMessageA(&next, hwnd, WM_CHAR, WM_CHAR, PM_REMOVE) != 0;
        if (!found || (next.wParam & 0xFF) == 0) return 0;
        text[1] = static_cast<char>(next.wParam & 0xFF);
    } else if (ch == '\b' || ch == '\t' || ch == '\r' || ch == 0x1B) {
        return ch - 8; // handled as keys
    } else if (ch == 0) {
        return 0;
    }
    // Typed text goes only into a box that takes it: not while a screen waits for a server.
    const int id = iEditActive;
    if (bEditEnable < 1 || !BoxValid(id)) return 0;
    const int len = EditBoxAppend(id, text);
    if (len != -1) aEditShowLen[id] = len;
    EditShowBuild(id, true);
    NameChanged();
    LobbySecretWipe(text, sizeof text);
    return 0;
}
