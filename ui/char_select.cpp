// The character select screen with its three slots and their previews, the delete question,
// and the buttons of the character phase's message and wait boxes.
#include "engine/engine.h"
#include "engine/screen_quad.h"
#include "engine/sound/music.h"
#include "engine/text_renderer.h"
#include "net/lobby.h"
#include "net/net.h"
#include "shell/message.h"
#include "shell/settings.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "ui/char_preview.h"
#include "ui/edit_box.h"
#include "ui/interface_sprites.h"
#include "ui/lobby.h"
#include "ui/pregame.h"
#include "world/map.h"
#include "world/sprite_set.h"

#include <cstdio>
#include <cstring>

namespace {

enum : int {
    SELECT_BUTTON_START = 1,
    SELECT_BUTTON_BACK = 2,
    SELECT_BUTTON_DELETE = 3,
};
enum : int { DELETE_BUTTON_YES = 1, DELETE_BUTTON_NO = 2 };

// The slot cards, left to right; the marker of the chosen one; the previews' feet.
constexpr int kCardX[kCharacterSlots] = {243, 352, 461};
constexpr int kCardW = 94, kCardY0 = 196, kCardY1 = 300;
constexpr int kSlotMarkX = 239, kSlotMarkStep = 109, kSlotMarkY = 192;
constexpr int kPreviewX = 291, kPreviewStep = 110, kPreviewY = 285;

// The chosen character's texts: the name and class on one line, then four rows of numbers
// centred on two columns.
constexpr int kNameX = 306, kClassX = 464, kNameY = 323;
constexpr int kNumbersLeftX = 319, kNumbersRightX = 445;
constexpr int kNumberRowY[4] = {347, 371, 395, 419};
constexpr int kNumberCellW = 6;

// A map byte at or above this enters the first map.
constexpr int kMapByteLimit = 128;

// The delete question in the large font: short texts centred in red, longer ones wrapped.
constexpr int kQuestionLineBytes = 30, kQuestionLines = 10;
constexpr COLORREF kQuestionColor = 0x6464FA;

bool SlotHolds(const CharacterRecord* r) {
    return r && r->m_bySex != 0;
}

// The slot card under the cursor, or -1.
int CardUnder() {
    for (int s = 0; s < kCharacterSlots; ++s)
        if (LobbyHit(kCardX[s], kCardX[s] + kCardW, kCardY0, kCardY1)) return s;
    return -1;
}

void NumberDraw(int centreX, int y, int value) {
    char text[16];
    const int len = snprintf(text, sizeof text, "%d", value);
    TextRendererDrawText(TEXT_SHADOW, centreX - (len / 2) * kNumberCellW, y, 255, dwTextColorB,
                         dwEdgeColor, text);
}

void ChosenTextsDraw(const CharacterRecord& r) {
    char name[sizeof r.m_szName + 1];
    memcpy(name, r.m_szName, sizeof r.m_szName);
    name[sizeof r.m_szName] = 0;
    TextRendererDrawText(TEXT_SHADOW, kNameX, kNameY, 255, dwTextColorB, dwEdgeColor, name);
    TextRendererDrawText(TEXT_SHADOW, kClassX, kNameY, 255, dwTextColorB, dwEdgeColor,
                         JobName(r.m_byClass));
    const int left[4] = {r.m_byLevel, r.m_wValue76, r.m_wValue78, r.m_wValue80};
    const int right[4] = {r.m_abyStats[0], r.m_abyStats[2], r.m_abyStats[1], r.m_abyStats[3]};
    for (int row = 0; row < 4; ++row) {
        NumberDraw(kNumbersLeftX, kNumberRowY[row], left[row]);
        NumberDraw(kNumbersRightX, kNumberRowY[row], right[row]);
    }
}

// Into the world with the selected character: the request leaves at once, and the loading
// states take over.
void CharacterStart(const CharacterRecord& r) {
    if (!ReqCharSelect(iCharIndex)) return;
    SendQueueFlush();
    if (bUseMusicPlayer && bEnableMusic) MusicStop();
    iMapNumber = r.m_byMap < kMapByteLimit ? r.m_byMap : 0;
    CharSettingsLoad();
    iIdleTicks = 0;
    bPingPending = 0;
    iClientPhase = PHASE_LOADING;
    iClientState = STATE_MAP_LOAD;
    dwLastSendTime = timeGetTime();
}

// Back to the login dialog: the game server is left and the password forgotten.
void LoginReturn() {
    GameServerDisconnect();
    LobbySecretWipe(szPassword, sizeof szPassword);
    iFadeAlpha = 0;
    EditBoxClear(EDIT_PASSWORD);
    aEditShowLen[EDIT_PASSWORD] = 0;
    EditShowBuild(EDIT_PASSWORD, false);
    iClientPhase = PHASE_LOGIN;
    iClientState = STATE_LOGIN_FADEIN;
    LobbyCursorRefresh();
}

void StartPressed() {
    CharacterRecord* r = CharSlotSelected();
    if (!r) return;
    if (!SlotHolds(r)) {
        CharCreateEnter();
        return;
    }
    if (r->m_szName[0]) CharacterStart(*r);
}

void QuestionDraw() {
    char text[kMsgBoxTextSize];
    memcpy(text, szMsgBoxText, sizeof text);
    text[sizeof text - 1] = 0;
    TextRendererSetFont(hFontLarge, static_cast<DWORD>(iCharWidthLarge),
                        static_cast<DWORD>(iCharHeightLarge));
    const int len = static_cast<int>(strlen(text));
    if (len < kQuestionLineBytes) {
        TextRendererDrawWrapped(TEXT_SHADOW, 399 - (len / 2) * iCharWidthLarge, 438, 255,
                                kQuestionColor, dwEdgeColor, kQuestionLineBytes, kQuestionLines,
                                text);
    } else {
        const int lines =
            static_cast<int>(TextRendererWrapLinesF(kQuestionLineBytes, kQuestionLines, text));
        TextRendererDrawWrapped(TEXT_SHADOW, 399 - 15 * iCharWidth, 482 - 25 * lines, 255,
                                dwTextColorB, dwEdgeColor, kQuestionLineBytes, kQuestionLines,
                                text);
    }
    TextRendererSetFont(hFontSmall, static_cast<DWORD>(iCharWidth),
                        static_cast<DWORD>(iCharHeight));
}

} // namespace

