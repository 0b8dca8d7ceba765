// The game frame renderer through a draw spy: every world quad, bind, screen sprite and text of
// a frame and the passes of the other parts it calls are recorded instead of drawn (the
// states still go to a software device). The camera is the identity, so a world point
// (x, y) lands on the screen at ((x + 1) x 400, (1 - y) x 300): each test puts its actors'
// anchors where it wants them on the screen.
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/snapshot.h"
#include "engine/text_renderer.h"
#include "engine/texture_cache.h"
#include "net/player_state.h"
#include "platform/testing.h"
#include "shell/gameinit.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "tests/support/d3d_fixture.h"
#include "tests/support/registry_fixture.h"
#include "ui/chat.h"
#include "ui/game_frame.h"
#include "ui/interface_sprites.h"
#include "ui/lobby.h"
#include "ui/ui.h"
#include "ui/ui_state.h"
#include "ui/window_manager.h"
#include "world/cursor_pick.h"
#include "world/follow_camera.h"
#include "world/ground_item.h"
#include "world/item_icon_grid.h"
#include "world/map_environment.h"
#include "world/projectile.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// ---- The spy -------------------------------------------------------------------------------
struct Drawn {
    // An open string rather than an enum, so the helpers select records by comparing or
    // prefix-matching it. Sprites that SetUp did not name come out as "sprite?", which keeps them
    // visible in a failing comparison instead of dropping them.
    std::string what; // "world", "bind", "text", "wrapped", "pass <name>", or a sprite's name
    // Identity of the quad or sprite that was passed in. OfQuad compares this address only, so it
    // works the same for world quads and screen sprites; binds, texts and passes leave it null.
    // The contents behind it may have changed since the draw, which is why sizes and alpha are
    // copied into fields of their own.
    const void* ptr = nullptr;
    int slot = -99; // a bind's slot; for a world quad the slot bound when it was drawn
    // For sprites these are pixels as the renderer passed or stored them. World quads leave them
    // at 0, because SpyWorld records no position. A percent of -1 marks a draw that did not go
    // through the gauge call.
    float x = 0, y = 0, w = 0, h = 0, percent = -1;
    DWORD alpha = 0, style = 0, maxBytes = 0, maxLines = 0;
    COLORREF colour = 0, edge = 0;
    std::string text;
    float srcX = 0, srcY = 0; // a sprite's source rectangle
};
// The calls of one frame in the order they were made; the order tests depend on nothing being
// sorted or merged here. Frame empties it before rendering, and a test that calls the renderer in
// another way has to empty it itself.
std::vector<Drawn> gDrawn;
// Sprite names keyed by object address. SetUp rebuilds the map for each test, because TearDown
// deletes the interface sprites and a later test may get other objects at the same addresses.
std::map<const void*, std::string> gNames;
// The slot of the latest bind, copied into each world quad as it is drawn. The start value -99
// differs from the -1 of a texture that did not load, so a quad drawn before any bind of the frame
// can be told from one drawn after a bind of -1.
int gBound = -99;
// Optional work for the windows pass. When empty, the pass is only noted; a test sets it to the
// real painter when it wants the effects of drawing windows, such as their changing brightness.
// The snapshot hook below works in the same way.
std::function<void()> gWindowsDraw;
std::function<void(DWORD)> gSnapshotDraw;

// Copies what the sprite holds at the moment of the call. The renderer changes shared sprites
// between draws: a dragged icon is drawn see-through and then set opaque again, and the balloon
// picture is resized for the banner. Reading the sprite after the frame would give only the last
// state. Alpha is the top byte of the first corner's colour.
Drawn SpriteDraw(const ScreenQuad* q) {
    Drawn d;
    auto it = gNames.find(q);
    d.what = it == gNames.end() ? "sprite?" : it->second;
    d.ptr = q;
    d.alpha = q->m_stCorner[0].color >> 24;
    d.w = q->m_fWidth, d.h = q->m_fHeight;
    d.srcX = q->m_fSrcX, d.srcY = q->m_fSrcY;
    return d;
}
void SpyWorld(const SpriteVertex* quad) {
    Drawn d;
    d.what = "world";
    d.ptr = quad;
    d.slot = gBound;
    gDrawn.push_back(d);
}
// Notes a bind even when it fails, and then still moves gBound to the failed slot. The return
// value imitates success for slots from 0 on and failure for negative ones, so setting a texture
// variable to -1 in a test takes the renderer down its path for a missing texture.
int SpyBind(int, int slot) {
    Drawn d;
    d.what = "bind";
    d.slot = slot;
    gDrawn.push_back(d);
    gBound = slot;
    return slot >= 0 ? 1 : 0;
}
// This call carries no position, so the one stored in the sprite is where it lands. SpyDrawAt
// takes the position from its arguments instead and leaves the sprite's own out of the record.
void SpyDraw(ScreenQuad* q) {
    Drawn d = SpriteDraw(q);
    d.x = q->m_fX, d.y = q->m_fY;
    gDrawn.push_back(d);
}
void SpyDrawAt(ScreenQuad* q, float x, float y) {
    Drawn d = SpriteDraw(q);
    d.x = x, d.y = y;
    gDrawn.push_back(d);
}
// Placed like SpyDraw, by the sprite's own position, with the fill percentage kept as the float
// that was passed so that tests can check fractions.
void SpyGauge(ScreenQuad* q, float percent) {
    Drawn d = SpriteDraw(q);
    d.x = q->m_fX, d.y = q->m_fY, d.percent = percent;
    gDrawn.push_back(d);
}
// The text is copied into the record, so the caller may build it in a buffer that it reuses for
// the next label. The text must not be null, since a std::string is made from it. Positions are
// whole pixels and survive the conversion to float exactly.
int SpyText(DWORD style, int x, int y, DWORD alpha, COLORREF colour, COLORREF edge,
            const char* text) {
    Drawn d;
    d.what = "text";
    d.style = style, d.x = static_cast<float>(x), d.y = static_cast<float>(y), d.alpha = alpha;
    d.colour = colour, d.edge = edge, d.text = text;
    gDrawn.push_back(d);
    return 0;
}
// Records through SpyText and then relabels that newest record, so the two kinds of text share
// their fields. It has to touch gDrawn.back() right after the call, before anything else is
// appended.
int SpyWrapped(DWORD style, int x, int y, DWORD alpha, COLORREF colour, COLORREF edge,
               DWORD maxBytes, DWORD maxLines, const char* text) {
    SpyText(style, x, y, alpha, colour, edge, text);
    gDrawn.back().what = "wrapped";
    gDrawn.back().maxBytes = maxBytes, gDrawn.back().maxLines = maxLines;
    return 0;
}
// The pass calls take no arguments, so one shared function could not tell which pass it stands
// for. Making the name a template argument yields a separate plain function for each name, which
// fits a function pointer where a lambda with a capture would not.
template <const char* Name> void SpyPass() {
    Drawn d;
    d.what = std::string("pass ") + Name;
    gDrawn.push_back(d);
}
// These are named arrays because a string literal cannot be a template argument, while an array
// with static storage can. The text is what Passes returns once the "pass " prefix is cut off.
constexpr char kFloor[] = "floor", kLayer[] = "layer", kAlpha[] = "alpha", kWater[] = "water",
               kParticles[] = "particles", kNumbers[] = "numbers", kMinimap[] = "minimap",
               kWindows[] = "windows", kHud[] = "hud", kIcons[] = "icons", kIme[] = "ime";
// The pass is noted before the hook runs, so whatever the hook draws comes after "pass windows" in
// gDrawn.
void SpyWindows() {
    SpyPass<kWindows>();
    if (gWindowsDraw) gWindowsDraw();
}
// Keeps the alpha the renderer decided on, after any limiting, and hands the same value to the
// hook. That lets the fade test check both the number and the pixels that result from it.
void SpySnapshot(DWORD alpha) {
    Drawn d;
    d.what = "pass snapshot";
    d.alpha = alpha;
    gDrawn.push_back(d);
    if (gSnapshotDraw) gSnapshotDraw(alpha);
}
// Filled by position, so the order must follow the members of GameFrameCalls. Many entries share
// the type of a function without arguments: swapping two of them would still compile and would
// only give passes each other's names.
const GameFrameCalls kSpy = {
    SpyWorld,          SpyBind,           SpyDraw,         SpyDrawAt,
    SpyGauge,          SpyText,           SpyWrapped,      SpyPass<kFloor>,
    SpyPass<kLayer>,   SpyPass<kAlpha>,   SpyPass<kWater>, SpyPass<kParticles>,
    SpyPass<kNumbers>, SpyPass<kMinimap>, SpyWindows,      SpyPass<kHud>,
    SpyPass<kIcons>,   SpyPass<kIme>,     SpySnapshot,
};

// Texture slots the frame binds (the spy's binds of any slot from 0 on succeed).
constexpr int kTexInterface = 1, kTexMouse = 2, kTexExt = 3, kTexItem = 4, kTexSkill = 5,
              kTexEffect = 6, kTexNpc = 7, kTexEmotion = 8, kTexArrow = 9, kTexBody = 10,
              kTexHead = 11, kTexTail = 12, kTexWeapon = 13, kTexHelmet = 14, kTexMonster = 15,
              kTexEffectSet = 16;
// Sample indices into the body, head, monster and effect set tables. SetUp gives just these
// entries a slot, apart from the weapons, so an actor made by a test needs these values for its
// parts to be drawn.
constexpr int kBody = 3, kHead = 11, kMonster = 5, kEffectSet = 4;

// The world point that lands on pixel (x, y), half a pixel in so that truncation gives (x, y).
D3DXVECTOR3 World(float x, float y) {
    // Undoes the mapping to the screen. For pixel (400, 300), x becomes 400.5 / 400 - 1 = 0.00125
    // and y becomes 1 - 300.5 / 300 = -0.00167; mapped back they give 400.5 and 300.5, which
    // truncate to 400 and 300. Without the half pixel, float rounding could land on 399.
    return D3DXVECTOR3((x + 0.5f) / 400.0f - 1.0f, 1.0f - (y + 0.5f) / 300.0f, 0.5f);
}

