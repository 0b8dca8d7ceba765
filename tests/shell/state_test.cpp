// The client state machine tick by tick: the logo, the login dialog and its waits, the
// game-server wait and the character screens, driven by the values the network and the
// screens write.
#include "net/lobby.h"
#include "net/net.h"
#include "platform/testing.h"
#include "shell/settings.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "tests/support/state_fixture.h"
#include "tests/support/window_recorder.h"
#include "ui/chat.h"
#include "ui/edit_box.h"
#include "ui/keyboard.h"
#include "ui/lobby.h"
#include "ui/ui.h"
#include "ui/ui_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using StateMachineTest = StateTest;

constexpr DWORD kNoAnswer = 0xFFFFFFFFu; // a creation answer of -1, as the server's byte reads

void EditBoxSet(int id, const char* text) {
    EditBoxClear(id);
    EditBoxAppend(id, text);
}

} // namespace

// ---- Logo ------------------------------------------------------------------------------

TEST_F(StateMachineTest, TheLogoFadesInAndLastsOneHundredTwentyOneTicks) {
    aKeyDown['A'] = 1;
    Enter(PHASE_LOGO, STATE_LOGO_LOAD);
    Tick();
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_LOGO_SHOW));
    EXPECT_EQ(iFadeAlpha, 400u);
    EXPECT_EQ(iWaitTicks, 0u);
    EXPECT_EQ(aKeyDown['A'], 0); // keys up at the change of screen

    for (int t = 1; t <= 121; ++t) {
        ASSERT_EQ(iClientState, static_cast<DWORD>(STATE_LOGO_SHOW)) << "tick " << t;
        Tick();
        if (t == 19) {
            EXPECT_EQ(iFadeAlpha, 20u);
        }
        if (t == 20) {
            EXPECT_EQ(iFadeAlpha, 0u) << "black to clear in 20 ticks";
        }
    }
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_LOGO_END));
    EXPECT_EQ(iWaitTicks, 121u);
    EXPECT_EQ(iClientPhase, static_cast<DWORD>(PHASE_LOGO));
    Tick();
    EXPECT_EQ(iClientPhase, static_cast<DWORD>(PHASE_LOGIN));
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_LOGIN_RESET));
}

TEST_F(StateMachineTest, AClickOrReturnEndsTheLogoAtOnce) {
    Enter(PHASE_LOGO, STATE_LOGO_LOAD);
    Tick(11);
    ASSERT_EQ(iClientState, static_cast<DWORD>(STATE_LOGO_SHOW));
    // What the mouse and the keyboard do on a click or RETURN during the logo.
    iFadeAlpha = 0;
    iClientState = STATE_LOGO_END;
    Tick();
    EXPECT_EQ(iClientPhase, static_cast<DWORD>(PHASE_LOGIN));
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_LOGIN_RESET));
}

// ---- Login dialog ----------------------------------------------------------------------

