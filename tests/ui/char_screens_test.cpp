// The character screens' clicks and keys, through the mouse and keyboard routines, to the
// state they leave and the exact requests they queue or send: the select screen's cards and
// buttons, the double click, the delete question, the message and wait boxes, and the
// creation screen's options, stats, heads, create button and name.
#include "engine/engine.h"
#include "net/lobby.h"
#include "net/net.h"
#include "platform/testing.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "tests/support/state_fixture.h"
#include "tools/demodata/sprite_set_writer.h"
#include "ui/edit_box.h"
#include "ui/lobby.h"
#include "ui/ui.h"
#include "ui/window_manager.h"
#include "world/map.h"
#include "world/sprite_set.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Where the buttons are, by their hit boxes' middles.
constexpr int kStartX = 514, kButtonsY = 424, kBackX = 563;
// With the delete button's middle at 565,400, its hit area shows only when the chosen slot holds a
// character, so tests have to click such a card before they use this point.
constexpr int kDeleteX = 565, kDeleteY = 400;
int CardX(int slot) {
    // The cards sit 109 pixels apart, so slots 0, 1 and 2 are clicked at x 290, 399 and 508. Slot
    // 1's point lies between the outer cards' limits of 243 and 555, which the select test checks.
    return 290 + 109 * slot;
}
constexpr int kCardY = 248;
constexpr int kBodyRightX = 367, kBodyRightY = 212, kBodyLeftX = 296, kBodyLeftY = 211;
constexpr int kMaleX = 302, kFemaleX = 358, kSexY = 326;
constexpr int kHeadLeftX = 301, kHeadRightX = 360, kHeadY = 288;
constexpr int kColorX = 331, kColorY = 264;
constexpr int kCreateX = 504, kCancelX = 551, kCreateY = 408;
// Entry 0 is a filler, because option positions count from 1 and 0 stands for no choice. The
// others are the labels' corners, and Option() moves inward from them before it clicks.
constexpr int kLabel[7][2] = {{0, 0},     {303, 235}, {221, 273}, {221, 337},
                              {303, 373}, {384, 337}, {384, 273}};
// These are the top edges of the stat arrows. Stat() adds 5 to reach the middle of a box that runs
// from 220 to 230 in row 0, both ends included.
constexpr int kStatY[4] = {220, 253, 286, 319};
constexpr int kMinusX = 506, kPlusX = 584;

std::vector<std::string> gFlushed; // the plain queue of each flush that went out

// Stands in for pfnFrameSend. It ignores the frame it is handed and copies the send queue itself,
// so tests compare readable request bytes. This relies on the queue still being filled when the
// hook is called.
int FlushRecord(DWORD, const BYTE*, int len) {
    gFlushed.emplace_back(reinterpret_cast<const char*>(pSendQueue),
                          static_cast<size_t>(iSendQueueLen));
    // Returning the full length tells the caller that the whole frame was taken, so no part of it
    // is left over to be sent again.
    return len;
}

