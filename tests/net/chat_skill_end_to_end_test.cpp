// Chat and skills over real sockets against the test server's world in the same process, put
// into play as the loading states leave it. A line typed into the chat box (key messages
// through the main window procedure) goes out on RETURN, the world hears it and says it back
// as the own character's speech: its balloon and its line in the chat panel; the world's
// notice with its first step comes up as the banner. A skill waiting for its target, as the
// skill window or the quick bar leave it, is aimed with a click on a monster (the pick of the
// mouse's press, then the skill request); the server casts it and releases it with its next
// step, and the client starts the skill's effect on that monster, which shows its value.
#include "engine/engine.h"
#include "engine/text_renderer.h"
#include "net/lobby.h"
#include "net/net.h"
#include "net/player_state.h"
#include "shell/gameinit.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "tests/support/net_play_fixture.h"
#include "tests/support/pick_fixture.h"
#include "tools/testserver/chat.h"
#include "tools/testserver/world.h"
#include "ui/chat.h"
#include "ui/edit_box.h"
#include "ui/ui.h"
#include "ui/window_manager.h"
#include "world/actor_motion.h"
#include "world/cursor_pick.h"
#include "world/follow_camera.h"
#include "world/skill_effect.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace testserver;

struct NumberShown {
    const float* follow;
    WORD value;
};
std::vector<NumberShown> gNumbers;
void NumberRecord(const float* follow, WORD value) {
    gNumbers.push_back({follow, value});
}
void HurtIgnored(int, int) {}
void BurstIgnored(int) {}
void SoundIgnored(int, DWORD) {}

class ChatSkillEndToEnd : public NetPlayTest {
  protected:
    void SetUp() override {
        NetPlayTest::SetUp();
        // The chat's own handling, not the recorder the world tables put in its place.
        pfnChatMessageShow = ChatMessageShow;
        iCharWidth = 6, iCharHeight = 12;
        pTextRenderer = TextRendererCreate(nullptr); // measures the balloon's and banner's lines
        ASSERT_NE(pTextRenderer, nullptr);
        ASSERT_EQ(TextRendererInit(pTextRenderer), 1u);
        memset(aSkillEffects, 0, sizeof aSkillEffects);
        stSkillEffectCalls.m_pNumberShow = NumberRecord;
        stSkillEffectCalls.m_pHurtMotion = HurtIgnored;
        stSkillEffectCalls.m_pHitBurst = BurstIgnored;
        stSkillEffectCalls.m_pSoundPlay = SoundIgnored;
        gNumbers.clear();
        heard_ = std::make_shared<ChatHeard>();
        WorldScript script = DemoWorldScript();
        script.heard = heard_;
        ASSERT_TRUE(game_.Start(WorldScenario(script)));
    }
    void TearDown() override {
        stSkillEffectCalls = kSkillEffectCallsGame;
        memset(aSkillEffects, 0, sizeof aSkillEffects);
        iTargetMode = 0;
        byPickMode = 0;
        wPickSlot = wPickSkill = 0;
        byPickLevel = byPickLevelMin = byPickLevelMax = 0;
        iCursorKind = 0;
        iPickedSlot = iPickedId = kPickedNone;
        iTargetSlot = -1;
        iTargetKind = 0;
        iActorDrawNum = 0;
        iLButtonHold = 0;
        iWindowUnder = iWindowGrab = 0;
        memset(szBanner, 0, sizeof szBanner);
        iBannerTime = 0;
        memset(szChatHistory, 0, sizeof szChatHistory);
        TextRendererDelete(pTextRenderer);
        pTextRenderer = nullptr;
        NetPlayTest::TearDown();
    }
    // The character of slot 0 in the world, as the loading states leave it for play: the
    // world data asked and complete, the chat box empty with the keyboard, the panel at its
    // five lines.
    void IntoPlay() {
        ASSERT_NO_FATAL_FAILURE(CharacterStart()); // "Demo"
        ASSERT_NO_FATAL_FAILURE(WorldPartsLoad());
        PlayEnter();
        EditBoxClear(EDIT_CHAT);
        EditBoxSetLimit(EDIT_CHAT, 240);
        aEditShowLen[EDIT_CHAT] = 0;
        EditBoxShowRebuild(EDIT_CHAT, 1);
        iEditActive = EDIT_CHAT;
        bEditEnable = 1;
        iChatShowLines = kChatShowLinesMin;
        Send(Msg(44));
        ASSERT_TRUE(Await([] { return ActorSlotFind(kDemoMonsterIds[0]) != kActorNone; }));
        ASSERT_NE(OwnActor(), nullptr);
    }
    // Characters as the window gets them, one message a byte; a double-byte character's trail
    // byte waits in the queue when its lead byte is handled. RETURN as a key's press, its
    // character and its release.
    void Type(const std::string& bytes) {
        for (size_t i = 0; i < bytes.size(); ++i) {
            const BYTE c = static_cast<BYTE>(bytes[i]);
            if (IsDBCSLeadByte(c) && i + 1 < bytes.size()) {
                PostMessageA(hMainWnd, WM_CHAR, static_cast<BYTE>(bytes[++i]), 1);
                MainWndProc(hMainWnd, WM_CHAR, c, 1);
                continue;
            }
            MainWndProc(hMainWnd, WM_CHAR, c, 1);
        }
    }
    void Return() {
        MainWndProc(hMainWnd, WM_KEYDOWN, VK_RETURN, 1);
        MainWndProc(hMainWnd, WM_CHAR, '\r', 1);
        MainWndProc(hMainWnd, WM_KEYUP, VK_RETURN, 1);
    }
    static const ChatLineRecord& Newest() {
        return aChatLine[(iChatWrite + kChatLines - 1) % kChatLines];
    }
    static size_t ChatRequests(TestServer& server) {
        size_t n = 0;
        for (const Request& r : server.Requests())
            if (r.code == kGameRequestClass && r.sub == kCmChat) ++n;
        return n;
    }