// Runs the real renderer against hand-filled world tables, with only its draw calls replaced. A
// test changes globals or adds actors and items, calls Frame, and reads the records back through
// Of, OfQuad, Passes and the other helpers. The globals outlive a test, so SetUp and TearDown both
// go through Rest.
class GameFrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The pixel positions expected by the tests, and the 400 and 300 in World, hold only for
        // an 800 by 600 target. The screen size variables are set to the same numbers for that
        // reason.
        ASSERT_TRUE(screen.Make(800, 600, D3DFMT_X8R8G8B8));
        lpDev = screen.dev;
        iScreenWidth = 800, iScreenHeight = 600;
        RenderStatesInit();
        pCamera = CameraNew(lpDev);
        ASSERT_NE(pCamera, nullptr);
        // The sprites must exist before the names are entered, because the loop below follows each
        // table entry to the sprite's address and uses that as the key.
        ASSERT_EQ(InterfaceSpritesCreate(), 1u);
        gNames.clear();
        for (const InterfaceSpriteRect& r : aInterfaceSpriteRect) {
            std::string name = r.m_szName;
            // Entries that belong to a sprite array get their index added, as in "name[2]". A
            // negative index marks a single sprite, whose name stays as it is in the table.
            if (r.m_iIndex >= 0) name += "[" + std::to_string(r.m_iIndex) + "]";
            gNames[*r.m_ppSprite] = name;
        }
        // Cursor 5 becomes "cursor5" for its picture and "cursor5s" for its shadow. These
        // assignments run after the table loop, so a sprite that is also listed there ends up with
        // the name given here.
        for (int k = 0; k < kCursorImages; ++k)
            for (int s = 0; s < 2; ++s)
                gNames[aSprCursor[k][s]] =
                    "cursor" + std::to_string(k) + (s == CURSOR_SHADOW ? "s" : "");
        for (int i = 0; i < kItemIconSprites; ++i)
            gNames[aItemIconSprites[i]] = "itemicon" + std::to_string(i);
        // Called without GMEM_MOVEABLE, GlobalAlloc returns a usable pointer, so the result can be
        // cast directly. The zeroed memory makes every slot start as unused, which the rows that
        // pick an empty slot rely on.
        pActorTable = static_cast<ActorRecord*>(GlobalAlloc(GMEM_ZEROINIT, kActorTableBytes));
        pGroundItemTable =
            static_cast<GroundItemRecord*>(GlobalAlloc(GMEM_ZEROINIT, kGroundItemTableBytes));
        pTargetMarkers =
            static_cast<TargetMarkerRecord*>(GlobalAlloc(GMEM_ZEROINIT, kTargetMarkerBytes));
        ASSERT_TRUE(pActorTable && pGroundItemTable && pTargetMarkers);

        // Each kind of texture gets a slot number of its own, so the slot recorded with a quad is
        // enough to tell which texture the renderer chose for it.
        iTexInterface = kTexInterface, iTexMouse = kTexMouse, iTexExtEffect = kTexExt;
        iTexItem = kTexItem, iTexSkill = kTexSkill, iTexEffect = kTexEffect, iTexNpc = kTexNpc;
        iTexEmotion = kTexEmotion, iTexArrow = kTexArrow, iTexHelmet = kTexHelmet;
        iTexBody[kBody] = kTexBody, iTexHead[kHead] = kTexHead, iTexTail[kHead] = kTexTail;
        // Every weapon shares one slot. Tests can see that a weapon texture was bound, but not
        // which weapon it belongs to.
        for (int& t : iTexWeapon)
            t = kTexWeapon;
        iTexMonster[kMonster] = kTexMonster;
        iEffectSetTex[kEffectSet] = kTexEffectSet;
        // Expected text positions are built from these: a label is moved left by 6 pixels for each
        // character in half its length, and balloon lines are 12 pixels high.
        iCharWidth = 6, iCharHeight = 12;
        dwTextColor = dwTextColorB = 0xFAFAFA;
        dwEdgeColor = 0x143228;
        // The frame clears to this colour. It differs from the colour the state test paints
        // beforehand, so one pixel shows whether the clear took place.
        dwFogColor = 0xFF204060;

        // Installed only now, when the device, sprites and tables exist. The log, the bound slot
        // and both hooks are reset with it, so nothing carries over from a test that ended early.
        stGameFrameCalls = kSpy;
        gDrawn.clear();
        gBound = -99;
        gWindowsDraw = nullptr;
        gSnapshotDraw = nullptr;
        WindowLayoutLoad();
        WindowListReset();
        iClientState = STATE_PLAY;
        Rest();
    }

    // Everything the frame reads back to nothing on screen but the cursor's pointer.
    static void Rest() {
        // Static and free of allocations, so a test can also call it half way through to return to
        // a plain pointer on an empty map. It does not touch the texture slots or the contents of
        // the actor and item tables; it only empties the draw lists.
        iLabelMode = 0;
        iTargetSlot = -1, iTargetKind = 0;
        iCursorKind = CURSOR_NONE, iPickedSlot = kPickedNone;
        bCellHighlight = 0;
        iTargetMode = 0, byPickLevel = 0;
        bDragItem = 0, iDragWindow = 0, iDragIndex = 99, iLButtonHold = 0;
        // The cursor tests write their expected positions out from this point: the pointer's
        // picture lies at (100, 200) itself and its shadow at (104, 204).
        iMouseX = 100, iMouseY = 200;
        bCursorShown = 1;
        iFadeAlpha = 0;
        iBannerTime = 0;
        iRaidaMapMode = 0;
        bProjectilesActive = 0;
        memset(aProjectiles, 0, sizeof aProjectiles);
        iTargetMarkerNum = 0;
        // Actor and Item append at these counts, so they have to be zero before the first of
        // either is added.
        iActorDrawNum = iGroundItemDrawNum = iEffectDrawNum = 0;
        wOwnActorSlot = kActorNone;
        memset(&stParty, 0, sizeof stParty);
        bUseAlphaTest = 1;
    }

    // Undoes SetUp for the globals first and for the objects afterwards. GoogleTest also runs it
    // after a fatal assertion in the test body, so what is released here does not depend on the
    // test reaching its last line.
    void TearDown() override {
        Rest();
        iClientState = STATE_LOGO_LOAD;
        stGameFrameCalls = kGameFrameCallsDevice;
        gWindowsDraw = nullptr;
        gSnapshotDraw = nullptr;
        WindowListReset();
        WindowLayoutLoad();
        // -1 stands for no texture, the value on which SpyBind reports failure. These variables
        // are globals, so the made-up slot numbers would otherwise stay behind for tests that use
        // a real texture cache.
        iTexMouse = iTexInterface = iTexExtEffect = iTexItem = iTexSkill = iTexEffect = -1;
        iTexNpc = iTexEmotion = iTexArrow = iTexHelmet = -1;
        iTexBody[kBody] = iTexHead[kHead] = iTexTail[kHead] = -1;
        for (int& t : iTexWeapon)
            t = -1;
        iTexMonster[kMonster] = iEffectSetTex[kEffectSet] = -1;
        memset(aSkillEffects, 0, sizeof aSkillEffects);
        // Only the fade test creates a snapshot and it leaves the deletion to this place. It has
        // to happen while the device still exists.
        if (pSnapshot) SnapshotDelete(pSnapshot);
        pSnapshot = nullptr;
        // The three tables have different types, so the loop goes through their addresses as
        // void**. That way it can both free each block and set the global pointer itself to null.
        for (void** t :
             {reinterpret_cast<void**>(&pActorTable), reinterpret_cast<void**>(&pGroundItemTable),
              reinterpret_cast<void**>(&pTargetMarkers)}) {
            GlobalFree(*t);
            *t = nullptr;
        }
        // Sprites and camera go before the device they were set up with, and the device is freed
        // last of all.
        InterfaceSpritesDelete();
        CameraDelete(pCamera);
        pCamera = nullptr;
        lpDev = nullptr;
        screen.Free();
    }

    // An actor in the slot, on the map, listed last in the draw list, its foot anchor at the
    // pixel given and its head anchor 50 pixels above.
    ActorRecord& Actor(int slot, int kind, float x, float y) {
        // Wipes the slot and fills it anew, so adding to the same slot again starts from a clean
        // record. The draw list still grows by one each time: a loop that reuses a slot must set
        // iActorDrawNum back to 0 first, or the actor is listed twice. The list's capacity is not
        // checked.
        ActorRecord& a = pActorTable[slot];
        memset(&a, 0, sizeof a);
        a.m_bUsed = a.m_bPresent = 1;
        a.m_iKind = kind;
        a.m_vFoot = World(x, y);
        a.m_vHead = World(x, y - 50);
        // The zero left by memset would not do here. An id of 0 counts as a guild, as a row of the
        // name line test shows, so "no guild" has to be written explicitly.
        a.m_iGuildId = a.m_iAllianceId = kNoGuild;
        a.m_iCastTarget = kActorNone;
        aActorDrawList[iActorDrawNum++] = DrawListEntry{slot, 1.0f};
        return a;
    }
    // A ground item in the slot, listed, its point at the pixel given.
    GroundItemRecord& Item(int slot, float x, float y, const char* name, BYTE count, BYTE grade) {
        // Fills the raw item block: the count at byte 4, the grade at byte 5 and the name from
        // byte 8. A name as long as the field is stored without a terminator, because strnlen
        // stops at kGroundItemNameBytes, and the renderer then has to stop there too. Like Actor,
        // it appends to its draw list without a capacity check.
        GroundItemRecord& g = pGroundItemTable[slot];
        memset(&g, 0, sizeof g);
        g.m_bUsed = 1;
        g.m_vPos = World(x, y);
        memcpy(g.m_Item + 8, name, strnlen(name, kGroundItemNameBytes));
        g.m_Item[4] = count, g.m_Item[5] = grade;
        aGroundItemDrawList[iGroundItemDrawNum++] = DrawListEntry{slot, 1.0f};
        return g;
    }

    // Resets the log and the bound slot so that a record can only stem from this one call. Results
    // read before a second Frame have to be copies, which is why the helpers below return vectors
    // by value.
    static void Frame() {
        gDrawn.clear();
        gBound = -99;
        GameFrameRender();
    }
    // Returns the matching records in drawing order, so tests may rely on index 0 being the first
    // one drawn. An empty result means the kind did not occur in the frame.
    static std::vector<Drawn> Of(const std::string& what) {
        std::vector<Drawn> out;
        for (const Drawn& d : gDrawn)
            if (d.what == what) out.push_back(d);
        return out;
    }
    static std::vector<Drawn> OfQuad(const void* ptr) {
        std::vector<Drawn> out;
        for (const Drawn& d : gDrawn)
            if (d.ptr == ptr) out.push_back(d);
        return out;
    }
    static std::vector<std::string> Texts() {
        std::vector<std::string> out;
        for (const Drawn& d : gDrawn)
            if (d.what == "text" || d.what == "wrapped") out.push_back(d.text);
        return out;
    }
    // rfind with position 0 is a test for the prefix only, and the 5 characters cut off are "pass
    // ". Names come back in calling order, with repeats kept.
    static std::vector<std::string> Passes() {
        std::vector<std::string> out;
        for (const Drawn& d : gDrawn)
            if (d.what.rfind("pass ", 0) == 0) out.push_back(d.what.substr(5));
        return out;
    }
    // The slots bound when the given world quads were drawn, in order.
    static std::vector<int> WorldSlots() {
        std::vector<int> out;
        for (const Drawn& d : gDrawn)
            if (d.what == "world") out.push_back(d.slot);
        return out;
    }
    // The sprites drawn from the mouse atlas onward (the cursor is the last thing drawn from it).
    static std::vector<Drawn> CursorDraws() {
        // Finds the last input method pass and returns what follows it, leaving out binds, the
        // empty sprite and the snapshot. If the pass is missing, the index stays -1 and the whole
        // frame is returned, so the size checks in the cursor test would notice.
        int from = -1;
        for (int i = 0; i < static_cast<int>(gDrawn.size()); ++i)
            if (gDrawn[i].what == "pass ime") from = i;
        std::vector<Drawn> out;
        for (int i = from + 1; i < static_cast<int>(gDrawn.size()); ++i)
            if (gDrawn[i].what != "bind" && gDrawn[i].what != "pSprNull" &&
                gDrawn[i].what != "pass snapshot")
                out.push_back(gDrawn[i]);
        return out;
    }

    // Both members are constructed before SetUp and destroyed after TearDown. The registry scratch
    // is therefore in place around both calls of WindowLayoutLoad.
    D3DTestDevice screen;
    RegistryScratch registry;
};

