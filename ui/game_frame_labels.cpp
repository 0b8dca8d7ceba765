// The texts and gauges the game frame draws over the world: ground-item labels, the actors'
// names and speech balloons, the emotion icons, the label of the thing under the cursor, the
// health and cast bars with the shop marks, and the target indicator. Names, item names and
// speech come from the servers: they are read within their fields and drawn as plain text.
#include "ui/game_frame.h"

#include "engine/engine.h"

#include "engine/camera.h"
#include "engine/text_renderer.h"
#include "engine/texture_cache.h"
#include "shell/gameinit.h"
#include "shell/shell.h"
#include "ui/interface_sprites.h"
#include "ui/window_manager.h"
#include "world/cursor_pick.h"
#include "world/ground_item.h"
#include "world/world.h"

#include <cstdio>
#include <cstring>

// Draws the screen-space texts and gauges tied to things in the world, working from this frame's
// draw lists of actors and ground items. GameFrameWorldTexts runs the passes in a fixed order
// after GameFrameScreenStates has set the render states, and each pass projects a world position
// to pixels and offsets its picture from there. Slots are looked up again in every pass, and a
// record that is absent or no longer in use is skipped. The drawing calls go through the
// stGameFrameCalls table, while the label, balloon box and percentage helpers at the top only
// compute.
const COLORREF aItemNameColor[kItemNameColors] = {0xFAFAFA, 0xFA9696, 0xFA64FA, 0x64FA64, 0x64FAFA};

// A grade outside the table takes the first colour, so a raw byte from an item block can be passed
// in unchecked.
COLORREF ItemNameColor(int grade) {
    return grade >= 0 && grade < kItemNameColors ? aItemNameColor[grade] : aItemNameColor[0];
}

// The block holds the count in byte 4 and the name from byte 8, which may fill its field with no
// terminator. A name "Apple" with count 3 gives "Applex3". The out buffer must have room for
// kGroundItemLabelBytes.
void GroundItemLabel(const BYTE* itemBlock, char* out) {
    char name[kGroundItemNameBytes + 1];
    const char* field = reinterpret_cast<const char*>(itemBlock + 8);
    const size_t n = strnlen(field, kGroundItemNameBytes);
    memcpy(name, field, n);
    name[n] = 0;
    snprintf(out, kGroundItemLabelBytes, "%sx%d", name, static_cast<int>(itemBlock[4]));
}

BalloonBox BalloonBoxPlace(int x, int y, int speechLen, int speechLines, int charWidth,
                           int charHeight) {
    // Text of several lines gets a fixed half width of 15 characters; a single line is measured by
    // its length. With 7 bytes at 6 pixels each, half is 21, so x = 100 gives a box from 79 to
    // 121.
    const int half =
        speechLines > 1 ? 15 * charWidth : static_cast<int>(speechLen * 0.5f * charWidth);
    BalloonBox b{x - half, y - charHeight * speechLines, x + half, y};
    // A box past an edge is shifted, not cut: the opposite side moves by the same amount, so width
    // and height survive. The left and top edges are tested first and win if the box is larger
    // than the area.
    if (b.left < kLabelLeft) {
        b.right += kLabelLeft - b.left;
        b.left = kLabelLeft;
    } else if (b.right > kLabelRight) {
        b.left -= b.right - kLabelRight;
        b.right = kLabelRight;
    }
    if (b.top <= kLabelTop) {
        b.bottom += kLabelTop - b.top;
        b.top = kLabelTop;
    } else if (b.bottom > kLabelBottom) {
        b.top -= b.bottom - kLabelBottom;
        b.bottom = kLabelBottom;
    }
    return b;
}

float ActorHpPercent(int hp, int hpMax) {
    // This test comes first, so a full or overfull actor reads 100 without a division, and 0 of 0
    // counts as full. Below it, 30 of 120 gives 25, and a negative hp ends at 0.
    if (hp >= hpMax) return 100.0f;
    if (hpMax <= 0) return 0.0f;
    const float p = static_cast<float>(hp) / static_cast<float>(hpMax) * 100.0f;
    return p > 0.0f ? p : 0.0f;
}