    std::shared_ptr<ChatHeard> heard_;
};

TEST_F(ChatSkillEndToEnd, ATypedLineIsHeardAndComesBackAsTheOwnBalloonAndTheNoticeAsTheBanner) {
    ASSERT_NO_FATAL_FAILURE(IntoPlay());
    ActorRecord& own = *OwnActor();
    EXPECT_EQ(own.m_iSpeechTime, 0);

    // A line with conversions in it and a Big5 character, typed and sent with RETURN.
    const std::string typed = "hi %s 100% \xA7\x41";
    Type(typed);
    EXPECT_EQ(std::string(szEditText[EDIT_CHAT]), typed) << "the box holds what was typed";
    Return();
    EXPECT_STREQ(szEditText[EDIT_CHAT], "") << "the box empties";
    EXPECT_STREQ(szChatHistory[0], typed.c_str());
    SendQueueFlush(); // as the timed flush sends it

    // The world heard it, byte for byte, from the own character.
    ASSERT_TRUE(Await([&] { return !heard_->Lines().empty(); }));
    EXPECT_EQ(heard_->Lines(), (std::vector<HeardLine>{{1, kDemoOwnIdBase, "Demo", typed}}));
    // And says it back: the balloon over the own character and the line in the panel.
    ASSERT_TRUE(Await([&] { return own.m_iSpeechTime > 0; }));
    const std::string said = "Demo:" + typed;
    EXPECT_EQ(std::string(own.m_szSpeech), said);
    EXPECT_EQ(own.m_iSpeechLen, static_cast<int>(said.size()));
    EXPECT_EQ(own.m_iSpeechLines, 1);
    EXPECT_EQ(own.m_iSpeechTime, 180 + static_cast<int>(said.size() / 2) * 5);
    EXPECT_EQ(std::string(Newest().m_szText), said);
    EXPECT_EQ(Newest().m_dwColor, aChatKindColor[0]);

    // A command stays in the client: nothing goes out, the world hears nothing more.
    Type("/where");
    Return();
    SendQueueFlush();
    NetPumpFor(50);
    EXPECT_EQ(heard_->Lines().size(), 1u);

    // The world's first step brings its notice: the banner and its line in the panel.
    EXPECT_EQ(iBannerTime, 0);
    game_.Push({WorldStep()});
    ASSERT_TRUE(Await([] { return iBannerTime > 0; }));
    const std::string notice = kDemoNotices[0];
    EXPECT_EQ(std::string(szBanner), notice);
    EXPECT_EQ(iBannerTime, kBannerFrames);
    const float width = static_cast<float>(notice.size()) * 6.0f; // one line of it
    EXPECT_FLOAT_EQ(fBannerLeft, 400.0f - width / 2);
    EXPECT_FLOAT_EQ(fBannerRight, 400.0f + width / 2);
    EXPECT_FLOAT_EQ(fBannerBottom - fBannerTop, 12.0f);
    EXPECT_EQ(std::string(Newest().m_szText), notice);
    EXPECT_EQ(Newest().m_dwColor, aChatKindColor[4]);
    EXPECT_EQ(std::string(own.m_szSpeech), said) << "the notice is no one's speech";

    EXPECT_EQ(ChatRequests(game_), 1u);
    EXPECT_EQ(game_.Problems(), std::vector<std::string>{});
    EXPECT_EQ(game_.Refusals(), std::vector<std::string>{});
}

