// The login dialog with its account and password boxes, the message and wait boxes of the
// login screens, and the web-page button.
#include "engine/engine.h"
#include "engine/screen_quad.h"
#include "engine/text_renderer.h"
#include "net/lobby.h"
#include "net/net.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "ui/edit_box.h"
#include "ui/interface_sprites.h"
#include "ui/lobby.h"
#include "ui/pregame.h"
#include "ui/ui_state.h"

#include <cstdio>
#include <cstring>

namespace {

// Each text starts 11 pixels right of and 4 below the corner of the area that LoginDialogDown
// tests for its box (378, 418 and 378, 450), so the two must move together.
constexpr int kAccountX = 389, kAccountY = 422;
constexpr int kPasswordX = 389, kPasswordY = 454;

// These share iLobbyButton with the message and wait boxes, where 1 is OK and 2 is Cancel;
// iClientState decides which meaning a value has.
enum : int {
    LOGIN_BUTTON_LOGIN = 1,
    LOGIN_BUTTON_QUIT = 2,
    LOGIN_BUTTON_WEB = 4,
};

// The boxes as a click focuses them: both show their text, the focused one the caret too.
void LoginBoxFocus(int id) {
    for (int box : {EDIT_LOGIN_ID, EDIT_PASSWORD}) {
        // The length comes first because EditShowBuild reads it to decide whether the caret still
        // fits.
        aEditShowLen[box] = static_cast<int>(strnlen(szEditText[box], kEditBoxSize));
        EditShowBuild(box, box == id);
    }
    iEditActive = id;
}

void LoginRefuse(int line) {
    MessageFormat(szMsgBoxText, sizeof szMsgBoxText, line, "");
    // The login button's 1 would read as OK in the message state, so it is dropped before the
    // state changes.
    iLobbyButton = 0;
    LobbyClickSound();
    iClientState = STATE_LOGIN_MESSAGE;
}

// The first failed check decides the message. Only an accepted attempt zeroes iLoginDelay, so a
// refusal does not lengthen the wait for the next one.
void LoginSubmitAsk() {
    if (aEditShowLen[EDIT_LOGIN_ID] == 0) {
        LoginRefuse(126);
    } else if (aEditShowLen[EDIT_PASSWORD] == 0) {
        LoginRefuse(127);
    } else if (iLoginDelay < kLoginDelayTicks) {
        LoginRefuse(128);
    } else {
        MessageFormat(szMsgBoxText, sizeof szMsgBoxText, 129, "");
        bEditEnable = 0;
        iLoginDelay = 0;
        iClientState = STATE_LOGIN_SUBMIT; // the state machine takes the texts and connects
    }
}

// A page address that the opener takes as one address and nothing else.
bool WebAddressSafe(const char* address) {
    if (strncmp(address, "http://", 7) != 0 && strncmp(address, "https://", 8) != 0) return false;
    // Bytes are read unsigned so that values from 0x80 up do not turn negative and fail the blank
    // test. A quote is refused because WebPageOpen puts the address between quotes.
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(address); *c; ++c)
        if (*c <= ' ' || *c == '"' || *c == 0x7F) return false;
    return true;
}

} // namespace

// The volatile writes keep the compiler from dropping a wipe of memory that is not read again.
void LobbySecretWipe(void* p, size_t n) {
    volatile char* v = static_cast<volatile char*>(p);
    while (n--)
        *v++ = 0;
}

// Rebuilds the display copy from the typed text: a password "abc" with the caret becomes three
// stars and the caret. The full wipe first leaves no tail of a longer earlier text.
void EditShowBuild(int id, bool caret) {
    if (id < 0 || id >= kEditBoxes) return;
    char* show = szEditShow[id];
    LobbySecretWipe(show, kEditBoxBytes);
    const size_t n = strnlen(szEditText[id], kEditBoxSize);
    if (id == EDIT_PASSWORD)
        memset(show, '*', n);
    else
        memcpy(show, szEditText[id], n);
    if (caret && aEditShowLen[id] < kEditBoxSize && n < static_cast<size_t>(kEditBoxSize))
        show[n] = szCaret[0];
}

