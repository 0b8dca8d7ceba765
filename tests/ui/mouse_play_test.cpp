// The mouse in play, driven through the window's mouse routines: the hit test over the areas
// and the windows, window and thumb drags, the camera's turn and zoom, the world-click table
// to request bytes, the target-mode clicks, the releases and their drops, the right button's
// descriptions and double click, and the held button's repeats on the manual clock.
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/text_renderer.h"
#include "net/net.h"
#include "net/player_state.h"
#include "shell/gameinit.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "tests/support/pick_fixture.h"
#include "ui/chat.h"
#include "ui/lobby.h"
#include "ui/ui.h"
#include "ui/window_manager.h"
#include "world/cursor_pick.h"
#include "world/follow_camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Equality compares both fields, so a test can check a whole vector of drops at once, and a
// missing, extra or reordered drop fails as plainly as a wrong one.
struct Drop {
    int window, index;
    bool operator==(const Drop& o) const { return window == o.window && index == o.index; }
};
std::vector<Drop> gDrops;
// Runs in place of the game's drop handling and reads the two globals at the moment of the call.
// What it records is therefore what the release had written there before calling the hook.
void DropRecord() {
    gDrops.push_back(Drop{iDropWindow, iDropIndex});
}

// The own actor id as two bytes, the first field of each request body built here. The 1000 must
// agree with kOwnId, because tests that set wOwnActorId to kOwnId still compare against this.
std::string Own() {
    return U16Bytes(1000);
}

// Drives the window's mouse routines directly with packed coordinates, then reads the shared
// globals and the bytes sent. Windows, actors and picks are all global state, so tests that loop
// over rows put it back at the start of each row.
class MousePlayTest : public PickTest {
  protected:
    // The base fixture goes first; the hook is installed last so that nothing in the base setup
    // can replace it.
    void SetUp() override {
        PickTest::SetUp();
        gDrops.clear();
        pfnItemDragDrop = DropRecord;
    }

    // MAKELPARAM keeps the low 16 bits of each coordinate, so a negative one such as -1000 arrives
    // as a signed 16-bit value, as the drag test needs.
    void Move(int x, int y) { MouseMove(window_, MAKELPARAM(x, y)); }
    void Press(int x, int y) { MouseLButtonDown(window_, MAKELPARAM(x, y)); }
    void Release(int x, int y) { MouseLButtonUp(window_, MAKELPARAM(x, y)); }
    void Click(int x, int y) {
        Move(x, y);
        Press(x, y);
        Release(x, y);
    }
    // The move comes first because the button routines act on iWindowUnder, which a move
    // refreshes. The button goes up again so that no camera turn is left running into the next
    // step.
    void RightClick(int x, int y) {
        Move(x, y);
        MouseRButtonDown(window_, MAKELPARAM(x, y));
        MouseRButtonUp(window_, MAKELPARAM(x, y));
    }
    // Sends the double-click message alone, without the down and up that Windows delivers before
    // it, so that what a test sees comes from the double click only.
    void RightDouble(int x, int y) {
        Move(x, y);
        MouseRButtonDblClk(window_, MAKELPARAM(x, y));
    }
    // The wheel's delta travels in the high word of WPARAM as a signed 16-bit number. One notch
    // toward the user is -120, or 0xFF88 as a WORD, giving 0xFF880000; the cast to WORD keeps the
    // sign from spreading beyond those bits.
    void Wheel(int notches) {
        MouseWheel(window_, static_cast<WPARAM>(static_cast<WORD>(notches * WHEEL_DELTA)) << 16,
                   MAKELPARAM(iMouseX, iMouseY));
    }
    // A window opened at (x, y).
    static void Open(int id, int x, int y) {
        WindowOpen(id);
        // Set after the opening, so that these coordinates hold whatever place the window had
        // before.
        aWindow[id].m_iX = x;
        aWindow[id].m_iY = y;
    }
    // The pick of the last frame, as the play frame leaves it before a click.
    static void Picked(int kind, int slot, int id, int highlight = 0, float cx = 0, float cz = 0) {
        // Writing the pick's results by hand lets a test choose what was clicked without placing
        // an actor or aiming a ray. It only holds for presses outside target mode, since a press
        // in target mode picks again.
        iCursorKind = kind;
        iPickedSlot = slot;
        iPickedId = id;
        bCellHighlight = highlight;
        fPickCellX = cx;
        fPickCellZ = cz;
    }
    // Puts a skill from learned slot 4 into waiting for its target. The learned record has to
    // repeat the skill and level, and its flags decide which targets are accepted. The defaults,
    // level 3 and skill 9, are the bytes 03 09 in the expected requests.
    static void SkillWaits(WORD flags, BYTE skill = 9, BYTE level = 3) {
        iTargetMode = 1;
        byPickMode = PICK_SKILL;
        wPickSlot = 4;
        wPickSkill = skill;
        byPickLevel = level;
        aLearnedSkills[4] = LearnedSkillRecord{skill, 1, level, 0, flags, {}};
    }
    // Every window closed and back at its default place.
    static void WindowsShut() { WindowLayoutLoad(); }
    // The item counterpart of SkillWaits: there are no flags to set, as what an item may be used
    // on depends on the target and the party battle alone.
    static void ItemWaits(WORD slot) {
        iTargetMode = 1;
        byPickMode = PICK_ITEM;
        wPickSlot = slot;
    }
};

// ---- What lies under the cursor ----------------------------------------------------------

TEST_F(MousePlayTest, TheHitTestOverTheAreasAndTheWindows) {
    // The order of opening is the stacking order: each later window lies in front, which is why
    // the trade window wins over the Item window at the same place.
    Open(CnltEQ, 510, 3);           // 259 x 172
    Open(CnltItem, 510, 184);       // 259 x 172
    Open(CnltTradeRight, 510, 184); // the same place, on top
    Open(CnltSkill, 0, 300);        // 259 x 330, reaching over the chat panel's area
    Open(CnltShortCut, 482, 447);   // 318 x 40, above the display's area
    // The edges follow from the places above: 510 + 259 = 769 and 184 + 172 = 356 still hit, 770
    // does not. The chat panel grows upward by 13 pixels a line, so its top is at 490 with 5 lines
    // and at 360 with 15.
    struct Row {
        const char* what;
        int x, y, lines, want;
    } rows[] = {
        {"the display's area", 600, 550, 5, CnltMain},
        {"its corner", 482, 490, 5, CnltMain},
        {"the short-cut bar above it", 600, 480, 5, CnltShortCut},
        {"below the bar, above the area", 600, 489, 5, CnltNone},
        {"the chat panel's area", 481, 490, 5, CnltChatLog},
        {"a window over the chat panel loses there", 100, 520, 5, CnltChatLog},
        {"the same window above the panel", 100, 489, 5, CnltSkill},
        {"a taller panel", 100, 360, 15, CnltChatLog},
        {"above the taller panel", 100, 359, 15, CnltSkill},
        {"the top window of two", 600, 250, 5, CnltTradeRight},
        {"the right edge, inclusive", 769, 356, 5, CnltTradeRight},
        {"one pixel beyond", 770, 356, 5, CnltNone},
        {"the window above", 520, 175, 5, CnltEQ},
        {"the gap between them", 520, 180, 5, CnltNone},
        {"the 3-D view", 300, 200, 5, CnltNone},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The line count must be set before the move, since the move is what runs the hit test
        // over the chat panel's current height.
        iChatShowLines = r.lines;
        Move(r.x, r.y);
        EXPECT_EQ(iWindowUnder, r.want);
    }
    // Only the stacking changes here; the second move to the same point shows that the order is
    // read afresh.
    WindowToFront(CnltItem);
    Move(600, 250);
    EXPECT_EQ(iWindowUnder, CnltItem);
    // A closed window is not under anything.
    WindowClose(CnltItem);
    // Both windows at this place have to be closed, or the other one would be found under the
    // cursor.
    WindowClose(CnltTradeRight);
    Move(600, 250);
    EXPECT_EQ(iWindowUnder, CnltNone);
}

