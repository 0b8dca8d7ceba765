// One frame of the screens before play: the logo, or the login background with the version
// line and the screen of the state (the login dialog, a message or wait box, the server list,
// the character screens) with the rising motes; then the game's own cursor, and the present.
#include "engine/engine.h"
#include "engine/particles.h"
#include "engine/screen_quad.h"
#include "engine/snapshot.h"
#include "engine/text_renderer.h"
#include "engine/texture_cache.h"
#include "engine/vertex.h"
#include "shell/errorlog.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "ui/interface_sprites.h"
#include "ui/lobby.h"
#include "ui/pregame.h"

#include <cstring>

int iLobbyButton;
// CursorScene draws the pointer only while this is exactly 1.
DWORD bCursorShown = 1;
int iGrabX, iGrabY;
// While 1, MousePlayMove drops the next move and sets this back to 0, so one cursor warp swallows
// one move and does not drag a window or turn the camera.
DWORD bGrabWarped;

namespace {

constexpr int kVersionX = 5, kVersionY = 5;
constexpr int kCursorShadowOffset = 4;
constexpr DWORD kCreateDesktopAlpha = 143;
constexpr int kMessageLineBytes = 30, kMessageLines = 10;

void FilterLinear(IDirect3DDevice8* dev) {
    dev->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    dev->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_ANISOTROPIC);
}

// Filter settings stay on the device until set again, so each pass picks its own. Point sampling
// keeps sprites drawn at their own size sharp.
void FilterPoint(IDirect3DDevice8* dev) {
    dev->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    dev->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
}

// Needs an open scene, and comes after whatever it is to cover; at alpha 0 no snapshot is drawn.
void Fade() {
    if (iFadeAlpha != 0) SnapshotDraw(iFadeAlpha);
}

// In the other logo states the frame stays as cleared. When BeginScene fails, the return comes
// before EndScene, which may only close a scene that did open.
void LogoScene(IDirect3DDevice8* dev) {
    if (iClientState != STATE_LOGO_SHOW && iClientState != STATE_LOGO_END) return;
    if (FAILED(dev->BeginScene())) return;
    FilterLinear(dev);
    TextureCacheBind(0, iTexDesktop);
    ScreenQuadDraw(pSprNull);
    ScreenQuadDraw(pSprDesktop);
    Fade();
    dev->EndScene();
}

bool LoginDialogShown() {
    return iClientState == STATE_LOGIN_FADEIN || iClientState == STATE_LOGIN_DIALOG;
}

// The states that show a screen; the others (set-ups, the submit) leave the cleared frame.
bool ScreenShown() {
    // A state counts only within its phase: a character state met during PHASE_LOGIN yields false.
    if (iClientPhase == PHASE_LOGIN) {
        switch (iClientState) {
        case STATE_LOGIN_FADEIN:
        case STATE_LOGIN_DIALOG:
        case STATE_LOGIN_MESSAGE:
        case STATE_LOGIN_WAIT:
        case STATE_SERVER_LIST:
        case STATE_SERVER_WAIT:
            return true;
        default:
            return false;
        }
    }
    switch (iClientState) {
    case STATE_CHAR_LIST_WAIT:
    case STATE_CHAR_SELECT:
    case STATE_CHAR_DELETE_ASK:
    case STATE_CHAR_DELETE_WAIT:
    case STATE_CHAR_MESSAGE:
    case STATE_CHAR_CREATE_MESSAGE:
    case STATE_CHAR_CREATE:
    case STATE_CHAR_CREATE_WAIT:
        return true;
    default:
        return false;
    }
}

void VersionLineDraw(DWORD alpha) {
    char text[128];
    MessageFormat(text, sizeof text, 138, "ddd", static_cast<int>(byVersion1),
                  static_cast<int>(byVersion2), static_cast<int>(byVersion3));
    TextRendererDrawText(TEXT_SHADOW, kVersionX, kVersionY, alpha, dwTextColorB, dwEdgeColor, text);
}