TEST_F(StateMachineTest, TheLoginDialogOpensAfterItsFadeWithTheRememberedName) {
    struct Case {
        DWORD keep;
        const char* stored;
        const char* wantId;
        int wantActive;
        const char* wantIdShow;
        const char* wantPasswordShow;
    } cases[] = {
        {1, "alice", "alice", EDIT_PASSWORD, "alice", "_"},
        {0, "alice", "", EDIT_LOGIN_ID, "_", ""}, // not kept: the name goes
        {1, "", "", EDIT_LOGIN_ID, "_", ""},      // kept but none stored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keep);
        SCOPED_TRACE(c.stored);
        registry_.WriteStore("");
        registry_.NewRun();
        RegWriteDword(HKEY_CURRENT_USER, kRegistryParent, kRegistrySubKey, "KeepLoginID", c.keep,
                      4);
        RegWriteString(HKEY_CURRENT_USER, kRegistryParent, kRegistrySubKey, "User", c.stored,
                       static_cast<DWORD>(strlen(c.stored) + 1));
        strcpy(szPassword, "left");
        EditBoxSet(EDIT_PASSWORD, "typed");
        bEditEnable = 0;
        iMouseX = 321, iMouseY = 123;
        iChatLineCount = 7;
        iChatWrite = 7;
        aKeyDown['Q'] = 1;
        Enter(PHASE_LOGIN, STATE_LOGIN_RESET);
        Tick(); // 5: the settings are read
        EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_LOGIN_LOAD));
        EXPECT_STREQ(szPassword, "");
        Tick(); // 6: the login screen
        EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_LOGIN_FADEIN));
        EXPECT_EQ(iFadeAlpha, 260u);
        EXPECT_EQ(iLoginDelay, 300u);
        EXPECT_EQ(iChatLineCount, 0);
        EXPECT_EQ(iChatWrite, 0);
        EXPECT_EQ(aKeyDown['Q'], 0);
        CursorRefreshes();
        // From 260 in steps of 5: 51 ticks of fading, the boxes in the 52nd.
        Tick(51);
        EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_LOGIN_FADEIN));
        EXPECT_EQ(iFadeAlpha, 5u);
        EXPECT_EQ(bEditEnable, 0u);
        Tick();
        EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_LOGIN_DIALOG));
        EXPECT_EQ(iFadeAlpha, 0u);
        EXPECT_EQ(bEditEnable, 1u);
        EXPECT_STREQ(szLoginID, c.wantId);
        EXPECT_STREQ(szEditText[EDIT_LOGIN_ID], c.wantId);
        EXPECT_STREQ(szEditText[EDIT_PASSWORD], "");
        EXPECT_EQ(aEditLimit[EDIT_LOGIN_ID], 20);
        EXPECT_EQ(aEditLimit[EDIT_PASSWORD], 10);
        EXPECT_EQ(iEditActive, c.wantActive);
        EXPECT_STREQ(szEditShow[EDIT_LOGIN_ID], c.wantIdShow);
        EXPECT_STREQ(szEditShow[EDIT_PASSWORD], c.wantPasswordShow);
        EXPECT_EQ(aEditShowLen[EDIT_LOGIN_ID], static_cast<int>(strlen(c.wantId)));
        // The buttons under the cursor light up at once.
        ASSERT_EQ(TestQueuedCount(WM_MOUSEMOVE), 1);
        RecordedMessages().clear();
        TestPumpMessages();
        std::vector<RecordedMessage> moves = RecordedOf(WM_MOUSEMOVE);
        ASSERT_EQ(moves.size(), 1u);
        EXPECT_EQ(moves[0].lParam, MAKELPARAM(321, 123));
    }
}

TEST_F(StateMachineTest, TheLoginDelayCountsToThreeHundredAndTheFrameCountGoesRound) {
    Enter(PHASE_LOGIN, STATE_LOGIN_DIALOG);
    iLoginDelay = 0;
    iFrameCount = 0;
    Tick(120);
    EXPECT_EQ(iFrameCount, 120);
    Tick();
    EXPECT_EQ(iFrameCount, 0); // 121 values
    iClientState = STATE_LOGIN_MESSAGE;
    Tick(300);
    EXPECT_EQ(iLoginDelay, 300u);
    EXPECT_EQ(iFrameCount, 300 % 121);
}

TEST_F(StateMachineTest, ALoginThatCannotStartShowsLine140) {
    // No login server is configured: the connect fails at once.
    EditBoxSet(EDIT_LOGIN_ID, "bob");
    EditBoxSet(EDIT_PASSWORD, "secret");
    strcpy(szEditShow[EDIT_PASSWORD], "secret_");
    iLobbyButton = 1;
    Enter(PHASE_LOGIN, STATE_LOGIN_SUBMIT);
    Tick();
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_LOGIN_MESSAGE));
    EXPECT_STREQ(szMsgBoxText, "L140");
    EXPECT_EQ(iLobbyButton, 0);
    EXPECT_STREQ(szLoginID, "bob");
    EXPECT_STREQ(szPassword, "secret");
    // Only szPassword keeps the password: the box and its display copy are empty.
    EXPECT_STREQ(szEditText[EDIT_PASSWORD], "");
    EXPECT_STREQ(szEditShow[EDIT_PASSWORD], "");
    // The name is stored at every attempt, whatever "keep" says.
    registry_.NewRun();
    char stored[64] = "";
    EXPECT_EQ(RegReadString(stored, sizeof stored, HKEY_CURRENT_USER, kRegistryKey, "User"), 1u);
    EXPECT_STREQ(stored, "bob");
    EXPECT_EQ(registry_.ReadStore().find("secret"), std::string::npos);
}