TEST_F(MousePlayTest, TheHoverFollowsOnlyOverWindows) {
    Open(CnltItem, 510, 184);
    // This test never opens the equipment window, so the walk over the windows has to reach more
    // than the one it opened. A hover of -1 means no part is hovered.
    aWindow[CnltEQ].m_iHover = 3;
    Move(300, 200); // the 3-D view: a walk over the windows, every hover cleared
    EXPECT_EQ(aWindow[CnltEQ].m_iHover, -1);
    aWindow[CnltItem].m_iHover = 4;
    Move(600, 550); // the display's area: the hover stays as it was
    EXPECT_EQ(aWindow[CnltItem].m_iHover, 4);
    Move(100, 530); // the chat panel's
    EXPECT_EQ(aWindow[CnltItem].m_iHover, 4);
}

TEST_F(MousePlayTest, DragsMoveTheWindowOrItsThumbAndTheEchoOfAWarpIsIgnored) {
    Open(CnltItem, 510, 184);
    Move(600, 250);
    Press(600, 250);
    EXPECT_EQ(iWindowGrab, CnltItem);
    // A drag adds the cursor's step to the window's place: (+10, -5) takes (510, 184) to (520,
    // 179).
    Move(610, 245);
    EXPECT_EQ(aWindow[CnltItem].m_iX, 520);
    EXPECT_EQ(aWindow[CnltItem].m_iY, 179);
    EXPECT_EQ(iWindowUnder, CnltItem) << "the dragged window is still under the cursor";
    // Not clamped: a window dragged off the screen goes there.
    Move(-1000, -1000);
    // The step runs from the last cursor position (610, 245), hence -1610 and -1245 added to the
    // place reached before.
    EXPECT_EQ(aWindow[CnltItem].m_iX, 520 - 1610);
    EXPECT_EQ(aWindow[CnltItem].m_iY, 179 - 1245);
    Release(-1000, -1000);
    EXPECT_EQ(iWindowGrab, -1);
    Move(-990, -990);
    EXPECT_EQ(aWindow[CnltItem].m_iX, 520 - 1610) << "released, nothing follows";

    // The thumb of the window pressed.
    aWindow[CnltItem].m_iX = 510;
    aWindow[CnltItem].m_iY = 184;
    WindowRecord& w = aWindow[CnltItem];
    // Thumb pixels times the scale give the scroll position: 20 x 0.2 = 4, and the whole track of
    // 50 x 0.2 = 10, the maximum.
    w.m_iTrackLen = 50;
    w.m_iScrollMax = 10;
    w.m_fScrollScale = 0.2f;
    Move(600, 250);
    Press(600, 250);
    // Must follow the press, which grabs the window as a whole; with this flag set the same
    // vertical movement goes to the thumb and the window keeps its place.
    w.m_bThumbDrag = 1; // as its click handler starts it
    Move(600, 270);
    EXPECT_EQ(w.m_iThumbPos, 20);
    EXPECT_EQ(w.m_iScrollPos, 4);
    EXPECT_EQ(w.m_iX, 510) << "the window stays";
    // 130 pixels further would put the thumb at 150; it stops at the track's length.
    Move(600, 400);
    EXPECT_EQ(w.m_iThumbPos, 50);
    EXPECT_EQ(w.m_iScrollPos, 10);
    // The ignored move still becomes the new reference point. The next move, from 200 to 190,
    // takes the thumb from 50 to 40; measured from 400 it would have gone all the way to 0.
    bGrabWarped = 1;
    Move(600, 200);
    EXPECT_EQ(w.m_iThumbPos, 50) << "the warp's echo is ignored once";
    EXPECT_EQ(bGrabWarped, 0u);
    Move(600, 190);
    EXPECT_EQ(w.m_iThumbPos, 40);
    Release(600, 190);
    EXPECT_EQ(w.m_bThumbDrag, 0) << "every release ends the thumb drags";

    // While an item is dragged the window under the cursor is found instead.
    Move(600, 250);
    Press(600, 250);
    // Set after the press, so the window is grabbed as well: the item drag has to take precedence,
    // leaving the window where it is and running the hit test instead.
    bDragItem = 1;
    Move(300, 200);
    EXPECT_EQ(aWindow[CnltItem].m_iX, 510);
    EXPECT_EQ(iWindowUnder, CnltNone);
}

TEST_F(MousePlayTest, AClickRightAfterADragReachesTheWindowNotTheGround) {
    Open(CnltItem, 510, 184);
    // A highlighted cell is left ready on purpose: if the second press fell through to the world,
    // it would send a walk and the check on Sent would catch it.
    Picked(CURSOR_NONE, kPickedNone, 0, 1, 5, 6);
    Move(600, 250);
    Press(600, 250);
    Move(580, 250);
    Release(580, 250);
    // Pressed without a move in between, so the press relies on iWindowUnder as the drag left it.
    // The window went 20 pixels left with the cursor and still covers (580, 250).
    Press(580, 250);
    EXPECT_EQ(iWindowGrab, CnltItem);
    EXPECT_EQ(Sent(), "") << "no walk through the window";
}

// ---- The camera ----------------------------------------------------------------------------

TEST_F(MousePlayTest, TheRightButtonTurnsAndTiltsTheCamera) {
    // These globals outlive the test, so their values are kept here and put back on the last line.
    const float pitchMin = fCameraPitchMin, pitchMax = fCameraPitchMax, pitch = fCameraPitch;
    fCameraPitch = 0.8f;
    fCameraPitchMin = 0.349f;
    fCameraPitchMax = 1.2215f;
    Move(300, 200);
    MouseRButtonDown(window_, MAKELPARAM(300, 200));
    Move(280, 230);
    // 20 pixels to the left at 0.1 degree a pixel, in radians: 20 x 0.1 x 0.01745 = 0.0349.
    // Movement to the left gives a positive speed.
    EXPECT_FLOAT_EQ(fCameraYawSpeed, 20 * 0.1f * 0.01745f);
    EXPECT_FLOAT_EQ(fCameraPitch, 0.8f) << "tilting needs CONTROL";
    bCtrlDown = 1;
    // Counts only the 20 pixels from y = 230. The earlier 30 pixels without CONTROL are not made
    // up for, so the reference point advances even while nothing tilts.
    Move(280, 250);
    EXPECT_FLOAT_EQ(fCameraPitch, 0.8f + 20 * 0.1f * 0.01745f);
    // 350 pixels would add about 0.61 and reach 1.45, past the upper limit; the 1200 pixels back
    // would likewise pass the lower one. Both stop exactly on the limit.
    Move(280, 600);
    EXPECT_FLOAT_EQ(fCameraPitch, 1.2215f);
    Move(280, -600);
    EXPECT_FLOAT_EQ(fCameraPitch, 0.349f);
    MouseRButtonUp(window_, MAKELPARAM(280, 0));
    const float speed = fCameraYawSpeed;
    Move(100, 0);
    EXPECT_FLOAT_EQ(fCameraYawSpeed, speed) << "the button is up";
    fCameraPitchMin = pitchMin, fCameraPitchMax = pitchMax, fCameraPitch = pitch;
}

