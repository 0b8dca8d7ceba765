// The server list: six rows of the login server's list with the chosen one marked, its
// scroll bar, the connect and back buttons, and the game-server wait's cancel.
#include "engine/screen_quad.h"
#include "engine/text_renderer.h"
#include "net/lobby.h"
#include "net/net.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "ui/interface_sprites.h"
#include "ui/lobby.h"
#include "ui/pregame.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kRowTextX = 322, kRowTextY = 403, kRowPitch = 16;
constexpr int kRowMarkX = 303, kRowMarkY = 405;
constexpr int kTrackX = 497, kTrackY = 407;
constexpr int kUpX = 494, kUpY = 400, kDownX = 494, kDownY = 492;

enum : int { SERVER_BUTTON_CONNECT = 1, SERVER_BUTTON_BACK = 2 };

// The servers the list holds, within its table.
int ServerRows() {
    return iServerCount < 0 ? 0 : iServerCount > kServerListMax ? kServerListMax : iServerCount;
}

int ListMax() {
    return iServerListMax > 0 ? iServerListMax : 0;
}

int ThumbMax() {
    return iServerThumbMax > 0 ? iServerThumbMax : 0;
}

int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

// The thumb where the first row puts it. While the list fits its rows the scale is 0 and
// the thumb stays at the top: no row can be divided by it.
void ThumbFollow() {
    if (fServerScrollScale > 0.0f)
        iServerThumbPos =
            Clamp(static_cast<int>(iServerListTop / fServerScrollScale), 0, ThumbMax());
    else
        iServerThumbPos = 0;
}

// A server's name as its record holds it, with its terminator.
void ServerName(int index, char* out, size_t size) {
    const ServerRecord& server = aServerList[index];
    size_t n = strnlen(server.m_szName, sizeof server.m_szName);
    if (n >= size) n = size - 1;
    memcpy(out, server.m_szName, n);
    out[n] = 0;
}

} // namespace

void ServerListScroll(int rows) {
    iServerListTop = Clamp(iServerListTop + rows, 0, ListMax());
    ThumbFollow();
}

void ServerThumbDrag(int dy) {
    iServerThumbPos = Clamp(iServerThumbPos + dy, 0, ThumbMax());
    if (iServerThumbPos >= ThumbMax())
        iServerListTop = ListMax();
    else if (iServerThumbPos <= 0)
        iServerListTop = 0;
    else
        iServerListTop =
            Clamp(static_cast<int>(iServerThumbPos * fServerScrollScale), 0, ListMax());
}

void ServerListDraw() {
    ScreenQuadDraw(pSprLobbyMsgBox);
    ScreenQuadDraw(pSprLoginPlate);
    ScreenQuadDraw(pSprLoginBtn);
    const int rows = ServerRows();
    for (int i = 0; i < kServerRowsShown; ++i) {
        const int r = iServerListTop + i;
        if (r < 0 || r >= rows) continue;
        char name[sizeof aServerList[0].m_szName + 1];
        ServerName(r, name, sizeof name);
        // The name is the server's text: it goes in as an argument, never as the format.
        char text[96];
        snprintf(text, sizeof text, "%s (%d)", name, static_cast<int>(aServerList[r].m_iUsers));
        const bool chosen = r == iServerIndex;
        TextRendererDrawText(TEXT_SHADOW, kRowTextX, kRowTextY + kRowPitch * i, 255,
                             chosen ? dwSelectColor : dwTextColorB, dwEdgeColor, text);
        if (chosen)
            ScreenQuadDrawAt(pSprServerMark, static_cast<float>(kRowMarkX),
                             static_cast<float>(kRowMarkY + kRowPitch * i));
    }
    if (iServerCount <= kServerRowsShown) return;
    ScreenQuadDrawAt(pSprServerTrack, kTrackX, kTrackY);
    ScreenQuadDrawAt(pSprServerThumb, kTrackX, static_cast<float>(kTrackY + iServerThumbPos));
    ScreenQuadDrawAt(pSprServerUp, kUpX, kUpY);
    ScreenQuadDrawAt(pSprServerDown, kDownX, kDownY);
}

void ServerListDown() {
    if (LobbyHit(408, 456, 504, 524)) {
        iLobbyButton = SERVER_BUTTON_CONNECT;
        LobbyClickSound();
        return;
    }
    if (LobbyHit(458, 505, 504, 524)) {
        iLobbyButton = SERVER_BUTTON_BACK;
        LobbyClickSound();
        return;
    }
    for (int i = 0; i < kServerRowsShown; ++i) {
        if (!LobbyHit(294, 488, 404 + kRowPitch * i, 414 + kRowPitch * i)) continue;
        // A row below the last server holds no server: choosing it would connect to an empty
        // record, so the click is not taken.
        const int r = iServerListTop + i;
        if (r < 0 || r >= ServerRows()) return;
        iServerIndex = r;
        LobbyClickSound();
        return;
    }
    if (LobbyHit(497, 501, 407 + iServerThumbPos, 429 + iServerThumbPos)) {
        bServerThumbDrag = 1;
        iGrabX = iMouseX;
        iGrabY = iMouseY - iServerThumbPos;
        bGrabWarped = 0;
        return;
    }
    if (LobbyHit(494, 504, 400, 406)) {
        ServerListScroll(-1);
        LobbyClickSound();
        return;
    }
    if (LobbyHit(494, 504, 492, 498)) {
        ServerListScroll(1);
        LobbyClickSound();
    }
}

void ServerListUp() {
    switch (iLobbyButton) {
    case SERVER_BUTTON_CONNECT:
        if (GameServerConnect() == 0) {
            char name[sizeof aServerList[0].m_szName + 1] = "";
            if (iServerIndex >= 0 && iServerIndex < kServerListMax)
                ServerName(iServerIndex, name, sizeof name);
            MessageFormat(szMsgBoxText, sizeof szMsgBoxText, 130, "s", name);
            iReplyCode = 0;
            iClientState = STATE_SERVER_WAIT;
        } else {
            MessageFormat(szMsgBoxText, sizeof szMsgBoxText, 131, "");
            iClientState = STATE_LOGIN_MESSAGE;
        }
        break;
    case SERVER_BUTTON_BACK:
        iFadeAlpha = 0;
        iClientState = STATE_LOGIN_FADEIN;
        break;
    default:
        LobbyFrameRender();
        break;
    }
    bServerThumbDrag = 0;
}

void ServerWaitUp() {
    if (iLobbyButton != 2 || iReplyCode != 0) return;
    GameServerDisconnect();
    iFadeAlpha = 0;
    iClientState = STATE_LOGIN_FADEIN;
}