TEST_F(StateMachineTest, LongTextsInTheBoxesAreCutToTheirFields) {
    aEditLimit[EDIT_LOGIN_ID] = aEditLimit[EDIT_PASSWORD] = kEditBoxSize;
    EditBoxSet(EDIT_LOGIN_ID, "a_name_of_thirty_bytes_in_all_");
    EditBoxSet(EDIT_PASSWORD, "a_password_too_long");
    Enter(PHASE_LOGIN, STATE_LOGIN_SUBMIT);
    Tick();
    EXPECT_STREQ(szLoginID, "a_name_of_thirty_byt");
    EXPECT_STREQ(szPassword, "a_password");
}

// Every box filled to the largest limit keeps its terminator inside its own bytes (the last
// box too, behind which the array ends); the item description likewise. Run under ASan, a
// byte written past a buffer fails here.
TEST_F(StateMachineTest, TextBuffersHoldTheirLimitAndTheTerminator) {
    const std::string full(kEditBoxSize, 'x');
    for (int id = 0; id < kEditBoxes; ++id) {
        SCOPED_TRACE(id);
        EditBoxClear(id);
        EditBoxSetLimit(id, kEditBoxSize);
        EXPECT_EQ(EditBoxAppend(id, full.substr(0, kEditBoxSize - 1).c_str()), kEditBoxSize - 1);
        EXPECT_EQ(EditBoxAppend(id, "y"), kEditBoxSize);
        EXPECT_EQ(EditBoxAppend(id, "z"), -1);
        EXPECT_EQ(szEditText[id][kEditBoxSize], 0);
        char out[kEditBoxBytes];
        EXPECT_EQ(EditBoxGetText(id, out), kEditBoxSize);
        EXPECT_EQ(std::string(out), full.substr(0, kEditBoxSize - 1) + "y");
        // The display copy of a full box is its text without the caret.
        memcpy(szEditShow[id], out, sizeof out);
        EXPECT_EQ(strlen(szEditShow[id]), static_cast<size_t>(kEditBoxSize));
        EditBoxClear(id);
    }
    memset(szItemDescText, 'd', kItemDescTextSize);
    szItemDescText[kItemDescTextSize] = 0;
    EXPECT_EQ(strlen(szItemDescText), static_cast<size_t>(kItemDescTextSize));
    memset(szItemDescText, 0, sizeof szItemDescText);
}

// ---- Login wait ------------------------------------------------------------------------