// Takes the record with its exact size, zero bytes included. A comparison then also covers fields
// that a test doesn't name, such as the level and the map.
std::string RecordBytes(const CharacterRecord& r) {
    return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

// Builds the five bytes that open a lobby request: a four-byte code with its low byte first, then
// the slot. Only the low byte of the code is filled in, so this fits codes below 256.
std::string Lobby(DWORD code, int slot) {
    std::string m(4, '\0');
    m[0] = static_cast<char>(code);
    m += static_cast<char>(slot);
    return m;
}

// The record starts zeroed and the copy leaves the last name byte alone, so even an overlong name
// stays terminated. A nonzero sex is what marks a slot as taken; Character("", 1, ...) is
// therefore a character without a name.
CharacterRecord Character(const char* name, int sex, int body, int head, int map) {
    CharacterRecord r{};
    strncpy(r.m_szName, name, sizeof r.m_szName - 1);
    r.m_bySex = static_cast<BYTE>(sex);
    r.m_byBodyModel = static_cast<BYTE>(body);
    r.m_byHeadModel = static_cast<BYTE>(head);
    r.m_byMap = static_cast<BYTE>(map);
    r.m_byClass = 3;
    r.m_byLevel = 12;
    memset(r.m_abyStats, 5, sizeof r.m_abyStats);
    return r;
}

// Input goes in through the real mouse and keyboard routines, and results are read back from the
// global state. Requests show up in two places: Queued() holds what still waits for the timed
// flush, while gFlushed holds what has already gone out.
class CharScreensTest : public StateTest {
  protected:
    void SetUp() override {
        StateTest::SetUp();
        // The hook is saved before it is replaced, so that TearDown can put back exactly what was
        // there and later tests don't send through FlushRecord.
        savedSend_ = pfnFrameSend;
        pfnFrameSend = FlushRecord;
        gFlushed.clear();
        memset(aPendingSoundPlays, 0, sizeof aPendingSoundPlays);
        // The hold and repeat counters are globals. If they carried over from an earlier test, the
        // tick counts of the held stat arrow would start from the wrong place.
        iLButtonHold = iWalkRepeat = bRepeatWait = iRepeatTicks = 0;
        hSocket = 7; // a link that takes what is flushed
        iLinkState = LINK_CONNECTED;
    }
    void TearDown() override {
        pfnFrameSend = savedSend_;
        gFlushed.clear();
        hSocket = kNoSocket;
        iLinkState = LINK_IDLE;
        iLButtonHold = iWalkRepeat = bRepeatWait = iRepeatTicks = 0;
        // Some tests load sprite sets through the screen's own clicks. They are freed here while
        // the tables still hold their pointers, before the base fixture tears down the rest.
        SpriteSetTablesFree();
        StateTest::TearDown();
    }
    static void SpriteSetTablesFree() {
        for (int b = 0; b < kBodySets; ++b)
            SpriteSetFree(&pBodySetIndex[b], &pBodySetFrames[b]);
        // Head and tail sets share one numbering, so a single loop frees both tables.
        for (int h = 0; h < kHeadSets; ++h) {
            SpriteSetFree(&pHeadSetIndex[h], &pHeadSetFrames[h]);
            SpriteSetFree(&pTailSetIndex[h], &pTailSetFrames[h]);
        }
    }

    void Press(int x, int y) { MouseLButtonDown(window_, MAKELPARAM(x, y)); }
    void Release(int x, int y) { MouseLButtonUp(window_, MAKELPARAM(x, y)); }
    void Click(int x, int y) {
        Press(x, y);
        Release(x, y);
    }
    // Follows the order in which Windows reports a double click: press, release, then the
    // double-click message in place of a second press, then a last release. That last release
    // reaches whatever screen the double click has opened.
    void DoubleClick(int x, int y) {
        Click(x, y);
        MouseLButtonDblClk(window_, MAKELPARAM(x, y));
        Release(x, y);
    }
    // Sends no character message, so it suits keys such as RETURN, BACK and the arrows. Text has
    // to go through Type().
    void Key(UINT vk) {
        KeyDown(window_, vk);
        KeyUp(window_, vk);
    }
    void Type(const char* text) {
        for (const char* c = text; *c; ++c)
            KeyChar(window_, static_cast<BYTE>(*c));
    }
    // Reads the pending plays of sound 0, the button click, and clears them, so each call counts
    // from the one before. Tests call it without using the result to drop the clicks of their own
    // preparation.
    static DWORD Clicks() {
        const DWORD n = aPendingSoundPlays[0];
        aPendingSoundPlays[0] = 0;
        return n;
    }
    static void Slots(const CharacterRecord& a, const CharacterRecord& b,
                      const CharacterRecord& c) {
        aCharacterSlots[0] = a;
        aCharacterSlots[1] = b;
        aCharacterSlots[2] = c;
    }

    // The select screen of three slots, the middle one empty, then its start button.
    void OpenCreation() {
        // Slot 1 has sex 0 and so counts as empty, which makes the start button open creation
        // there instead of entering the game.
        Slots(Character("Demo", 1, 3, 1, 10), CharacterRecord{}, Character("Second", 2, 7, 11, 1));
        Enter(PHASE_CHARACTER, STATE_CHAR_SELECT);
        Click(CardX(1), kCardY);
        Click(kStartX, kButtonsY);
        // A failed ASSERT only leaves this function, not the test that called it. Callers
        // therefore wrap OpenCreation() in ASSERT_NO_FATAL_FAILURE, and the same goes for
        // BodyType().
        ASSERT_EQ(iClientState, static_cast<DWORD>(STATE_CHAR_CREATE));
        Clicks();
    }
    // Refers to the live record in the slot table, so a test can both read what the screen wrote
    // and change it. It needs iCharIndex to be between 0 and 2.
    CharacterRecord& Slot() { return aCharacterSlots[iCharIndex]; }
    void BodyType(int type) {
        // The body types go round 0 to 4, so at most four clicks reach any of them. The limit of
        // five keeps a dead arrow from looping forever and lets the ASSERT below report it.
        for (int i = 0; i < 5 && iCreateBodyType != type; ++i)
            Click(kBodyRightX, kBodyRightY);
        ASSERT_EQ(iCreateBodyType, type);
    }
    void Sex(int sex) { Click(sex == 1 ? kMaleX : kFemaleX, kSexY); }
    // From the label's corner, 29 across and 6 down lands inside its box: position 1 at 303,235 is
    // clicked at 332,241.
    void Option(int k) { Click(kLabel[k][0] + 29, kLabel[k][1] + 6); }
    void Stat(int row, bool plus) { Click(plus ? kPlusX : kMinusX, kStatY[row] + 5); }

    int (*savedSend_)(DWORD, const BYTE*, int) = nullptr;
};

// ---- Select screen ---------------------------------------------------------------------

TEST_F(CharScreensTest, CardsChooseTheSlotAndDeleteAnswersOnlyOnACharacter) {
    Slots(Character("Demo", 1, 3, 1, 10), CharacterRecord{}, Character("Second", 2, 7, 11, 1));
    Enter(PHASE_CHARACTER, STATE_CHAR_SELECT);
    // Cards 0 and 1 are each clicked while another slot is chosen, so a click that did nothing
    // would fail the check.
    for (int s : {2, 0, 1}) {
        Click(CardX(s), kCardY);
        EXPECT_EQ(iCharIndex, s);
    }
    // The cards' inclusive edges.
    Click(243, 196);
    EXPECT_EQ(iCharIndex, 0);
    Click(555, 300);
    EXPECT_EQ(iCharIndex, 2);
    Click(556, 300);
    Click(555, 301);
    EXPECT_EQ(iCharIndex, 2);
    // The five are the three cards of the loop and the two corner hits. The clicks at x 556 and y
    // 301 lie one pixel outside and must stay silent.
    EXPECT_EQ(Clicks(), 5u) << "every hit clicks, the misses do not";

    // The empty slot has no delete button.
    Click(CardX(1), kCardY);
    Clicks();
    // Press and release are sent apart here so that the recorded button can be read in between.
    // After a full click it is back at 0 either way.
    Press(kDeleteX, kDeleteY);
    EXPECT_EQ(iLobbyButton, 0);
    EXPECT_EQ(Clicks(), 0u);
    Release(kDeleteX, kDeleteY);
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_CHAR_SELECT));
    // A character's does: the question, its text, and nothing sent yet.
    Click(CardX(2), kCardY);
    Press(kDeleteX, kDeleteY);
    // 3 is the number the select screen records for the delete button. The release acts on this
    // number and not on where the cursor is, so a release at 700,100 still opens the question.
    EXPECT_EQ(iLobbyButton, 3);
    Release(700, 100); // wherever the release lands
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_CHAR_DELETE_ASK));
    // In these tests a message line reads as the letter L and its number, so this is message 133.
    EXPECT_STREQ(szMsgBoxText, "L133");
    EXPECT_EQ(iSendQueueLen, 0);
    EXPECT_EQ(iLobbyButton, 0);
}

