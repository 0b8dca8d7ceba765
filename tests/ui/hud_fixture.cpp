// The heads-up display tests' fixture.
#include "tests/ui/hud_fixture.h"

#include "engine/engine.h"
#include "net/player_state.h"
#include "shell/gameinit.h"
#include "ui/chat.h"
#include "ui/edit_box.h"
#include "ui/hud.h"
#include "ui/interface_sprites.h"
#include "ui/ui_state.h"
#include "ui/window_manager.h"
#include "world/actor.h"
#include "world/follow_camera.h"
#include "world/map.h"

#include <cstring>
#include <map>

// Static because the recorder functions below are plain function pointers with no test object to
// write to. It outlives a single test, so SetUp empties it.
std::vector<HudDrawn> HudTest::drawn_;
bool HudTest::bindFails_;

namespace {

// Keyed by the quad's address, so the entries hold only while the interface sprites exist: SetUp
// fills the map after creating them and TearDown clears it after deleting them.
std::map<const ScreenQuad*, std::string> gNames;

// A quad that is not in the sprite table is still recorded, under "?", so its draw is not lost
// from the list.
std::string NameOf(const ScreenQuad* q) {
    auto it = gNames.find(q);
    return it == gNames.end() ? "?" : it->second;
}

// The alpha is the top byte of corner 0's colour, so 0x5FFFFFFF gives 95. The other corners are
// not looked at.
HudDrawn Sprite(const ScreenQuad* q) {
    HudDrawn d;
    d.what = NameOf(q);
    d.alpha = q->m_stCorner[0].color >> 24;
    d.w = q->m_fWidth, d.h = q->m_fHeight;
    return d;
}

void RecordDraw(ScreenQuad* q) {
    HudDrawn d = Sprite(q);
    d.x = q->m_stCorner[1].x, d.y = q->m_stCorner[1].y; // the top-left corner
    // Corner 2 is the one opposite corner 1, so the difference is the size really drawn. It
    // replaces the nominal size from Sprite, which would be wrong for a stretched quad.
    d.w = q->m_stCorner[2].x - d.x, d.h = q->m_stCorner[2].y - d.y;
    HudTest::drawn_.push_back(d);
}
void RecordDrawAt(ScreenQuad* q, float x, float y) {
    HudDrawn d = Sprite(q);
    d.x = x, d.y = y;
    HudTest::drawn_.push_back(d);
}
void RecordGauge(ScreenQuad* q, float percent) {
    HudDrawn d = Sprite(q);
    d.x = q->m_fX, d.y = q->m_fY;
    // Only the filled part counts as the width: a quad 80 wide at 50 percent is recorded as 40.
    d.w = q->m_fWidth * percent * 0.01f;
    d.percent = percent;
    HudTest::drawn_.push_back(d);
}
void RecordRotated(ScreenQuad* q, float angle, float x, float y) {
    HudDrawn d = Sprite(q);
    d.x = x, d.y = y, d.angle = angle;
    HudTest::drawn_.push_back(d);
}
int RecordText(DWORD style, int x, int y, DWORD alpha, COLORREF text, COLORREF edge,
               const char* s) {
    HudDrawn d;
    d.what = "text";
    d.style = style, d.x = static_cast<float>(x), d.y = static_cast<float>(y), d.alpha = alpha;
    d.color = text, d.edge = edge, d.text = s;
    HudTest::drawn_.push_back(d);
    return 0;
}
int RecordBind(int stage, int slot) {
    HudDrawn d;
    d.what = "bind";
    // HudDrawn has no field for the texture stage, so a bind carries it in x.
    d.x = static_cast<float>(stage), d.slot = slot;
    HudTest::drawn_.push_back(d);
    // Slots of 0 and above succeed even when bindFails_ is set.
    return HudTest::bindFails_ && slot < 0 ? 0 : 1;
}

} // namespace

