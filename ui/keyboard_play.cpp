// The keys of play: the chat line (send, typed-line and whisper recall), the boxes' RETURN,
// the label and minimap modes, the camera distance, the window hot keys with CONTROL, the
// emotes, the quick slots, INSERT and ESCAPE.
#include "engine/engine.h"
#include "engine/screen_quad.h"
#include "engine/snapshot.h"
#include "net/net.h"
#include "shell/settings.h"
#include "shell/shell.h"
#include "ui/chat.h"
#include "ui/edit_box.h"
#include "ui/interface_sprites.h"
#include "ui/keyboard.h"
#include "ui/ui.h"
#include "ui/ui_state.h"
#include "ui/window_manager.h"
#include "world/world.h"

#include <cstdio>
#include <cstring>

void (*pfnReqEmote)(int emote) = ReqEmote;
void (*pfnReqInsertKey)() = ReqInsertKey;
void (*pfnReqSetSecondName)() = ReqSetSecondName;
void (*pfnDragAmountConfirm)() = DragAmountConfirm;
void (*pfnShortCutUse)(int slot) = ShortCutUse;
DWORD (*pfnScreenShotSave)() = ScreenShotSave;
void (*pfnReqTradeCancel)() = ReqTradeCancel;
void (*pfnReqPartyAnswer)(int answer) = ReqPartyAnswer;
void (*pfnReqGuildAnswer)(int answer) = ReqGuildAnswer;
void (*pfnReqTradeAnswer)(int answer) = ReqTradeAnswer;
void (*pfnCharSettingsSave)() = CharSettingsSave;
void (*pfnWindowLayoutSave)() = WindowLayoutSave;
void (*pfnKeySound)(int id, DWORD loop) = SoundPlay;

namespace {

constexpr int kLabelModes = 3;               // 0 none, 1 health bars, 2 bars and every name
constexpr int kMiniMapModes = 4;             // 0 off, 1 to 3 shown ever more opaque
constexpr UINT kVkLastQuickSlot = VK_F1 + 8; // F9
constexpr int kEmoteZero = 10, kEmoteMinus = 11, kEmoteEquals = 12;

// A key that acts once per press: 1 the first time, 0 while it stays down.
bool Once(UINT vk) {
    if (aKeyDown[vk]) return false;
    aKeyDown[vk] = 1;
    return true;
}

void Click() {
    pfnKeySound(0, 0);
}

// ---- The chat box ------------------------------------------------------------------------

void ChatBoxEmpty() {
    EditBoxClear(EDIT_CHAT);
    aEditShowLen[EDIT_CHAT] = 0;
    memset(szEditShow[EDIT_CHAT], 0, kEditBoxBytes);
    szEditShow[EDIT_CHAT][0] = szCaret[0];
}

// The box holds text instead of what was typed; one that does not fit leaves it empty.
void ChatBoxPut(const char* text) {
    EditBoxClear(EDIT_CHAT);
    aEditShowLen[EDIT_CHAT] = 0;
    memset(szEditShow[EDIT_CHAT], 0, kEditBoxBytes);
    const int len = EditBoxAppend(EDIT_CHAT, text);
    if (len != -1) aEditShowLen[EDIT_CHAT] = len;
    EditBoxShowRebuild(EDIT_CHAT, 1);
}

// One step of a cursor over entries 0..last: up from none or the last goes to 0, down from
// none or the first to the last.
int CursorStep(int cursor, int last, bool up) {
    if (up) return cursor < 0 || cursor >= last ? 0 : cursor + 1;
    return cursor <= 0 || cursor > last ? last : cursor - 1;
}

// The next entry in that direction that holds text, the entry it starts from coming last; -1
// when none does.
template <int kCount, int kBytes>
int CursorNextFilled(const char (&list)[kCount][kBytes], int cursor, bool up) {
    int at = cursor;
    for (int i = 0; i < kCount; ++i) {
        at = CursorStep(at, kCount - 1, up);
        if (list[at][0]) return at;
    }
    return -1;
}

// ---- Keys --------------------------------------------------------------------------------

void ReturnKey() {
    switch (iEditActive) {
    case EDIT_CHAT:
        ChatBoxSend();
        break;
    case EDIT_SECOND_NAME:
        pfnReqSetSecondName();
        break;
    case EDIT_AMOUNT:
        pfnDragAmountConfirm();
        break;
    default:
        break;
    }
}

void WindowToggle(int id) {
    if (WindowIsOpen(id))
        WindowClose(id);
    else
        WindowOpen(id);
}

// The inventory does not open over the trade's own list or the composition, which show the
// same items; it always closes.
void ItemWindowToggle() {
    if (WindowIsOpen(CnltItem))
        WindowClose(CnltItem);
    else if (!WindowIsOpen(CnltTradeRight) && !WindowIsOpen(CnltComposite))
        WindowOpen(CnltItem);
}

// Closing the state window sends the second name being typed into it.
void StateWindowToggle() {
    if (WindowIsOpen(CnltState)) {
        if (iEditActive == EDIT_SECOND_NAME) pfnReqSetSecondName();
        WindowClose(CnltState);
    } else {
        WindowOpen(CnltState);
    }
}

void MiniMapModeStep() {
    iRaidaMapMode = iRaidaMapMode >= 0 && iRaidaMapMode < kMiniMapModes - 1 ? iRaidaMapMode + 1 : 0;
    const DWORD alpha = iRaidaMapMode == 1 ? 127 : iRaidaMapMode == 2 ? 191 : 255;
    if (pSprMiniMap) ScreenQuadSetAlpha(pSprMiniMap, alpha);
}

// The keys that act only with CONTROL held, each once per press.
void ControlKey(UINT vk) {
    if (!bCtrlDown) return;
    int emote = 0;
    if (vk >= '1' && vk <= '9') emote = static_cast<int>(vk - '0');
    if (vk == '0') emote = kEmoteZero;
    if (vk == VK_OEM_MINUS) emote = kEmoteMinus;
    if (vk == VK_OEM_PLUS) emote = kEmoteEquals;
    if (emote) {
        if (Once(vk)) pfnReqEmote(emote);
        return;
    }
    int window = 0;
    switch (vk) {
    case 'E':
        window = CnltEQ;
        break;
    case 'F':
        window = CnltShortCut;
        break;
    case 'G':
        window = CnltGuildInfo;
        break;
    case 'I':
        window = CnltItem;
        break;
    case 'K':
        window = CnltSkill;
        break;
    case 'P':
        window = CnltPartyInfo;
        break;
    case 'S':
        window = CnltState;
        break;
    case 'M':
        if (Once(vk)) MiniMapModeStep();
        return;
    case 'R':
        if (Once(vk)) WindowLayoutReset();
        return;
    default:
        return;
    }
    if (!Once(vk)) return;
    if (window == CnltItem)
        ItemWindowToggle();
    else if (window == CnltState)
        StateWindowToggle();
    else
        WindowToggle(window);
    Click();
}

void CameraDistanceStep(float step) {
    float d = fCameraDist + step;
    if (d > fCameraDistMax) d = fCameraDistMax;
    if (d < fCameraDistMin) d = fCameraDistMin;
    fCameraDist = d;
}

} // namespace

