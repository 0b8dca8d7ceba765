// The character creation screen: body type, sex, head and head colour, one of up to six class
// options, the four stats with the points moved between them, the name box, and the create
// and cancel buttons; the chosen class's picture and a live preview of the figure.
#include "engine/engine.h"
#include "engine/screen_quad.h"
#include "engine/text_renderer.h"
#include "engine/texture_cache.h"
#include "net/lobby.h"
#include "net/net.h"
#include "shell/message.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "ui/char_preview.h"
#include "ui/chat.h"
#include "ui/edit_box.h"
#include "ui/interface_sprites.h"
#include "ui/lobby.h"
#include "ui/pregame.h"
#include "world/sprite_set.h"

#include <cstring>

// clang-format off
const CreateOptionRecord aCreateOptions[kCreateOptionRows][kCreateOptionPositions] = {
    // body type 0: male, female
    {{0, 0, 0}, {1, 1, 1}, {1, 3, 3},  {1, 6, 6},  {1, 5, 5},  {1, 4, 4},  {1, 2, 2}},
    {{0, 0, 0}, {1, 1, 7}, {1, 3, 9},  {1, 6, 12}, {1, 5, 11}, {1, 4, 10}, {1, 2, 8}},
    // body type 1
    {{0, 0, 0}, {0, 1, 0}, {0, 3, 0},  {0, 6, 0},  {0, 5, 0},  {0, 4, 0},  {0, 2, 0}},
    {{0, 0, 0}, {0, 1, 0}, {0, 3, 0},  {0, 6, 0},  {0, 5, 0},  {0, 4, 0},  {0, 2, 0}},
    // body type 2
    {{0, 0, 0}, {0, 1, 0}, {1, 3, 18}, {1, 6, 19}, {0, 5, 0},  {0, 4, 0},  {0, 2, 0}},
    {{0, 0, 0}, {0, 1, 0}, {0, 3, 0},  {0, 6, 0},  {0, 5, 0},  {0, 4, 0},  {0, 2, 0}},
    // body type 3
    {{0, 0, 0}, {0, 1, 0}, {0, 3, 0},  {0, 6, 0},  {0, 5, 0},  {0, 4, 0},  {0, 2, 0}},
    {{0, 0, 0}, {1, 4, 13}, {1, 4, 14}, {1, 4, 15}, {1, 4, 16}, {1, 4, 17}, {0, 0, 0}},
    // body type 4
    {{0, 0, 0}, {0, 1, 0}, {1, 3, 20}, {0, 6, 0},  {0, 5, 0},  {0, 4, 0},  {1, 2, 21}},
    {{0, 0, 0}, {0, 1, 0}, {1, 3, 22}, {0, 6, 0},  {0, 5, 0},  {0, 4, 0},  {1, 2, 23}},
};
// clang-format on

int iCreateBodyType, iCreateHead, iCreateHeadColor, iCreateOption, iCreateJob, iCreateBodySet,
    iCreateHelmet, iCreatePoints, iCreateHeldButton;
// Cached answer of CharCreateReadyUpdate, 1 or 0. It is recomputed on presses and again when the
// create button is released, so between those moments it can lag behind the name box.
DWORD bCreateReady;