// ---- The state gate ----------------------------------------------------------------------
TEST_F(GameFrameTest, DrawsOnlyInPlayAndLeavingAndPresentsEveryTime) {
    struct Row {
        DWORD state;
        bool beginFails;
        bool drawn;
    };
    // The rows run the four states with a working scene and then with a failing one. STATE_LEAVE
    // itself draws nothing; of the leaving states only STATE_LEAVE_WAIT does. A failed BeginScene
    // keeps even the drawing states from recording anything.
    const Row rows[] = {
        {STATE_MAP_WAIT, false, false}, {STATE_PLAY, false, true},
        {STATE_LEAVE, false, false},    {STATE_LEAVE_WAIT, false, true},
        {STATE_MAP_WAIT, true, false},  {STATE_PLAY, true, false},
        {STATE_LEAVE, true, false},     {STATE_LEAVE_WAIT, true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message()
                     << "state " << r.state << (r.beginFails ? ", no scene" : ""));
        // A known colour that is not the fog colour. If a state that must not draw cleared the
        // target all the same, the comparison with the earlier pixels would show it.
        screen.dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF112233, 1.0f, 0);
        const std::vector<DWORD> before = screen.Pixels();
        const unsigned presents = TestD3DPresentCount(screen.dev);
        iClientState = r.state;
        // A scene already begun makes the frame's own BeginScene fail.
        if (r.beginFails) ASSERT_EQ(screen.dev->BeginScene(), D3D_OK);
        Frame();
        // The scene opened by the test must still be open here. If the renderer ended a scene that
        // it had failed to begin, this call would no longer succeed.
        if (r.beginFails) EXPECT_EQ(screen.dev->EndScene(), D3D_OK);
        // Checked for every row, including those without drawing: exactly one present, neither
        // skipped nor doubled.
        EXPECT_EQ(TestD3DPresentCount(screen.dev), presents + 1);
        if (r.drawn) {
            EXPECT_EQ(Passes().front(), "floor");
            // The world quads go to the spy and leave no pixels, so the centre of the target still
            // shows the plain clear colour.
            EXPECT_EQ(screen.Pixel(400, 300) & 0xFFFFFF, dwFogColor & 0xFFFFFF); // the clear
        } else {
            EXPECT_TRUE(gDrawn.empty());
            EXPECT_EQ(screen.Pixels(), before);
        }
    }
}

// ---- What shows over an actor ------------------------------------------------------------
TEST_F(GameFrameTest, NamesBarsAndShopMarksByLabelModeTargetKindActorKindDeathShopAndHp) {
    const int kinds[] = {ACTOR_PLAYER, ACTOR_NPC, ACTOR_MONSTER};
    // Indexed by the actor kind, with entry 0 as filler, because the three kinds are 1, 2 and 3.
    const COLORREF nameColour[] = {0, kNamePlayer, kNameNpc, kNameMonster};
    // The health bar's fill by actor kind. An NPC has none, so with its health shown it gets the
    // frame without a fill. The first bar sprite is absent because it belongs to the own
    // character, and no actor in this test is that.
    ScreenQuad* fill[] = {nullptr, pSprHpBar2, nullptr, pSprHpBar3};
    for (int mode = 0; mode < 3; ++mode)
        for (int target : {static_cast<int>(CURSOR_NONE), static_cast<int>(CURSOR_MONSTER)})
            for (int kind : kinds)
                for (int dead = 0; dead < 2; ++dead)
                    for (int shop = 0; shop < 2; ++shop)
                        for (int hp = 0; hp < 2; ++hp) {
                            SCOPED_TRACE(testing::Message()
                                         << "mode " << mode << " target " << target << " kind "
                                         << kind << " dead " << dead << " shop " << shop << " hp "
                                         << hp);
                            // The same slot is filled again for each combination; without this the
                            // list would gain one more entry each time and the counts of 1 below
                            // would fail.
                            iActorDrawNum = 0;
                            iLabelMode = mode;
                            iTargetKind = target; // the slot stays -1: no indicator
                            ActorRecord& a = Actor(9, kind, 400, 300);
                            strcpy(a.m_szName, "Somebody");
                            a.m_bDead = dead, a.m_bShopOpen = shop, a.m_bShowHp = hp;
                            a.m_iHp = 30, a.m_iHpMax = 60;
                            Frame();
                            // Names need label mode 2 and a living actor. Bars need the actor's
                            // health flag, plus either a label mode from 1 on or a monster as the
                            // target kind. So mode 0 with a monster targeted shows a bar but no
                            // name, and death hides the name but not the bar.
                            const bool name = mode == 2 && !dead;
                            const bool bar = (mode >= 1 || target == CURSOR_MONSTER) && hp;
                            const auto names = Of("text");
                            ASSERT_EQ(names.size(), name ? 1u : 0u);
                            if (name) {
                                EXPECT_EQ(names[0].text, "Somebody");
                                EXPECT_EQ(names[0].colour, nameColour[kind]);
                                EXPECT_EQ(names[0].style, TEXT_OUTLINE);
                                EXPECT_EQ(names[0].edge, dwEdgeColor);
                            }
                            EXPECT_EQ(OfQuad(pSprHpFrame).size(), bar ? 1u : 0u);
                            for (ScreenQuad* f : {pSprHpBar1, pSprHpBar2, pSprHpBar3}) {
                                const bool want = bar && f == fill[kind];
                                const auto gauges = OfQuad(f);
                                ASSERT_EQ(gauges.size(), want ? 1u : 0u);
                                // 30 of 60 points is 50 percent, which the gauge call must receive
                                // as a percentage and not as a fraction.
                                if (want) EXPECT_FLOAT_EQ(gauges[0].percent, 50.0f);
                            }
                            // The shop mark depends on its own flag alone: label mode, target
                            // kind, actor kind, death and health make no difference to it.
                            EXPECT_EQ(OfQuad(pSprTargetMark).size(), shop ? 1u : 0u);
                        }
}

TEST_F(GameFrameTest, BarsAndMarksStandWhereTheAnchorsAre) {
    iLabelMode = 1;
    // Feet at (300, 400) put the head at (300, 350). As the own character this actor can show both
    // bars, health and cast, which share the same frame sprite.
    ActorRecord& own = Actor(1, ACTOR_PLAYER, 300, 400);
    wOwnActorSlot = 1;
    own.m_bShowHp = 1, own.m_iHp = 70, own.m_iHpMax = 100;
    own.m_fCastDone = 3.0f, own.m_fCastTotal = 12.0f;
    own.m_bShopOpen = 1;
    Frame();
    const auto frames = OfQuad(pSprHpFrame);
    // The order matters for the indices below: health is drawn first, the cast second. Both frames
    // start 25 pixels left of the anchor, 300 - 25 = 275, and each fill sits 3 right and 2 down
    // inside its frame.
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].x, 275);
    EXPECT_EQ(frames[0].y, 400); // the health bar under the feet
    EXPECT_EQ(frames[1].x, 275);
    EXPECT_EQ(frames[1].y, 350); // the cast bar over the head
    const auto hp = OfQuad(pSprHpBar1), cast = OfQuad(pSprHpBar4);
    ASSERT_EQ(hp.size(), 1u);
    ASSERT_EQ(cast.size(), 1u);
    EXPECT_EQ(hp[0].x, 278);
    EXPECT_EQ(hp[0].y, 402);
    EXPECT_FLOAT_EQ(hp[0].percent, 70.0f);
    EXPECT_EQ(cast[0].x, 278);
    EXPECT_EQ(cast[0].y, 352);
    // 3 of 12 gives 25 percent.
    EXPECT_FLOAT_EQ(cast[0].percent, 25.0f);
    const auto mark = OfQuad(pSprTargetMark);
    ASSERT_EQ(mark.size(), 1u);
    EXPECT_EQ(mark[0].x, 300);
    // 9 pixels above the head anchor: 350 - 9 = 341.
    EXPECT_EQ(mark[0].y, 341);
    // The interface atlas and the empty sprite once, before the first of them.
    const auto binds = Of("bind");
    int interface = 0;
    for (const Drawn& b : binds)
        interface += b.slot == kTexInterface;
    EXPECT_GE(interface, 1);

    // A cast that has not started or has run out shows no bar.
    for (float done : {0.0f, 12.0f, 13.0f}) {
        // The total stays 12, so the three values stand for not begun, exactly finished and past
        // the end. Being equal to the total already counts as finished.
        own.m_fCastDone = done;
        Frame();
        EXPECT_TRUE(OfQuad(pSprHpBar4).empty()) << done;
    }
}

