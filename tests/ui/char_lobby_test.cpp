// The character screens against the test server, driven only by the main window's mouse and
// keyboard messages: a character created by clicks and typed keys, the list that shows it,
// its start; a deletion; and every answer the server may give a creation or a deletion. The
// strict server checks each request's bytes and records what it refuses.
#include "net/lobby.h"
#include "net/net.h"
#include "platform/testing.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "tests/support/net_lobby_fixture.h"
#include "ui/edit_box.h"
#include "ui/lobby.h"
#include "ui/ui.h"
#include "world/map.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace testserver;

class CharLobbyTest : public LobbyTest {
  protected:
    void Send(UINT msg, WPARAM w, LPARAM l) { MainWndProc(hMainWnd, msg, w, l); }
    void Click(int x, int y) {
        Send(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        Send(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    void Type(const char* text) {
        for (const char* c = text; *c; ++c)
            Send(WM_CHAR, static_cast<BYTE>(*c), 1);
    }
    void Key(UINT vk) {
        Send(WM_KEYDOWN, vk, 1);
        Send(WM_KEYUP, vk, 1);
    }
    std::vector<Request> Of(uint32_t code) {
        std::vector<Request> found;
        for (const Request& r : game_.Requests())
            if (r.code == code) found.push_back(r);
        return found;
    }
    // The empty middle slot's creation screen, a Warrior on body 3 with the second head in
    // colour 1, a point moved from the first stat to the third, and the name; RETURN.
    void CreateByHand(const char* name) {
        Click(400, 248); // the empty card
        Click(514, 424); // start: creation
        ASSERT_EQ(iClientState, static_cast<DWORD>(STATE_CHAR_CREATE));
        Click(250, 279); // option 2
        Click(360, 288); // head right
        Click(331, 264); // colour
        Click(506, 225); // first stat down
        Click(584, 258); // third stat up
        Type(name);
        Key(VK_RETURN);
    }
    static std::string Created(const char* name) {
        CharacterRecord r{};
        strncpy(r.m_szName, name, sizeof r.m_szName - 1);
        r.m_bySex = 1;
        r.m_byClass = 3;
        r.m_abyStats[0] = 4, r.m_abyStats[1] = 5, r.m_abyStats[2] = 6, r.m_abyStats[3] = 5;
        r.m_byHeadModel = 1;
        r.m_byHeadColor = 1;
        r.m_byBodyModel = 3;
        return Msg(CM_CHAR_CREATE,
                   U8(1) + std::string(reinterpret_cast<const char*>(&r), sizeof r));
    }
};

TEST_F(CharLobbyTest, CreateSelectAndStartByHand) {
    ASSERT_NO_FATAL_FAILURE(GameServerStart());
    ASSERT_NO_FATAL_FAILURE(LoginServerStart(LoginScript{}));
    ASSERT_NO_FATAL_FAILURE(ToCharacterList());

    ASSERT_NO_FATAL_FAILURE(CreateByHand("Hero"));
    ASSERT_EQ(iClientState, static_cast<DWORD>(STATE_CHAR_CREATE_WAIT));
    EXPECT_STREQ(szMsgBoxText, "L135");
    // The request waits for the timed flush.
    EXPECT_FALSE(Await([&] { return !Of(CM_CHAR_CREATE).empty(); }, 150));
    TickFlush();
    ASSERT_TRUE(Await([&] { return !Of(CM_CHAR_CREATE).empty(); }));
    const Request create = Of(CM_CHAR_CREATE)[0];
    EXPECT_EQ(create.bytes, Created("Hero"));
    EXPECT_EQ(RequestCheck(1, create), "");
    ASSERT_TRUE(Await([] { return iReplyCode == 0; }));
    Tick();
    ASSERT_EQ(iClientState, static_cast<DWORD>(STATE_CHAR_LIST_WAIT));
    ASSERT_NO_FATAL_FAILURE(CharacterListReceive());
    EXPECT_STREQ(aCharacterSlots[1].m_szName, "Hero");
    EXPECT_EQ(aCharacterSlots[1].m_byMap, kNewCharacterMap);

    // Chosen and started: the request leaves at once, without a tick.
    Click(400, 248);
    Click(514, 424);
    EXPECT_EQ(iClientPhase, static_cast<DWORD>(PHASE_LOADING));
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_MAP_LOAD));
    EXPECT_EQ(iMapNumber, static_cast<int>(kNewCharacterMap));
    ASSERT_TRUE(Await([&] { return !Of(CM_CHAR_SELECT).empty(); }));
    EXPECT_EQ(Of(CM_CHAR_SELECT)[0].bytes, Msg(CM_CHAR_SELECT, U8(1)));
    EXPECT_TRUE(game_.Refusals().empty());
    EXPECT_TRUE(game_.Problems().empty());
}

TEST_F(CharLobbyTest, DeleteByHandAndItsRefusal) {
    for (uint32_t answer : {38u, 39u}) {
        SCOPED_TRACE(answer);
        GameScript script = DemoGameScript();
        script.deleteAnswer = answer;
        game_.Stop();
        login_.Stop();
        ASSERT_NO_FATAL_FAILURE(GameServerStart(script));
        ASSERT_NO_FATAL_FAILURE(LoginServerStart(LoginScript{}));
        ASSERT_NO_FATAL_FAILURE(ToCharacterList());
        Click(510, 248); // "Second"
        Click(565, 400); // delete
        ASSERT_EQ(iClientState, static_cast<DWORD>(STATE_CHAR_DELETE_ASK));
        Click(430, 514); // yes
        ASSERT_EQ(iClientState, static_cast<DWORD>(STATE_CHAR_DELETE_WAIT));
        TickFlush();
        ASSERT_TRUE(Await([&] { return !Of(CM_CHAR_DELETE).empty(); }));
        EXPECT_EQ(Of(CM_CHAR_DELETE)[0].bytes, Msg(CM_CHAR_DELETE, U8(2)));
        ASSERT_TRUE(Await([] { return iReplyCode != 0; }));
        Tick();
        if (answer == 38) {
            ASSERT_EQ(iClientState, static_cast<DWORD>(STATE_CHAR_LIST_WAIT));
            EXPECT_STREQ(szMsgBoxText, "L153");
            ASSERT_NO_FATAL_FAILURE(CharacterListReceive());
            EXPECT_EQ(aCharacterSlots[2].m_bySex, 0);
        } else {
            // The refusal marks the link closed: the login box says why.
            EXPECT_EQ(iClientPhase, static_cast<DWORD>(PHASE_LOGIN));
            EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_LOGIN_MESSAGE));
            EXPECT_STREQ(szMsgBoxText, "L158");
        }
        EXPECT_TRUE(game_.Refusals().empty());
    }
}