namespace {

constexpr int kNameLimit = 13;
// Every stat starts at 5 with no points to spare, so the first useful step is a minus. A step
// moves one unit between a stat and iCreatePoints, which keeps the four shown stats plus the
// points at 20.
constexpr int kStatMin = 1, kStatMax = 9;

struct Point {
    int x, y;
};
// The order is x0, x1, y0, y1, the argument order of LobbyHit, not corner by corner. A box written
// as x0, y0, x1, y1 would still compile and hit the wrong area.
struct Box {
    int x0, x1, y0, y1;
};

// Option positions 1..6: where the class label stands, where the chosen one's highlight
// stands, and the label's hit box.
constexpr Point kLabelAt[kCreateOptionPositions] = {{0, 0},     {303, 235}, {221, 273}, {221, 337},
                                                    {303, 373}, {384, 337}, {384, 273}};
// Indexed by the same position as kLabelAt and the columns of aCreateOptions, so the three tables
// must keep one order. Entry 0 is filler, since position 0 means no choice.
constexpr Point kHighlightAt[kCreateOptionPositions] = {
    {0, 0}, {302, 233}, {220, 272}, {220, 336}, {301, 371}, {383, 336}, {382, 271}};
constexpr int kLabelW = 58, kLabelH = 12;

// The stat arrows by button 1..8: rows top to bottom, minus then plus; the stat byte each row
// changes (60, 62, 61, 63 of the record).
constexpr int kStatRowY[4] = {220, 253, 286, 319};
// Used both to draw the values and to step them, so a number and its arrows stay on the same stat.
// The middle two are swapped: the second row is byte 2, the third is byte 1.
constexpr int kStatOfRow[4] = {0, 2, 1, 3};
constexpr int kMinusX = 503, kPlusX = 581, kArrowW = 6, kArrowH = 10;

// These continue after the stat arrows 1..8, so iCreateHeldButton can hold either kind of button,
// with 0 for none.
enum : int {
    HELD_HEAD_LEFT = 9,
    HELD_HEAD_RIGHT = 10,
    HELD_HEAD_COLOR = 11,
};
constexpr Point kHeadLeftAt = {298, 283}, kHeadRightAt = {357, 283}, kHeadColorAt = {326, 261};
constexpr Box kHeadLeftBox = {298, 304, 283, 293}, kHeadRightBox = {357, 363, 283, 293};
constexpr Box kHeadColorBox = {326, 336, 261, 267};
constexpr Box kBodyLeftBox = {293, 299, 206, 216}, kBodyRightBox = {364, 370, 207, 217};
constexpr Box kMaleBox = {297, 307, 317, 336}, kFemaleBox = {353, 363, 317, 335};
constexpr Box kCreateBox = {482, 526, 401, 415}, kCancelBox = {530, 573, 401, 415};

// Values kept in iLobbyButton from the press to the release; CharCreateDown sets them and
// CharCreateUp acts on them.
enum : int { CREATE_BUTTON_CREATE = 1, CREATE_BUTTON_CANCEL = 2 };

constexpr Point kPreviewAt = {331, 344};
constexpr Point kNameAt = {327, 403}, kPointsAt = {544, 362};
constexpr int kStatTextX = 537;

// The class pictures: six of 170 x 384 side by side in a 1024 x 512 texture, shown stretched.
constexpr float kClassPictureW = 1024.0f, kClassPictureH = 512.0f;
// The step is slightly wider than a cell. The sixth picture starts at 5 * 170.6 = 853 and ends at
// 1023, still inside the 1024 texture.
constexpr float kClassCellStep = 170.6f, kClassCellW = 170.0f, kClassCellH = 384.0f;
constexpr float kClassShownX = 12.0f, kClassShownY = 12.0f;
constexpr float kClassShownW = 255.0f, kClassShownH = 576.0f;

bool Hit(const Box& b) {
    return LobbyHit(b.x0, b.x1, b.y0, b.y1);
}

// Turns a missing slot or an odd sex byte into 0. CreateOptionAt answers null for sex 0, so
// callers that look up options need no check of their own.
int SexOf(const CharacterRecord* r) {
    return r && (r->m_bySex == 1 || r->m_bySex == 2) ? r->m_bySex : 0;
}

// The first head model of the chosen body type and sex.
int HeadBase(int sex) {
    return CreateHeadBase(iCreateBodyType, sex);
}

// The range test must come first because it guards the table index. A null or an empty name both
// count as no head.
bool HeadExists(int head) {
    return head >= 0 && head < kHeadSets && aHeadTexNames[head] && aHeadTexNames[head][0];
}

// Steps down over gaps and wraps from the base to the highest head that exists. With heads 20, 21
// and 23 present and base 20, 23 goes to 21 and 20 goes to 23. A head outside the range is treated
// like the base.
void HeadLeft(int base) {
    if (iCreateHead <= base || iCreateHead >= base + kHeadModelsPerKind) {
        int head = base;
        for (int h = base + kHeadModelsPerKind - 1; h > base; --h) {
            if (HeadExists(h)) {
                head = h;
                break;
            }
        }
        iCreateHead = head;
        return;
    }
    int head = iCreateHead - 1;
    // Stops at the base without testing it, so the base is the fallback even when no lower head
    // has a name.
    while (head > base && !HeadExists(head))
        --head;
    iCreateHead = head;
}

// Moves up by one while the next head exists; at the end of the range, at a missing head or from
// outside the range it returns to the base.
void HeadRight(int base) {
    const int next = iCreateHead + 1;
    if (iCreateHead >= base && iCreateHead < base + kHeadModelsPerKind - 1 && HeadExists(next))
        iCreateHead = next;
    else
        iCreateHead = base;
}

// With the job at 0 the class picture and the figure are not drawn and the character cannot be
// created. The head is left to the caller.
void OptionClear() {
    iCreateOption = 0;
    iCreateJob = 0;
    iCreateBodySet = 0;
}

// Loads the two sets the preview is built from, so the body set and the head must both be chosen
// before the call.
void LooksLoad() {
    BodySpriteSetLoad(iCreateBodySet);
    HeadSpriteSetLoad(iCreateHead);
}

// A sex chosen: the head goes back to the first of that sex; the chosen position keeps its
// option when the new sex offers one there.
void SexChoose(CharacterRecord* r, int sex) {
    r->m_bySex = static_cast<BYTE>(sex);
    iCreateHead = HeadBase(sex);
    // Looked up again because the same position can mean another body set: body type 0, position 2
    // is set 3 for a male and 9 for a female. Position 0 holds a job of 0 and so ends in the clear
    // below.
    const CreateOptionRecord* o = CreateOptionAt(iCreateBodyType, sex, iCreateOption);
    if (!o || !o->m_bSelectable || o->m_iJob <= 0) {
        OptionClear();
        return;
    }
    iCreateJob = o->m_iJob;
    iCreateBodySet = o->m_iBodySet;
    LooksLoad();
}

void BodyTypeStep(int step) {
    // Adding the count keeps the remainder from going negative: with five types, a step left from
    // 0 gives (0 - 1 + 5) % 5 = 4.
    iCreateBodyType = (iCreateBodyType + step + kCreateBodyTypes) % kCreateBodyTypes;
    OptionClear();
    iCreateHead = HeadBase(SexOf(CharSlotSelected()));
}

// A click on an option label: 1 when it hit one (chosen or not).
bool OptionPress(int sex) {
    for (int k = 1; k < kCreateOptionPositions; ++k) {
        const Point at = kLabelAt[k];
        if (!LobbyHit(at.x, at.x + kLabelW, at.y, at.y + kLabelH)) continue;
        const CreateOptionRecord* o = CreateOptionAt(iCreateBodyType, sex, k);
        // The press is used up here without a sound, and the earlier choice stays as it was.
        if (!o || !o->m_bSelectable || o->m_iJob <= 0) return true;
        iCreateOption = k;
        iCreateJob = o->m_iJob;
        iCreateBodySet = o->m_iBodySet;
        LooksLoad();
        LobbyClickSound();
        return true;
    }
    return false;
}

// The stat arrow under the cursor, 1..8, or 0.
int StatArrowUnder() {
    for (int row = 0; row < 4; ++row) {
        const int y = kStatRowY[row];
        // Odd numbers are minus and even ones plus: the third row gives 5 and 6.
        // CharCreateStatStep and HeldButtonDraw undo this numbering, so all three must change
        // together.
        if (LobbyHit(kMinusX, kMinusX + kArrowW, y, y + kArrowH)) return 2 * row + 1;
        if (LobbyHit(kPlusX, kPlusX + kArrowW, y, y + kArrowH)) return 2 * row + 2;
    }
    return 0;
}

void StatTextDraw(int x, int y, int value) {
    TextRendererDraw(TEXT_SHADOW, x, y, 255, dwTextColorB, dwEdgeColor, "%d", "d", value);
}

void OptionLabelsDraw(int sex) {
    for (int k = 1; k < kCreateOptionPositions; ++k) {
        const CreateOptionRecord* o = CreateOptionAt(iCreateBodyType, sex, k);
        // The job indexes the label sprites, so it is checked against their count. An option that
        // has a job but cannot be selected still gets a label, from the third sprite set.
        if (!o || o->m_iJob <= 0 || o->m_iJob >= kChoiceLabels) continue;
        ScreenQuad* label = o->m_bSelectable ? aSprChoiceA[o->m_iJob] : aSprChoiceC[o->m_iJob];
        ScreenQuadDrawAt(label, static_cast<float>(kLabelAt[k].x),
                         static_cast<float>(kLabelAt[k].y));
    }
    // Drawn after the labels so that the highlight lies on top of the chosen one.
    if (iCreateOption >= 1 && iCreateOption < kCreateOptionPositions && iCreateJob >= 1 &&
        iCreateJob < kChoiceLabels)
        ScreenQuadDrawAt(aSprChoiceB[iCreateJob], static_cast<float>(kHighlightAt[iCreateOption].x),
                         static_cast<float>(kHighlightAt[iCreateOption].y));
}

void HeldButtonDraw() {
    const int held = iCreateHeldButton;
    if (held >= 1 && held <= 8) {
        // Button 6, for example, gives row (6 - 1) / 2 = 2 and is even, so the plus of the third
        // row is drawn. The stat arrows share the head arrows' sprites.
        const int row = (held - 1) / 2;
        const bool plus = held % 2 == 0;
        ScreenQuadDrawAt(plus ? pSprHeadRight : pSprHeadLeft,
                         static_cast<float>(plus ? kPlusX : kMinusX),
                         static_cast<float>(kStatRowY[row]));
    } else if (held == HELD_HEAD_LEFT) {
        ScreenQuadDrawAt(pSprHeadLeft, kHeadLeftAt.x, kHeadLeftAt.y);
    } else if (held == HELD_HEAD_RIGHT) {
        ScreenQuadDrawAt(pSprHeadRight, kHeadRightAt.x, kHeadRightAt.y);
    } else if (held == HELD_HEAD_COLOR) {
        ScreenQuadDrawAt(pSprCreateArrow, kHeadColorAt.x, kHeadColorAt.y);
    }
}

void TextsDraw(const CharacterRecord* r) {
    char name[kEditBoxBytes];
    memcpy(name, szEditShow[EDIT_CHAR_NAME], sizeof name);
    // Ends the text even if the copied bytes hold no terminator; kEditBoxSize must stay below
    // kEditBoxBytes for this.
    name[kEditBoxSize] = 0;
    TextRendererDrawText(TEXT_SHADOW, kNameAt.x, kNameAt.y, 255, dwTextColorB, dwEdgeColor, name);
    TextRendererDraw(TEXT_SHADOW, kPointsAt.x, kPointsAt.y, 255, dwTextColorB, dwEdgeColor, "%2d",
                     "d", iCreatePoints);
    // The name and the points come from globals and are drawn without a slot; the stats need the
    // record.
    if (!r) return;
    for (int row = 0; row < 4; ++row)
        StatTextDraw(kStatTextX, kStatRowY[row], r->m_abyStats[kStatOfRow[row]]);
}

} // namespace