TEST_F(StateMachineTest, LoginWaitOutcomes) {
    struct Case {
        DWORD reply;
        int servers;
        DWORD link;
        int indexBefore;
        DWORD wantState;
        const char* wantBox; // nullptr: the box keeps its text
        int wantIndex;
    } cases[] = {
        {99, 0, LINK_CLOSED, 0, STATE_LOGIN_MESSAGE, "L141", 0},
        {99, 1, LINK_CLOSED, 5, STATE_SERVER_LIST, nullptr, 0}, // a stored index past the list
        {99, 1, LINK_CLOSED, -1, STATE_SERVER_LIST, nullptr, 0},
        {99, 20, LINK_CLOSED, 19, STATE_SERVER_LIST, nullptr, 19},
        {99, 20, LINK_CLOSED, 20, STATE_SERVER_LIST, nullptr, 0},
        {99, 21, LINK_CLOSED, 0, STATE_LOGIN_MESSAGE, "L141", 0},
        {99, -128, LINK_CLOSED, 0, STATE_LOGIN_MESSAGE, "L141", 0}, // a count byte of 128
        {1, 0, LINK_CLOSED, 0, STATE_LOGIN_MESSAGE, "L142", 0},
        {2, 0, LINK_CLOSED, 0, STATE_LOGIN_MESSAGE, "L143", 0},
        {3, 0, LINK_CLOSED, 0, STATE_LOGIN_MESSAGE, "L144", 0},
        {4, 0, LINK_CLOSED, 0, STATE_LOGIN_MESSAGE, "L145", 0},
        {5, 0, LINK_CLOSED, 0, STATE_LOGIN_MESSAGE, "L146", 0},
        {6, 0, LINK_CLOSED, 0, STATE_LOGIN_MESSAGE, "L147", 0},
        {7, 0, LINK_CLOSED, 0, STATE_LOGIN_MESSAGE, "L148", 0},
        {8, 0, LINK_CLOSED, 0, STATE_LOGIN_MESSAGE, "L149", 0},
        {9, 0, LINK_CLOSED, 0, STATE_LOGIN_MESSAGE, "L150", 0},
        {0, 0, LINK_CLOSED, 0, STATE_LOGIN_MESSAGE, "L151", 0},
        {10, 0, LINK_CLOSED, 0, STATE_LOGIN_MESSAGE, "L151", 0}, // code 10 means nothing
        {0, 0, LINK_CONNECTING, 0, STATE_LOGIN_WAIT, nullptr, 0},
        {10, 0, LINK_CONNECTED, 0, STATE_LOGIN_WAIT, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "reply " << c.reply << ", servers " << c.servers);
        Enter(PHASE_LOGIN, STATE_LOGIN_WAIT);
        strcpy(szMsgBoxText, "L139");
        iReplyCode = c.reply;
        iServerCount = c.servers;
        iLinkState = c.link;
        iServerIndex = c.indexBefore;
        iLobbyButton = 2;
        iWaitTicks = 0;
        Tick();
        EXPECT_EQ(iClientPhase, static_cast<DWORD>(PHASE_LOGIN));
        EXPECT_EQ(iClientState, c.wantState);
        EXPECT_STREQ(szMsgBoxText, c.wantBox ? c.wantBox : "L139");
        if (c.wantState == STATE_SERVER_LIST) {
            EXPECT_EQ(iServerIndex, c.wantIndex);
        }
        if (c.wantState != STATE_LOGIN_WAIT) {
            EXPECT_EQ(iLobbyButton, 0);
        } else {
            EXPECT_EQ(iWaitTicks, 1u);
        }
        EXPECT_EQ(CursorRefreshes(), 0);
    }
}

TEST_F(StateMachineTest, NoLoginAnswerWithinSixHundredTicks) {
    Enter(PHASE_LOGIN, STATE_LOGIN_WAIT);
    iLinkState = LINK_CONNECTING;
    strcpy(szMsgBoxText, "L139");
    Tick(599);
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_LOGIN_WAIT));
    EXPECT_EQ(iWaitTicks, 599u);
    EXPECT_EQ(CursorRefreshes(), 0);
    Tick();
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_LOGIN_MESSAGE));
    EXPECT_STREQ(szMsgBoxText, "L152");
    EXPECT_EQ(CursorRefreshes(), 1);
}

// ---- Game-server wait and reconnect ----------------------------------------------------

TEST_F(StateMachineTest, GameServerWaitOutcomes) {
    struct Case {
        DWORD reply;
        DWORD link;
        int charBefore;
        DWORD wantPhase, wantState;
        const char* wantBox;
        int wantChar;
    } cases[] = {
        {99, LINK_CONNECTED, 2, PHASE_CHARACTER, STATE_CHAR_LIST_WAIT, "L153", 2},
        {99, LINK_CONNECTED, 3, PHASE_CHARACTER, STATE_CHAR_LIST_WAIT, "L153", 0},
        {99, LINK_CONNECTED, -1, PHASE_CHARACTER, STATE_CHAR_LIST_WAIT, "L153", 0},
        {3, LINK_CLOSED, 1, PHASE_LOGIN, STATE_LOGIN_MESSAGE, "L144", 1},
        {9, LINK_CLOSED, 1, PHASE_LOGIN, STATE_LOGIN_MESSAGE, "L150", 1},
        {0, LINK_CLOSED, 1, PHASE_LOGIN, STATE_LOGIN_MESSAGE, "L140", 1},
        {10, LINK_CLOSED, 1, PHASE_LOGIN, STATE_LOGIN_MESSAGE, "L140", 1},
        {kNoAnswer, LINK_CLOSED, 1, PHASE_LOGIN, STATE_LOGIN_MESSAGE, "L140", 1},
        {0, LINK_CONNECTED, 1, PHASE_LOGIN, STATE_SERVER_WAIT, "L130 x", 1},
        {3, LINK_CONNECTED, 1, PHASE_LOGIN, STATE_SERVER_WAIT, "L130 x", 1}, // not closed yet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "reply " << c.reply << ", link " << c.link);
        Enter(PHASE_LOGIN, STATE_SERVER_WAIT);
        strcpy(szMsgBoxText, "L130 x");
        iReplyCode = c.reply;
        iLinkState = c.link;
        iCharIndex = c.charBefore;
        iWaitTicks = 7;
        bDisconnectShown = 1;
        Tick();
        EXPECT_EQ(iClientPhase, c.wantPhase);
        EXPECT_EQ(iClientState, c.wantState);
        EXPECT_STREQ(szMsgBoxText, c.wantBox);
        EXPECT_EQ(iCharIndex, c.wantChar);
        if (c.wantPhase == PHASE_CHARACTER) {
            EXPECT_EQ(iReplyCode, 0u);
            EXPECT_EQ(iWaitTicks, 0u);
            EXPECT_EQ(bDisconnectShown, 0u); // the new session's loss will be told again
        }
    }
}