TEST_F(MousePlayTest, TheWheelZoomsInStepsThatMeetTheLimits) {
    Move(300, 200);
    for (float max : {80.0f, 90.0f}) {
        SCOPED_TRACE(max);
        fCameraDistMin = 50.0f;
        // A notch changes the distance by 2, so from 70 the limit of 80 takes 5 notches, 90 takes
        // 10, and the way from 90 to 50 takes 20. Thirty notches overrun each of them and show
        // that the distance stops on the limit exactly.
        fCameraDistMax = max;
        fCameraDist = 70.0f; // the reset distance; the start distances are 70 and 80
        for (int i = 0; i < 30; ++i)
            Wheel(-1); // toward the user
        EXPECT_EQ(fCameraDist, max);
        for (int i = 0; i < 30; ++i)
            Wheel(1);
        EXPECT_EQ(fCameraDist, 50.0f);
        Wheel(-1);
        EXPECT_EQ(fCameraDist, 52.0f);
    }
    EXPECT_GT(CursorRefreshes(), 0) << "each notch posts a move for the hover";

    // In target mode with a use level the wheel cycles the level, at both ends round.
    SkillWaits(SKILL_ON_MONSTER | SKILL_LEVEL_CHOSEN, 9, 2);
    // With the range 1 to 3 and a start at 2, notches toward the user give 3, 1, 2, 3 and notches
    // away then give 2, 1, 3. Each direction passes its end of the range once and comes out at the
    // other.
    byPickLevelMin = 1;
    byPickLevelMax = 3;
    const float dist = fCameraDist;
    const int toward[] = {3, 1, 2, 3};
    for (int want : toward) {
        Wheel(-1);
        EXPECT_EQ(byPickLevel, want);
    }
    const int away[] = {2, 1, 3};
    for (int want : away) {
        Wheel(1);
        EXPECT_EQ(byPickLevel, want);
    }
    EXPECT_EQ(fCameraDist, dist) << "the zoom is left alone";
}

TEST_F(MousePlayTest, TheWheelScrollsTheChatAndTheWindowUnderTheCursor) {
    for (int i = 0; i < 20; ++i)
        ChatLineAdd("line", 0);
    // Brings the view to the newest line after the lines are added, so that the offset read next
    // is a proper starting point for the relative checks.
    ChatScrollUpdate();
    const int newest = ChatViewOffset();
    Move(100, 530);
    ASSERT_EQ(iWindowUnder, CnltChatLog);
    Wheel(2); // away from the user: back
    EXPECT_EQ(ChatViewOffset(), newest - 2);
    Wheel(-1);
    EXPECT_EQ(ChatViewOffset(), newest - 1);

    Open(CnltItem, 510, 184);
    // The thumb follows from the scroll position divided by the scale: 2 / 0.05 = 40 of the 60
    // pixels. Five more notches would ask for position 7 and stop at 3.
    aWindow[CnltItem].m_iScrollMax = 3;
    aWindow[CnltItem].m_iTrackLen = 60;
    aWindow[CnltItem].m_fScrollScale = 0.05f;
    Move(600, 250);
    Wheel(-2);
    EXPECT_EQ(aWindow[CnltItem].m_iScrollPos, 2);
    EXPECT_EQ(aWindow[CnltItem].m_iThumbPos, 40);
    Wheel(-5);
    EXPECT_EQ(aWindow[CnltItem].m_iScrollPos, 3);
}

// ---- The left button in the world ------------------------------------------------------------

TEST_F(MousePlayTest, TheWorldClickTable) {
    // Talking needs the actor to be present. Slot 6 is filled here and gets its request, while the
    // row for slot 7 names an id without an actor and sends nothing.
    PutActor(6, ACTOR_NPC, 320, 3, 3, 1);
    const std::string walk = GameRequest(101, Own() + U16Bytes(5) + U16Bytes(6) + U16Bytes(0));
    // From the own (8, 8) toward (5, 6): the facing in thousandths of a radian, truncated.
    const double facing = std::atan2(-2.0, -3.0) + 2 * 3.14159265358979;
    // From (8, 8) to (5, 6) the steps are -3 and -2. atan2 gives about -2.5536, and adding a full
    // turn makes it 3.7296, sent as 3729. Without the full turn the unsigned cast would receive a
    // negative number.
    const std::string turn =
        GameRequest(132, Own() + U16Bytes(static_cast<unsigned>(facing * 1000)));
    // One row is one click: the pick, SHIFT, a window to open (0 for none), the own character's
    // motion and whether a party battle is on. An empty want means that no request may leave.
    // Motions 4, 5 and 6 refuse the click, 0 and 1 allow it.
    struct Row {
        const char* what;
        int kind, slot, id, highlight;
        DWORD shift;
        int window, motion;
        bool party;
        std::string want;
    } rows[] = {
        {"the ground walks", CURSOR_NONE, kPickedNone, 0, 1, 0, 0, 0, false, walk},
        {"with SHIFT it turns", CURSOR_NONE, kPickedNone, 0, 1, 1, 0, 0, false, turn},
        {"no cell, no walk", CURSOR_NONE, kPickedNone, 0, 0, 0, 0, 0, false, ""},
        {"no cell, no turn", CURSOR_NONE, kPickedNone, 0, 0, 1, 0, 0, false, ""},
        {"a ground item", CURSOR_GROUND_ITEM, 3, 42, 0, 0, 0, 0, false,
         GameRequest(103, Own() + U16Bytes(42))},
        {"a monster", CURSOR_MONSTER, 5, 300, 0, 0, 0, 0, false,
         GameRequest(102, Own() + U16Bytes(300))},
        {"a non-player character", CURSOR_NPC, 6, 320, 0, 0, 0, 0, false,
         GameRequest(104, Own() + U16Bytes(320))},
        {"one that has left", CURSOR_NPC, 7, 321, 0, 0, 0, 0, false, ""},
        {"a player, no battle", CURSOR_PLAYER, 8, 330, 0, 0, 0, 0, false, ""},
        {"a player in a party battle", CURSOR_PLAYER, 8, 330, 0, 0, 0, 0, true,
         GameRequest(102, Own() + U16Bytes(330))},
        {"the own character", CURSOR_SELF, 1, 1000, 0, 0, 0, 0, false, ""},
        {"a ground cell", CURSOR_CELL, 9999, 9999, 1, 0, 0, 0, false, ""},
        {"BuyMenu open", CURSOR_NONE, kPickedNone, 0, 1, 0, CnltBuyMenu, 0, false, ""},
        {"SellMenu open", CURSOR_MONSTER, 5, 300, 0, 0, CnltSellMenu, 0, false, ""},
        {"EventMessage open", CURSOR_NONE, kPickedNone, 0, 1, 0, CnltEventMessage, 0, false, ""},
        {"EventSelect open", CURSOR_GROUND_ITEM, 3, 42, 0, 0, CnltEventSelect, 0, false, ""},
        {"AskGuildName open", CURSOR_NONE, kPickedNone, 0, 1, 1, CnltAskGuildName, 0, false, ""},
        {"the Store menu does not block", CURSOR_NONE, kPickedNone, 0, 1, 0, CnltStore, 0, false,
         walk},
        {"dying", CURSOR_NONE, kPickedNone, 0, 1, 0, 0, 4, false, ""},
        {"casting", CURSOR_MONSTER, 5, 300, 0, 0, 0, 5, false, ""},
        {"in an action", CURSOR_NPC, 6, 320, 0, 0, 0, 6, false, ""},
        {"walking already", CURSOR_NONE, kPickedNone, 0, 1, 0, 0, 1, false, walk},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Everything a click reads or writes is put back for each row, so that no open window,
        // target or counted sound of the row before can satisfy a check.
        WindowsShut();
        // Placed to the right of the click at x = 300, so a refused click is refused because the
        // window is open and not because it lies under the cursor.
        if (r.window) Open(r.window, 600, 0);
        pActorTable[kOwnSlot].m_iMotion = r.motion;
        bShiftDown = r.shift;
        stParty.m_bInParty = stParty.m_bPartyBattle = r.party ? 1 : 0;
        iTalkNpcId = 0;
        iTargetSlot = -1;
        iTargetKind = 0;
        aPendingSoundPlays[0] = 0;
        // Reading what was sent also empties it; the result is thrown away so that the row starts
        // with nothing pending.
        Sent();
        Move(300, 200);
        // The pick is written after the move, so that nothing done by the move can replace it
        // before the press reads it.
        Picked(r.kind, r.slot, r.id, r.highlight, 5, 6);
        Press(300, 200);
        Release(300, 200);
        EXPECT_EQ(Sent(), r.want);
        // The id is remembered even in the row whose character has left and which sends no
        // request.
        if (r.kind == CURSOR_NPC && r.motion == 0) {
            EXPECT_EQ(iTalkNpcId, r.id);
        }
        // Only a request to pick up or to attack sets the target indicator. Talking, walking and
        // turning leave it alone, as does a click on a player without a party battle.
        const bool targets =
            !r.want.empty() &&
            (r.kind == CURSOR_GROUND_ITEM || r.kind == CURSOR_MONSTER || r.kind == CURSOR_PLAYER);
        EXPECT_EQ(iTargetSlot, targets ? r.slot : -1);
        EXPECT_EQ(iTargetKind, targets ? r.kind : 0);
        EXPECT_EQ(aPendingSoundPlays[0], r.kind == CURSOR_NPC && !r.want.empty() ? 1u : 0u);
    }
}