// Each body type owns 20 head numbers, the second ten for sex 2: body type 2 starts at 40 for a
// male and 50 for a female. Any sex other than 2 gets the first ten.
int CreateHeadBase(int bodyType, int sex) {
    return bodyType * 20 + (sex == 2 ? 10 : 0);
}

const CreateOptionRecord* CreateOptionAt(int bodyType, int sex, int position) {
    if (bodyType < 0 || bodyType >= kCreateBodyTypes || (sex != 1 && sex != 2) || position < 0 ||
        position >= kCreateOptionPositions)
        return nullptr;
    // Each body type has two rows, male first: body type 1 with sex 2 gives row 1 * 2 + 2 - 1 = 3.
    return &aCreateOptions[bodyType * 2 + sex - 1][position];
}

// Returns the slot itself, not a copy, so creation edits the character list in place. Callers must
// expect null when the index is outside the slots.
CharacterRecord* CharSlotSelected() {
    if (iCharIndex < 0 || iCharIndex >= kCharacterSlots) return nullptr;
    return &aCharacterSlots[iCharIndex];
}

void CharCreateReadyUpdate() {
    const CreateOptionRecord* o =
        CreateOptionAt(iCreateBodyType, SexOf(CharSlotSelected()), iCreateOption);
    // The length is bounded by the box size, so text that fills the box without a terminator is
    // not read past it.
    const bool named = strnlen(szEditText[EDIT_CHAR_NAME], kEditBoxSize) > 0;
    bCreateReady =
        iCreatePoints == 0 && named && iCreateOption > 0 && iCreateJob > 0 && o && o->m_bSelectable
            ? 1
            : 0;
}