TEST_F(StateMachineTest, TheGameServerWaitGivesUpAfterSixHundredTicks) {
    // Entered from the server list, whose ticks keep the count at 0.
    Enter(PHASE_LOGIN, STATE_SERVER_LIST);
    iWaitTicks = 345;
    Tick();
    EXPECT_EQ(iWaitTicks, 0u);
    iClientState = STATE_SERVER_WAIT;
    iLinkState = LINK_CONNECTING;
    Tick(599);
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_SERVER_WAIT));
    CursorRefreshes();
    Tick();
    EXPECT_EQ(iClientPhase, static_cast<DWORD>(PHASE_LOGIN));
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_LOGIN_MESSAGE));
    EXPECT_STREQ(szMsgBoxText, "L152");
    EXPECT_EQ(CursorRefreshes(), 1);
}

// A wait entered by a button before any tick of the screen in between still counts from 0:
// the answer that ends one wait comes late in it, and the next wait's button is pressed at
// once (the connect on the server list, the delete confirmed on the select screen).
TEST_F(StateMachineTest, EveryWaitCountsFromZeroWhereItBegins) {
    struct Case {
        const char* name;
        DWORD phase, firstWait;
        DWORD answer, answerTick; // the answer that ends the first wait, and its tick
        DWORD screen;             // the screen the answer leads to
        DWORD secondWait, limit;  // the wait its button enters at once, and its time limit
    } cases[] = {
        {"server list late in the login wait", PHASE_LOGIN, STATE_LOGIN_WAIT, kReplyAccepted, 561,
         STATE_SERVER_LIST, STATE_SERVER_WAIT, kServerWaitTicks},
        {"character list late in its wait", PHASE_CHARACTER, STATE_CHAR_LIST_WAIT, 2, 1700,
         STATE_CHAR_SELECT, STATE_CHAR_DELETE_WAIT, kCharAnswerWaitTicks},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StateGlobalsReset();
        Enter(c.phase, c.firstWait);
        iLinkState = LINK_CONNECTING;
        iServerCount = 1;
        strcpy(aCharacterSlots[0].m_szName, "Hero");
        aCharacterSlots[0].m_bySex = 1;
        if (c.phase == PHASE_CHARACTER) {
            iLinkState = LINK_CONNECTED;
            iReplyCode = 1; // the list asked for
        }
        Tick(static_cast<int>(c.answerTick - 1));
        ASSERT_EQ(iClientState, c.firstWait);
        iReplyCode = c.answer;
        Tick();
        ASSERT_EQ(iClientState, c.screen);
        // The button, as its screen's handler acts, before the next tick.
        iReplyCode = 0;
        iClientState = c.secondWait;
        Tick(static_cast<int>(c.limit - 1));
        EXPECT_EQ(iClientState, c.secondWait) << "the wait has its whole time";
        EXPECT_EQ(iWaitTicks, c.limit - 1);
        Tick();
        EXPECT_EQ(iClientPhase, static_cast<DWORD>(PHASE_LOGIN));
        EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_LOGIN_MESSAGE));
        EXPECT_STREQ(szMsgBoxText, "L152");
    }
}