// The sprites and texts of the state's screen, over the login dialog atlas.
void ScreenContentDraw() {
    // Message screens pass the first button sprite and cancellable-looking waits the second; the
    // delete and create waits pass null, so their box has no button.
    switch (iClientState) {
    case STATE_LOGIN_FADEIN:
    case STATE_LOGIN_DIALOG:
        LoginDialogDraw();
        break;
    case STATE_LOGIN_MESSAGE:
    case STATE_CHAR_MESSAGE:
    case STATE_CHAR_CREATE_MESSAGE:
        LobbyMessageBoxDraw(pSprLobbyBtnA);
        break;
    case STATE_LOGIN_WAIT:
    case STATE_SERVER_WAIT:
    case STATE_CHAR_LIST_WAIT:
        LobbyMessageBoxDraw(pSprLobbyBtnB);
        break;
    case STATE_CHAR_DELETE_WAIT:
    case STATE_CHAR_CREATE_WAIT:
        LobbyMessageBoxDraw(nullptr);
        break;
    case STATE_SERVER_LIST:
        ServerListDraw();
        break;
    case STATE_CHAR_SELECT:
        CharSelectDraw();
        break;
    case STATE_CHAR_DELETE_ASK:
        CharDeleteAskDraw();
        break;
    case STATE_CHAR_CREATE:
        CharCreateDraw();
        break;
    default:
        break;
    }
}

void ParticlesDraw(IDirect3DDevice8* dev) {
    FilterLinear(dev);
    dev->SetVertexShader(kFvfSpriteVertex);
    ParticleSystemDraw();
    // The particles bind their pages themselves.
    TextureCacheResetBind();
    // What follows in ScreenScene draws screen-space quads again, so the filter and vertex format
    // go back to what they were before the particles.
    FilterPoint(dev);
    dev->SetVertexShader(kFvfScreenVertex);
}

// The order is the layering: desktop, version line, the state's sprites, particles, input method
// text, then the fade.
void ScreenScene(IDirect3DDevice8* dev) {
    if (!ScreenShown()) return;
    if (FAILED(dev->BeginScene())) return;
    const bool creation = iClientState == STATE_CHAR_CREATE;
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // The background leaves no depth behind, so it cannot hide the sprites drawn after it.
    dev->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    FilterLinear(dev);
    dev->SetVertexShader(kFvfScreenVertex);
    TextureCacheBind(0, iTexDesktop);
    ScreenQuadDraw(pSprNull);
    // The desktop quad is shared with the logo and the other screens, so the dimmed alpha (143 of
    // 255) must go back to 255 right after the draw.
    if (creation) ScreenQuadSetAlpha(pSprDesktop, kCreateDesktopAlpha);
    ScreenQuadDraw(pSprDesktop);
    if (creation) ScreenQuadSetAlpha(pSprDesktop, 255);
    dev->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    VersionLineDraw(LoginDialogShown() ? kVersionAlphaDialog : kVersionAlphaOther);
    if (creation) CharClassPictureDraw();

    FilterPoint(dev);
    // ScreenContentDraw relies on this atlas being bound, so the bind has to follow the desktop
    // and the class picture.
    TextureCacheBind(0, iTexLoginDialog);
    dev->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_USEW);
    ScreenQuadDraw(pSprNull);
    ScreenContentDraw();

    ParticlesDraw(dev);
    if (LoginDialogShown() || creation) ImeCompDraw();
    // Last, so that it covers the whole login screen; the other screens do not fade.
    if (LoginDialogShown()) Fade();
    // The particles and painters may have changed the blend, so it is set again. Depth writes end
    // up off here; CursorScene and the next LobbyFrameRender turn them back on.
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    dev->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    dev->EndScene();
}