TEST_F(CharScreensTest, StartSendsTheChoiceAtOnceAndEntersItsMap) {
    struct Row {
        int map, enters;
    } rows[] = {{10, 10}, {0, 0}, {127, 127}, {128, 0}, {255, 0}};
    // The map number is taken from the record's byte only up to 127: 127 enters map 127, while 128
    // and 255 both enter map 0.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.map);
        gFlushed.clear();
        Slots(CharacterRecord{}, CharacterRecord{}, Character("Walker", 1, 3, 1, r.map));
        Enter(PHASE_CHARACTER, STATE_CHAR_SELECT);
        // The idle count, the ping flag and map 33 are set to values that the start must replace.
        // Without them a start that left these fields alone could pass, above all in the rows that
        // expect map 0.
        iIdleTicks = 40;
        bPingPending = 1;
        iMapNumber = 33;
        Click(CardX(2), kCardY);
        Press(kStartX, kButtonsY);
        EXPECT_TRUE(gFlushed.empty()) << "a press only records";
        Release(kStartX, kButtonsY);
        ASSERT_EQ(gFlushed.size(), 1u) << "flushed at once, not at the timed flush";
        EXPECT_EQ(gFlushed[0], Lobby(CM_CHAR_SELECT, 2));
        EXPECT_EQ(iSendQueueLen, 0);
        EXPECT_EQ(iClientPhase, static_cast<DWORD>(PHASE_LOADING));
        EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_MAP_LOAD));
        EXPECT_EQ(iMapNumber, r.enters);
        EXPECT_EQ(iIdleTicks, 0u);
        EXPECT_EQ(bPingPending, 0u);
        // This equality needs the clock to stand still between the flush and the check.
        EXPECT_EQ(dwLastSendTime, timeGetTime());
    }
    // A slot with a character but no name starts nothing.
    Slots(Character("", 1, 3, 1, 10), CharacterRecord{}, CharacterRecord{});
    Enter(PHASE_CHARACTER, STATE_CHAR_SELECT);
    gFlushed.clear();
    Click(CardX(0), kCardY);
    Click(kStartX, kButtonsY);
    EXPECT_TRUE(gFlushed.empty());
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_CHAR_SELECT));
    // RETURN is the start button.
    aCharacterSlots[0] = Character("Keys", 2, 7, 11, 1);
    // RIGHT followed by LEFT must leave slot 0 chosen, which the request sent by RETURN then
    // confirms.
    Key(VK_RIGHT);
    Key(VK_LEFT);
    Key(VK_RETURN);
    ASSERT_EQ(gFlushed.size(), 1u);
    EXPECT_EQ(gFlushed[0], Lobby(CM_CHAR_SELECT, 0));
    EXPECT_EQ(iMapNumber, 1);
}

TEST_F(CharScreensTest, ADoubleClickStartsACharacterOrCreatesInAnEmptySlot) {
    Slots(Character("Demo", 1, 3, 1, 10), CharacterRecord{}, CharacterRecord{});
    Enter(PHASE_CHARACTER, STATE_CHAR_SELECT);
    DoubleClick(CardX(1), kCardY);
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_CHAR_CREATE));
    EXPECT_EQ(iCharIndex, 1);
    EXPECT_TRUE(gFlushed.empty());
    EXPECT_EQ(iLobbyButton, 0) << "the double click's release acts on nothing";
    // The last release arrives when the creation screen is already open, so that screen's own held
    // button has to be clear as well.
    EXPECT_EQ(iCreateHeldButton, 0);

    Enter(PHASE_CHARACTER, STATE_CHAR_SELECT);
    DoubleClick(CardX(0), kCardY);
    EXPECT_EQ(iCharIndex, 0);
    EXPECT_EQ(iClientPhase, static_cast<DWORD>(PHASE_LOADING));
    ASSERT_EQ(gFlushed.size(), 1u);
    EXPECT_EQ(gFlushed[0], Lobby(CM_CHAR_SELECT, 0));
    EXPECT_EQ(iMapNumber, 10);
    // Off the cards a double click does nothing.
    gFlushed.clear();
    Enter(PHASE_CHARACTER, STATE_CHAR_SELECT);
    DoubleClick(700, 100);
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_CHAR_SELECT));
    EXPECT_TRUE(gFlushed.empty());
}