// Returns 1 when a point moved, which the caller uses to decide on the click sound. At a limit,
// without points or without a slot, nothing changes and it returns 0.
int CharCreateStatStep(int button) {
    CharacterRecord* r = CharSlotSelected();
    if (!r || button < 1 || button > 8) return 0;
    // Button 5 gives row (5 - 1) / 2 = 2, and kStatOfRow turns that into stat byte 1.
    BYTE& stat = r->m_abyStats[kStatOfRow[(button - 1) / 2]];
    if (button % 2 == 1) {
        if (stat <= kStatMin) return 0;
        --stat;
        ++iCreatePoints;
        return 1;
    }
    if (iCreatePoints <= 0 || stat >= kStatMax) return 0;
    ++stat;
    --iCreatePoints;
    return 1;
}

// Entering creation on the selected (empty) slot: a fresh record and no choice made.
void CharCreateEnter() {
    CharacterRecord* r = CharSlotSelected();
    if (!r) return;
    EditBoxClear(EDIT_CHAR_NAME);
    EditBoxSetLimit(EDIT_CHAR_NAME, kNameLimit);
    aEditShowLen[EDIT_CHAR_NAME] = 0;
    EditShowBuild(EDIT_CHAR_NAME, true);
    bEditEnable = 1;
    memset(r, 0, sizeof *r);
    // A sex other than 0 also marks a slot as holding a character on the select screen, so from
    // here this slot counts as filled there until its record is replaced.
    r->m_bySex = 1;
    r->m_byBodyType = 0;
    r->m_byClass = 0;
    memset(r->m_abyStats, 5, sizeof r->m_abyStats);
    // Head 0 is the base for body type 0 and a male, which matches the record set up above.
    iCreateBodyType = iCreateHead = iCreateHeadColor = 0;
    OptionClear();
    iCreateHelmet = 0;
    iCreatePoints = 0;
    iCreateHeldButton = 0;
    bCreateReady = 0;
    iEditActive = EDIT_CHAR_NAME;
    iClientState = STATE_CHAR_CREATE;
}