TEST_F(StateMachineTest, AReconnectThatCannotStartShowsLine140) {
    iServerIndex = 0; // the record holds no address
    iChatLineCount = 9;
    iChatWrite = 9;
    Enter(PHASE_LOGIN, STATE_SERVER_RECONNECT);
    Tick();
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_LOGIN_MESSAGE));
    EXPECT_STREQ(szMsgBoxText, "L140");
    EXPECT_EQ(iFadeAlpha, 400u);
    EXPECT_EQ(iChatWrite, 0);
    EXPECT_EQ(iChatLineCount, 9); // only the first login screen clears the count
}

// ---- Character list --------------------------------------------------------------------

TEST_F(StateMachineTest, TheCharacterListIsAskedForAgainEveryThreeHundredTicks) {
    Enter(PHASE_CHARACTER, STATE_CHAR_LIST_WAIT);
    iReplyCode = 0;
    iWaitTicks = 0;
    Tick();
    EXPECT_EQ(iReplyCode, 1u);
    EXPECT_EQ(Queued(), CharListRequestBytes()); // queued, not flushed: the timed flush sends it
    std::string want = CharListRequestBytes();
    for (DWORD t = 1; t < 1800; ++t) {
        Tick();
        ASSERT_EQ(iWaitTicks, t);
        if (t % 300 == 0) want += CharListRequestBytes();
        ASSERT_EQ(Queued(), want) << "tick " << t;
    }
    EXPECT_EQ(want.size(), 24u); // the first request and again at 300, 600, ... 1500
    EXPECT_EQ(iClientPhase, static_cast<DWORD>(PHASE_CHARACTER));
    CursorRefreshes();
    Tick(); // the 1800th count gives up; the box that follows counts nothing
    EXPECT_EQ(iWaitTicks, 0u);
    EXPECT_EQ(Queued(), want); // none at 1800: the wait is over
    EXPECT_EQ(iClientPhase, static_cast<DWORD>(PHASE_LOGIN));
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_LOGIN_MESSAGE));
    EXPECT_STREQ(szMsgBoxText, "L152");
}

TEST_F(StateMachineTest, TheCharacterListArrives) {
    Enter(PHASE_CHARACTER, STATE_CHAR_LIST_WAIT);
    iReplyCode = 2;
    iWaitTicks = 40;
    iIdleTicks = 250;
    bPingPending = 1;
    iLobbyButton = 2;
    Tick();
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_CHAR_SELECT));
    EXPECT_EQ(iIdleTicks, 0u);
    EXPECT_EQ(bPingPending, 0u);
    EXPECT_EQ(iLobbyButton, 0);
    // A stray answer of another request leaves the wait running.
    iClientState = STATE_CHAR_LIST_WAIT;
    iReplyCode = 99;
    iWaitTicks = 299;
    iSendQueueLen = 0;
    Tick();
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_CHAR_LIST_WAIT));
    EXPECT_EQ(iWaitTicks, 300u);
    EXPECT_EQ(Queued(), CharListRequestBytes());
}

// ---- Creation and deletion answers -----------------------------------------------------

TEST_F(StateMachineTest, CreationAnswers) {
    struct Case {
        DWORD answer;
        DWORD wantState;
        const char* wantBox;
    } cases[] = {
        {0, STATE_CHAR_LIST_WAIT, "L153"},
        {1, STATE_CHAR_MESSAGE, "L159"},
        {2, STATE_CHAR_CREATE_MESSAGE, "L160"},
        {3, STATE_CHAR_CREATE_MESSAGE, "L161"},
        {4, STATE_CHAR_MESSAGE, "L148"},
        {5, STATE_CHAR_MESSAGE, "L148"},
        {99, STATE_CHAR_CREATE_WAIT, "L135"},        // no answer yet
        {6, STATE_CHAR_CREATE_WAIT, "L135"},         // an answer of no meaning: still waiting
        {kNoAnswer, STATE_CHAR_CREATE_WAIT, "L135"}, // the byte 0xFF
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        Enter(PHASE_CHARACTER, STATE_CHAR_CREATE_WAIT);
        iLinkState = LINK_CONNECTED;
        strcpy(szMsgBoxText, "L135");
        iReplyCode = c.answer;
        iWaitTicks = 10;
        iLobbyButton = 2;
        CursorRefreshes();
        Tick();
        EXPECT_EQ(iClientPhase, static_cast<DWORD>(PHASE_CHARACTER));
        EXPECT_EQ(iClientState, c.wantState);
        EXPECT_STREQ(szMsgBoxText, c.wantBox);
        bool answered = c.wantState != STATE_CHAR_CREATE_WAIT;
        EXPECT_EQ(CursorRefreshes(), answered ? 1 : 0);
        if (answered) {
            EXPECT_EQ(iLobbyButton, 0);
        }
        if (c.answer == 0) {
            EXPECT_EQ(iReplyCode, 0u);
            EXPECT_EQ(iWaitTicks, 0u);
        }
        if (!answered) {
            EXPECT_EQ(iWaitTicks, 11u);
        }
    }
}