TEST_F(GameFrameTest, HealthPercentsAreFloatsWithAGuardedMaximum) {
    struct Row {
        int hp, max;
        float percent;
    };
    // The rows fit one rule: health at or above the maximum gives 100, anything else gives the
    // share but not less than 0, and a maximum that is not positive never divides. So 0 of 0 is
    // 100 while -5 of 0 is 0. 499 of 500 must keep its fraction, 99.8, which integer division
    // would lose.
    const Row rows[] = {
        {350, 500, 70.0f},  {1, 3, 100.0f / 3.0f}, {499, 500, 99.8f}, {500, 500, 100.0f},
        {900, 500, 100.0f}, {0, 500, 0.0f},        {-20, 500, 0.0f},  {0, 0, 100.0f},
        {-5, 0, 0.0f},      {10, -3, 100.0f},      {-8, -3, 0.0f},    {1, 2147483647, 0.0f},
    };
    // The tolerance covers float rounding and the last row, where 1 of 2147483647 is about
    // 0.00000005 percent and not exactly 0.
    for (const Row& r : rows)
        EXPECT_NEAR(ActorHpPercent(r.hp, r.max), r.percent, 1e-4f) << r.hp << " / " << r.max;
}

TEST_F(GameFrameTest, NameLinesOfAPlayerCharacter) {
    iLabelMode = 2;
    ActorRecord& a = Actor(4, ACTOR_PLAYER, 400, 300);
    strcpy(a.m_szName, "Hero");
    strcpy(a.m_szSubName, "Second");
    strcpy(a.m_szGuildName, "Knights");
    strcpy(a.m_szAllianceName, "Alliance");
    struct Row {
        uint32_t guild, alliance;
        int team;
        std::vector<std::string> texts;
        COLORREF guildColour;
    };
    // The guild and alliance names stay filled in throughout; only the ids decide whether their
    // lines appear. Ids 0 and 999999 both count as real ones, and only kNoGuild hides a line. The
    // team picks the guild line's colour, with team 1 taking the ordinary one.
    const Row rows[] = {
        {kNoGuild, kNoGuild, 0, {"Hero", "Second"}, 0},
        {12, kNoGuild, 2, {"Hero", "Second", "Knights"}, kNameGuildTeam2},
        {12, 3, 3, {"Hero", "Second", "Knights", "Alliance"}, kNameGuildTeam3},
        {0, 999999, 1, {"Hero", "Second", "Knights", "Alliance"}, kNameGuild},
    };
    for (const Row& r : rows) {
        // Only these three fields change from row to row, so the actor keeps its single entry in
        // the draw list and no reset is needed.
        a.m_iGuildId = r.guild, a.m_iAllianceId = r.alliance, a.m_iTeam = r.team;
        Frame();
        const auto texts = Of("text");
        ASSERT_EQ(texts.size(), r.texts.size());
        // Centred by whole characters on the foot anchor, 22 lower less a character's height,
        // then 15 pixels apart.
        for (size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(texts[i].text, r.texts[i]);
            const int len = static_cast<int>(r.texts[i].size());
            // The half length is cut to whole characters. "Knights" has 7, so 3 x 6 = 18 pixels
            // come off and it starts at 382. As the third line, its y is 300 + 22 - 12 + 30 = 340.
            EXPECT_EQ(texts[i].x, 400 - (len / 2) * 6);
            EXPECT_EQ(texts[i].y, 300 + 22 - 12 + 15 * static_cast<int>(i));
        }
        EXPECT_EQ(texts[1].colour, kNameSub);
        if (texts.size() > 2) EXPECT_EQ(texts[2].colour, r.guildColour);
        if (texts.size() > 3) EXPECT_EQ(texts[3].colour, kNameAlliance);
    }
    // A name filling its whole field without a terminator is read up to the field.
    memset(a.m_szName, 'N', sizeof a.m_szName);
    Frame();
    EXPECT_EQ(Of("text").front().text, std::string(kActorNameBytes, 'N'));
}

TEST_F(GameFrameTest, GroundItemLabelsAndThePickedThing) {
    // "%sx%d" of a name that fills its 12 bytes (the count follows it in the block), in the
    // colour of its grade; a grade outside the table takes the first colour.
    Item(5, 300, 200, "ABCDEFGHIJKL", 3, 7);
    // A second item with a grade inside the table and a two-digit count, to set against the
    // fallback colour and the full-length name of the first.
    Item(6, 500, 250, "Potion", 12, 2);
    for (int mode = 0; mode < 3; ++mode) {
        iLabelMode = mode;
        Frame();
        const auto texts = Of("text");
        ASSERT_EQ(texts.size(), mode == 2 ? 2u : 0u);
        if (mode != 2) continue;
        EXPECT_EQ(texts[0].text, "ABCDEFGHIJKLx3");
        EXPECT_EQ(texts[0].colour, aItemNameColor[0]);
        // "ABCDEFGHIJKLx3" has 14 characters, so it starts 7 x 6 = 42 pixels left of the point, at
        // 258. Item labels lie 24 below the point, with no character height taken off.
        EXPECT_EQ(texts[0].x, 300 - 7 * 6);
        EXPECT_EQ(texts[0].y, 224);
        EXPECT_EQ(texts[1].text, "Potionx12");
        EXPECT_EQ(texts[1].colour, 0xFA64FA);
        EXPECT_EQ(texts[1].x, 500 - 4 * 6);
        EXPECT_EQ(texts[1].y, 274);
    }
    // Under the cursor, in any mode: the item 48 pixels above its point, an actor's name at
    // its head in the plain text colour; the own character and a ground cell show nothing.
    iLabelMode = 0;
    // The head is at y 350, where the rows expect the name. "Slime" has 5 characters, so it starts
    // 2 x 6 = 12 pixels to the left of the anchor.
    ActorRecord& m = Actor(7, ACTOR_MONSTER, 600, 400);
    strcpy(m.m_szName, "Slime");
    struct Row {
        int kind, slot;
        std::string text;
        int x, y;
        COLORREF colour;
    };
    // The cursor kind only decides which table the slot refers to. A monster's slot shows its name
    // under the player and NPC kinds as well, in the same plain colour. Slot 9 of the item table
    // was never filled, so its zeroed record must give no text.
    const Row rows[] = {
        {CURSOR_GROUND_ITEM, 6, "Potionx12", 500 - 24, 250 - 48, 0xFA64FA},
        {CURSOR_MONSTER, 7, "Slime", 600 - 12, 350, 0xFAFAFA},
        {CURSOR_PLAYER, 7, "Slime", 600 - 12, 350, 0xFAFAFA},
        {CURSOR_NPC, 7, "Slime", 600 - 12, 350, 0xFAFAFA},
        {CURSOR_SELF, 7, "", 0, 0, 0},
        {CURSOR_CELL, 7, "", 0, 0, 0},
        {CURSOR_GROUND_ITEM, 9, "", 0, 0, 0}, // an empty slot
    };
    for (const Row& r : rows) {
        // Kind and slot have to be set together, since the same slot number means an actor for one
        // kind and an item for another.
        iCursorKind = r.kind, iPickedSlot = r.slot;
        Frame();
        const auto texts = Of("text");
        ASSERT_EQ(texts.size(), r.text.empty() ? 0u : 1u) << r.kind;
        if (r.text.empty()) continue;
        EXPECT_EQ(texts[0].text, r.text);
        EXPECT_EQ(texts[0].x, r.x);
        EXPECT_EQ(texts[0].y, r.y);
        EXPECT_EQ(texts[0].colour, r.colour);
        EXPECT_EQ(texts[0].style, TEXT_OUTLINE);
    }
}