// The first box hit takes the press, so one press does one thing. Arrows, sexes and options act at
// once; create and cancel are just noted and act on the release.
void CharCreateDown() {
    iCreateHeldButton = 0;
    CharacterRecord* r = CharSlotSelected();
    const int sex = SexOf(r);
    if (const int arrow = StatArrowUnder()) {
        iCreateHeldButton = arrow;
        if (CharCreateStatStep(arrow)) LobbyClickSound();
    } else if (Hit(kHeadLeftBox)) {
        iCreateHeldButton = HELD_HEAD_LEFT;
        // Without a valid sex there is no head range to walk, so the arrow shows as pressed but
        // the head stays.
        if (sex) {
            HeadLeft(HeadBase(sex));
            HeadSpriteSetLoad(iCreateHead);
        }
        LobbyClickSound();
    } else if (Hit(kHeadRightBox)) {
        iCreateHeldButton = HELD_HEAD_RIGHT;
        if (sex) {
            HeadRight(HeadBase(sex));
            HeadSpriteSetLoad(iCreateHead);
        }
        LobbyClickSound();
    } else if (Hit(kHeadColorBox)) {
        iCreateHeldButton = HELD_HEAD_COLOR;
        // No set is loaded here, because the preview applies the colour as a shift within the
        // head's and the tail's textures.
        iCreateHeadColor = (iCreateHeadColor + 1) % kHeadColors;
        LobbyClickSound();
    } else if (Hit(kBodyLeftBox)) {
        BodyTypeStep(-1);
        LobbyClickSound();
    } else if (Hit(kBodyRightBox)) {
        BodyTypeStep(1);
        LobbyClickSound();
    } else if (r && Hit(kMaleBox)) {
        SexChoose(r, 1);
        LobbyClickSound();
    } else if (r && Hit(kFemaleBox)) {
        SexChoose(r, 2);
        LobbyClickSound();
    } else if (OptionPress(sex)) {
        // chosen, or a label that cannot be chosen
    } else if (Hit(kCreateBox)) {
        iLobbyButton = CREATE_BUTTON_CREATE;
        LobbyClickSound();
    } else if (Hit(kCancelBox)) {
        iLobbyButton = CREATE_BUTTON_CANCEL;
        LobbyClickSound();
    }
    CharCreateReadyUpdate();
}