TEST_F(MousePlayTest, ADoubleClickOnTheGroundSendsOneWalk) {
    Move(300, 200);
    Picked(CURSOR_NONE, kPickedNone, 0, 1, 5, 6);
    Press(300, 200);
    Release(300, 200);
    // Windows delivers a double click as down, up, double click, up. The first press has already
    // sent the walk, so the second one must add nothing.
    MouseLButtonDblClk(window_, MAKELPARAM(300, 200));
    Release(300, 200);
    EXPECT_EQ(Sent(), GameRequest(101, Own() + U16Bytes(5) + U16Bytes(6) + U16Bytes(0)));
}

TEST_F(MousePlayTest, AWalkBeyondTheGridOrOutsidePlaySendsNothing) {
    Move(300, 200);
    // The grid here runs from 0 to 15, so -1 and 16 are the first values outside. The third is far
    // beyond 16 bits and shows that the range is checked on the float, before it is narrowed for
    // the request.
    for (float x : {-1.0f, 16.0f, 1e9f}) {
        SCOPED_TRACE(x);
        Picked(CURSOR_NONE, kPickedNone, 0, 1, x, 6);
        Press(300, 200);
        Release(300, 200);
        EXPECT_EQ(Sent(), "");
    }
    Picked(CURSOR_NONE, kPickedNone, 0, 1, 15, 15);
    // ReqWalk is called directly from here on to check its own guards: it needs an own actor id
    // and the play state. Each guard is broken by itself, and the last call, with both restored,
    // sends the walk to the last cell of the grid.
    wOwnActorId = kNoActorId;
    ReqWalk();
    EXPECT_EQ(Sent(), "");
    wOwnActorId = kOwnId;
    iClientState = STATE_LEAVE;
    ReqWalk();
    EXPECT_EQ(Sent(), "");
    iClientState = STATE_PLAY;
    ReqWalk();
    EXPECT_EQ(Sent(), GameRequest(101, Own() + U16Bytes(15) + U16Bytes(15) + U16Bytes(0)));
}

TEST_F(MousePlayTest, AClickOnAWindowGoesToItsFront) {
    Open(CnltItem, 510, 184);
    Open(CnltTradeRight, 520, 190);
    Picked(CURSOR_NONE, kPickedNone, 0, 1, 5, 6);
    Move(515, 186); // only the Item window lies here
    Press(515, 186);
    // The last of the open entries in the order is the front window, so the Item window has passed
    // the trade window opened after it.
    EXPECT_EQ(aWindowOrder[iWindowOpenCount - 1].m_iID, CnltItem);
    Release(515, 186);
    EXPECT_EQ(Sent(), "");
    // The double click too, and it never reaches the world.
    Move(600, 250);
    MouseLButtonDblClk(window_, MAKELPARAM(600, 250));
    EXPECT_EQ(iWindowGrab, CnltItem);
    Move(300, 200);
    MouseLButtonDblClk(window_, MAKELPARAM(300, 200));
    EXPECT_EQ(Sent(), "");
}

// ---- Target mode ----------------------------------------------------------------------------