TEST_F(GameFrameTest, LabelsAndBalloonsAreHeldOnTheScreen) {
    iLabelMode = 2;
    struct Row {
        float x, y;
        int textX, textY;
    };
    // The anchor is held to 5..794 and 5..594 before the character height is taken off.
    const Row rows[] = {
        {-50, 300, 5 - 12, 322 - 12},   {900, 300, 794 - 12, 322 - 12},
        {400, -100, 400 - 12, 5 - 12},  {400, 700, 400 - 12, 594 - 12},
        {400, 560, 400 - 12, 582 - 12}, {400, 580, 400 - 12, 594 - 12},
    };
    // Only the anchor is held, not the whole text. At x = -50 it is held to 5, and the label still
    // begins at 5 - 12 = -7. The 22 pixels below the feet are added first: 580 + 22 = 602 is held
    // to 594, while 560 + 22 = 582 stays.
    for (const Row& r : rows) {
        iActorDrawNum = 0;
        ActorRecord& a = Actor(3, ACTOR_MONSTER, r.x, r.y);
        strcpy(a.m_szName, "Edge");
        Frame();
        const auto texts = Of("text");
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].x, r.textX) << r.x << ", " << r.y;
        EXPECT_EQ(texts[0].y, r.textY) << r.x << ", " << r.y;
    }

    // Balloon boxes: w = 15 characters for several lines, else half the length.
    struct Box {
        int x, y, len, lines;
        BalloonBox box;
    };
    // The given point is the middle of the bottom edge. For (3, 8), 20 characters and 2 lines the
    // box would be -87..93 by -16..8; moved right and down it becomes 5..185 by 5..29. A box is
    // moved as a whole, so its size of 180 by 24 remains.
    const Box boxes[] = {
        {400, 300, 10, 1, {370, 288, 430, 300}}, {400, 300, 60, 3, {310, 264, 490, 300}},
        {10, 300, 10, 1, {5, 288, 65, 300}},     // shifted right
        {790, 300, 10, 1, {734, 288, 794, 300}}, // shifted left
        {400, 10, 10, 1, {370, 5, 430, 17}},     // pushed down
        {400, 17, 10, 1, {370, 5, 430, 17}},     // top exactly 5
        {400, 610, 10, 1, {370, 582, 430, 594}}, // pushed up
        {400, 594, 10, 1, {370, 582, 430, 594}}, // bottom exactly 594 stays
        {3, 8, 20, 2, {5, 5, 185, 29}},          // both corners at once
    };
    for (const Box& b : boxes) {
        const BalloonBox got = BalloonBoxPlace(b.x, b.y, b.len, b.lines, 6, 12);
        EXPECT_EQ(got.left, b.box.left) << b.x << ", " << b.y;
        EXPECT_EQ(got.top, b.box.top) << b.x << ", " << b.y;
        EXPECT_EQ(got.right, b.box.right) << b.x << ", " << b.y;
        EXPECT_EQ(got.bottom, b.box.bottom) << b.x << ", " << b.y;
    }

    // In the frame: the head anchor 10 higher, the picture 5 around the text, the text wrapped
    // 30 bytes a line, at most 10 lines, in drop-shadow style at the box's corner.
    iLabelMode = 0;
    // The monsters of the label rows are no longer wanted; an empty list makes the balloon below
    // the only one in the frame.
    iActorDrawNum = 0;
    ActorRecord& a = Actor(3, ACTOR_PLAYER, 400, 70); // head at y 20, box top below 5
    strcpy(a.m_szSpeech, "0123456789");
    // The length and the line count are stored beside the text and have to agree with it, because
    // the box is sized from them and not from the string.
    a.m_iSpeechLen = 10, a.m_iSpeechLines = 1, a.m_iSpeechTime = 30;
    Frame();
    const auto balloon = OfQuad(pSprBalloon);
    ASSERT_EQ(balloon.size(), 1u);
    EXPECT_EQ(balloon[0].x, 365);
    // The anchor is 20 - 10 = 10, so a box 12 high would start at -2. It is pushed down to 5, and
    // the picture's margin of 5 then brings its top to exactly 0. The size is 60 + 10 by 12 + 10.
    EXPECT_EQ(balloon[0].y, 0);
    EXPECT_EQ(balloon[0].w, 70);
    EXPECT_EQ(balloon[0].h, 22);
    const auto text = Of("wrapped");
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].text, "0123456789");
    EXPECT_EQ(text[0].x, 370);
    EXPECT_EQ(text[0].y, 5);
    EXPECT_EQ(text[0].style, TEXT_SHADOW);
    EXPECT_EQ(text[0].colour, dwTextColorB);
    EXPECT_EQ(text[0].maxBytes, 30u);
    EXPECT_EQ(text[0].maxLines, 10u);
    // The time alone switches the balloon off. Text, length and line count are left filled to show
    // that they do not matter once it is 0.
    a.m_iSpeechTime = 0;
    Frame();
    EXPECT_TRUE(Of("wrapped").empty());
}

// ---- The cursor --------------------------------------------------------------------------
TEST_F(GameFrameTest, TheCursorPictureByTargetModePickDragAndParty) {
    // Each source table gets an icon number of its own, so the sprite that is drawn tells which
    // table the drag was read from.
    aInventory[3].m_wIcon = 31;
    aInventory[4].m_wIcon = 1200; // beyond the icons: nothing
    aEquipment[2].m_wIcon = 40;
    aBank[10].m_wIcon = 41;
    aTradeOwnOffer[1].m_wIcon = 42;
    aTradeInventory[45].m_wIcon = 43;
    aLearnedSkills[2].m_bySkill = 13;
    // Quick bar entries refer to other tables: the first to inventory slot 3, whose icon is 31,
    // and the second to learned skill 2. The renderer has to follow that reference to find the
    // picture.
    aShortCut[0] = {kShortCutClassItem, 3, 0, 0, 0};
    aShortCut[1] = {kShortCutClassSkill, 2, 0, 0, 0};
    struct Pic {
        std::string what;
        int x, y;
    };
    // Builds the two draws of a normal cursor. The shadow comes first so that the picture covers
    // it, and the test compares the draws in that order.
    auto pair = [](int entry, int sx, int sy, int ix, int iy) {
        return std::vector<Pic>{{"cursor" + std::to_string(entry) + "s", sx, sy},
                                {"cursor" + std::to_string(entry), ix, iy}};
    };
    const std::vector<Pic> pointer = pair(4, 104, 204, 100, 200);
    // Joins two expected lists. The first is taken by value, so the shared pointer list is not
    // changed by the rows that add it.
    auto plus = [](std::vector<Pic> a, const std::vector<Pic>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Row {
        const char* name;
        int targetMode, level, kind, hold, drag, window, index, party, battle;
        std::vector<Pic> pics;
    };
    // Target mode comes first: its aiming cursor shows even over a monster. Below that, a drag
    // counts only while both the button hold and the drag flag are set. An icon from a window
    // replaces the pointer, and a bad slot or icon then leaves nothing at all, while the quick bar
    // draws its icon and the pointer too.
    const Row rows[] = {
        {"target mode, no level", 1, 0, CURSOR_MONSTER, 0, 0, 0, 0, 0, 0,
         pair(3, 88, 188, 84, 184)},
        {"target mode, level 5", 1, 5, CURSOR_NONE, 0, 0, 0, 0, 0, 0, pair(12, 88, 188, 84, 184)},
        {"target mode, level 24", 1, 24, CURSOR_NONE, 0, 0, 0, 0, 0, 0, pair(31, 88, 188, 84, 184)},
        {"target mode, level 25", 1, 25, CURSOR_NONE, 0, 0, 0, 0, 0, 0, pair(31, 88, 188, 84, 184)},
        {"target mode, level 255", 1, 255, CURSOR_NONE, 0, 0, 0, 0, 0, 0,
         pair(31, 88, 188, 84, 184)},
        {"nothing", 0, 0, CURSOR_NONE, 0, 0, 0, 0, 0, 0, pointer},
        {"held without a drag", 0, 0, CURSOR_NONE, 5, 0, 6, 3, 0, 0, pointer},
        {"a drag not held", 0, 0, CURSOR_NONE, 0, 1, 6, 3, 0, 0, pointer},
        {"ground item", 0, 0, CURSOR_GROUND_ITEM, 0, 0, 0, 0, 0, 0, pair(5, 88, 188, 84, 184)},
        {"ground item held", 0, 0, CURSOR_GROUND_ITEM, 2, 0, 0, 0, 0, 0, pair(6, 88, 188, 84, 184)},
        {"monster", 0, 0, CURSOR_MONSTER, 0, 0, 0, 0, 0, 0, pair(0, 104, 204, 100, 200)},
        {"npc", 0, 0, CURSOR_NPC, 0, 0, 0, 0, 0, 0, pair(7, 88, 188, 84, 184)},
        {"player, party battle", 0, 0, CURSOR_PLAYER, 0, 0, 0, 0, 1, 1,
         pair(0, 104, 204, 100, 200)},
        {"player, party", 0, 0, CURSOR_PLAYER, 0, 0, 0, 0, 1, 0, pointer},
        {"player, battle flag alone", 0, 0, CURSOR_PLAYER, 0, 0, 0, 0, 0, 1, pointer},
        {"self", 0, 0, CURSOR_SELF, 0, 0, 0, 0, 0, 0, pointer},
        {"cell", 0, 0, CURSOR_CELL, 0, 0, 0, 0, 0, 0, pointer},
        {"drag from the inventory",
         0,
         0,
         CURSOR_NONE,
         1,
         1,
         CnltItem,
         3,
         0,
         0,
         {{"itemicon31", 85, 185}}},
        {"drag of an icon past the table", 0, 0, CURSOR_NONE, 1, 1, CnltItem, 4, 0, 0, {}},
        {"drag from a slot past the inventory", 0, 0, CURSOR_NONE, 1, 1, CnltItem, 30, 0, 0, {}},
        {"drag from the equipment",
         0,
         0,
         CURSOR_NONE,
         1,
         1,
         CnltEQ,
         2,
         0,
         0,
         {{"itemicon40", 85, 185}}},
        {"drag from the bank",
         0,
         0,
         CURSOR_NONE,
         1,
         1,
         CnltBank,
         10,
         0,
         0,
         {{"itemicon41", 85, 185}}},
        {"drag from the own offer",
         0,
         0,
         CURSOR_NONE,
         1,
         1,
         CnltTradeLeft,
         1,
         0,
         0,
         {{"itemicon42", 85, 185}}},
        {"drag from the trade inventory",
         0,
         0,
         CURSOR_NONE,
         1,
         1,
         CnltTradeRight,
         45,
         0,
         0,
         {{"itemicon43", 85, 185}}},
        {"drag from the skills",
         0,
         0,
         CURSOR_NONE,
         1,
         1,
         CnltSkill,
         2,
         0,
         0,
         {{"pSprSkillIcon", 85, 185}}},
        {"drag of an item from the quick bar", 0, 0, CURSOR_NONE, 1, 1, CnltShortCut, 0, 0, 0,
         plus({{"itemicon31", 85, 185}}, pointer)},
        {"drag of a skill from the quick bar", 0, 0, CURSOR_NONE, 1, 1, CnltShortCut, 1, 0, 0,
         plus({{"pSprSkillIcon", 85, 185}}, pointer)},
        {"drag from the party list", 0, 0, CURSOR_NONE, 1, 1, CnltPartyInfo, 1, 0, 0, pointer},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        iTargetMode = r.targetMode, byPickLevel = static_cast<BYTE>(r.level);
        iCursorKind = r.kind, iLButtonHold = r.hold, bDragItem = r.drag;
        iDragWindow = r.window, iDragIndex = r.index;
        stParty.m_bInParty = r.party, stParty.m_bPartyBattle = r.battle;
        Frame();
        // Everything drawn after the input method's box is compared, so an unexpected extra sprite
        // fails the size check just as a missing one does.
        const auto got = CursorDraws();
        ASSERT_EQ(got.size(), r.pics.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].what, r.pics[i].what);
            EXPECT_EQ(got[i].x, r.pics[i].x);
            EXPECT_EQ(got[i].y, r.pics[i].y);
            // A dragged icon is drawn see-through and its sprite goes back to opaque.
            if (got[i].what.rfind("cursor", 0) != 0) {
                // The recorded alpha is the one at the time of the draw. The check after it looks
                // at the sprite as it stands now, with the frame over, and expects full opacity.
                EXPECT_EQ(got[i].alpha, kDragIconAlpha);
                EXPECT_EQ(static_cast<const ScreenQuad*>(got[i].ptr)->m_stCorner[0].color >> 24,
                          255u);
            }
            if (got[i].what == "pSprSkillIcon") {
                // Skill 13 lies in column 3 of row 1. With cells 25 pixels apart and a border of
                // 1, its source begins at (76, 26), and the part that is drawn is 24 wide.
                EXPECT_EQ(got[i].srcX, 3 * 25 + 1);
                EXPECT_EQ(got[i].srcY, 1 * 25 + 1);
                EXPECT_EQ(got[i].w, 24);
            }
        }
    }
    // No cursor without its atlas or while it is not shown.
    Rest();
    // The two conditions are checked one at a time, so the atlas is put back before the shown flag
    // is cleared.
    iTexMouse = -1;
    Frame();
    EXPECT_TRUE(CursorDraws().empty());
    iTexMouse = kTexMouse;
    bCursorShown = 0;
    Frame();
    EXPECT_TRUE(CursorDraws().empty());
    // Levels from 1 on map to the entry 7 + level and stop at 31: level 1 gives 8, level 24 gives
    // 31, and 200 gives 31 as well. Level 0 has no numbered cursor and takes the aiming one.
    EXPECT_EQ(CursorLevelEntry(0), kCursorAim);
    EXPECT_EQ(CursorLevelEntry(1), 8);
    EXPECT_EQ(CursorLevelEntry(24), 31);
    EXPECT_EQ(CursorLevelEntry(200), 31);
}