// Acts on the button noted at the press without testing the cursor again, so moving off the button
// before letting go does not call it off.
void CharCreateUp() {
    CharacterRecord* r = CharSlotSelected();
    if (iLobbyButton == CREATE_BUTTON_CREATE && r) {
        // The name may have been typed (or cleared) since the last press.
        CharCreateReadyUpdate();
        if (bCreateReady == 1) {
            char text[kEditBoxBytes];
            EditBoxGetText(EDIT_CHAR_NAME, text);
            memset(r->m_szName, 0, sizeof r->m_szName);
            // At most one byte less than the field is copied into the cleared name, so the last
            // byte stays 0 as its terminator.
            memcpy(r->m_szName, text, strnlen(text, sizeof r->m_szName - 1));
            if (CharNameCheck(r->m_szName)) {
                // The looks live in globals while they are being chosen and reach the record here,
                // once the name has passed. The request below gets just the slot number, so this
                // must come first.
                r->m_byBodyType = static_cast<BYTE>(iCreateBodyType);
                r->m_byClass = static_cast<BYTE>(iCreateJob);
                r->m_byBodyModel = static_cast<BYTE>(iCreateBodySet);
                r->m_byHelmetChosen = static_cast<BYTE>(iCreateHelmet);
                r->m_byHeadModel = static_cast<BYTE>(iCreateHead);
                r->m_byHeadColor = static_cast<BYTE>(iCreateHeadColor);
                ReqCharCreate(iCharIndex); // leaves with the timed flush
                MessageFormat(szMsgBoxText, sizeof szMsgBoxText, 135, "");
                iReplyCode = kReplyAccepted;
                iWaitTicks = 0;
                iClientState = STATE_CHAR_CREATE_WAIT;
            } else {
                // The choices and stats are kept; CharCreateMessageUp returns to this screen and
                // empties the name box.
                MessageFormat(szMsgBoxText, sizeof szMsgBoxText, 136, "");
                iClientState = STATE_CHAR_MESSAGE;
            }
        }
    } else if (iLobbyButton == CREATE_BUTTON_CANCEL) {
        MessageFormat(szMsgBoxText, sizeof szMsgBoxText, 137, "");
        iReplyCode = 0;
        iWaitTicks = 0;
        // Cancelling goes through the list wait rather than straight to the select screen, since
        // the slot's record has been overwritten by the creation.
        iClientState = STATE_CHAR_LIST_WAIT;
    }
    iLobbyButton = 0;
    iCreateHeldButton = 0;
}

void CharCreateMessageUp() {
    // Button 1 is the message box's own button here, not the create button that shares the number.
    if (iLobbyButton != 1) return;
    iClientState = STATE_CHAR_CREATE;
    EditBoxClear(EDIT_CHAR_NAME);
    EditBoxSetLimit(EDIT_CHAR_NAME, kNameLimit);
    aEditShowLen[EDIT_CHAR_NAME] = 0;
    EditShowBuild(EDIT_CHAR_NAME, true);
    bEditEnable = 1;
    iEditActive = EDIT_CHAR_NAME;
    // The name is gone: the create button waits for a new one.
    CharCreateReadyUpdate();
    LobbyCursorRefresh();
    LobbyClickSound();
}

void CharClassPictureDraw() {
    if (iCreateJob < 1 || iCreateJob >= kJobCount || iTexAllClass < 0) return;
    TextureCacheBind(0, iTexAllClass);
    ScreenQuadDraw(pSprNull);
    // Jobs count from 1 and cells from 0: job 3 takes its picture from x = 2 * 170.6 = 341.2. If
    // the texture rectangle cannot be set, no picture is drawn.
    if (!ScreenQuadSetUV(pSprLobbyFree, kClassPictureW, kClassPictureH, kClassCellW, kClassCellH,
                         static_cast<float>(iCreateJob - 1) * kClassCellStep, 0.0f))
        return;
    // The 170 x 384 cell becomes 255 x 576, a factor of 1.5 both ways, so the picture keeps its
    // proportions.
    ScreenQuadSetRect(pSprLobbyFree, kClassShownX, kClassShownY, kClassShownW, kClassShownH);
    ScreenQuadDraw(pSprLobbyFree);
}

void CharCreateDraw() {
    const CharacterRecord* r = CharSlotSelected();
    const int sex = SexOf(r);
    ScreenQuadDraw(pSprNull);
    ScreenQuadDraw(pSprCharPanel2);
    if (iCreateBodyType >= 0 && iCreateBodyType < kBodyTypeLabels)
        ScreenQuadDraw(aSprBodyType[iCreateBodyType]);
    OptionLabelsDraw(sex);
    if (sex == 1) ScreenQuadDraw(pSprSex1);
    if (sex == 2) ScreenQuadDraw(pSprSex2);
    HeldButtonDraw();
    if (iCreateJob > 0) {
        // CharPreviewDraw sends its vertices straight to the device and leaves the vertex format
        // to its caller.
        lpDev->SetVertexShader(kFvfScreenVertex);
        ScreenQuadDraw(pSprNull);
        // The last value is the helmet: 0 shows the bare head, whatever iCreateHelmet holds.
        CharPreviewDraw(CharPreviewLooks{iCreateBodySet, iCreateHead, iCreateHeadColor, 0},
                        kPreviewAt.x, kPreviewAt.y);
    }
    TextsDraw(r);
}