void ChatBoxSend() {
    // The display copy becomes the line itself: that copy is what goes out.
    char* line = szEditShow[EDIT_CHAT];
    memset(line, 0, kEditBoxBytes);
    const size_t len = strnlen(szEditText[EDIT_CHAT], kEditBoxSize);
    memcpy(line, szEditText[EDIT_CHAT], len);
    aEditShowLen[EDIT_CHAT] = static_cast<int>(len);
    // The recalled entries move to the front before the line is sent: a new whisper name or
    // typed line that the send puts in front would shift them, and the cursors would then
    // bring another player's name or another line forward.
    SecretNameSelect(iSecretCursor);
    iSecretCursor = -1;
    ChatHistoryRecall(iChatHistoryCursor);
    iChatHistoryCursor = -1;
    if (len > 0) ChatLineSend(line, static_cast<int>(len));
    ChatBoxEmpty();
}

void ChatBoxRecall(bool up) {
    char text[kChatHistoryBytes] = {};
    if (bCtrlDown) {
        const int at = CursorNextFilled(szChatHistory, iChatHistoryCursor, up);
        if (at >= 0) {
            iChatHistoryCursor = at;
            memcpy(text, szChatHistory[at], strnlen(szChatHistory[at], kChatHistoryBytes - 1));
            ChatBoxPut(text);
            return;
        }
    } else {
        const int at = CursorNextFilled(szSecretIDList, iSecretCursor, up);
        if (at >= 0) {
            iSecretCursor = at;
            const char* name = szSecretIDList[at];
            snprintf(text, sizeof text, "/%.*s ",
                     static_cast<int>(strnlen(name, kSecretIDSize - 1)), name);
            ChatBoxPut(text);
            return;
        }
    }
    // Nothing to recall: neither cursor may be left on an entry the box no longer shows.
    ChatBoxEmpty();
    iChatHistoryCursor = -1;
    iSecretCursor = -1;
}

void KeyPlayDown(HWND hwnd, UINT vk) {
    if (vk > 0xFF) return;
    switch (vk) {
    case VK_TAB:
        iLabelMode = iLabelMode >= 0 && iLabelMode < kLabelModes - 1 ? iLabelMode + 1 : 0;
        return;
    case VK_RETURN:
        ReturnKey();
        return;
    case VK_ESCAPE:
        if (!Once(vk)) return;
        WindowCloseAll();
        // What lies under the cursor is looked at again now that the windows are gone.
        PostMessageA(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(iMouseX, iMouseY));
        return;
    case VK_PRIOR:
        CameraDistanceStep(kKeyZoomStep);
        return;
    case VK_NEXT:
        CameraDistanceStep(-kKeyZoomStep);
        return;
    case VK_UP:
    case VK_DOWN:
        if (iEditActive == EDIT_CHAT) ChatBoxRecall(vk == VK_UP);
        return;
    case VK_INSERT:
        if (Once(vk)) pfnReqInsertKey();
        return;
    default:
        break;
    }
    if (vk >= VK_F1 && vk <= kVkLastQuickSlot) {
        // F9 is left to the debug build's own use.
        if (vk == kVkLastQuickSlot && bDebugMode) return;
        if (Once(vk)) pfnShortCutUse(static_cast<int>(vk - VK_F1));
        return;
    }
    ControlKey(vk);
}