TEST_F(GameFrameTest, TheTargetIndicatorOverTheChosenItemOrMonster) {
    Item(5, 300, 200, "Potion", 1, 0);
    Actor(8, ACTOR_MONSTER, 500, 400); // head at 350
    struct Row {
        int slot, kind;
        bool drawn;
        int x, y;
    };
    // The picture starts 16 pixels left of the anchor, 32 above an item's point and 48 above a
    // monster's head: 200 - 32 = 168 and 350 - 48 = 302. The other rows draw nothing: a player as
    // the target, no slot, and slots that are empty in the table the kind refers to.
    const Row rows[] = {
        {5, CURSOR_GROUND_ITEM, true, 284, 168}, {8, CURSOR_MONSTER, true, 484, 302},
        {8, CURSOR_PLAYER, false, 0, 0},         {-1, CURSOR_MONSTER, false, 0, 0},
        {9, CURSOR_MONSTER, false, 0, 0},        {7, CURSOR_GROUND_ITEM, false, 0, 0},
    };
    for (const Row& r : rows) {
        iTargetSlot = r.slot, iTargetKind = r.kind;
        Frame();
        // The target's picture is cursor image 2, drawn before the interface.
        std::vector<Drawn> pics;
        for (const Drawn& d : gDrawn) {
            // Looking stops where the interface starts. The minimap is off in this test, so the
            // windows pass is what ends the search here.
            if (d.what == "pass minimap" || d.what == "pass windows") break;
            if (d.ptr == aSprCursor[kCursorTarget][CURSOR_IMAGE]) pics.push_back(d);
        }
        ASSERT_EQ(pics.size(), r.drawn ? 1u : 0u) << r.slot << " " << r.kind;
        if (!r.drawn) continue;
        EXPECT_EQ(pics[0].x, r.x);
        EXPECT_EQ(pics[0].y, r.y);
    }
}

// ---- The order of the frame --------------------------------------------------------------
TEST_F(GameFrameTest, PassesRunInTheirOrderAndTheWindowsInTheirs) {
    // The optional passes are switched on together: the minimap by its mode, the snapshot by a
    // fade above 0 and the banner by its remaining time. The full order can then be checked in a
    // single frame.
    iRaidaMapMode = 2;
    iFadeAlpha = 120;
    iBannerTime = 3;
    strcpy(szBanner, "Notice");
    Frame();
    EXPECT_EQ(Passes(),
              (std::vector<std::string>{"floor", "layer", "alpha", "water", "particles", "numbers",
                                        "minimap", "windows", "hud", "icons", "ime", "snapshot"}));
    // The banner between the effect icons and the input method's box, the cursor after it.
    int icons = -1, banner = -1, ime = -1, cursor = -1;
    // Positions start at -1. The pass list above has already shown that the icons and the input
    // box are present, so a banner or cursor that was not drawn stays at -1 and fails its
    // comparison.
    for (int i = 0; i < static_cast<int>(gDrawn.size()); ++i) {
        const std::string& w = gDrawn[i].what;
        if (w == "pass icons") icons = i;
        if (w == "wrapped" && gDrawn[i].text == "Notice") banner = i;
        if (w == "pass ime") ime = i;
        if (gDrawn[i].ptr == aSprCursor[kCursorPointer][CURSOR_IMAGE]) cursor = i;
    }
    EXPECT_LT(icons, banner);
    EXPECT_LT(banner, ime);
    EXPECT_LT(ime, cursor);
    EXPECT_EQ(Of("pass snapshot")[0].alpha, 120u);
    // Without the minimap no minimap pass; without a fade no snapshot.
    iRaidaMapMode = 0, iFadeAlpha = 0;
    Frame();
    const auto p = Passes();
    EXPECT_EQ(std::count(p.begin(), p.end(), "minimap"), 0);
    EXPECT_EQ(std::count(p.begin(), p.end(), "snapshot"), 0);

    // The windows: the trade pair is drawn once for each of its entries, a description
    // without data is closed during the walk and the window after it is still drawn.
    gWindowsDraw = WindowsDraw;
    // The order of opening is the stacking order, so the inventory opened last lies on top and the
    // others are covered. The real WindowsDraw runs inside the recorded pass for this part.
    for (int id : {CnltEQ, CnltTradeLeft, CnltTradeRight, CnltItemDesc, CnltItem})
        WindowOpen(id);
    // Starting at 245 leaves room for one step of 10 up to 255 and for two steps down, so the
    // direction and the number of drawings can both be read from the result.
    for (int id : {CnltEQ, CnltTradeLeft, CnltTradeRight, CnltItem})
        aWindow[id].m_iBright = 245;
    bItemDescOpen = 0;
    Frame();
    EXPECT_FALSE(WindowIsOpen(CnltItemDesc));
    EXPECT_EQ(aWindow[CnltEQ].m_iBright, 235);        // covered: dims a step
    // Two entries for the pair mean two drawings, each dimming both windows by 10: 245 - 20 = 225.
    // The equipment window is drawn once and ends at 235.
    EXPECT_EQ(aWindow[CnltTradeLeft].m_iBright, 225); // covered, drawn twice
    EXPECT_EQ(aWindow[CnltTradeRight].m_iBright, 225);
    EXPECT_EQ(aWindow[CnltItem].m_iBright, 255); // on top: lights up
    // With the pair on top both painters light it, twice each.
    WindowToFront(CnltTradeRight);
    // Low enough that two steps up do not reach 255: 200 + 20 = 220. Only one window of the pair
    // was brought forward, and both have to light up.
    aWindow[CnltTradeLeft].m_iBright = aWindow[CnltTradeRight].m_iBright = 200;
    Frame();
    EXPECT_EQ(aWindow[CnltTradeLeft].m_iBright, 220);
    EXPECT_EQ(aWindow[CnltTradeRight].m_iBright, 220);
}

TEST_F(GameFrameTest, TheBannerKeepsItsOwnBoxAndCountsDown) {
    // The banner has a stored box of its own, unlike a balloon, which is placed from an actor's
    // head. With the margin of 5, the picture becomes 460 - 340 + 10 = 130 wide and 81 - 69 + 10 =
    // 22 high.
    fBannerLeft = 340, fBannerRight = 460, fBannerTop = 69, fBannerBottom = 81;
    strcpy(szBanner, "The gates close at dusk");
    iBannerTime = 2;
    ActorRecord& a = Actor(3, ACTOR_PLAYER, 100, 300); // a balloon sets the same picture first
    strcpy(a.m_szSpeech, "hi");
    a.m_iSpeechLen = 2, a.m_iSpeechLines = 1, a.m_iSpeechTime = 9;
    Frame();
    // Both draws use the same sprite object and are told apart by order alone: the balloon first,
    // the banner second. The banner's size must be set anew, or it would keep the one for the
    // two-letter speech.
    const auto pictures = OfQuad(pSprBalloon);
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[1].x, 335);
    EXPECT_EQ(pictures[1].y, 64);
    EXPECT_EQ(pictures[1].w, 130);
    EXPECT_EQ(pictures[1].h, 22);
    const auto texts = Of("wrapped");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1].text, "The gates close at dusk");
    EXPECT_EQ(texts[1].x, 340);
    EXPECT_EQ(texts[1].y, 69);
    EXPECT_EQ(texts[1].colour, kBannerColor);
    EXPECT_EQ(texts[1].style, TEXT_SHADOW);
    EXPECT_EQ(texts[1].maxBytes, 60u);
    EXPECT_EQ(texts[1].maxLines, 5u);
    // Each drawn frame takes one off the time. Starting from 2, the first two frames show the
    // banner; the third shows none and must leave the counter at 0 instead of going below it.
    EXPECT_EQ(iBannerTime, 1);
    Frame();
    EXPECT_EQ(iBannerTime, 0);
    Frame();
    EXPECT_EQ(iBannerTime, 0);
    EXPECT_EQ(Of("wrapped").size(), 1u); // the balloon alone
}