TEST_F(CharScreensTest, BackLeavesTheServerAndForgetsThePassword) {
    Enter(PHASE_CHARACTER, STATE_CHAR_SELECT);
    // The password lives in three places: the login copy, the edit box's text and the starred text
    // on display. Each is filled here so that leaving any one of them behind would show.
    strcpy(szPassword, "secret");
    EditBoxAppend(EDIT_PASSWORD, "secret");
    strcpy(szEditShow[EDIT_PASSWORD], "******");
    iFadeAlpha = 90;
    // Drops the refreshes counted so far, so the 1 expected at the end belongs to the Back click
    // alone.
    CursorRefreshes();
    Click(kBackX, kButtonsY);
    EXPECT_EQ(iClientPhase, static_cast<DWORD>(PHASE_LOGIN));
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_LOGIN_FADEIN));
    EXPECT_EQ(iFadeAlpha, 0u);
    // Compares the whole buffer, not the string. Ending the text at its first byte would leave
    // "ecret" in memory and fail here.
    EXPECT_EQ(std::string(szPassword, sizeof szPassword), std::string(sizeof szPassword, '\0'));
    EXPECT_STREQ(szEditText[EDIT_PASSWORD], "");
    EXPECT_STREQ(szEditShow[EDIT_PASSWORD], "");
    EXPECT_EQ(iLinkState, static_cast<DWORD>(LINK_CLOSED));
    EXPECT_EQ(hSocket, kNoSocket);
    EXPECT_EQ(CursorRefreshes(), 1);
}

TEST_F(CharScreensTest, TheDeleteQuestionQueuesItsRequestOnYesOnly) {
    Slots(Character("Demo", 1, 3, 1, 10), CharacterRecord{}, Character("Second", 2, 7, 11, 1));
    Enter(PHASE_CHARACTER, STATE_CHAR_SELECT);
    Click(CardX(2), kCardY);
    Click(kDeleteX, kDeleteY);
    ASSERT_EQ(iClientState, static_cast<DWORD>(STATE_CHAR_DELETE_ASK));
    Clicks();
    Click(480, 514); // no
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_CHAR_SELECT));
    EXPECT_EQ(iSendQueueLen, 0);
    Click(kDeleteX, kDeleteY);
    Click(420, 530); // below both buttons
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_CHAR_DELETE_ASK));
    // A leftover answer code must be cleared when the question is answered. Otherwise the wait
    // that follows could take it for the server's reply to this request.
    iReplyCode = 5;
    // The corner 408,504 still counts as yes. The release far away at 600,200 shows again that the
    // press decides.
    Press(408, 504); // yes, at its corner
    Release(600, 200);
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_CHAR_DELETE_WAIT));
    EXPECT_STREQ(szMsgBoxText, "L134");
    EXPECT_EQ(iReplyCode, 0u);
    EXPECT_EQ(Queued(), Lobby(CM_CHAR_DELETE, 2)) << "queued for the timed flush";
    EXPECT_TRUE(gFlushed.empty());
    EXPECT_EQ(Clicks(), 3u); // no, delete, yes
}

TEST_F(CharScreensTest, TheBoxesOfTheCharacterPhase) {
    // The message box's OK asks for the list again.
    Enter(PHASE_CHARACTER, STATE_CHAR_MESSAGE);
    iReplyCode = 4;
    iWaitTicks = 30;
    CursorRefreshes();
    Click(700, 100);
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_CHAR_MESSAGE)) << "only the OK answers";
    Click(480, 514);
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_CHAR_LIST_WAIT));
    EXPECT_STREQ(szMsgBoxText, "L132");
    EXPECT_EQ(iReplyCode, 0u);
    EXPECT_EQ(iWaitTicks, 0u);
    EXPECT_EQ(CursorRefreshes(), 1);

    // The list wait's Cancel leaves the server for the login box with the wait's text.
    MessageFormat(szMsgBoxText, sizeof szMsgBoxText, 153, "");
    // Text 153 has just replaced the wait's own 132. Finding L153 after the click shows that
    // Cancel carries over the text on display instead of setting one.
    Click(480, 514);
    EXPECT_EQ(iClientPhase, static_cast<DWORD>(PHASE_LOGIN));
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_LOGIN_MESSAGE));
    EXPECT_STREQ(szMsgBoxText, "L153");
    EXPECT_EQ(iLinkState, static_cast<DWORD>(LINK_CLOSED));

    // The creation wait has no button: nothing answers a click where one would be.
    hSocket = 7;
    // The Cancel above closed the link, so it is opened again. Only then does a link that is still
    // connected at the end show that the click did nothing.
    iLinkState = LINK_CONNECTED;
    Enter(PHASE_CHARACTER, STATE_CHAR_CREATE_WAIT);
    iReplyCode = 0;
    Clicks();
    Click(480, 514);
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_CHAR_CREATE_WAIT));
    EXPECT_EQ(iLinkState, static_cast<DWORD>(LINK_CONNECTED));
    EXPECT_EQ(Clicks(), 0u);
}

// ---- Creation ----------------------------------------------------------------------------

