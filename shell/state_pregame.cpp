// The pre-game phases, tick by tick: the logo, the login dialog and its waits, the server
// list, the game-server login and the character screens with their waits and boxes.
#include "engine/particles.h"
#include "engine/snapshot.h"
#include "net/lobby.h"
#include "net/net.h"
#include "shell/message.h"
#include "shell/settings.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "ui/edit_box.h"
#include "ui/lobby.h"
#include "ui/ui.h"
#include "ui/ui_state.h"
#include "world/effect_presets.h"
#include "world/follow_camera.h"

#include <cstring>

namespace {

constexpr int kFrameCountMax = 120;
constexpr DWORD kReplyCharList = 2;
constexpr DWORD kReplyCharListAsked = 1;

// Secrets are wiped through a volatile pointer so the stores are never dropped as dead.
void SecretWipe(void* p, size_t n) {
    volatile char* v = static_cast<volatile char*>(p);
    while (n--)
        *v++ = 0;
}

void BoxText(int line) {
    MessageFormat(szMsgBoxText, sizeof szMsgBoxText, line, "");
}

// Every change of screen forgets the pressed button: a release that comes after the change
// must not act on a button of the screen before it. It also ends whatever wait was counting:
// the next wait starts its count at 0, even when a button enters it before any tick of the
// screen in between (the server list arriving late in the login wait, and the connect
// pressed at once).
void ScreenSet(DWORD state) {
    iClientState = state;
    iLobbyButton = 0;
    iWaitTicks = 0;
}

// The buttons under the cursor light up at once instead of at the next mouse move.
void CursorRefresh() {
    PostMessageA(hMainWnd, WM_MOUSEMOVE, 0, MAKELPARAM(iMouseX, iMouseY));
}

// A message box: its line, the state that shows it; the tick that opens it draws nothing.
void BoxOpen(DWORD state, int line, bool refresh = false) {
    BoxText(line);
    ScreenSet(state);
    if (refresh) CursorRefresh();
}

// The disconnects close only a link that has heard its server; a connect that never got a
// frame back (refused after it started, or a silent server) would keep its socket until the
// next connect. A wait that gives up, and the screens that need no server, close it here.
void LinkAbandon() {
    if (hSocket == kNoSocket) return;
    SocketCloseSequence(hSocket);
    hSocket = kNoSocket;
    iLinkState = LINK_CLOSED;
    bWorldEntered = 0;
}

void FrameCountStep() {
    if (++iFrameCount > kFrameCountMax) iFrameCount = 0;
}

void MotesRise() {
    FxLoginMotes();
    ParticleSystemUpdate(fCameraYaw, 0.0f, &vViewDir);
}

// ---- Phase 1 -----------------------------------------------------------------------------

void LoginReset() {
    memset(szLoginID, 0, sizeof szLoginID);
    SecretWipe(szPassword, sizeof szPassword);
    iCharIndex = 0;
    UserSettingsLoad();
    iClientState = STATE_LOGIN_LOAD;
}

void LoginLoad() {
    LoginScreenSetUp(true);
    iFadeAlpha = 260;
    iLoginDelay = kLoginDelayTicks;
    ScreenSet(STATE_LOGIN_FADEIN);
}

void DisplayCopySet(int id, const char* text) {
    SecretWipe(szEditShow[id], sizeof szEditShow[id]);
    size_t n = strnlen(text, kEditBoxSize);
    memcpy(szEditShow[id], text, n);
    aEditShowLen[id] = 0;
}

void LoginFadeIn() {
    if (iFadeAlpha > 5) {
        iFadeAlpha -= 5;
        LobbyFrameRender();
        return;
    }
    iFadeAlpha = 0;
    // Behind the login dialog no server is open: a connect that a cancel left going ends now.
    LinkAbandon();
    EditBoxClear(EDIT_LOGIN_ID);
    EditBoxSetLimit(EDIT_LOGIN_ID, 20);
    EditBoxClear(EDIT_PASSWORD);
    EditBoxSetLimit(EDIT_PASSWORD, 10);
    DisplayCopySet(EDIT_LOGIN_ID, "");
    DisplayCopySet(EDIT_PASSWORD, "");
    if (bKeepLoginID && szLoginID[0]) {
        SecretWipe(szPassword, sizeof szPassword);
        EditBoxAppend(EDIT_LOGIN_ID, szLoginID);
        DisplayCopySet(EDIT_LOGIN_ID, szLoginID);
        aEditShowLen[EDIT_LOGIN_ID] = static_cast<int>(strnlen(szLoginID, sizeof szLoginID));
        DisplayCopySet(EDIT_PASSWORD, szCaret);
        iEditActive = EDIT_PASSWORD;
    } else {
        memset(szLoginID, 0, sizeof szLoginID);
        SecretWipe(szPassword, sizeof szPassword);
        DisplayCopySet(EDIT_LOGIN_ID, szCaret);
        iEditActive = EDIT_LOGIN_ID;
    }
    bEditEnable = 1;
    ScreenSet(STATE_LOGIN_DIALOG);
    CursorRefresh();
    LobbyFrameRender();
}

void LoginDelayCount() {
    if (iLoginDelay < kLoginDelayTicks) ++iLoginDelay;
}

void LoginSubmit() {
    char text[kEditBoxBytes];
    EditBoxGetText(EDIT_LOGIN_ID, text);
    memset(szLoginID, 0, sizeof szLoginID);
    memcpy(szLoginID, text, strnlen(text, sizeof szLoginID - 1));
    EditBoxGetText(EDIT_PASSWORD, text);
    SecretWipe(szPassword, sizeof szPassword);
    memcpy(szPassword, text, strnlen(text, sizeof szPassword - 1));
    // From here on only szPassword holds it: the copy, the box and its display copy go.
    SecretWipe(text, sizeof text);
    EditBoxClear(EDIT_PASSWORD);
    DisplayCopySet(EDIT_PASSWORD, "");

    RegWriteString(HKEY_CURRENT_USER, kRegistryParent, kRegistrySubKey, "User", szLoginID,
                   sizeof szLoginID);
    if (LoginServerConnect() == 0) {
        BoxText(139);
        iReplyCode = 0;
        iWaitTicks = 0;
        ScreenSet(STATE_LOGIN_WAIT);
    } else {
        BoxOpen(STATE_LOGIN_MESSAGE, 140);
    }
}

void LoginWait() {
    if (iReplyCode == kReplyAccepted) {
        if (iServerCount >= 1 && iServerCount <= kServerListMax) {
            if (iServerIndex < 0 || iServerIndex >= iServerCount) iServerIndex = 0;
            ScreenSet(STATE_SERVER_LIST);
        } else {
            BoxOpen(STATE_LOGIN_MESSAGE, 141);
        }
    } else if (iReplyCode >= 1 && iReplyCode <= 9) {
        BoxOpen(STATE_LOGIN_MESSAGE, 141 + static_cast<int>(iReplyCode));
    } else if (iLinkState == LINK_CLOSED) {
        BoxOpen(STATE_LOGIN_MESSAGE, 151);
    } else if (++iWaitTicks >= kLoginWaitTicks) {
        LoginServerDisconnect();
        LinkAbandon();
        BoxOpen(STATE_LOGIN_MESSAGE, 152, true);
    } else {
        LobbyFrameRender();
    }
}

// The game-server login has a time limit as the login server's has: a connect refused after
// it started, or a server that never answers, would otherwise keep the wait box for good.
void ServerWait() {
    if (iReplyCode == kReplyAccepted) {
        BoxText(153);
        if (iCharIndex < 0 || iCharIndex > 2) iCharIndex = 0;
        iReplyCode = 0;
        iWaitTicks = 0;
        // A new session with the game server: its loss is told to the player again.
        bDisconnectShown = 0;
        iClientPhase = PHASE_CHARACTER;
        ScreenSet(STATE_CHAR_LIST_WAIT);
    } else if (iLinkState == LINK_CLOSED) {
        LinkAbandon(); // a link marked closed by a lobby answer still has its socket
        int line = iReplyCode >= 1 && iReplyCode <= 9 ? 141 + static_cast<int>(iReplyCode) : 140;
        BoxOpen(STATE_LOGIN_MESSAGE, line);
    } else if (++iWaitTicks >= kServerWaitTicks) {
        GameServerDisconnect();
        LinkAbandon();
        BoxOpen(STATE_LOGIN_MESSAGE, 152, true);
    } else {
        LobbyFrameRender();
    }
}

void ServerReconnect() {
    LoginScreenSetUp(false);
    iFadeAlpha = 400;
    if (GameServerConnect() != 0) {
        BoxOpen(STATE_LOGIN_MESSAGE, 140);
        return;
    }
    // The connect has checked the index; the name is the server's, read within its field.
    const ServerRecord& server = aServerList[iServerIndex];
    char name[sizeof server.m_szName + 1];
    memcpy(name, server.m_szName, sizeof server.m_szName);
    name[sizeof server.m_szName] = 0;
    MessageFormat(szMsgBoxText, sizeof szMsgBoxText, 156, "s", name);
    iReplyCode = 0;
    iWaitTicks = 0;
    ScreenSet(STATE_SERVER_WAIT);
}

// ---- Phase 2 -----------------------------------------------------------------------------

void CharListRequest() {
    const BYTE message[4] = {CM_CHAR_LIST & 0xFF, 0, 0, 0};
    SendQueueAppend(message, sizeof message); // leaves with the timed flush
}

// The game connection is gone (or marked gone by a lobby answer): back to the login screens
// with a box that says why.
void CharacterLinkLost() {
    bWorldEntered = 0;
    if (iClientState == STATE_CHAR_DELETE_WAIT && iReplyCode == 2) {
        // A refused deletion marks the link closed: its answer is the reason to show.
        BoxText(158);
    } else if (bDisconnectShown == 0 || szErrorText[0] == 0) {
        BoxText(157);
        bDisconnectShown = 1;
        MessageFormat(szErrorText, sizeof szErrorText, 157, "");
    } else {
        // The loss already has its text (the disconnect, or the refusal that ended the link),
        // not whatever the box showed before.
        memcpy(szMsgBoxText, szErrorText, sizeof szMsgBoxText);
        szMsgBoxText[sizeof szMsgBoxText - 1] = 0;
    }
    LinkAbandon();
    iClientPhase = PHASE_LOGIN;
    ScreenSet(STATE_LOGIN_MESSAGE);
}

// A wait of the character screens that ran out: the link goes, the login box tells it.
void CharacterWaitExpired() {
    GameServerDisconnect();
    LinkAbandon();
    iClientPhase = PHASE_LOGIN;
    BoxOpen(STATE_LOGIN_MESSAGE, 152, true);
}

void CharListWait() {
    if (iReplyCode == 0) {
        CharListRequest();
        iReplyCode = kReplyCharListAsked;
        return;
    }
    if (iReplyCode == kReplyCharList) {
        bPingPending = 0;
        iIdleTicks = 0;
        ScreenSet(STATE_CHAR_SELECT);
        return;
    }
    // Asked and not answered (a stray answer of another request changes nothing).
    if (++iWaitTicks >= kCharListWaitTicks) {
        CharacterWaitExpired();
        return;
    }
    if (iWaitTicks % kCharListRepeatTicks == 0) CharListRequest();
    LobbyFrameRender();
}

void CharListAgain(int line) {
    BoxText(line);
    iReplyCode = 0;
    iWaitTicks = 0;
    ScreenSet(STATE_CHAR_LIST_WAIT);
}

// The deletion answer has the time limit of the creation answer; without one a server that
// never answers would leave a box without a button.
void CharDeleteWait() {
    if (iReplyCode == 1) {
        CharSettingsDelete();
        CharListAgain(153);
    } else if (iReplyCode == 2) {
        CharListAgain(158);
    } else if (++iWaitTicks >= kCharAnswerWaitTicks) {
        CharacterWaitExpired();
    } else {
        LobbyFrameRender();
        KeepAliveTick();
    }
}

void CharCreateWait() {
    switch (iReplyCode) {
    case 0:
        CharListAgain(153);
        CursorRefresh();
        return;
    case 1:
        BoxOpen(STATE_CHAR_MESSAGE, 159, true);
        return;
    case 2:
        BoxOpen(STATE_CHAR_CREATE_MESSAGE, 160, true);
        return;
    case 3:
        BoxOpen(STATE_CHAR_CREATE_MESSAGE, 161, true);
        return;
    case 4:
    case 5:
        BoxOpen(STATE_CHAR_MESSAGE, 148, true);
        return;
    default:
        break; // 99 until the answer comes; an answer of no meaning waits on as well
    }
    if (++iWaitTicks >= kCharAnswerWaitTicks) {
        CharacterWaitExpired();
        return;
    }
    LobbyFrameRender();
    KeepAliveTick();
}

} // namespace