TEST_F(MousePlayTest, TheTargetModeClickTable) {
    enum Who { kMonster, kPlayer, kNpc, kSelf, kCell };
    // A skill request carries the target kind, the level and skill bytes, the target id and a
    // cell. For the ground the kind is 7, the id is the placeholder 9999 and the cell is the one
    // aimed at, (8, 8).
    const std::string ground =
        Own() + U16Bytes(7) + "\x03\x09" + U16Bytes(9999) + U16Bytes(8) + U16Bytes(8);
    // For an actor the cell stays 0, 0 and the id names the target; the kinds used below are 2 for
    // a monster, 3 for a player and 5 for oneself.
    auto skillOn = [](unsigned kind, unsigned id) {
        return GameRequest(112, Own() + U16Bytes(kind) + "\x03\x09" + U16Bytes(id) + U16Bytes(0) +
                                    U16Bytes(0));
    };
    // The 7 here is the item slot given to ItemWaits, not a target kind, and the target id takes
    // four bytes instead of two.
    const std::string itemOn = GameRequest(125, Own() + U16Bytes(7) + U32Bytes(300));
    struct Row {
        const char* what;
        BYTE mode;
        WORD flags;
        bool party;
        Who who;
        std::string want;
    } rows[] = {
        {"a monster skill on a monster", PICK_SKILL, SKILL_ON_MONSTER, false, kMonster,
         skillOn(2, 300)},
        {"an item on a monster", PICK_ITEM, 0, false, kMonster, itemOn},
        {"a player skill on a monster", PICK_SKILL, SKILL_ON_PLAYER, false, kMonster, ""},
        {"a ground skill on a cell", PICK_SKILL, SKILL_ON_CELL, false, kCell,
         GameRequest(112, ground)},
        {"a player skill on a player", PICK_SKILL, SKILL_ON_PLAYER, false, kPlayer,
         skillOn(3, 300)},
        {"a monster skill on a player", PICK_SKILL, SKILL_ON_MONSTER, false, kPlayer, ""},
        {"a monster skill in a party battle", PICK_SKILL, SKILL_ON_MONSTER, true, kPlayer,
         skillOn(3, 300)},
        {"a self skill in a party battle on a player", PICK_SKILL, SKILL_ON_SELF, true, kPlayer,
         ""},
        {"an item on a player", PICK_ITEM, 0, false, kPlayer, ""},
        {"an item on a player in a party battle", PICK_ITEM, 0, true, kPlayer, itemOn},
        {"a self skill on oneself", PICK_SKILL, SKILL_ON_SELF, false, kSelf, skillOn(5, 1000)},
        {"an item on oneself in a party battle", PICK_ITEM, 0, true, kSelf, ""},
        {"any skill on a non-player character", PICK_SKILL, 0x1C, false, kNpc, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Starting from no drawn actors keeps the target of the row before out of this row's pick.
        iActorDrawNum = 0;
        ActorRecord& own = PutActor(kOwnSlot, ACTOR_PLAYER, kOwnId, 2, 2, 1);
        own.m_fX = kEyeX;
        own.m_fY = kEyeY;
        // Only this row gives the own character a shape at the aimed place, the same place where
        // the other rows put their actor, so one click position serves the whole table.
        if (r.who == kSelf) PickFlatQuad(own.m_LayerQuad[2], 8, 8, 3, 0.5f);
        if (r.who == kMonster || r.who == kPlayer || r.who == kNpc)
            PutActor(5,
                     r.who == kMonster  ? ACTOR_MONSTER
                     : r.who == kPlayer ? ACTOR_PLAYER
                                        : ACTOR_NPC,
                     300, 8, 8, 3);
        if (r.mode == PICK_SKILL)
            SkillWaits(r.flags);
        else
            ItemWaits(7);
        stParty.m_bInParty = stParty.m_bPartyBattle = r.party ? 1 : 0;
        // A target is set beforehand so that both outcomes can be told apart: a request clears it
        // to -1, a refused click leaves it at 5.
        iTargetSlot = 5;
        iTargetKind = 2;
        Sent();
        iMouseX = 400, iMouseY = 300;
        Move(400, 300);
        Press(400, 300); // picks again first
        Release(400, 300);
        EXPECT_EQ(Sent(), r.want);
        EXPECT_EQ(iTargetMode, r.want.empty() ? 1 : 0) << "a request leaves the mode";
        EXPECT_EQ(iTargetSlot, r.want.empty() ? 5 : -1) << "and clears the target indicator";
        EXPECT_EQ(iLButtonHold, 0) << "a release in target mode holds nothing";
    }
    // Over a window the press goes to the window and the target keeps waiting.
    iActorDrawNum = 1;
    PutActor(5, ACTOR_MONSTER, 300, 8, 8, 3);
    SkillWaits(SKILL_ON_MONSTER);
    // The window spans (300, 200) to (559, 372) and so covers the click, with a valid monster
    // still behind it.
    Open(CnltItem, 300, 200);
    Move(400, 300);
    Press(400, 300);
    Release(400, 300);
    EXPECT_EQ(Sent(), "");
    EXPECT_EQ(iTargetMode, 1);
    EXPECT_EQ(iWindowGrab, -1);
}

TEST_F(MousePlayTest, ADoubleClickInTargetModePicksAgainAndDropsTheHighlight) {
    SkillWaits(SKILL_ON_CELL);
    AimAtGround(5, 6);
    Move(iMouseX, iMouseY);
    // The cell is a valid target for the waiting skill, yet nothing is sent: the double click only
    // renews the pick, and using the skill takes a single press.
    MouseLButtonDblClk(window_, MAKELPARAM(iMouseX, iMouseY));
    EXPECT_EQ(iCursorKind, CURSOR_CELL);
    EXPECT_FLOAT_EQ(fPickCellX, 5);
    EXPECT_EQ(bCellHighlight, 0);
    EXPECT_EQ(Sent(), "");
}

// ---- The release and its drops -------------------------------------------------------------

TEST_F(MousePlayTest, DropTargets) {
    // A tab maps its cells, five to a row, to inventory slots. Row 1, column 3 is cell 8 and leads
    // to slot 9; cell 0 leads to slot 4, the one dragged below.
    aItemTab[0][5 + 3] = 9; // row 1, column 3 of the first tab
    aItemTab[0][0] = 4;
    const struct {
        int id, x, y;
    } place[] = {{CnltShortCut, 482, 447}, {CnltItem, 100, 100}, {CnltEQ, 400, 100},
                 {CnltTradeLeft, 0, 300},  {CnltBank, 300, 300}, {CnltStore, 600, 300}};
    // The offsets come from each window's layout. Quick-bar slots are 34 pixels apart and take
    // offsets 2 to 33, so the last one ends at 33 + 34 x 8 and one pixel more is outside.
    // Inventory cells start at (22, 39) and are 42 by 34 pixels apart. On the equipment window
    // both places off slot 7's cell give slot 6.
    struct Row {
        const char* what;
        int window, x, y;
        std::vector<Drop> want;
    } rows[] = {
        {"the 3-D view", 0, 300, 50, {{0, 99}}},
        {"quick-bar slot 4", CnltShortCut, 482 + 2 + 34 * 4 + 3, 447 + 10, {{CnltShortCut, 4}}},
        {"quick-bar slot 8's far corner",
         CnltShortCut,
         482 + 33 + 34 * 8,
         447 + 29,
         {{CnltShortCut, 8}}},
        {"beside the nine slots", CnltShortCut, 482 + 34 + 34 * 8, 447 + 10, {}},
        {"an inventory cell", CnltItem, 100 + 22 + 42 * 3, 100 + 39 + 34, {{CnltItem, 9}}},
        {"an inventory cell without a slot",
         CnltItem,
         100 + 22 + 42,
         100 + 39,
         {{CnltItem, 0xFFFF}}},
        {"off the cells", CnltItem, 100 + 5, 100 + 150, {{CnltItem, 0xFFFF}}},
        {"the dragged slot itself", CnltItem, 100 + 22, 100 + 39, {}},
        {"equipment slot 7's cell", CnltEQ, 400 + 149 + 32, 100 + 98 + 28, {{CnltEQ, 7}}},
        {"slot 6's cell", CnltEQ, 400 + 77, 100 + 98, {{CnltEQ, 6}}},
        {"elsewhere on the window", CnltEQ, 400 + 5, 100 + 5, {{CnltEQ, 6}}},
        {"the trade window", CnltTradeLeft, 50, 400, {{CnltTradeLeft, 99}}},
        {"the bank", CnltBank, 350, 400, {{CnltBank, 0}}},
        {"a window that takes nothing", CnltStore, 650, 350, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        WindowsShut();
        // Only the row's own window is opened, so no other can cover the drop point; the view's
        // row matches none and opens nothing.
        for (const auto& p : place)
            if (p.id == r.window) Open(p.id, p.x, p.y);
        gDrops.clear();
        // Values no row could mistake for a real target. An expected index of 99 is what an index
        // untouched by the release still reads, as over the view and the trade window.
        iDropWindow = -5;
        iDropIndex = 99;
        Move(r.x, r.y);
        ASSERT_EQ(iWindowUnder, r.window);
        Press(r.x, r.y);
        bDragItem = 1; // as the inventory's click handler starts it
        iDragWindow = CnltItem;
        // Slot 4 is the one in cell 0, which makes the row that releases over that cell a drop of
        // the item onto itself, and that calls no hook.
        iDragIndex = 4;
        Release(r.x, r.y);
        EXPECT_EQ(gDrops, r.want);
        // The drag ends whether or not something took the item; otherwise it would still hang on
        // the cursor at the next press.
        EXPECT_EQ(bDragItem, 0);
    }
    // In target mode a release drops nothing, and still ends the press.
    ItemWaits(3);
    Move(300, 50);
    Press(300, 50);
    bDragItem = 1;
    gDrops.clear();
    Release(300, 50);
    EXPECT_TRUE(gDrops.empty());
    EXPECT_EQ(bDragItem, 0);
}

TEST_F(MousePlayTest, AReleaseEndsEveryPartOfThePress) {
    Move(300, 200);
    Press(300, 200);
    iBuyPlusRow = 2, iBuyMinusRow = 1, iSellPlusRow = 3, iSellMinusRow = 4;
    // Neither the Skill nor the Bank window was pressed, so the release has to clear the press
    // state in windows other than the one under the cursor.
    aWindow[CnltSkill].m_bThumbDrag = 1;
    aWindow[CnltBank].m_iArrowDown = 2;
    iRepeatTicks = 30;
    Release(300, 200);
    EXPECT_EQ(iLButtonHold, 0);
    EXPECT_EQ(iWalkRepeat, 0);
    EXPECT_EQ(bRepeatWait, 0);
    EXPECT_EQ(iRepeatTicks, 0);
    EXPECT_EQ(iBuyPlusRow + iBuyMinusRow + iSellPlusRow + iSellMinusRow, 0);
    EXPECT_EQ(aWindow[CnltSkill].m_bThumbDrag, 0);
    EXPECT_EQ(aWindow[CnltBank].m_iArrowDown, 0);
    EXPECT_EQ(iWindowGrab, -1);
}

// ---- The right button ---------------------------------------------------------------------

TEST_F(MousePlayTest, TheRightClickTable) {
    Open(CnltItem, 510, 184);
    Open(CnltEQ, 510, 3);
    // Cell 7 leads to slot 11, which holds an item, and cell 12, one row below, to slot 12, which
    // is empty. Scrolled by one row, the same click therefore finds nothing to describe.
    aItemTab[0][5 * 1 + 2] = 11;
    aItemTab[0][5 * 2 + 2] = 12;
    // The second field is the icon: 77 here and 78 for the equipment slot are what the rows expect
    // in iItemDescIcon.
    aInventory[11] = ItemSlotRecord{500, 77, 1, 0, 2, 0};
    aEquipment[7] = ItemSlotRecord{501, 78, 1, 0, 1, 0};
    const int itemX = 510 + 22 + 84 + 5, itemY = 184 + 39 + 34 + 5; // row 1, column 2
    struct Row {
        const char* what;
        int x, y, scroll;
        std::string want;
        int open, icon;
    } rows[] = {
        {"an inventory cell", itemX, itemY, 0, GameRequest(110, Own() + U16Bytes(6) + U32Bytes(11)),
         6, 77},
        {"the cell scrolled to an empty slot", itemX, itemY, 1, "", 0, 0},
        {"beside the cells", 510 + 5, 184 + 5, 0, "", 0, 0},
        {"equipment slot 7", 510 + 149 + 3, 3 + 98 + 3, 0,
         GameRequest(110, Own() + U16Bytes(7) + U32Bytes(7)), 7, 78},
        {"an empty equipment slot", 510 + 77 + 3, 3 + 14 + 3, 0, "", 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        aWindow[CnltItem].m_iScrollPos = r.scroll;
        // Neither a window id nor 0, so the rows without an item show that the click actively
        // closes the description.
        bItemDescOpen = 99;
        iItemDescIcon = 0;
        RightClick(r.x, r.y);
        EXPECT_EQ(Sent(), r.want);
        EXPECT_EQ(bItemDescOpen, r.open);
        EXPECT_EQ(iItemDescIcon, r.icon);
    }
}

TEST_F(MousePlayTest, TheRightClickOnTradeShopAndBankRows) {
    Open(CnltTradeLeft, 0, 3);
    Open(CnltTradeRight, 510, 184);
    Open(CnltBank, 260, 3);
    // Offers and the trade inventory are copies with a second table naming the inventory slot they
    // came from. The request has to carry that slot, 17 here and 21 below, not the position in the
    // offer.
    aTradeOwnOffer[1] = ItemSlotRecord{600, 5, 1, 0, 1, 0};
    aTradeOwnOfferSlot[1] = 17;
    aTradePartnerOffer[6] = ItemSlotRecord{601, 6, 1, 0, 3, 0};
    aTradeInventory[5] = ItemSlotRecord{602, 8, 1, 0, 1, 0};
    aTradeInventorySlot[5] = 21;
    // Scrolled by one row of five, the cell at row 0, column 0 shows entry 5.
    aWindow[CnltTradeRight].m_iScrollPos = 1;
    aBank[13] = ItemSlotRecord{603, 9, 1, 0, 4, 0};
    // The bank's rows go through an order table: row 1 shows slot 13, row 0 shows slot 2, which is
    // empty, and row 2 lies beyond the count of 2.
    aBankOrder[0] = 2;
    aBankOrder[1] = 13;
    wBankCount = 2;
    const int ownX = 29 + 42 + 2, ownY = 3 + 190 + 2;       // own offer, slot 1
    // Row 1, column 1 of five columns is slot 6. The partner's grid is asked about by its own slot
    // number, as there is no own inventory slot behind it.
    const int partX = 29 + 42 + 2, partY = 3 + 33 + 34 + 2; // partner grid, slot 6
    auto info = [](unsigned window, unsigned slot) {
        return GameRequest(110, Own() + U16Bytes(window) + U32Bytes(slot));
    };
    RightClick(ownX, ownY);
    EXPECT_EQ(Sent(), info(6, 17));
    EXPECT_EQ(bItemDescOpen, CnltItem);
    EXPECT_EQ(iItemDescIcon, 5);
    iTradePartnerState = 1;
    RightClick(partX, partY);
    EXPECT_EQ(Sent(), "") << "before the partner's offer came";
    iTradePartnerState = 2;
    RightClick(partX, partY);
    EXPECT_EQ(Sent(), info(8, 6));
    EXPECT_EQ(bItemDescOpen, CnltTradeLeft);
    RightClick(510 + 22 + 2, 184 + 39 + 2); // row 0 column 0 of the scrolled trade inventory
    EXPECT_EQ(Sent(), info(6, 21));
    RightClick(260 + 30, 3 + 23 + 32 + 2); // bank row 1
    EXPECT_EQ(Sent(), info(24, 13));
    EXPECT_EQ(iItemDescIcon, 9);
    RightClick(260 + 30, 3 + 23 + 64 + 2); // bank row 2: beyond the count
    EXPECT_EQ(Sent(), "");
    RightClick(260 + 30, 3 + 23 + 2); // bank row 0: slot 2 is empty
    EXPECT_EQ(Sent(), "");

    WindowsShut();
    // The second field alternates 0 and 1, so odd entries are offered and even ones are not; the
    // icon is 40 plus the entry, which tells from the icon alone which entry was described.
    for (int i = 0; i < 10; ++i)
        aShopList[i] = ShopItemRecord{0, static_cast<BYTE>(i % 2),  1, 0,  700,
                                      0, static_cast<WORD>(40 + i), 0, 10, 5};
    iShopListCount = 10;
    iShopOwnerId = 330;
    // The menus add the scroll to the row: 3 + 2 is entry 5, and 3 + 7 is entry 10, one beyond the
    // list of ten. The personal shop ignores the scroll, so row 3 stays entry 3, and it asks its
    // owner with request 150 instead of 110.
    struct Row {
        int window, scroll, row;
        std::string want;
        int icon;
    } rows[] = {
        {CnltBuyMenu, 3, 2, info(10, 5), 45},
        {CnltSellMenu, 0, 7, info(11, 7), 47},
        {CnltSellMenu, 3, 7, "", 0}, // entry 10: beyond the list
        {CnltBuyPersonalSell, 5, 3, GameRequest(150, Own() + U16Bytes(330) + U32Bytes(3)), 43},
        {CnltBuyPersonalSell, 0, 2, "", 0}, // none offered
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.window);
        WindowsShut();
        Open(r.window, 0, 3);
        aWindow[r.window].m_iScrollPos = r.scroll;
        iItemDescIcon = 0;
        RightClick(30, 3 + 23 + 32 * r.row + 24);
        EXPECT_EQ(Sent(), r.want);
        EXPECT_EQ(iItemDescIcon, r.icon);
        EXPECT_EQ(bItemDescOpen, r.want.empty() ? 0 : r.window);
    }
}

TEST_F(MousePlayTest, ASkillsDescriptionComesFromTheTableWholeAndAsText) {
    // The renderer is created without a device here, and the character size is set before its
    // initialization.
    iCharWidth = 6, iCharHeight = 12;
    pTextRenderer = TextRendererCreate(nullptr);
    ASSERT_NE(pTextRenderer, nullptr);
    ASSERT_EQ(TextRendererInit(pTextRenderer), 1u);
    Open(CnltSkill, 0, 3);
    // The third field is the level. Entry 1 has level 3 and can be described; entry 2 has level 0
    // and serves the refusals at the end.
    aLearnedSkills[1] = LearnedSkillRecord{12, 1, 3, 0, SKILL_ON_MONSTER, {}};
    aLearnedSkills[2] = LearnedSkillRecord{13, 1, 0, 0, SKILL_ON_MONSTER, {}};
    aWindow[CnltSkill].m_iScrollPos = 1;

    // Ten lines that hold conversions: taken as they stand.
    std::string text;
    for (int i = 0; i < 10; ++i)
        text += "%s%n%d line\n";
    // The text goes in through a format of its own, so its conversions stay plain characters: ten
    // lines of 12 bytes, 120 in all.
    snprintf(aSkillDescs[12], sizeof aSkillDescs[12], "%s", text.c_str());
    // A leftover scroll position, so that the 0 expected below proves that a new description
    // starts at its top. Ten lines leave a scroll range of 2.
    aWindow[CnltItemDesc].m_iScrollPos = 4;
    RightClick(30, 3 + 23 + 2); // row 0 + scroll 1: learned skill 1
    EXPECT_EQ(Sent(), "") << "a skill needs no request";
    EXPECT_STREQ(szItemDescText, text.c_str());
    EXPECT_EQ(iItemDescLen, static_cast<int>(text.size()));
    EXPECT_EQ(iItemDescLines, 10);
    EXPECT_EQ(bItemDescOpen, CnltSkill);
    EXPECT_EQ(iItemDescIcon, 0);
    EXPECT_EQ(aWindow[CnltItemDesc].m_bOpen, 1);
    EXPECT_EQ(aWindow[CnltItemDesc].m_iScrollPos, 0);
    EXPECT_EQ(aWindow[CnltItemDesc].m_iScrollMax, 2);
    EXPECT_FLOAT_EQ(aWindow[CnltItemDesc].m_fScrollScale, 2 * 0.016129f);

    // A description of the full 2048 bytes keeps its terminator.
    memset(aSkillDescs[12], 'a', sizeof aSkillDescs[12]);
    // The source has no terminator within its 2048 bytes and the target is filled with another
    // letter, so the zero at index 2048 can only have been written by the copy. The target must be
    // at least one byte longer than a table entry.
    memset(szItemDescText, 'z', sizeof szItemDescText);
    RightClick(30, 3 + 23 + 2);
    EXPECT_EQ(iItemDescLen, 2048);
    EXPECT_EQ(szItemDescText[2047], 'a');
    EXPECT_EQ(szItemDescText[2048], '\0');
    EXPECT_EQ(aWindow[CnltItemDesc].m_fScrollScale, 0.0f) << "one line";

    // A skill of level 0, an empty slot or a skill id beyond the table: nothing.
    for (int learned : {2, 3}) {
        // A nonzero start shows that the click closes the description. With the scroll at 1,
        // learned entry 2 is on row 1 and entry 3 on row 2.
        bItemDescOpen = 7;
        RightClick(30, 3 + 23 + 32 * (learned - 1) + 2);
        EXPECT_EQ(bItemDescOpen, 0);
    }
    aLearnedSkills[3] = LearnedSkillRecord{200, 1, 3, 0, 0, {}};
    RightClick(30, 3 + 23 + 64 + 2);
    EXPECT_EQ(bItemDescOpen, 0);
    TextRendererDelete(pTextRenderer);
    pTextRenderer = nullptr;
    // The description table is global, and its entry was left without a terminator above, so it is
    // emptied for whatever runs next.
    memset(aSkillDescs[12], 0, sizeof aSkillDescs[12]);
}

TEST_F(MousePlayTest, TheRightButtonLeavesTargetModeAndDoesNothingElse) {
    Open(CnltItem, 510, 184);
    aItemTab[0][0] = 0;
    aInventory[0] = ItemSlotRecord{500, 77, 1, 0, 2, 0};
    SkillWaits(SKILL_ON_MONSTER);
    bItemDescOpen = 6;
    // The cursor is over a cell whose item could be described, so the empty result shows that
    // leaving target mode used up the whole click. The same click repeated then asks for slot 0 as
    // usual.
    RightClick(510 + 23, 184 + 40);
    EXPECT_EQ(iTargetMode, 0);
    EXPECT_EQ(byPickMode, 0);
    EXPECT_EQ(bItemDescOpen, 0);
    EXPECT_EQ(Sent(), "");
    RightClick(510 + 23, 184 + 40);
    EXPECT_EQ(Sent(), GameRequest(110, Own() + U16Bytes(6) + U32Bytes(0)));
}

TEST_F(MousePlayTest, TheRightDoubleClickTable) {
    struct Row {
        const char* what;
        int kind;
        int shop;
        std::string want;
        bool info;
    } rows[] = {
        {"a player with a shop", ACTOR_PLAYER, 1, GameRequest(148, Own() + U16Bytes(300)), false},
        {"a player", ACTOR_PLAYER, 0, "", true},
        {"a monster", ACTOR_MONSTER, 0, "", true},
        {"a non-player character", ACTOR_NPC, 0, "", false},
        {"the ground", 0, 0, "", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        WindowsShut();
        // Keeps the first drawn actor and drops the one placed by the row before; a kind of 0
        // places none, which leaves bare ground under the cursor.
        iActorDrawNum = 1;
        if (r.kind) PutActor(5, r.kind, 300, 8, 8, 3).m_bShopOpen = r.shop;
        // All three values differ from the reset ones, 70, 1.5705 and 0.78525, so a reset shows in
        // each of them and so does its absence.
        fCameraDist = 60.0f;
        fCameraYaw = 0.2f;
        fCameraPitch = 1.0f;
        iTargetSlot = 5;
        iTargetKind = 2;
        wInfoActorSlot = 0;
        RightDouble(400, 300);
        EXPECT_EQ(Sent(), r.want);
        EXPECT_EQ(WindowIsOpen(CnltPlayerInfo), r.info ? 1u : 0u);
        EXPECT_EQ(wInfoActorSlot, r.info ? 5 : 0);
        EXPECT_EQ(iTargetSlot, r.info ? -1 : 5);
        // A double click that neither asks for a shop nor shows a player or monster resets the
        // camera; that covers the ground and the non-player character alike.
        const bool reset = r.want.empty() && !r.info;
        EXPECT_EQ(fCameraDist, reset ? 70.0f : 60.0f);
        EXPECT_EQ(fCameraYaw, reset ? 1.5705f : 0.2f);
        EXPECT_EQ(fCameraPitch, reset ? 0.78525f : 1.0f);
    }
    // In target mode it only leaves the mode; over a window nothing happens.
    fCameraDist = 60.0f;
    // The last row left only ground at this point, where a double click would reset the camera.
    // The distance staying at 60 shows that leaving target mode, and later the window, took the
    // click.
    SkillWaits(SKILL_ON_MONSTER);
    RightDouble(400, 300);
    EXPECT_EQ(iTargetMode, 0);
    EXPECT_EQ(fCameraDist, 60.0f);
    Open(CnltItem, 300, 200);
    RightDouble(400, 300);
    EXPECT_EQ(fCameraDist, 60.0f);
}

// ---- The held button, on the manual clock -----------------------------------------------------

TEST_F(MousePlayTest, HoldingTheButtonOnTheGroundWalksEvery32Ticks) {
    const std::string walk = GameRequest(101, Own() + U16Bytes(5) + U16Bytes(6) + U16Bytes(0));
    Move(300, 200);
    Picked(CURSOR_NONE, kPickedNone, 0, 1, 5, 6);
    Press(300, 200);
    EXPECT_EQ(Sent(), walk) << "the press";
    std::vector<int> walks;
    // Advancing one tick at a time and emptying the sent bytes each time gives the exact tick of
    // every repeat: the first 31 ticks after the press, then 32 apart, four within 130.
    for (int tick = 1; tick <= 130; ++tick) {
        Tick();
        if (!Sent().empty()) walks.push_back(tick);
    }
    EXPECT_EQ(walks, (std::vector<int>{31, 63, 95, 127}));
    // Only while a cell stays highlighted and nothing is picked.
    bCellHighlight = 0;
    // 40 ticks are longer than the period of 32, so a repeat would have fallen due within them;
    // the silence is no matter of timing.
    Tick(40);
    EXPECT_EQ(Sent(), "");
    // The cell is still highlighted here and only the picked monster stands in the way, which
    // separates this condition from the one before.
    Picked(CURSOR_MONSTER, 5, 300, 1, 5, 6);
    Tick(40);
    EXPECT_EQ(Sent(), "");
    Picked(CURSOR_NONE, kPickedNone, 0, 1, 5, 6);
    Tick(40);
    EXPECT_EQ(Sent(), walk);
    Release(300, 200);
    Tick(100);
    EXPECT_EQ(Sent(), "") << "released, nothing repeats";
}

TEST_F(MousePlayTest, NoWalkRepeatsWithoutAButtonOrAGroundPress) {
    Picked(CURSOR_NONE, kPickedNone, 0, 1, 5, 6);
    // Target mode: the press and release on the ground, then the right button leaves it.
    SkillWaits(SKILL_ON_MONSTER);
    Move(300, 200);
    Press(300, 200);
    Release(300, 200);
    MouseRButtonDown(window_, MAKELPARAM(300, 200));
    MouseRButtonUp(window_, MAKELPARAM(300, 200));
    // Written again because the press in target mode made a pick of its own. With the ground ready
    // once more, only the missing hold keeps the walks away.
    Picked(CURSOR_NONE, kPickedNone, 0, 1, 5, 6);
    Tick(200);
    EXPECT_EQ(Sent(), "");
    // A press on a window, held while the cursor goes over the ground.
    Open(CnltItem, 510, 184);
    Move(600, 250);
    Press(600, 250);
    Move(300, 200);
    aWindow[CnltItem].m_iX = 510; // the drag brought it along; put it back
    aWindow[CnltItem].m_iY = 184;
    // The cursor is already at this point, so the step is zero and the window still held stays
    // where it was just put.
    Move(300, 200);
    Picked(CURSOR_NONE, kPickedNone, 0, 1, 5, 6);
    Tick(100);
    EXPECT_EQ(Sent(), "");
    Release(300, 200);
    // A press that the open shop refused does not walk by being held.
    Open(CnltBuyMenu, 0, 3);
    // Outside the shop window, which is at the left edge near the top, so the press is one on the
    // world that the open shop refuses; holding it must not start the repeat either.
    Move(400, 400);
    Picked(CURSOR_NONE, kPickedNone, 0, 1, 5, 6);
    Press(400, 400);
    Tick(100);
    EXPECT_EQ(Sent(), "");
    Release(400, 400);
}

TEST_F(MousePlayTest, HeldShopButtonsRepeatFasterTheLongerTheyAreHeld) {
    Open(CnltBuyMenu, 0, 3);
    aWindow[CnltBuyMenu].m_iScrollPos = 2;
    iShopListCount = 6;
    aShopList[3].m_wAmount = 0;
    Move(200, 50);
    Press(200, 50);
    // The row is counted from 1, as 0 means that no button is held, and it is set after the press
    // in the way a click handler would.
    iBuyPlusRow = 2; // row 1 + scroll 2: entry 3
    // The first repeat waits 20 ticks, then one comes every 7; from 50 ticks after the wait
    // each repeat adds 2.
    const struct {
        int tick, amount;
    } marks[] = {{25, 0}, {26, 1}, {33, 2}, {68, 7}, {75, 9}, {82, 11}};
    // The marks are absolute ticks, so each step advances by the difference. The repeats fall on
    // 26, 33 and so on to 68, each adding 1 up to 7; those at 75 and 82 are past the 50 ticks
    // after the wait and add 2 each, giving 9 and 11.
    int tick = 0;
    for (const auto& m : marks) {
        Tick(m.tick - tick);
        tick = m.tick;
        EXPECT_EQ(aShopList[3].m_wAmount, m.amount) << "tick " << m.tick;
    }
    // Nine changes brought the amount to 11, so the sound counts repeats and not units.
    EXPECT_EQ(aPendingSoundPlays[0], 9u) << "a click sound with each change";
    // Never beyond 999.
    aShopList[3].m_wAmount = 996;
    // In steps of 2 the amount goes from 996 to 998 and would then reach 1000; it stops at 999
    // instead of skipping past the limit.
    Tick(100);
    EXPECT_EQ(aShopList[3].m_wAmount, 999);
    Release(200, 50);
}

TEST_F(MousePlayTest, HeldDecreasesStopAtZeroAndIncreasesAtWhatIsThere) {
    iShopListCount = 4;
    // Each row names the two globals of its window's buttons and holds one of them. The count is
    // the ceiling for selling and for the personal shop. An amount already above it, 9 with a
    // count of 2, is neither raised nor pulled down.
    struct Row {
        const char* what;
        int window, scroll;
        int* plus;
        int* minus;
        int entry, count, start;
        bool raise;
        int want;
    } rows[] = {
        {"buy, down", CnltBuyMenu, 1, &iBuyPlusRow, &iBuyMinusRow, 2, 0, 5, false, 0},
        {"buy, down from 0", CnltBuyMenu, 0, &iBuyPlusRow, &iBuyMinusRow, 1, 0, 0, false, 0},
        {"sell, up to the count", CnltSellMenu, 1, &iSellPlusRow, &iSellMinusRow, 2, 4, 1, true, 4},
        {"sell, down", CnltSellMenu, 0, &iSellPlusRow, &iSellMinusRow, 0, 4, 3, false, 0},
        {"sell, over the count stays", CnltSellMenu, 0, &iSellPlusRow, &iSellMinusRow, 0, 2, 9,
         true, 9},
        {"shop, up to what is offered (no scrolling)", CnltBuyPersonalSell, 2, &iBuyPlusRow,
         &iBuyMinusRow, 1, 3, 0, true, 3},
        {"shop, down", CnltBuyPersonalSell, 2, &iBuyPlusRow, &iBuyMinusRow, 1, 3, 2, false, 0},
        {"a row beyond the list", CnltBuyMenu, 3, &iBuyPlusRow, &iBuyMinusRow, 5, 0, 0, true, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        WindowsShut();
        Open(r.window, 0, 3);
        aWindow[r.window].m_iScrollPos = r.scroll;
        memset(aShopList, 0, sizeof aShopList);
        // The list has four entries here; the row for entry 5 fills nothing and only checks that
        // the held button changes no other entry.
        if (r.entry < 4) {
            aShopList[r.entry].m_byCount = static_cast<BYTE>(r.count);
            aShopList[r.entry].m_wAmount = static_cast<WORD>(r.start);
        }
        Move(200, 50);
        Press(200, 50);
        // The inverse of the lookup in the code: the menus add the scroll to the row, the personal
        // shop does not, so its scroll of 2 must have no effect. The 1 added below makes the row
        // count from 1.
        const int row = r.window == CnltBuyPersonalSell ? r.entry : r.entry - r.scroll;
        *(r.raise ? r.plus : r.minus) = row + 1;
        // Far longer than any of these amounts needs to reach its limit, so the checks see the
        // value at rest and not on its way.
        Tick(400);
        if (r.entry < 4) {
            EXPECT_EQ(aShopList[r.entry].m_wAmount, r.want);
        }
        // Looks over the whole table, so a wrong row or scroll shows up as a change in a
        // neighbouring entry.
        for (int e = 0; e < kShopListRows; ++e)
            if (e != r.entry) {
                ASSERT_EQ(aShopList[e].m_wAmount, 0) << e;
            }
        Release(200, 50);
    }
}

} // namespace