TEST_F(CharScreensTest, OpeningCreationStartsFromAFreshRecord) {
    // An empty slot whose record still holds bytes of its own.
    CharacterRecord stale{};
    // The stale record leaves its sex at 0, so the slot still counts as empty although its name,
    // level, map and model are filled.
    strcpy(stale.m_szName, "Old");
    stale.m_byLevel = 40, stale.m_byMap = 9, stale.m_byBodyModel = 12, stale.m_wValue78 = 7;
    Slots(Character("Demo", 1, 3, 1, 10), stale, CharacterRecord{});
    iCreateBodyType = 3, iCreateJob = 4, iCreatePoints = 2, bCreateReady = 1;
    Enter(PHASE_CHARACTER, STATE_CHAR_SELECT);
    Click(CardX(1), kCardY);
    Click(kStartX, kButtonsY);
    ASSERT_EQ(iClientState, static_cast<DWORD>(STATE_CHAR_CREATE));
    CharacterRecord fresh{};
    fresh.m_bySex = 1;
    memset(fresh.m_abyStats, 5, sizeof fresh.m_abyStats);
    // The byte comparison shows that the whole record is rebuilt: sex 1, four stats of 5 and zero
    // elsewhere, with nothing left of "Old" or level 40.
    EXPECT_EQ(RecordBytes(Slot()), RecordBytes(fresh));
    EXPECT_EQ(iCreateBodyType + iCreateHead + iCreateHeadColor + iCreateOption + iCreateJob +
                  iCreateBodySet + iCreatePoints + iCreateHeldButton,
              0);
    EXPECT_EQ(bCreateReady, 0u);
    EXPECT_EQ(iEditActive, EDIT_CHAR_NAME);
    EXPECT_EQ(bEditEnable, 1u);
    // The underscore is the caret of an active empty box. It is part of the displayed text but not
    // of its length, which stays 0.
    EXPECT_STREQ(szEditShow[EDIT_CHAR_NAME], "_");
    EXPECT_EQ(aEditShowLen[EDIT_CHAR_NAME], 0);
    EXPECT_EQ(aEditLimit[EDIT_CHAR_NAME], 13);
    // Sixteen letters are typed and the box keeps the first thirteen, a to m.
    Type("abcdefghijklmnop");
    EXPECT_STREQ(szEditText[EDIT_CHAR_NAME], "abcdefghijklm");
}

TEST_F(CharScreensTest, TheOptionTableByBodyTypeSexAndPosition) {
    struct Row {
        int bodyType, sex, position;
        int option, job, bodySet; // what is chosen afterwards (0 0 0: nothing)
    } rows[] = {
        {0, 1, 1, 1, 1, 1},  {0, 1, 6, 6, 2, 2},  {0, 2, 1, 1, 1, 7},  {0, 2, 3, 3, 6, 12},
        {0, 2, 5, 5, 4, 10}, {1, 1, 2, 0, 0, 0},  {1, 2, 4, 0, 0, 0},  {2, 1, 1, 0, 0, 0},
        {2, 1, 2, 2, 3, 18}, {2, 1, 3, 3, 6, 19}, {2, 2, 2, 0, 0, 0},  {3, 1, 5, 0, 0, 0},
        {3, 2, 1, 1, 4, 13}, {3, 2, 5, 5, 4, 17}, {3, 2, 6, 0, 0, 0},  {4, 1, 2, 2, 3, 20},
        {4, 1, 3, 0, 0, 0},  {4, 1, 6, 6, 2, 21}, {4, 2, 6, 6, 2, 23}, {4, 2, 1, 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.bodyType << " " << r.sex << " " << r.position);
        // Each row begins with a new creation screen, so the 0 expected for a refused position
        // can't be hidden by an earlier row's choice. For example, body type 0, sex 2, position 3
        // gives option 3 with job 6 and body set 12, while body type 1, sex 1, position 2 gives
        // nothing.
        ASSERT_NO_FATAL_FAILURE(OpenCreation());
        ASSERT_NO_FATAL_FAILURE(BodyType(r.bodyType));
        Sex(r.sex);
        Clicks();
        Option(r.position);
        EXPECT_EQ(iCreateOption, r.option);
        EXPECT_EQ(iCreateJob, r.job);
        EXPECT_EQ(iCreateBodySet, r.bodySet);
        EXPECT_EQ(Clicks(), r.option ? 1u : 0u) << "only a choice clicks";
    }
    // Body type 1 offers nothing to either sex.
    for (int sex : {1, 2}) {
        ASSERT_NO_FATAL_FAILURE(OpenCreation());
        ASSERT_NO_FATAL_FAILURE(BodyType(1));
        Sex(sex);
        for (int k = 1; k <= 6; ++k)
            Option(k);
        EXPECT_EQ(iCreateOption, 0);
    }
    // The body-type arrows go round and forget the choice; the head goes back to the first.
    ASSERT_NO_FATAL_FAILURE(OpenCreation());
    Option(2);
    Click(kHeadRightX, kHeadY);
    ASSERT_EQ(iCreateHead, 1);
    Click(kBodyLeftX, kBodyLeftY);
    EXPECT_EQ(iCreateBodyType, 4);
    EXPECT_EQ(iCreateOption + iCreateJob + iCreateBodySet, 0);
    // The first head of a kind follows 20 times the body type, plus 10 for women: type 4 gives 80
    // for men and 90 for women, and type 2 gives 40 and 50. The arrow has gone round from type 0
    // to type 4, so the head becomes 80.
    EXPECT_EQ(iCreateHead, 80);
    Click(kBodyRightX, kBodyRightY);
    EXPECT_EQ(iCreateBodyType, 0);
    EXPECT_EQ(iCreateHead, 0);
}