TEST_F(StateMachineTest, DeletionAnswers) {
    struct Case {
        DWORD answer;
        DWORD wantState;
        const char* wantBox;
        bool wantSettingsGone;
    } cases[] = {
        {1, STATE_CHAR_LIST_WAIT, "L153", true},
        {2, STATE_CHAR_LIST_WAIT, "L158", false},
        {0, STATE_CHAR_DELETE_WAIT, "L134", false},
        {7, STATE_CHAR_DELETE_WAIT, "L134", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // The slot's own settings, which a deletion takes away with it.
        strcpy(aServerList[0].m_szName, "Alpha");
        strcpy(aCharacterSlots[1].m_szName, "Hero");
        iServerIndex = 0;
        iCharIndex = 1;
        registry_.WriteStore("");
        registry_.NewRun();
        ASSERT_EQ(RegWriteDword(HKEY_CURRENT_USER, kRegistryParent, "Brox\\Orvane\\Alpha\\Hero",
                                "SkillLevel1", 3, 4),
                  1u);
        Enter(PHASE_CHARACTER, STATE_CHAR_DELETE_WAIT);
        iLinkState = LINK_CONNECTED;
        strcpy(szMsgBoxText, "L134");
        iReplyCode = c.answer;
        iWaitTicks = 5;
        iLobbyButton = 1;
        Tick();
        EXPECT_EQ(iClientState, c.wantState);
        EXPECT_STREQ(szMsgBoxText, c.wantBox);
        DWORD v = 0;
        EXPECT_EQ(RegReadDword(&v, HKEY_CURRENT_USER, "Software\\Brox\\Orvane\\Alpha\\Hero",
                               "SkillLevel1") == 0,
                  c.wantSettingsGone);
        if (c.wantState == STATE_CHAR_LIST_WAIT) {
            EXPECT_EQ(iReplyCode, 0u);
            EXPECT_EQ(iWaitTicks, 0u);
            EXPECT_EQ(iLobbyButton, 0);
            Tick(); // the list wait asks for the list again
            EXPECT_EQ(Queued(), CharListRequestBytes());
            iSendQueueLen = 0;
        } else {
            EXPECT_EQ(iWaitTicks, 6u);
        }
    }
}

TEST_F(StateMachineTest, UnansweredCreationAndDeletionGiveUpAfterEighteenHundredTicks) {
    struct Case {
        DWORD before;
        DWORD state;
        DWORD reply;
    } cases[] = {
        {STATE_CHAR_CREATE, STATE_CHAR_CREATE_WAIT, 99},
        {STATE_CHAR_DELETE_ASK, STATE_CHAR_DELETE_WAIT, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        Enter(PHASE_CHARACTER, c.before);
        iLinkState = LINK_CONNECTED;
        iWaitTicks = 77;
        Tick();
        // The screens' press: the request went out and the wait starts.
        iClientState = c.state;
        iReplyCode = c.reply;
        if (c.state == STATE_CHAR_CREATE_WAIT) iWaitTicks = 0;
        Tick(1799);
        ASSERT_EQ(iClientState, c.state);
        CursorRefreshes();
        Tick();
        EXPECT_EQ(iClientPhase, static_cast<DWORD>(PHASE_LOGIN));
        EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_LOGIN_MESSAGE));
        EXPECT_STREQ(szMsgBoxText, "L152");
        EXPECT_EQ(CursorRefreshes(), 1);
    }
}

// ---- A lost connection in the character screens ----------------------------------------