void CharSelectDraw() {
    ScreenQuadDraw(pSprCharPanel1);
    const CharacterRecord* chosen = CharSlotSelected();
    if (SlotHolds(chosen)) {
        ScreenQuadDraw(pSprServerBtn);
        ChosenTextsDraw(*chosen);
    }
    if (chosen)
        ScreenQuadDrawAt(pSprCharSlot, static_cast<float>(kSlotMarkX + kSlotMarkStep * iCharIndex),
                         kSlotMarkY);
    ScreenQuadDraw(pSprNull);
    for (int s = 0; s < kCharacterSlots; ++s) {
        const CharacterRecord& r = aCharacterSlots[s];
        if (!SlotHolds(&r) || !BodySpriteSet(r.m_byBodyModel).m_pIndex) continue;
        CharPreviewDraw(CharPreviewLooksOf(r), static_cast<float>(kPreviewX + kPreviewStep * s),
                        kPreviewY);
    }
}

void CharDeleteAskDraw() {
    ScreenQuadDraw(pSprLobbyMsgBox);
    ScreenQuadDraw(pSprLoginBtn); // the yes and the no
    QuestionDraw();
}

void CharSelectDown() {
    const int card = CardUnder();
    if (card >= 0) {
        iCharIndex = card;
    } else if (LobbyHit(490, 538, 414, 434)) {
        iLobbyButton = SELECT_BUTTON_START;
    } else if (LobbyHit(540, 587, 414, 434)) {
        iLobbyButton = SELECT_BUTTON_BACK;
    } else if (LobbyHit(543, 587, 390, 409) && SlotHolds(CharSlotSelected())) {
        iLobbyButton = SELECT_BUTTON_DELETE;
    } else {
        return;
    }
    LobbyClickSound();
}

void CharSelectDblClk() {
    const int card = CardUnder();
    if (card < 0) return;
    iCharIndex = card;
    LobbyClickSound();
    StartPressed();
    // The release that ends the double click finds no button of this screen or the next.
    iLobbyButton = 0;
}

void CharSelectUp() {
    switch (iLobbyButton) {
    case SELECT_BUTTON_START:
        StartPressed();
        break;
    case SELECT_BUTTON_BACK:
        LoginReturn();
        break;
    case SELECT_BUTTON_DELETE:
        if (!SlotHolds(CharSlotSelected())) break;
        MessageFormat(szMsgBoxText, sizeof szMsgBoxText, 133, "");
        iClientState = STATE_CHAR_DELETE_ASK;
        break;
    default:
        break;
    }
}

void CharDeleteDown() {
    if (LobbyHit(408, 456, 504, 524)) {
        iLobbyButton = DELETE_BUTTON_YES;
    } else if (LobbyHit(458, 505, 504, 524)) {
        iLobbyButton = DELETE_BUTTON_NO;
    } else {
        return;
    }
    LobbyClickSound();
}

void CharDeleteUp() {
    if (iLobbyButton == DELETE_BUTTON_YES) {
        if (!ReqCharDelete(iCharIndex)) return; // leaves with the timed flush
        iReplyCode = 0;
        MessageFormat(szMsgBoxText, sizeof szMsgBoxText, 134, "");
        iClientState = STATE_CHAR_DELETE_WAIT;
    } else if (iLobbyButton == DELETE_BUTTON_NO) {
        iClientState = STATE_CHAR_SELECT;
    }
}

void CharMessageUp() {
    if (iLobbyButton != 1) return;
    MessageFormat(szMsgBoxText, sizeof szMsgBoxText, 132, "");
    iReplyCode = 0;
    iWaitTicks = 0;
    iClientState = STATE_CHAR_LIST_WAIT; // the list is asked for again
    LobbyCursorRefresh();
}

void CharListWaitUp() {
    if (iLobbyButton != 2) return;
    GameServerDisconnect();
    iClientPhase = PHASE_LOGIN;
    iClientState = STATE_LOGIN_MESSAGE; // the box keeps the wait's text, with its OK
}

// The creation wait draws no button and offers no cancel: its answer, or its time limit,
// ends it.
void CharCreateWaitUp() {}