TEST_F(CharScreensTest, ASexChangeKeepsOnlyAnOptionTheOtherSexHas) {
    // The new sex's sets load when the choice stays.
    SpriteSetWriter set(kBodySetEntries);
    // One small frame in entry 1 is enough for a set that loads. The file written from it is the
    // one behind body set 23, which the second half of this test expects to find in the table.
    set.Set(1, set.Add(SpriteFrameMake(0, 0, 8, 8, -4, -8, 10)));
    dir_.Write("Data/BodyOrcFemale1.cd1", set.Bytes());
    ASSERT_NO_FATAL_FAILURE(OpenCreation());
    ASSERT_NO_FATAL_FAILURE(BodyType(2));
    Option(2);
    ASSERT_EQ(iCreateBodySet, 18);
    Sex(2);
    EXPECT_EQ(Slot().m_bySex, 2);
    EXPECT_EQ(iCreateOption + iCreateJob + iCreateBodySet, 0) << "dwarf women have no option 2";
    EXPECT_EQ(iCreateHead, 50);

    ASSERT_NO_FATAL_FAILURE(OpenCreation());
    ASSERT_NO_FATAL_FAILURE(BodyType(4));
    // Body type 4 has option 6 for both sexes, so the choice survives the change: option 6 and job
    // 2 stay, while the body set goes from 21 to 23 and the head from 80 to 90.
    Option(6);
    ASSERT_EQ(iCreateBodySet, 21);
    Clicks();
    Sex(2);
    EXPECT_EQ(Clicks(), 1u);
    EXPECT_EQ(iCreateOption, 6);
    EXPECT_EQ(iCreateJob, 2);
    EXPECT_EQ(iCreateBodySet, 23);
    EXPECT_EQ(iCreateHead, 90);
    EXPECT_NE(pBodySetIndex[23], nullptr) << "the option's new body set was loaded";
    Sex(1);
    EXPECT_EQ(iCreateBodySet, 21);
    EXPECT_EQ(iCreateHead, 80);
}

TEST_F(CharScreensTest, StatPointsAreOnlyMovedBetweenTheStats) {
    ASSERT_NO_FATAL_FAILURE(OpenCreation());
    auto stats = [&] {
        // The values come in the record's byte order with the unspent points last. The screen's
        // rows differ from that order in the middle: row 1 changes s[2] and row 2 changes s[1].
        const BYTE* s = Slot().m_abyStats;
        return std::vector<int>{s[0], s[1], s[2], s[3], iCreatePoints};
    };
    // Plus with no points left changes nothing and is silent.
    Stat(0, true);
    EXPECT_EQ(stats(), (std::vector<int>{5, 5, 5, 5, 0}));
    EXPECT_EQ(Clicks(), 0u);
    EXPECT_EQ(iCreateHeldButton, 0) << "a release lets go of the button";
    // The rows change bytes 60, 62, 61 and 63.
    Stat(1, false);
    EXPECT_EQ(stats(), (std::vector<int>{5, 5, 4, 5, 1}));
    Stat(2, true);
    EXPECT_EQ(stats(), (std::vector<int>{5, 6, 4, 5, 0}));
    EXPECT_EQ(Clicks(), 2u);
    // Down to 1 and no lower; up to 9 and no higher.
    for (int i = 0; i < 6; ++i)
        Stat(3, false);
    // Six clicks are made but only four count, taking the stat from 5 to 1. Each of those four
    // puts one point into the pool and makes one sound.
    EXPECT_EQ(stats(), (std::vector<int>{5, 6, 4, 1, 4}));
    EXPECT_EQ(Clicks(), 4u);
    for (int i = 0; i < 5; ++i)
        Stat(0, true);
    // The four points lift the first stat from 5 to 9. The fifth click finds the stat at its top
    // and the pool empty, and stays silent.
    EXPECT_EQ(stats(), (std::vector<int>{9, 6, 4, 1, 0}));
    EXPECT_EQ(Clicks(), 4u);
    // The arrows' inclusive edges.
    Click(503, 220);
    Click(509, 230);
    Click(510, 230);
    Click(587, 329);
    // 503,220 and 509,230 are opposite corners of the first minus and take 9 down to 7. 510,230 is
    // one pixel outside. 587,329 is the last plus's far corner and lifts 1 to 2, so one of the two
    // freed points remains.
    EXPECT_EQ(stats(), (std::vector<int>{7, 6, 4, 2, 1}));

    // A held arrow repeats one point a repeat once the first wait is over, within the limits;
    // the sum stays 20 throughout.
    Press(kPlusX, kStatY[1] + 5);
    // The stat arrows are numbered by row, minus before plus: the minus of row 0 is 1 and the plus
    // of row 1 is 4. The head arrows follow as 9 and 10.
    EXPECT_EQ(iCreateHeldButton, 4);
    EXPECT_EQ(stats(), (std::vector<int>{7, 6, 5, 2, 0}));
    Press(kMinusX, kStatY[0] + 5); // a second press takes over the first
    EXPECT_EQ(iCreateHeldButton, 1);
    std::vector<int> seen;
    // The press itself has already made the 7 a 6. Five repeats bring it to 1 by about tick 47,
    // and the ticks left up to 80 show that it stops there.
    for (int t = 0; t < 80; ++t) {
        Tick();
        const std::vector<int> s = stats();
        EXPECT_EQ(s[0] + s[1] + s[2] + s[3] + s[4], 20);
        // Notes a value only when it changes, so the list shows the steps themselves: a skipped
        // value or a drop below 1 would appear in it.
        if (seen.empty() || seen.back() != s[0]) seen.push_back(s[0]);
    }
    EXPECT_EQ(seen, (std::vector<int>{6, 5, 4, 3, 2, 1})) << "after 19 ticks, then every 7";
    Release(kMinusX, kStatY[0] + 5);
    Tick(30);
    EXPECT_EQ(stats(), (std::vector<int>{1, 6, 5, 2, 6}));
}