void HudTest::SetUp() {
    lpDev = nullptr; // no device: nothing is really drawn
    ASSERT_EQ(InterfaceSpritesCreate(), 1u);
    gNames.clear();
    // The table holds the address of each sprite pointer, so it can be read only after
    // InterfaceSpritesCreate has filled those pointers. An index below 0 marks a single sprite,
    // which gets no bracketed number.
    for (const InterfaceSpriteRect& r : aInterfaceSpriteRect) {
        std::string name = r.m_szName;
        if (r.m_iIndex >= 0) name += "[" + std::to_string(r.m_iIndex) + "]";
        gNames[*r.m_ppSprite] = name;
    }
    // The initialiser is positional: the recorders must stand in the order of the struct's
    // members.
    stHudDrawCalls = {RecordDraw, RecordDrawAt, RecordGauge, RecordRotated, RecordText, RecordBind};
    drawn_.clear();
    bindFails_ = false;

    pActorTable = static_cast<ActorRecord*>(GlobalAlloc(GMEM_ZEROINIT, kActorTableBytes));
    ASSERT_NE(pActorTable, nullptr);
    // A test starts without an own actor and calls Own() when it needs one.
    NoOwnActor();
    fHpPercent = fMpPercent = fStPercent = fExpPercent = 0;
    fHpTrail = fMpTrail = fStTrail = 0;

    RingClear();
    EditBoxInit();
    memset(szEditShow, 0, sizeof szEditShow);
    memset(aEditShowLen, 0, sizeof aEditShowLen);
    bEditEnable = 0;
    iEditActive = EDIT_CHAT;
    for (WindowRecord& w : aWindow)
        w.m_bOpen = 0;

    iRaidaMapMode = 3;
    iMinimapTex = 4;
    iTexInterface = 1;
    iTexSystemIme = 2;
    iMapPointCount = 0;
    memset(&stParty, 0, sizeof stParty);
    fOwnFacing = 0;
    vCameraTarget = D3DXVECTOR3(0, 0, 0);
    iMapCellsH = 256;
    fMiniMapX = 630.5f, fMiniMapY = 19.5f;
    // 256 cells span 149 pixels of minimap, so cell 128 lies 74.5 pixels in.
    fMapToMinimap = 149.0f / 256.0f;

    dwImeFlags = 0;
    memset(szImeComp, 0, sizeof szImeComp);
    memset(aImeCompAttr, 0, sizeof aImeCompAttr);
    memset(szImeCandLine, 0, sizeof szImeCandLine);

    dwTextColor = dwTextColorB = 0xFAFAFA;
    dwEdgeColor = 0x143228;
}

void HudTest::TearDown() {
    stHudDrawCalls = kHudDrawCallsDevice;
    InterfaceSpritesDelete();
    gNames.clear();
    GlobalFree(pActorTable);
    pActorTable = nullptr;
    // The table pointer is already null here, so this resets just the slot and the id and skips
    // the memset.
    NoOwnActor();
    iRaidaMapMode = 2;
    iMinimapTex = -1;
    iTexInterface = iTexSystemIme = -1;
    iMapCellsH = 0;
    memset(&stParty, 0, sizeof stParty);
    dwImeFlags = 0;
    bEditEnable = 0;
    iChatShowLines = kChatShowLinesMin;
}

void HudTest::RingClear() {
    memset(aChatLine, 0, sizeof aChatLine);
    iChatWrite = iChatOldest = iChatView = iChatLineCount = iChatThumb = 0;
    fChatScrollRatio = 0;
    iChatShowLines = kChatShowLinesMin;
}

// Returns copies, so the result stays valid after Reset or another HudDraw.
std::vector<HudDrawn> HudTest::Of(const std::string& what) {
    std::vector<HudDrawn> out;
    for (const HudDrawn& d : drawn_)
        if (d.what == what) out.push_back(d);
    return out;
}

// The pointer leads into drawn_, so it must not be used after a Reset or a further draw. Comparing
// floats exactly works because RecordText converted them from whole numbers.
const HudDrawn* HudTest::TextAt(int x, int y) {
    for (const HudDrawn& d : drawn_)
        if (d.what == "text" && d.x == static_cast<float>(x) && d.y == static_cast<float>(y))
            return &d;
    return nullptr;
}

std::vector<std::string> HudTest::Texts() {
    std::vector<std::string> out;
    for (const HudDrawn& d : drawn_)
        if (d.what == "text") out.push_back(d.text);
    return out;
}

ActorRecord& HudTest::Own() {
    ActorRecord& own = pActorTable[1];
    // The record is filled only when the slot is unused, so a second call keeps the values a test
    // has set in it.
    if (!own.m_bUsed) {
        own.m_bUsed = own.m_bPresent = 1;
        own.m_iId = kHudTestOwnId;
        own.m_iKind = ACTOR_PLAYER;
        own.m_iLevel = 1;
    }
    wOwnActorSlot = 1;
    wOwnActorId = kHudTestOwnId;
    return own;
}

void HudTest::NoOwnActor() {
    wOwnActorSlot = kActorNone;
    wOwnActorId = kNoActorId;
    // Zeroing the record clears m_bUsed, which makes the next Own() fill it afresh.
    if (pActorTable) memset(&pActorTable[1], 0, sizeof(ActorRecord));
}