// ---- The world passes --------------------------------------------------------------------
TEST_F(GameFrameTest, ActorsDrawTheirLayersWithTheTexturesTheirValuesChoose) {
    // Each actor's quads with the slot bound for them; values outside their tables draw
    // nothing of that part.
    ActorRecord& m = Actor(2, ACTOR_MONSTER, 100, 100);
    // Layers 0 and 3 are switched on with a gap between them, which shows that the flags are read
    // one by one and not as a count.
    m.m_iType = kMonster, m.m_bLayerOn[0] = m.m_bLayerOn[3] = 1;
    ActorRecord& bad = Actor(3, ACTOR_MONSTER, 100, 100);
    bad.m_iType = 400, bad.m_bLayerOn[0] = 1;
    ActorRecord& negative = Actor(4, ACTOR_MONSTER, 100, 100);
    negative.m_iType = -7, negative.m_bLayerOn[0] = 1;
    ActorRecord& npc = Actor(5, ACTOR_NPC, 100, 100);
    npc.m_bLayerOn[0] = npc.m_bLayerOn[1] = 1; // only layer 0 is drawn
    ActorRecord& p = Actor(6, ACTOR_PLAYER, 100, 100);
    p.m_iBody = kBody, p.m_iHead = kHead, p.m_iWeapon = 9;
    // One part for each layer, in drawing order. The empty and the absent part give no quad, and
    // neither does layer 7, which names the body again after PART_NONE; the expected list ends
    // with the helmet in layer 4.
    const int32_t parts[8] = {PART_TAIL,   PART_BODY,  PART_HEAD, PART_WEAPON,
                              PART_HELMET, PART_EMPTY, PART_NONE, PART_BODY};
    for (int l = 0; l < 8; ++l)
        p.m_bLayerOn[l] = 1, p.m_iLayerPart[l] = parts[l];
    ActorRecord& q = Actor(7, ACTOR_PLAYER, 100, 100);
    // Weapon 10 is just past the last valid one, while the other player's 9 is accepted. This
    // actor still gets its shadow, because that does not depend on its parts.
    q.m_iBody = 40, q.m_iHead = 100, q.m_iWeapon = 10; // all outside their tables
    for (int l = 0; l < 4; ++l)
        q.m_bLayerOn[l] = 1, q.m_iLayerPart[l] = parts[l];
    ActorRecord& ghost = Actor(8, ACTOR_MONSTER, 100, 100);
    ghost.m_iType = kMonster, ghost.m_bLayerOn[1] = 1;
    ghost.m_bPresent = 0; // leaving: drawn, but without its shadow
    ActorRecord& held = Actor(9, ACTOR_NPC, 100, 100);
    held.m_bLayerOn[0] = 1, held.m_bOutline = 1;
    Frame();

    std::vector<const void*> quads;
    std::vector<int> slots;
    for (const Drawn& d : gDrawn)
        if (d.what == "world") quads.push_back(d.ptr), slots.push_back(d.slot);
    std::vector<const void*> want;
    std::vector<int> wantSlots;
    // The shadows of the actors on the map, with the extra-effects atlas.
    for (ActorRecord* a : {&m, &bad, &negative, &npc, &p, &q, &held})
        want.push_back(a->m_ShadowQuad), wantSlots.push_back(kTexExt);
    // After all the shadows come the actors one by one in draw list order, each with its own
    // layers together. The two monsters with a type outside the table appear only among the
    // shadows.
    for (int l : {0, 3})
        want.push_back(m.m_LayerQuad[l]), wantSlots.push_back(kTexMonster);
    want.push_back(npc.m_LayerQuad[0]), wantSlots.push_back(kTexNpc);
    const int playerSlots[5] = {kTexTail, kTexBody, kTexHead, kTexWeapon, kTexHelmet};
    for (int l = 0; l < 5; ++l)
        want.push_back(p.m_LayerQuad[l]), wantSlots.push_back(playerSlots[l]);
    want.push_back(ghost.m_LayerQuad[1]), wantSlots.push_back(kTexMonster);
    want.push_back(held.m_LayerQuad[0]), wantSlots.push_back(kTexNpc);
    // The outline follows the actor's own layers and uses the extra-effects atlas, so a bind has
    // to happen between the two.
    want.push_back(held.m_OutlineQuad), wantSlots.push_back(kTexExt);
    // Whole lists are compared, so an extra quad, a missing one or a changed order all fail here.
    EXPECT_EQ(quads, want);
    EXPECT_EQ(slots, wantSlots);
    // A helmet whose texture did not load is left out.
    iTexHelmet = -1;
    Frame();
    // Layer 4 is the helmet and layer 3 the weapon before it: one missing texture must leave out
    // its own part only.
    EXPECT_TRUE(OfQuad(p.m_LayerQuad[4]).empty());
    EXPECT_EQ(OfQuad(p.m_LayerQuad[3]).size(), 1u);
}

TEST_F(GameFrameTest, HighlightMarkersEffectsEmotionsAndGroundItems) {
    // The cell highlight shows only over open ground: not in ground-target mode (kind 7).
    bCellHighlight = 1;
    for (int kind : {CURSOR_NONE, CURSOR_CELL, CURSOR_MONSTER}) {
        iCursorKind = kind;
        Frame();
        EXPECT_EQ(OfQuad(aCellHighlightQuad).size(), kind == CURSOR_NONE ? 1u : 0u) << kind;
    }
    iCursorKind = CURSOR_NONE, bCellHighlight = 0;
    // Markers: only the ones this frame built, the saturated class among them.
    iTargetMarkerNum = 3;
    TargetMarkerAt(1)->m_iColor = 6;
    Frame();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(OfQuad(TargetMarkerAt(i)->m_aQuad).size(), i < 3 ? 1u : 0u) << i;
    // The count has to be limited to the table. The last marker is then still drawn once, and
    // records past the allocated block are not read.
    iTargetMarkerNum = 1000; // more than the table holds
    Frame();
    EXPECT_EQ(OfQuad(TargetMarkerAt(kTargetMarkers - 1)->m_aQuad).size(), 1u);
    iTargetMarkerNum = 0;

    // Skill effects: each listed record's visible layers with its set's texture; a set
    // outside the table draws nothing.
    aSkillEffects[3].m_bUsed = 1, aSkillEffects[3].m_iSet = kEffectSet;
    // Layers 0 and 5 leave a gap, as in the actor test, so the layers between them must be skipped
    // and not end the walk.
    aSkillEffects[3].m_bLayerOn[0] = aSkillEffects[3].m_bLayerOn[5] = 1;
    aSkillEffects[4].m_bUsed = 1, aSkillEffects[4].m_iSet = 99;
    aSkillEffects[4].m_bLayerOn[0] = 1;
    // Three entries are listed but only the first may draw: record 4 has a set without a texture
    // entry, and index 500 must add nothing to the expected quads.
    aEffectDrawList[0] = {3, 1.0f}, aEffectDrawList[1] = {4, 1.0f}, aEffectDrawList[2] = {500, 1};
    iEffectDrawNum = 3;
    // An emotion icon over an actor, with the emotion atlas; ground items with the items.
    ActorRecord& a = Actor(2, ACTOR_NPC, 100, 100);
    a.m_iEmotion = 5, a.m_bEmotionQuadOn[0] = a.m_bEmotionQuadOn[2] = 1;
    GroundItemRecord& g = Item(4, 200, 200, "Stone", 1, 0);
    Frame();
    std::vector<const void*> quads;
    std::vector<int> slots;
    for (const Drawn& d : gDrawn)
        if (d.what == "world") quads.push_back(d.ptr), slots.push_back(d.slot);
    // Shows the order of the passes for things of different kinds: shadows, ground items, skill
    // effects, and emotion icons last. The actor has no body layer switched on, so its shadow and
    // its emotion quads are all it adds.
    const std::vector<const void*> want = {a.m_ShadowQuad,
                                           g.m_Quad,
                                           aSkillEffects[3].m_LayerQuad[0],
                                           aSkillEffects[3].m_LayerQuad[5],
                                           a.m_EmotionQuad[0],
                                           a.m_EmotionQuad[2]};
    EXPECT_EQ(quads, want);
    EXPECT_EQ(slots, (std::vector<int>{kTexExt, kTexItem, kTexEffectSet, kTexEffectSet, kTexEmotion,
                                       kTexEmotion}));
}