TEST_F(CharScreensTest, HeadArrowsWalkTheHeadsThatExist) {
    struct Row {
        int bodyType, sex;
        const char* presses; // l left, r right
        std::vector<int> heads;
    } rows[] = {
        {0, 1, "rrrr", {1, 2, 0, 1}}, {0, 1, "lll", {2, 1, 0}}, {0, 2, "rrrl", {11, 12, 10, 12}},
        {2, 1, "rl", {40, 40}},       {4, 1, "lr", {80, 80}},   {4, 2, "rl", {90, 90}},
        {3, 2, "lrl", {70, 70, 70}}, // no heads at all: the first model stays
        {1, 1, "rl", {20, 20}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.bodyType << " " << r.sex << " " << r.presses);
        ASSERT_NO_FATAL_FAILURE(OpenCreation());
        ASSERT_NO_FATAL_FAILURE(BodyType(r.bodyType));
        Sex(r.sex);
        std::vector<int> heads;
        // Men of body type 0 have heads 0 to 2, so four presses to the right give 1, 2, 0, 1.
        // Women have 10 to 12, where a left from 10 goes round to 12.
        for (const char* p = r.presses; *p; ++p) {
            Press(*p == 'l' ? kHeadLeftX : kHeadRightX, kHeadY);
            EXPECT_EQ(iCreateHeldButton, *p == 'l' ? 9 : 10);
            // The release is sent far from the arrow, because letting go must clear the held
            // button wherever the cursor is.
            Release(0, 0);
            heads.push_back(iCreateHead);
        }
        EXPECT_EQ(heads, r.heads);
    }
    // The colour goes round 0..4.
    ASSERT_NO_FATAL_FAILURE(OpenCreation());
    std::vector<int> colours;
    for (int i = 0; i < 6; ++i) {
        Click(kColorX, kColorY);
        colours.push_back(iCreateHeadColor);
    }
    EXPECT_EQ(colours, (std::vector<int>{1, 2, 3, 4, 0, 1}));
}

TEST_F(CharScreensTest, TheCreateButtonWaitsForEveryCondition) {
    // Each row leaves one condition unmet; the last meets them all.
    enum Missing { kNone, kPoints, kName, kOption, kUnselectable, kSexLost };
    for (Missing m : {kPoints, kName, kOption, kUnselectable, kSexLost, kNone}) {
        SCOPED_TRACE(m);
        ASSERT_NO_FATAL_FAILURE(OpenCreation());
        if (m != kOption) Option(4);
        // Taking a point from a stat without placing it leaves one in the pool, which alone has to
        // keep the button from becoming ready.
        if (m == kPoints) Stat(0, false);
        if (m != kName) Type("Hero");
        if (m == kUnselectable) {
            // A choice that the body type no longer offers (as after a table change).
            iCreateOption = 4, iCreateJob = 5, iCreateBodySet = 5;
            // The body type is written directly because its arrows would clear the choice, and
            // this row needs a chosen option that the type doesn't offer.
            iCreateBodyType = 1;
        }
        if (m == kSexLost) Slot().m_bySex = 0; // a list came in meanwhile
        // Readiness is worked out on the press and acted on at the release, so the two are sent
        // apart to check the flag before the screen changes.
        Press(kCreateX, kCreateY);
        EXPECT_EQ(bCreateReady, m == kNone ? 1u : 0u);
        Release(kCreateX, kCreateY);
        EXPECT_EQ(iClientState,
                  static_cast<DWORD>(m == kNone ? STATE_CHAR_CREATE_WAIT : STATE_CHAR_CREATE));
        // The request is the five bytes of Lobby() followed by the 92-byte character record, 97 in
        // total.
        EXPECT_EQ(iSendQueueLen, m == kNone ? 97 : 0);
        iSendQueueLen = 0;
    }
}

TEST_F(CharScreensTest, ReturnAfterTypingTheNameCreates) {
    ASSERT_NO_FATAL_FAILURE(OpenCreation());
    Option(2);
    Click(kHeadRightX, kHeadY);
    Click(kColorX, kColorY);
    Click(kColorX, kColorY);
    // The point taken from the first stat goes to the last, giving 4, 5, 5, 6. The pool has to be
    // empty again, or the name alone wouldn't make the button ready.
    Stat(0, false);
    Stat(3, true);
    EXPECT_EQ(bCreateReady, 0u) << "no name yet";
    Type("Hero");
    EXPECT_EQ(bCreateReady, 1u) << "the name makes it ready without a click";
    Key(VK_BACK);
    Key(VK_BACK);
    Key(VK_BACK);
    Key(VK_BACK);
    EXPECT_EQ(bCreateReady, 0u) << "and taking it away again unready";
    Key(VK_RETURN);
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_CHAR_CREATE));
    Type("Hero");
    Key(VK_RETURN);
    ASSERT_EQ(iClientState, static_cast<DWORD>(STATE_CHAR_CREATE_WAIT));
    EXPECT_STREQ(szMsgBoxText, "L135");
    // This wait begins with the accepted code already in place, unlike the delete wait, which
    // begins at 0.
    EXPECT_EQ(iReplyCode, kReplyAccepted);
    EXPECT_EQ(iWaitTicks, 0u);
    EXPECT_TRUE(gFlushed.empty()) << "left for the timed flush";
    CharacterRecord want{};
    strcpy(want.m_szName, "Hero");
    want.m_bySex = 1;
    want.m_byBodyType = 0;
    want.m_byClass = 3;
    want.m_abyStats[0] = 4, want.m_abyStats[1] = 5, want.m_abyStats[2] = 5, want.m_abyStats[3] = 6;
    want.m_byHeadModel = 1;
    want.m_byHeadColor = 2;
    want.m_byBodyModel = 3;
    // The job goes into the class byte and the body set into the body model, both 3 for option 2.
    // Because whole records are compared, fields such as level and map must go out as zero. Slot 1
    // is the empty one that OpenCreation() chose.
    EXPECT_EQ(Queued(), Lobby(CM_CHAR_CREATE, 1) + RecordBytes(want));
}