void LogoPhaseTick() {
    switch (iClientState) {
    case STATE_LOGO_LOAD:
        LogoScreenSetUp();
        iFadeAlpha = 400;
        iWaitTicks = 0;
        iClientState = STATE_LOGO_SHOW;
        break;
    case STATE_LOGO_SHOW:
        iFadeAlpha = iFadeAlpha > 20 ? iFadeAlpha - 20 : 0;
        ++iWaitTicks;
        LobbyFrameRender();
        if (iWaitTicks > kLogoTicks) {
            iFadeAlpha = 0;
            iClientState = STATE_LOGO_END;
        }
        break;
    case STATE_LOGO_END:
        SnapshotCapture();
        iClientPhase = PHASE_LOGIN;
        iClientState = STATE_LOGIN_RESET;
        break;
    default:
        break;
    }
}

void LoginPhaseTick() {
    FrameCountStep();
    switch (iClientState) {
    case STATE_LOGIN_RESET:
        LoginReset();
        break;
    case STATE_LOGIN_LOAD:
        LoginLoad();
        break;
    case STATE_LOGIN_FADEIN:
        MotesRise();
        LoginFadeIn();
        break;
    case STATE_LOGIN_DIALOG:
    case STATE_LOGIN_MESSAGE:
        MotesRise();
        LoginDelayCount();
        LobbyFrameRender();
        break;
    case STATE_LOGIN_SUBMIT:
        LoginSubmit();
        break;
    case STATE_LOGIN_WAIT:
        MotesRise();
        LoginWait();
        break;
    case STATE_SERVER_LIST:
        MotesRise();
        iWaitTicks = 0; // the game-server wait that follows counts from its first tick
        LobbyFrameRender();
        break;
    case STATE_SERVER_WAIT:
        MotesRise();
        ServerWait();
        break;
    case STATE_SERVER_RECONNECT:
        ServerReconnect();
        break;
    default:
        break;
    }
}

void CharacterPhaseTick() {
    FrameCountStep();
    MotesRise();
    if (iLinkState == LINK_CLOSED) {
        CharacterLinkLost();
        return;
    }
    switch (iClientState) {
    case STATE_CHAR_LIST_WAIT:
        CharListWait();
        break;
    case STATE_CHAR_SELECT:
    case STATE_CHAR_CREATE:
        LobbyFrameRender();
        KeepAliveTick();
        break;
    case STATE_CHAR_DELETE_ASK:
        iWaitTicks = 0; // the deletion wait that follows counts from its first tick
        LobbyFrameRender();
        KeepAliveTick();
        break;
    case STATE_CHAR_DELETE_WAIT:
        CharDeleteWait();
        break;
    case STATE_CHAR_MESSAGE:
    case STATE_CHAR_CREATE_MESSAGE:
        LobbyFrameRender();
        break;
    case STATE_CHAR_CREATE_WAIT:
        CharCreateWait();
        break;
    default:
        break;
    }
}