TEST_F(StateMachineTest, ALostConnectionLeadsBackToTheLoginBox) {
    const DWORD states[] = {STATE_CHAR_LIST_WAIT,  STATE_CHAR_SELECT,
                            STATE_CHAR_DELETE_ASK, STATE_CHAR_DELETE_WAIT,
                            STATE_CHAR_MESSAGE,    STATE_CHAR_CREATE_MESSAGE,
                            STATE_CHAR_CREATE,     STATE_CHAR_CREATE_WAIT};
    for (DWORD s : states) {
        SCOPED_TRACE(s);
        Enter(PHASE_CHARACTER, s);
        iLinkState = LINK_CLOSED;
        iReplyCode = 0;
        bWorldEntered = 1;
        bDisconnectShown = 0;
        szErrorText[0] = 0;
        strcpy(szMsgBoxText, "L153");
        iLobbyButton = 1;
        iSendQueueLen = 0;
        Tick();
        EXPECT_EQ(iClientPhase, static_cast<DWORD>(PHASE_LOGIN));
        EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_LOGIN_MESSAGE));
        EXPECT_STREQ(szMsgBoxText, "L157");
        EXPECT_EQ(bDisconnectShown, 1u);
        EXPECT_EQ(bWorldEntered, 0u);
        EXPECT_EQ(iLobbyButton, 0);
        EXPECT_EQ(iSendQueueLen, 0); // nothing else happens in that tick
    }
}

TEST_F(StateMachineTest, ALossAlreadyToldShowsItsOwnText) {
    struct Case {
        DWORD state;
        DWORD reply;
        const char* errorText;
        const char* wantBox;
    } cases[] = {
        // The server closed: the network has put the disconnect text up already.
        {STATE_CHAR_SELECT, 0, "L747", "L747"},
        // A refusal that ended the link brought its own line.
        {STATE_CHAR_LIST_WAIT, 1, "L189", "L189"},
        // A deletion refused with the link marked closed: the refusal is the news.
        {STATE_CHAR_DELETE_WAIT, 2, "L747", "L158"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        Enter(PHASE_CHARACTER, c.state);
        iLinkState = LINK_CLOSED;
        iReplyCode = c.reply;
        bDisconnectShown = 1;
        strcpy(szErrorText, c.errorText);
        strcpy(szMsgBoxText, "L153");
        Tick();
        EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_LOGIN_MESSAGE));
        EXPECT_STREQ(szMsgBoxText, c.wantBox);
    }
}

TEST_F(StateMachineTest, TheCharacterScreensWithoutAWaitKeepTheLinkAlive) {
    struct Case {
        DWORD state;
        bool counts; // the keep-alive counts a tick of this screen
    } cases[] = {
        {STATE_CHAR_SELECT, true},          {STATE_CHAR_DELETE_ASK, true},
        {STATE_CHAR_CREATE, true},          {STATE_CHAR_MESSAGE, false},
        {STATE_CHAR_CREATE_MESSAGE, false}, {STATE_CHAR_DELETE_WAIT, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        Enter(PHASE_CHARACTER, c.state);
        iLinkState = LINK_CONNECTED;
        iReplyCode = 0;
        iIdleTicks = 10;
        bPingPending = 0;
        Tick(100);
        EXPECT_EQ(iClientPhase, static_cast<DWORD>(PHASE_CHARACTER));
        EXPECT_EQ(iClientState, c.state); // they stay until their screens move on
        EXPECT_EQ(iIdleTicks, c.counts ? 110u : 10u);
    }
}

TEST_F(StateMachineTest, PairsWithoutATickOfTheirOwnDoNothing) {
    // A live link, so that the loading and play phases do not leave for a lost one.
    hSocket = 7;
    iLinkState = LINK_CONNECTED;
    const DWORD pairs[][2] = {{PHASE_LOADING, STATE_PLAY},
                              {PHASE_PLAY, STATE_MAP_WAIT},
                              {PHASE_EXIT, STATE_EXIT_POSTED},
                              {PHASE_EXIT, STATE_LOGIN_DIALOG},
                              {PHASE_LOGIN, STATE_CHAR_SELECT},
                              {7, 3}};
    for (const auto& p : pairs) {
        Enter(p[0], p[1]);
        iFrameCount = 3;
        Tick();
        EXPECT_EQ(iClientPhase, p[0]);
        EXPECT_EQ(iClientState, p[1]);
        EXPECT_EQ(iFrameCount, p[0] == PHASE_LOGIN ? 4 : 3);
    }
}