TEST_F(CharScreensTest, RefusedNamesAndAnswersGoBackByTheirBoxes) {
    // Names the client refuses itself: the character box, nothing sent.
    for (const char* name : {"ab", "xGmx", "gm1"}) {
        SCOPED_TRACE(name);
        ASSERT_NO_FATAL_FAILURE(OpenCreation());
        Option(1);
        Type(name);
        Click(kCreateX, kCreateY);
        EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_CHAR_MESSAGE));
        EXPECT_STREQ(szMsgBoxText, "L136");
        EXPECT_EQ(iSendQueueLen, 0);
    }
    // A name the server refuses (answer 2) comes back through box 25: creation again with the
    // choices kept and the name gone, so RETURN does nothing until one is typed.
    ASSERT_NO_FATAL_FAILURE(OpenCreation());
    Option(5);
    Type("Taken");
    Click(kCreateX, kCreateY);
    ASSERT_EQ(iClientState, static_cast<DWORD>(STATE_CHAR_CREATE_WAIT));
    // Empties the queue as the timed flush would. The later check for length 0 then shows that
    // RETURN without a name queued nothing new.
    iSendQueueLen = 0;
    // Plays the server's answer by writing the reply code directly. The wait looks at it on the
    // next tick, so nothing changes until Tick() runs.
    iReplyCode = 2;
    Tick();
    ASSERT_EQ(iClientState, static_cast<DWORD>(STATE_CHAR_CREATE_MESSAGE));
    EXPECT_STREQ(szMsgBoxText, "L160");
    CursorRefreshes();
    Clicks();
    Click(480, 514);
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_CHAR_CREATE));
    EXPECT_STREQ(szEditText[EDIT_CHAR_NAME], "");
    EXPECT_STREQ(szEditShow[EDIT_CHAR_NAME], "_");
    EXPECT_EQ(iEditActive, EDIT_CHAR_NAME);
    EXPECT_EQ(bEditEnable, 1u);
    EXPECT_EQ(iCreateOption, 5);
    EXPECT_EQ(bCreateReady, 0u);
    EXPECT_EQ(CursorRefreshes(), 1);
    EXPECT_EQ(Clicks(), 2u); // the OK's press and the box's own
    Key(VK_RETURN);
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_CHAR_CREATE));
    EXPECT_EQ(iSendQueueLen, 0);
    Type("Other");
    Key(VK_RETURN);
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_CHAR_CREATE_WAIT));
    // Skips the five bytes of code and slot to reach the name at the start of the record. The
    // explicit length 6 keeps the ending zero in the comparison, so no further letters may follow
    // "Other".
    EXPECT_EQ(Queued().substr(5, 6), std::string("Other\0", 6));

    // Cancel: back to the list, which is asked for again.
    ASSERT_NO_FATAL_FAILURE(OpenCreation());
    // Both values are leftovers that Cancel must clear, so that the list wait starts with no
    // answer and a full waiting time.
    iReplyCode = 7, iWaitTicks = 9;
    Press(kCancelX, kCreateY);
    Release(10, 10);
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_CHAR_LIST_WAIT));
    EXPECT_STREQ(szMsgBoxText, "L137");
    EXPECT_EQ(iReplyCode, 0u);
    EXPECT_EQ(iWaitTicks, 0u);
}

TEST_F(CharScreensTest, ASexByteFromTheServerIndexesNothing) {
    // A list that arrives during creation overwrites the record: its sex byte may be anything.
    for (BYTE sex : {0, 3, 255}) {
        SCOPED_TRACE(static_cast<int>(sex));
        ASSERT_NO_FATAL_FAILURE(OpenCreation());
        // The byte is changed after the screen has opened, since opening creation writes sex 1
        // itself.
        Slot().m_bySex = sex;
        for (int k = 1; k <= 6; ++k)
            Option(k);
        EXPECT_EQ(iCreateOption, 0);
        Click(kHeadLeftX, kHeadY);
        Click(kHeadRightX, kHeadY);
        // With no valid sex there is no range of heads to step through, so both arrows must leave
        // the head at 0.
        EXPECT_EQ(iCreateHead, 0);
        Type("Hero");
        Click(kCreateX, kCreateY);
        EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_CHAR_CREATE));
        // Choosing a sex again makes the screen whole.
        Sex(2);
        // Clicking a sex replaces the bad byte. Option 1 for women of body type 0 then gives body
        // set 7, as in the option table test.
        Option(1);
        EXPECT_EQ(iCreateBodySet, 7);
    }
    // A slot index outside the table (the registry's) opens nothing.
    iCharIndex = 5;
    // The table has three slots, so index 5 lies past its end. The start button must check the
    // index before it reads a record there.
    Enter(PHASE_CHARACTER, STATE_CHAR_SELECT);
    Click(kStartX, kButtonsY);
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_CHAR_SELECT));
    EXPECT_TRUE(gFlushed.empty());
}

} // namespace