void LoginDialogDraw() {
    ScreenQuadDraw(pSprLoginPanel);
    if (bKeepLoginID == 1) ScreenQuadDraw(pSprKeepLoginMark);
    char account[kEditBoxBytes];
    memcpy(account, szEditShow[EDIT_LOGIN_ID], sizeof account);
    account[kEditBoxSize] = 0;
    TextRendererDrawText(TEXT_SHADOW, kAccountX, kAccountY, 255, dwTextColorB, dwEdgeColor,
                         account);
    // The password is never drawn: only one '*' for each of its bytes.
    int n = aEditBytes[EDIT_PASSWORD];
    // A negative count would turn into a huge size in memset, and one above kEditBoxSize could run
    // past the array.
    n = n < 0 ? 0 : n > kEditBoxSize ? kEditBoxSize : n;
    char stars[kEditBoxBytes + 1];
    memset(stars, '*', static_cast<size_t>(n));
    stars[n] = 0;
    if (iEditActive == EDIT_PASSWORD) strcat(stars, szCaret);
    TextRendererDrawText(TEXT_SHADOW, kPasswordX, kPasswordY, 255, dwTextColorB, dwEdgeColor,
                         stars);
}

// Buttons are only recorded here for the release, while the boxes and the keep-login mark act on
// the press itself. A press elsewhere makes no sound.
void LoginDialogDown() {
    if (LobbyHit(308, 352, 498, 518)) {
        iLobbyButton = LOGIN_BUTTON_WEB;
    } else if (LobbyHit(387, 441, 498, 518)) {
        iLobbyButton = LOGIN_BUTTON_LOGIN;
    } else if (LobbyHit(443, 490, 498, 518)) {
        iLobbyButton = LOGIN_BUTTON_QUIT;
    } else if (LobbyHit(378, 497, 418, 438)) {
        LoginBoxFocus(EDIT_LOGIN_ID);
    } else if (LobbyHit(378, 497, 450, 470)) {
        LoginBoxFocus(EDIT_PASSWORD);
    } else if (LobbyHit(326, 339, 422, 434)) {
        bKeepLoginID = bKeepLoginID == 1 ? 0 : 1;
    } else {
        return;
    }
    LobbyClickSound();
}

// The pointer is not tested again: a press on quit still quits when released elsewhere.
void LoginDialogUp() {
    switch (iLobbyButton) {
    case LOGIN_BUTTON_LOGIN:
        LoginSubmitAsk();
        break;
    case LOGIN_BUTTON_QUIT:
        iClientPhase = PHASE_EXIT;
        iClientState = STATE_EXIT_REQUEST;
        break;
    case LOGIN_BUTTON_WEB:
        WebPageOpen();
        break;
    default:
        LobbyFrameRender();
        break;
    }
}

void OkButtonDown() {
    if (!LobbyHit(452, 505, 504, 524)) return;
    iLobbyButton = 1;
    LobbyClickSound();
}

void CancelButtonDown() {
    if (!LobbyHit(452, 505, 504, 524)) return;
    iLobbyButton = 2;
    LobbyClickSound();
}

// Both the stored password and the typed one are cleared, so it must be entered again after any
// message; the account text stays.
void LoginMessageUp() {
    if (iLobbyButton != 1) return;
    LobbySecretWipe(szPassword, sizeof szPassword);
    iFadeAlpha = 0;
    iClientState = STATE_LOGIN_FADEIN;
    EditBoxClear(EDIT_PASSWORD);
    aEditShowLen[EDIT_PASSWORD] = 0;
    EditShowBuild(EDIT_PASSWORD, false);
    LobbyCursorRefresh();
}

void LoginWaitUp() {
    // Once iReplyCode is set, Cancel no longer disconnects or changes the state.
    if (iLobbyButton != 2 || iReplyCode != 0) return;
    LoginServerDisconnect();
    iFadeAlpha = 0;
    iClientState = STATE_LOGIN_FADEIN;
}

void WebPageOpen() {
    char file[MAX_PATH + 32];
    // The full path matters: given a bare file name, the profile call would search the Windows
    // directory.
    snprintf(file, sizeof file, "%s\\%s", szCurrentDir, szIniFile);
    char address[512];
    GetPrivateProfileStringA("WebPage", "Address", kWebPageDefault, address, sizeof address, file);
    if (!WebAddressSafe(address)) return;
    // The longest address read is 511 characters; with 15 for the program name, blank and quotes
    // and one for the end, that makes 527 of 544 bytes.
    char command[sizeof address + 32];
    snprintf(command, sizeof command, "explorer.exe \"%s\"", address);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr,
                        nullptr, &startup, &process))
        return;
    // Nothing waits for the page: the handles go at once.
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
}