namespace {

constexpr int kItemLabelDrop = 24;  // a ground item's label below its point
constexpr int kPickedItemLift = 48; // the picked item's label above it
constexpr int kBalloonLift = 10;    // a balloon's box above the head anchor
constexpr int kHpFrameDx = -25, kHpFillDx = -22, kHpFillDy = 2;
constexpr int kShopMarkDy = -9;
constexpr int kTargetIconDx = -16, kTargetItemDy = -32, kTargetMonsterDy = -48;
constexpr DWORD kOpaque = 255;

const GameFrameCalls& Calls() {
    return stGameFrameCalls;
}

struct ScreenPoint {
    int x, y;
};
// A world point on the screen, in whole pixels.
ScreenPoint Project(const D3DXVECTOR3& v) {
    float x = 0.0f, y = 0.0f;
    CameraWorldToScreen(&v, &x, &y);
    // The casts drop the fraction toward zero, so texts and sprites sit on whole pixels.
    return {static_cast<int>(x), static_cast<int>(y)};
}

// A fixed field of a record read up to its size, terminated whether or not it was.
template <size_t N> struct FieldText {
    char text[N + 1];
    explicit FieldText(const char (&field)[N]) {
        const size_t n = strnlen(field, N);
        memcpy(text, field, n);
        text[n] = 0;
    }
};

// A text centred on x by whole characters (its length halved first), in outline style.
void Centred(const char* text, int x, int y, COLORREF colour) {
    if (!text[0]) return;
    const int len = static_cast<int>(strlen(text));
    // The integer halving keeps the shift a whole number of characters: 7 characters of 6 pixels
    // move left by 18, not 21.
    Calls().m_pTextDraw(TEXT_OUTLINE, x - (len / 2) * iCharWidth, y, kOpaque, colour, dwEdgeColor,
                        text);
}

void GroundItemLabels() {
    if (iLabelMode != 2) return;
    char label[kGroundItemLabelBytes];
    // The count is also held to the list's room, so a larger count cannot read past the array.
    for (int i = 0; i < iGroundItemDrawNum && i < kGroundItemDrawListRoom; ++i) {
        const GroundItemRecord* g = GroundItemAt(aGroundItemDrawList[i].m_iIndex);
        if (!g || g->m_bUsed != 1) continue;
        GroundItemLabel(g->m_Item, label);
        const ScreenPoint p = Project(g->m_vPos);
        Centred(label, p.x, p.y + kItemLabelDrop, ItemNameColor(g->m_Item[5]));
    }
}

COLORREF GuildColour(int team) {
    if (team == 2) return kNameGuildTeam2;
    if (team == 3) return kNameGuildTeam3;
    return kNameGuild;
}

// Draws up to four rows below the foot point: name, sub name, guild, alliance. Each row has a
// fixed place, so an actor without a guild but with an alliance leaves the third row blank.
void NameLabel(const ActorRecord& a) {
    COLORREF colour;
    switch (a.m_iKind) {
    case ACTOR_MONSTER:
        colour = kNameMonster;
        break;
    case ACTOR_NPC:
        colour = kNameNpc;
        break;
    case ACTOR_PLAYER:
        colour = kNamePlayer;
        break;
    default:
        return;
    }
    ScreenPoint p = Project(a.m_vFoot);
    p.y += kNameLabelDrop;
    // Only the anchor point is clamped to the label area; a long name or the lower rows can still
    // reach beyond it.
    p.x = p.x < kLabelLeft ? kLabelLeft : p.x > kLabelRight ? kLabelRight : p.x;
    p.y = p.y < kLabelTop ? kLabelTop : p.y > kLabelBottom ? kLabelBottom : p.y;
    const int y = p.y - iCharHeight;
    Centred(FieldText(a.m_szName).text, p.x, y, colour);
    if (a.m_iKind != ACTOR_PLAYER) return;
    Centred(FieldText(a.m_szSubName).text, p.x, y + kNameLineStep, kNameSub);
    // An id below kNoGuild means membership; the alliance id is tested against the same limit.
    if (a.m_iGuildId < kNoGuild)
        Centred(FieldText(a.m_szGuildName).text, p.x, y + 2 * kNameLineStep,
                GuildColour(a.m_iTeam));
    if (a.m_iAllianceId < kNoGuild)
        Centred(FieldText(a.m_szAllianceName).text, p.x, y + 3 * kNameLineStep, kNameAlliance);
}

void SpeechBalloon(const ActorRecord& a) {
    ScreenPoint p = Project(a.m_vHead);
    p.y -= kBalloonLift;
    const BalloonBox b =
        BalloonBoxPlace(p.x, p.y, a.m_iSpeechLen, a.m_iSpeechLines, iCharWidth, iCharHeight);
    if (pSprBalloon) {
        // The balloon sprite is shared, so its corners must be set again before each draw. The
        // background goes down before the text, which would otherwise be covered.
        ScreenQuadSetCorners(pSprBalloon, static_cast<float>(b.left - kBalloonMargin),
                             static_cast<float>(b.top - kBalloonMargin),
                             static_cast<float>(b.right + kBalloonMargin),
                             static_cast<float>(b.bottom + kBalloonMargin));
        Calls().m_pQuadDraw(pSprBalloon);
    }
    Calls().m_pTextDrawWrapped(TEXT_SHADOW, b.left, b.top, kOpaque, dwTextColorB, dwEdgeColor,
                               kBalloonWrapBytes, kBalloonWrapLines, FieldText(a.m_szSpeech).text);
}

// Step 15.
void ActorLabels() {
    for (int i = 0; i < iActorDrawNum && i < kActorDrawListRoom; ++i) {
        const ActorRecord* a = ActorAt(aActorDrawList[i].m_iIndex);
        if (!a || a->m_bUsed != 1) continue;
        // Names need label mode 2 and a living actor, while speech shows in any mode and also for
        // the dead.
        if (iLabelMode == 2 && a->m_bDead == 0) NameLabel(*a);
        if (a->m_iSpeechTime > 0) SpeechBalloon(*a);
    }
}

// Step 16.
void EmotionIcons(IDirect3DDevice8* dev) {
    dev->SetVertexShader(kFvfSpriteVertex);
    dev->SetRenderState(D3DRS_COLORVERTEX, TRUE);
    int bound = -1; // -1 not yet, 0 failed, 1 bound
    for (int i = 0; i < iActorDrawNum && i < kActorDrawListRoom; ++i) {
        const ActorRecord* a = ActorAt(aActorDrawList[i].m_iIndex);
        if (!a || a->m_iEmotion <= 0) continue;
        for (int t = 0; t < kEmotionTracks; ++t) {
            if (a->m_bEmotionQuadOn[t] != 1) continue;
            // The atlas is bound only when the first lit quad turns up, and a failed bind is not
            // tried again in this pass.
            if (bound < 0) bound = Calls().m_pTextureBind(0, iTexEmotion) == 1 ? 1 : 0;
            if (bound == 1) Calls().m_pWorldQuad(a->m_EmotionQuad[t]);
        }
    }
}

// Step 17, in any label mode.
void PickedLabel() {
    char label[kGroundItemLabelBytes];
    if (iCursorKind == CURSOR_GROUND_ITEM) {
        // iPickedSlot indexes the ground items or the actors depending on iCursorKind, so the kind
        // must be checked before the lookup.
        const GroundItemRecord* g = GroundItemAt(iPickedSlot);
        if (!g || g->m_bUsed != 1) return;
        GroundItemLabel(g->m_Item, label);
        const ScreenPoint p = Project(g->m_vPos);
        Centred(label, p.x, p.y - kPickedItemLift, ItemNameColor(g->m_Item[5]));
    } else if (iCursorKind == CURSOR_MONSTER || iCursorKind == CURSOR_PLAYER ||
               iCursorKind == CURSOR_NPC) {
        const ActorRecord* a = ActorAt(iPickedSlot);
        if (!a || a->m_bUsed != 1) return;
        const ScreenPoint p = Project(a->m_vHead);
        Centred(FieldText(a->m_szName).text, p.x, p.y, dwTextColor);
    }
}

// The interface atlas bound and pSprNull drawn before the first sprite of the bars, once.
struct AtlasOnce {
    int state = -1; // -1 not yet, 0 failed, 1 bound
    bool Ready() {
        if (state < 0) {
            state = Calls().m_pTextureBind(0, iTexInterface) == 1 ? 1 : 0;
            if (state == 1) Calls().m_pQuadDraw(pSprNull);
        }
        return state == 1;
    }
};

// The point is the anchor, not the frame's corner: for (200, 300) the frame goes to (175, 300) and
// the fill to (178, 302). Either sprite may be null and is then left out.
void Gauge(ScreenQuad* frame, ScreenQuad* fill, ScreenPoint p, float percent) {
    if (frame)
        Calls().m_pQuadDrawAt(frame, static_cast<float>(p.x + kHpFrameDx), static_cast<float>(p.y));
    if (!fill) return;
    ScreenQuadSetPos(fill, static_cast<float>(p.x + kHpFillDx),
                     static_cast<float>(p.y + kHpFillDy));
    Calls().m_pQuadDrawGauge(fill, percent);
}

ScreenQuad* HpFill(const ActorRecord& a, int slot) {
    switch (a.m_iKind) {
    case ACTOR_PLAYER:
        return slot == wOwnActorSlot ? pSprHpBar1 : pSprHpBar2;
    case ACTOR_MONSTER:
        return pSprHpBar3;
    default:
        return nullptr; // a non-player character shows the empty frame
    }
}

// Step 18.
void ActorBars(IDirect3DDevice8* dev) {
    dev->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    dev->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    // EmotionIcons left the world sprite format set; the bars here and the target picture after
    // them need screen vertices again.
    dev->SetVertexShader(kFvfScreenVertex);
    TextureCacheResetBind();
    AtlasOnce atlas;
    // A monster as target turns on the bars of all listed actors flagged m_bShowHp, not just that
    // of the target.
    const bool hpShown = iLabelMode == 1 || iLabelMode == 2 || iTargetKind == CURSOR_MONSTER;
    for (int i = 0; i < iActorDrawNum && i < kActorDrawListRoom; ++i) {
        const int slot = aActorDrawList[i].m_iIndex;
        const ActorRecord* a = ActorAt(slot);
        if (!a || a->m_bUsed != 1) continue;
        // Ready stands last in the condition, so the atlas is bound only if a bar will really be
        // drawn.
        if (hpShown && a->m_bShowHp == 1 && atlas.Ready())
            Gauge(pSprHpFrame, HpFill(*a, slot), Project(a->m_vFoot),
                  ActorHpPercent(a->m_iHp, a->m_iHpMax));
        // Progress strictly between 0 and the total also proves the total positive, so the
        // division is sound; 1.5 of 6 fills 25 percent. The cast bar hangs at the head and the
        // health bar at the foot.
        if (a->m_fCastDone > 0.0f && a->m_fCastDone < a->m_fCastTotal && atlas.Ready())
            Gauge(pSprHpFrame, pSprHpBar4, Project(a->m_vHead),
                  a->m_fCastDone / a->m_fCastTotal * 100.0f);
        if (a->m_bShopOpen != 0 && atlas.Ready() && pSprTargetMark) {
            const ScreenPoint p = Project(a->m_vHead);
            Calls().m_pQuadDrawAt(pSprTargetMark, static_cast<float>(p.x),
                                  static_cast<float>(p.y + kShopMarkDy));
        }
    }
}

// Step 19: the cursor's target picture over the ground item or the monster last chosen.
void TargetIndicator() {
    if (iTargetSlot == -1) return;
    ScreenPoint p;
    int dy;
    if (iTargetKind == CURSOR_GROUND_ITEM) {
        const GroundItemRecord* g = GroundItemAt(iTargetSlot);
        // A target that has left the world keeps its slot number here, so the used flag is what
        // hides the picture.
        if (!g || g->m_bUsed != 1) return;
        p = Project(g->m_vPos);
        dy = kTargetItemDy;
    } else if (iTargetKind == CURSOR_MONSTER) {
        const ActorRecord* a = ActorAt(iTargetSlot);
        if (!a || a->m_bUsed != 1) return;
        p = Project(a->m_vHead);
        dy = kTargetMonsterDy;
    } else {
        return;
    }
    if (Calls().m_pTextureBind(0, iTexMouse) != 1) return;
    Calls().m_pQuadDraw(pSprNull);
    if (ScreenQuad* image = aSprCursor[kCursorTarget][CURSOR_IMAGE])
        Calls().m_pQuadDrawAt(image, static_cast<float>(p.x + kTargetIconDx),
                              static_cast<float>(p.y + dy));
}

} // namespace

void GameFrameScreenStates() {
    IDirect3DDevice8* dev = lpDev;
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    // At stage 0 the current colour is the diffuse colour, so texels are tinted by the vertex
    // colour. Alpha is multiplied the same way, which lets a sprite's own alpha fade it.
    dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    dev->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    dev->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE);
    Calls().m_pTextureBind(0, iTexExtEffect);
    dev->SetMaterial(&stInterfaceMaterial);
    dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    dev->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev->SetVertexShader(kFvfScreenVertex);
}

// The order matters: TargetIndicator sets no vertex format of its own and relies on the one
// ActorBars has just restored.
void GameFrameWorldTexts() {
    IDirect3DDevice8* dev = lpDev;
    GameFrameScreenStates();
    GroundItemLabels();
    ActorLabels();
    EmotionIcons(dev);
    PickedLabel();
    ActorBars(dev);
    TargetIndicator();
}