TEST_F(GameFrameTest, AProjectileIsDrawnOnlyOnceItsQuadIsBuiltForItsFlight) {
    struct Row {
        int used, delay, built, icon;
        int slot; // the texture it is drawn with, -1 not drawn
    };
    // The record must be in use, past its delay and have a built quad. Then the icon value selects
    // the texture: 0 the arrow, 1 the item atlas, and 2 stands for a projectile that is not drawn.
    const Row rows[] = {
        {1, 0, 1, 0, kTexArrow}, {1, 0, 1, 1, kTexItem}, {1, 0, 1, 2, -1},
        {1, 0, 0, 0, -1}, // the update that ended the delay built no quad yet
        {1, 5, 1, 0, -1},        {0, 0, 1, 0, -1},
    };
    // The outer loop tries the common switch first off and then on. While it is off, a record that
    // is complete in every other way must still not be drawn.
    for (int active = 0; active < 2; ++active)
        for (const Row& r : rows) {
            memset(aProjectiles, 0, sizeof aProjectiles);
            // A slot in the middle with unused ones before it, so a search that gave up at the
            // first free record would miss it.
            ProjectileRecord& p = aProjectiles[17];
            p.m_bUsed = r.used, p.m_iDelay = r.delay, p.m_bQuadBuilt = r.built, p.m_bIcon = r.icon;
            bProjectilesActive = active;
            Frame();
            const auto drawn = OfQuad(p.m_Quad);
            const bool want = active && r.slot >= 0;
            ASSERT_EQ(drawn.size(), want ? 1u : 0u) << r.used << r.delay << r.built << r.icon;
            if (want) EXPECT_EQ(drawn[0].slot, r.slot);
        }
    // Arrows and icons in turn: a texture is bound only when it changes.
    memset(aProjectiles, 0, sizeof aProjectiles);
    for (int i = 0; i < 4; ++i) {
        aProjectiles[i].m_bUsed = aProjectiles[i].m_bQuadBuilt = 1;
        // Whole division gives 0, 0, 1, 1: two arrows and then two icons, so the texture changes
        // just once along the way.
        aProjectiles[i].m_bIcon = i / 2;
    }
    bProjectilesActive = 1;
    Frame();
    int arrowBinds = 0, itemBinds = 0;
    bool after = false;
    for (const Drawn& d : gDrawn) {
        if (d.ptr == aProjectiles[0].m_Quad) after = true;
        if (after && d.what == "bind")
            arrowBinds += d.slot == kTexArrow, itemBinds += d.slot == kTexItem;
        // Counting ends with the projectiles, because later passes could bind the same textures
        // for reasons of their own. It starts at the first arrow, whose own bind came before it
        // and is therefore not counted.
        if (d.what == "pass particles") break;
    }
    EXPECT_EQ(arrowBinds, 0); // bound once, before the first arrow
    EXPECT_EQ(itemBinds, 1);
}

// The tables as the world fills them: an item the appear message put down and the update
// turned to the camera, and a thrown item launched with a delay, which the frame leaves out
// on the update that ends the delay (its quad is still the slot's old one) and draws from the
// next on.
TEST_F(GameFrameTest, TheFrameDrawsTheWorldsOwnGroundItemsAndProjectiles) {
    ASSERT_EQ(ItemIconSpritesCreate(), 1u);
    // The slot map belongs to this test alone, so it is allocated here and also freed and set to
    // null at the end; TearDown does not touch it.
    pGroundItemSlotMap = static_cast<WORD*>(GlobalAlloc(GMEM_ZEROINIT, kGroundItemSlotMapBytes));
    ASSERT_NE(pGroundItemSlotMap, nullptr);
    BYTE block[kGroundItemBlockBytes] = {};
    block[kItemBlockIconAt] = 31, block[kItemBlockCountAt] = 1;
    memcpy(block + kItemBlockNameAt, "Stone", 5);
    const WORD slot = GroundItemAppear(7, 1, 1000, 1000, block);
    ASSERT_NE(slot, kGroundItemNone);
    // The update has to come between the appearance and the frame. This test does not use the Item
    // helper, so nothing else here lists the item for drawing. The same goes for the update after
    // the removal.
    GroundItemUpdate();
    Frame();
    const auto item = OfQuad(GroundItemAt(slot)->m_Quad);
    ASSERT_EQ(item.size(), 1u);
    EXPECT_EQ(item[0].slot, kTexItem);
    // Removal goes by the id 7 given on appearance, not by the returned slot. The slot is kept
    // only to look up the quad.
    GroundItemRemove(7);
    GroundItemUpdate();
    Frame();
    EXPECT_TRUE(OfQuad(GroundItemAt(slot)->m_Quad).empty());

    ProjectileTableInit();
    ProjectileDesc thrown{};
    thrown.m_bIcon = 1, thrown.m_wIcon = 31;
    ProjectileLaunch(D3DXVECTOR3(0, 0, 2), D3DXVECTOR3(50, 0, 2), 1, thrown, 0, nullptr, nullptr);
    // A reference into the table and not a copy, so the checks after each update see the current
    // delay and quad. The table was just initialised, and the launch is expected to take its first
    // record.
    const ProjectileRecord& p = aProjectiles[0];
    ASSERT_EQ(p.m_bUsed, 1);
    ProjectileUpdate();
    EXPECT_EQ(p.m_iDelay, 0);
    Frame();
    EXPECT_TRUE(OfQuad(p.m_Quad).empty()) << "the delay just ran out: nothing built";
    ProjectileUpdate();
    Frame();
    const auto flying = OfQuad(p.m_Quad);
    ASSERT_EQ(flying.size(), 1u);
    EXPECT_EQ(flying[0].slot, kTexItem);
    ProjectileTableClear();
    GlobalFree(pGroundItemSlotMap);
    pGroundItemSlotMap = nullptr;
}

// ---- The fade ----------------------------------------------------------------------------
TEST_F(GameFrameTest, AFadeOfThreeHundredDrawsTheCapturedFrameOpaque) {
    pSnapshot = SnapshotNew(screen.dev);
    ASSERT_NE(pSnapshot, nullptr);
    IDirect3DSurface8* target = nullptr;
    ASSERT_EQ(screen.dev->GetRenderTarget(&target), D3D_OK);
    D3DSURFACE_DESC desc{};
    target->GetDesc(&desc);
    // GetRenderTarget adds a reference to the surface, which has to be given back. The description
    // is a copy and stays usable for creating the snapshot afterwards.
    target->Release();
    ASSERT_EQ(SnapshotCreate(&desc), 1u);
    pTextureCache = TextureCacheCreate(screen.dev);
    // The captured frame: a red left half and a green right half.
    screen.dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFC00000, 1.0f, 0);
    // The rectangle holds left, top, right and bottom, so this covers the right half. Two
    // different halves would reveal a snapshot that is shifted or mirrored, which one plain colour
    // could not.
    D3DRECT right{400, 0, 800, 600};
    screen.dev->Clear(1, &right, D3DCLEAR_TARGET, 0xFF00C000, 1.0f, 0);
    // Read before the capture and kept as the picture the opaque fade has to reproduce pixel for
    // pixel.
    const std::vector<DWORD> captured = screen.Pixels();
    ASSERT_EQ(SnapshotCapture(), 1u);
    gSnapshotDraw = SnapshotDraw;
    bCursorShown = 0;
    // 300 is above what a byte can hold. It must be limited to 255; cut down to its low byte it
    // would be 44, and the new frame would show through strongly.
    iFadeAlpha = 300;
    Frame();
    EXPECT_EQ(Of("pass snapshot").at(0).alpha, 255u);
    EXPECT_EQ(screen.Pixels(), captured);
    // Half way the new frame (the fog colour) shows through; without a fade it alone shows.
    iFadeAlpha = 128;
    Frame();
    // Only that the pixel differs from both pictures is checked, not an exact blend, so the
    // rounding of the device does not matter.
    const DWORD mixed = screen.Pixel(100, 100) & 0xFFFFFF;
    EXPECT_NE(mixed, captured[100 * 800 + 100] & 0xFFFFFF);
    EXPECT_NE(mixed, dwFogColor & 0xFFFFFF);
    iFadeAlpha = 0;
    Frame();
    EXPECT_TRUE(Of("pass snapshot").empty());
    EXPECT_EQ(screen.Pixel(100, 100) & 0xFFFFFF, dwFogColor & 0xFFFFFF);
    TextureCacheDelete(pTextureCache);
    pTextureCache = nullptr;
}

// ---- The first frame from above ------------------------------------------------------------
TEST_F(GameFrameTest, ThePreRenderLooksDownDrawsTheGroundAndInterfaceAndDoesNotPresent) {
    // The fog's end and the aspect are inputs of the play projection that is compared at the end
    // of the test, so they need known values here.
    fFogEnd = 180.0f;
    fAspect = 800.0f / 600.0f;
    iRaidaMapMode = 1;
    iBannerTime = 5;
    // An actor with a visible layer, a name and label mode 2, together with the running banner,
    // would all show in a normal frame. That makes the empty results below meaningful.
    ActorRecord& a = Actor(2, ACTOR_MONSTER, 100, 100);
    a.m_iType = kMonster, a.m_bLayerOn[0] = 1;
    strcpy(a.m_szName, "Slime");
    iLabelMode = 2;
    const unsigned presents = TestD3DPresentCount(screen.dev);
    iClientState = STATE_MAP_WAIT; // it checks no state
    // The renderer is called directly here and not through Frame, so the log has to be emptied by
    // hand.
    gDrawn.clear();
    GameFramePreRender();
    EXPECT_EQ(TestD3DPresentCount(screen.dev), presents);
    EXPECT_EQ(Passes(), (std::vector<std::string>{"floor", "layer", "alpha", "water", "minimap",
                                                  "windows", "hud", "icons"}));
    EXPECT_TRUE(Of("world").empty());
    EXPECT_TRUE(Texts().empty());
    // The banner is not drawn in this frame, so none of its time may be used up.
    EXPECT_EQ(iBannerTime, 5);
    EXPECT_EQ(OfQuad(aSprCursor[kCursorPointer][CURSOR_IMAGE]).size(), 1u);
    // From (250, 250, 200) straight down, north (+x) up the screen.
    EXPECT_FLOAT_EQ(pCamera->m_vEye.x, 250.0f);
    EXPECT_FLOAT_EQ(pCamera->m_vEye.z, 200.0f);
    EXPECT_NEAR(pCamera->m_vUp.x, 1.0f, 1e-6f);
    EXPECT_NEAR(pCamera->m_vForward.z, -1.0f, 1e-6f);
    // Afterwards the projection of play: out to the fog's end.
    D3DXMATRIX want;
    // Built by the same D3DX function from the same arguments, so the bytes can be compared
    // exactly. Both the global matrix and the camera's own copy must have been restored, since
    // either one left at the view from above would spoil the first frame of play.
    D3DXMatrixPerspectiveFovRH(&want, 0.5f, fAspect, 0.1f, 180.0f);
    EXPECT_EQ(memcmp(&matProjection, &want, sizeof want), 0);
    EXPECT_EQ(memcmp(&pCamera->m_matProj, &want, sizeof want), 0);
}

} // namespace