// The game's pointer in a scene of its own, over whatever the screen drew.
void CursorScene(IDirect3DDevice8* dev) {
    if (iTexMouse == kTextureNoSlot || bCursorShown != 1) return;
    if (FAILED(dev->BeginScene())) return;
    FilterPoint(dev);
    dev->SetVertexShader(kFvfScreenVertex);
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    dev->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    TextureCacheBind(0, iTexMouse);
    ScreenQuadDraw(pSprNull);
    // The shadow goes first so that the image lies over it: with the mouse at (100, 200) it stands
    // at (104, 204).
    ScreenQuadDrawAt(aSprCursor[kLobbyCursor][CURSOR_SHADOW],
                     static_cast<float>(iMouseX + kCursorShadowOffset),
                     static_cast<float>(iMouseY + kCursorShadowOffset));
    ScreenQuadDrawAt(aSprCursor[kLobbyCursor][CURSOR_IMAGE], static_cast<float>(iMouseX),
                     static_cast<float>(iMouseY));
    dev->EndScene();
}

void BlackClear(IDirect3DDevice8* dev) {
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
}

} // namespace

// Takes both x bounds before both y bounds, unlike Inside in mouse_play.cpp. Both ends count, so
// 10 to 20 spans 11 pixels.
bool LobbyHit(int x0, int x1, int y0, int y1) {
    return iMouseX >= x0 && iMouseX <= x1 && iMouseY >= y0 && iMouseY <= y1;
}

void LobbyClickSound() {
    SoundPlay(0, 0);
}

// Posted, not sent: the move is handled later from the message queue, after the caller has
// returned.
void LobbyCursorRefresh() {
    PostMessageA(hMainWnd, WM_MOUSEMOVE, 0, MAKELPARAM(iMouseX, iMouseY));
}

void LobbyMessageTextDraw() {
    char text[kMsgBoxTextSize];
    memcpy(text, szMsgBoxText, sizeof text);
    // The text may fill the whole buffer, so the copy gets its own terminator before strlen.
    text[sizeof text - 1] = 0;
    const int len = static_cast<int>(strlen(text));
    // Under 30 bytes the text is one line centred on x 399: 10 bytes start 5 character widths to
    // the left, and so do 11, as the half is rounded down.
    if (len < kMessageLineBytes) {
        TextRendererDrawWrapped(TEXT_SHADOW, 399 - (len / 2) * iCharWidth, 443, 255, dwTextColorB,
                                dwEdgeColor, kMessageLineBytes, kMessageLines, text);
        return;
    }
    const int lines =
        static_cast<int>(TextRendererWrapLinesF(kMessageLineBytes, kMessageLines, text));
    // Longer text is a block 30 characters wide, begun 15 to the left of 399. Each line lifts its
    // top by 25 pixels: two lines start at y 432, three at 407.
    TextRendererDrawWrapped(TEXT_SHADOW, 399 - 15 * iCharWidth, 482 - 25 * lines, 255, dwTextColorB,
                            dwEdgeColor, kMessageLineBytes, kMessageLines, text);
}

void LobbyMessageBoxDraw(ScreenQuad* button) {
    ScreenQuadDraw(pSprLobbyMsgBox);
    if (button) ScreenQuadDrawAt(button, kLobbyButtonX, kLobbyButtonY);
    LobbyMessageTextDraw();
}

void LobbyFrameRender() {
    IDirect3DDevice8* dev = lpDev;
    if (!dev) return;
    switch (iClientPhase) {
    case PHASE_LOGO:
        BlackClear(dev);
        LogoScene(dev);
        break;
    case PHASE_LOGIN:
    case PHASE_CHARACTER:
        dev->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
        dev->SetRenderState(D3DRS_ZENABLE, D3DZB_USEW);
        BlackClear(dev);
        ScreenScene(dev);
        break;
    case PHASE_EXIT:
        BlackClear(dev);
        break;
    // Any other phase is not cleared here, yet the cursor and the present below still run.
    default:
        break;
    }
    // Comes after the screen's own scene has ended, since scenes cannot nest, and so lies over the
    // fade too.
    CursorScene(dev);
    dev->Present(nullptr, nullptr, nullptr, nullptr);
}