TEST_F(ChatSkillEndToEnd, ASkillAimedAtAMonsterIsCastAndItsEffectStartsOnTheMonster) {
    ASSERT_NO_FATAL_FAILURE(IntoPlay());
    // The demo's heavy strike, learned first: used on a monster, its level not chosen.
    const LearnedSkillRecord& strike = aLearnedSkills[0];
    ASSERT_EQ(strike.m_bySkill, 1);
    ASSERT_TRUE(strike.m_wFlags & SKILL_ON_MONSTER);
    const WORD rabbit = kDemoMonsterIds[0];
    const int slot = ActorSlotFind(rabbit);
    ActorRecord& monster = *ActorAt(slot);
    ASSERT_EQ(monster.m_iKind, ACTOR_MONSTER);

    // Where the last frame drew it: its sprite under the middle of the screen, the camera
    // looking straight down on it.
    const D3DXVECTOR3 eye(monster.m_fX, monster.m_fY, 100.0f), at(monster.m_fX, monster.m_fY, 0),
        up(0, 1, 0);
    D3DXMatrixLookAtRH(&matView, &eye, &at, &up);
    D3DXMatrixInverse(&matViewInverse, nullptr, &matView);
    D3DXMatrixPerspectiveFovRH(&matProjection, kProjectionFov, 800.0f / 600.0f, kProjectionNear,
                               kProjectionFar);
    iBackBufferWidth = 800, iBackBufferHeight = 600;
    monster.m_iMainLayer = 2;
    PickFlatQuad(monster.m_LayerQuad[2], monster.m_fX, monster.m_fY, 3.0f, 0.5f);
    iActorDrawNum = 0;
    aActorDrawList[iActorDrawNum++] = DrawListEntry{slot, 0.0f};

    // The skill waits for its target, as its use from the skill window or the quick bar
    // leaves it; the click on the monster picks it and sends the skill.
    iTargetMode = 1;
    byPickMode = PICK_SKILL;
    wPickSlot = 0;
    wPickSkill = strike.m_bySkill;
    byPickLevel = byPickLevelMin = byPickLevelMax = 0;
    MainWndProc(hMainWnd, WM_MOUSEMOVE, 0, MAKELPARAM(400, 300));
    MainWndProc(hMainWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(400, 300));
    MainWndProc(hMainWnd, WM_LBUTTONUP, 0, MAKELPARAM(400, 300));
    EXPECT_EQ(iCursorKind, CURSOR_MONSTER);
    EXPECT_EQ(iTargetMode, 0) << "the request ends the wait";
    ASSERT_GT(QueuedLen(), 0);
    SendQueueFlush();

    // The cast: the own character raises it toward the monster.
    ASSERT_TRUE(Await([] { return OwnActor()->m_iMotion == MOTION_CAST; }));
    EXPECT_EQ(OwnActor()->m_iCastTarget, slot);
    EXPECT_EQ(aSkillEffects[0].m_bUsed, 0) << "nothing released yet";

    // Its release with the world's next step: the effect starts on the monster.
    game_.Push({WorldStep()});
    ASSERT_TRUE(Await([] { return aSkillEffects[0].m_bUsed == 1; }));
    const SkillEffectRecord& e = aSkillEffects[0];
    EXPECT_EQ(e.m_wSkill, 1);
    EXPECT_EQ(e.m_wCaster, wOwnActorSlot);
    ASSERT_EQ(e.m_wTargetNum, 1);
    EXPECT_EQ(e.m_wTargets[0], slot);
    const WORD value = e.m_wValues[0];
    EXPECT_GE(value, 12);
    EXPECT_LE(value, 21);
    for (int i = 1; i < kSkillEffectSlots; ++i)
        EXPECT_EQ(aSkillEffects[i].m_bUsed, 0) << i;
    EXPECT_EQ(OwnActor()->m_iMotion, MOTION_ACTION) << "the caster's release";

    // It runs its course: the value over the monster's head, and the slot free again.
    SkillEffectUpdate();
    EXPECT_TRUE(gNumbers.empty());
    SkillEffectUpdate();
    ASSERT_EQ(gNumbers.size(), 1u);
    EXPECT_EQ(gNumbers[0].value, value);
    EXPECT_EQ(gNumbers[0].follow, &monster.m_vHead.x);
    EXPECT_EQ(e.m_bUsed, 0);

    // The request kept its layout: a skill on a monster, its id, the skill and its level.
    std::vector<Request> skills;
    for (const Request& r : game_.Requests())
        if (r.code == kGameRequestClass && r.sub == kCmUseSkill) skills.push_back(r);
    ASSERT_EQ(skills.size(), 1u);
    EXPECT_EQ(skills[0].bytes, U32(50) + U32(112) + U16(kDemoOwnIdBase) + U16(CURSOR_MONSTER) +
                                   U8(0) + U8(1) + U16(rabbit) + U16(0) + U16(0));
    EXPECT_EQ(game_.Problems(), std::vector<std::string>{});
    EXPECT_EQ(game_.Refusals(), std::vector<std::string>{});
}

} // namespace