TEST_F(CharLobbyTest, EveryAnswerToACreationHasItsBox) {
    struct Row {
        int answer;
        DWORD state;
        const char* text;
        DWORD afterOk; // where the box's OK leads
    } rows[] = {
        {1, STATE_CHAR_MESSAGE, "L159", STATE_CHAR_LIST_WAIT},
        {2, STATE_CHAR_CREATE_MESSAGE, "L160", STATE_CHAR_CREATE},
        {3, STATE_CHAR_CREATE_MESSAGE, "L161", STATE_CHAR_CREATE},
        {4, STATE_CHAR_MESSAGE, "L148", STATE_CHAR_LIST_WAIT},
        {5, STATE_CHAR_MESSAGE, "L148", STATE_CHAR_LIST_WAIT},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.answer);
        GameScript script = DemoGameScript();
        script.createResult = r.answer;
        game_.Stop();
        login_.Stop();
        ASSERT_NO_FATAL_FAILURE(GameServerStart(script));
        ASSERT_NO_FATAL_FAILURE(LoginServerStart(LoginScript{}));
        ASSERT_NO_FATAL_FAILURE(ToCharacterList());
        ASSERT_NO_FATAL_FAILURE(CreateByHand("Hero"));
        TickFlush();
        ASSERT_TRUE(Await([] { return iReplyCode != kReplyAccepted; }));
        EXPECT_EQ(iReplyCode, static_cast<DWORD>(r.answer));
        Tick();
        EXPECT_EQ(iClientState, r.state);
        EXPECT_STREQ(szMsgBoxText, r.text);
        Click(480, 514);
        EXPECT_EQ(iClientState, r.afterOk);
        if (r.afterOk == STATE_CHAR_CREATE) {
            // The choices stay; a new name and RETURN try again.
            EXPECT_EQ(iCreateJob, 3);
            EXPECT_STREQ(szEditText[EDIT_CHAR_NAME], "");
            Type("Hero2");
            Key(VK_RETURN);
            EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_CHAR_CREATE_WAIT));
            TickFlush();
            ASSERT_TRUE(Await([&] { return Of(CM_CHAR_CREATE).size() == 2; }));
            EXPECT_EQ(Of(CM_CHAR_CREATE)[1].bytes, Created("Hero2"));
        }
        EXPECT_TRUE(game_.Refusals().empty());
    }
}

} // namespace
