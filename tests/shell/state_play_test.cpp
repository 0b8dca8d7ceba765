// The play frame, tick by tick: the logic steps of the frame clock, the thinning of the
// particle update, the camera's turn inertia, the stages in their order through a recorder;
// leaving with its fade and pause; a lost link in play; the exit step.
#include "engine/engine.h"
#include "engine/water.h"
#include "net/net.h"
#include "platform/testing.h"
#include "shell/settings.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "tests/support/play_fixture.h"
#include "ui/chat.h"
#include "ui/ui.h"
#include "ui/ui_state.h"
#include "ui/window_manager.h"
#include "world/follow_camera.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

std::vector<std::string> gCalls;
float gParticleYaw, gParticlePitch;
int gDarkenAtAmbient = -1;

void Record(const char* name) {
    gCalls.emplace_back(name);
}

const PlayFrameCalls kRecorder = {
    [] { Record("ActorUpdate"); },
    [] { Record("CameraFollowUpdate"); },
    [] { Record("CameraChaseUpdate"); },
    [] { Record("CameraRiseUpdate"); },
    [](Water* w, const FrustumPlanes*) {
        Record(w == pWater ? "WaterSetFrustum water" : "WaterSetFrustum swamp");
    },
    [](const FrustumPlanes*) { Record("TerrainSetFrustum"); },
    [] {
        gDarkenAtAmbient = bSceneDarken;
        Record("MapAmbientUpdate");
    },
    [] { Record("ActorSpriteUpdate"); },
    [] { Record("GroundItemUpdate"); },
    [] { Record("ProjectileUpdate"); },
    [] { Record("SkillEffectUpdate"); },
    [](const FrustumPlanes*) { Record("ParticleSystemSetFrustum"); },
    [](float yaw, float pitch, const D3DXVECTOR3*) {
        gParticleYaw = yaw;
        gParticlePitch = pitch;
        Record("ParticleSystemUpdate");
        return 0;
    },
    [](const FrustumPlanes*) { Record("FloatingNumbersSetFrustum"); },
    [](float, float, const D3DXVECTOR3*) {
        Record("FloatingNumbersUpdate");
        return 0;
    },
    [] { Record("DrawListsSort"); },
    [] { Record("CursorPick"); },
    [] { Record("GameFrameRender"); },
    [] { Record("ActorAnimationUpdate"); },
};

const std::vector<std::string> kPlayOrder = {
    "ActorUpdate",
    "CameraFollowUpdate",
    "WaterSetFrustum water",
    "WaterSetFrustum swamp",
    "TerrainSetFrustum",
    "MapAmbientUpdate",
    "ActorSpriteUpdate",
    "GroundItemUpdate",
    "ProjectileUpdate",
    "SkillEffectUpdate",
    "ParticleSystemSetFrustum",
    "ParticleSystemUpdate",
    "FloatingNumbersSetFrustum",
    "FloatingNumbersUpdate",
    "DrawListsSort",
    "CursorPick",
    "GameFrameRender",
    "ActorAnimationUpdate",
};

class PlayTest : public PlayStateTest {
  protected:
    void SetUp() override {
        PlayStateTest::SetUp();
        stPlayFrameCalls = kRecorder;
        gCalls.clear();
        gDarkenAtAmbient = -1;
        pWater = reinterpret_cast<Water*>(&waterStandIn_);
        pSwamp = reinterpret_cast<Water*>(&swampStandIn_);
        bFrameSkip = 0;
        iSkipCount = 0;
        bCameraChase = 0;
        fCameraYawSpeed = 0;
        iFrameCount = iFrameCount720 = 0;
    }
    void TearDown() override {
        stPlayFrameCalls = kPlayFrameCallsGame;
        pWater = pSwamp = nullptr;
        bFrameSkip = 0;
        iSkipCount = 0;
        fFrameRate = 0;
        bCameraChase = 0;
        fCameraYawSpeed = 0;
        fCameraYaw = 0;
        iFrameTicks = 1;
        fFrameTicks = 1;
        fTickCarry = 0;
        dwLastFrameTime = 0;
        bBankOpened = 0;
        PlayStateTest::TearDown();
    }
    // Play with the frame clock started at the manual clock's now.
    void InPlay() {
        Enter(PHASE_PLAY, STATE_PLAY);
        dwLastFrameTime = timeGetTime();
    }
    int waterStandIn_ = 0, swampStandIn_ = 0;
};

} // namespace

// ---- The frame clock ---------------------------------------------------------------------

TEST(FrameClock, LogicStepsFollowTheElapsedTime) {
    struct Case {
        DWORD elapsed;
        float carryBefore;
        int ticks;
        float carryAfter;
    } cases[] = {
        {16, 0.0f, 1, 0.0f},     // the timer's period: one step
        {16, 0.75f, 1, 0.75f},   // and the carry stays as it was
        {17, 0.0f, 1, 0.02f},    // just above one step
        {50, 0.5f, 3, 0.5f},     // three steps and the half carried on
        {34, 0.0f, 2, 0.04f},    // two frames' time
        {0, 0.3f, 1, 0.3f},      // no time at all is still a step
        {10000, 0.0f, 600, 0.0f} // a ten-second stall: no upper limit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        fTickMs = kTickMs;
        fTickCarry = c.carryBefore;
        dwLastFrameTime = 0xFFFFFFF0u; // the clock wraps within the frame
        FrameClockStep(0xFFFFFFF0u + c.elapsed);
        EXPECT_EQ(iFrameTicks, c.ticks);
        EXPECT_EQ(fFrameTicks, static_cast<float>(c.ticks));
        EXPECT_NEAR(fTickCarry, c.carryAfter, 1e-3f);
        EXPECT_EQ(dwLastFrameTime, 0xFFFFFFF0u + c.elapsed);
    }
    fTickCarry = 0;
    dwLastFrameTime = 0;
    iFrameTicks = 1;
    fFrameTicks = 1;
}

// ---- Thinning --------------------------------------------------------------------------

TEST(ParticleThinning, SlowFramesRunTheUpdateLessOften) {
    struct Case {
        DWORD skip;
        float rate;
        int runsIn60;
    } cases[] = {
        {0, 10.0f, 60}, // thinning off
        {1, 59.0f, 60}, // near the full rate: every frame
        {1, 55.0f, 60}, // above 54
        {1, 30.0f, 12}, // half the rate: every 5th frame
        {1, 12.0f, 7},  // a fifth: every 8th
        {1, 0.0f, 6},   // none measured yet: every 10th, never fewer
        {1, NAN, 6},    // a rate that is not a number counts as none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        bFrameSkip = c.skip;
        fFrameRate = c.rate;
        iSkipCount = 0;
        int runs = 0;
        for (int f = 0; f < 60; ++f)
            runs += ParticleUpdateDue() ? 1 : 0;
        EXPECT_EQ(runs, c.runsIn60);
    }
    // A long fast stretch leaves nothing owed: the first slow frames are thinned at once.
    bFrameSkip = 1;
    fFrameRate = 60.0f;
    iSkipCount = 0;
    for (int f = 0; f < 1000; ++f)
        ParticleUpdateDue();
    fFrameRate = 30.0f;
    std::vector<int> ran;
    for (int f = 1; f <= 10; ++f)
        if (ParticleUpdateDue()) ran.push_back(f);
    EXPECT_EQ(ran, (std::vector<int>{5, 10}));
    bFrameSkip = 0;
    iSkipCount = 0;
    fFrameRate = 0;
}

// ---- The play frame ------------------------------------------------------------------------

TEST_F(PlayTest, OnePlayFrameRunsItsStagesInOrder) {
    InPlay();
    bSceneDarken = 1;
    fCameraYaw = 2.0f;
    fCameraPitch = 0.6f;
    iFadeAlpha = 7;
    Tick();
    EXPECT_EQ(gCalls, kPlayOrder);
    EXPECT_EQ(gDarkenAtAmbient, 0); // cleared before the ambient effects look at it
    EXPECT_FLOAT_EQ(gParticleYaw, 2.0f);
    EXPECT_FLOAT_EQ(gParticlePitch, -0.6f);
    EXPECT_EQ(iFadeAlpha, 2u);
    EXPECT_EQ(iFrameCount, 1);
    EXPECT_EQ(iFrameCount720, 1);
    EXPECT_EQ(iFrameTicks, 1);
    Tick();
    EXPECT_EQ(iFadeAlpha, 0u);

    // The chase replaces the follow; a frame whose particle update is thinned out leaves
    // only the update out (the planes are still handed over) and does not count iFrameCount.
    gCalls.clear();
    bCameraChase = 1;
    bFrameSkip = 1;
    fFrameRate = 30.0f;
    iSkipCount = 0;
    iFrameCount = 180;
    iFrameCount720 = 721;
    Tick();
    std::vector<std::string> want = kPlayOrder;
    want[1] = "CameraChaseUpdate";
    want.erase(want.begin() + 11);
    EXPECT_EQ(gCalls, want);
    EXPECT_EQ(iFrameCount, 180);
    EXPECT_EQ(iFrameCount720, 0);
    Tick(4); // the fifth frame runs it, and the counts wrap
    EXPECT_EQ(iFrameCount, 0);
}

TEST_F(PlayTest, ALongFrameCountsItsStepsAndTheBankIsToldOnce) {
    InPlay();
    TestClockAdvance(50 - 16); // Tick adds the other 16
    fTickCarry = 0.5f;
    bBankOpened = 1;
    Tick();
    EXPECT_EQ(iFrameTicks, 3);
    EXPECT_NEAR(fTickCarry, 0.5f, 1e-3f);
    EXPECT_EQ(bBankOpened, 0u);
}

TEST_F(PlayTest, TheTurnKeepsGoingAndSlowsDown) {
    struct Case {
        float yaw, speed;
        float yawAfter, speedAfter;
    } cases[] = {
        {1.0f, 0.5f, 1.4f, 0.4f},
        {6.2f, 0.5f, 6.6f - 6.28319f, 0.4f},          // past a full turn
        {0.1f, -0.5f, 0.1f - 0.4f + 6.28319f, -0.4f}, // below 0
        {1.0f, 0.0009f, 1.0f, 0.0f},                  // too slow: it stops
        {1.0f, -0.001f, 1.0f - 0.0008f, -0.0008f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        InPlay();
        fCameraYaw = c.yaw;
        fCameraYawSpeed = c.speed;
        Tick();
        EXPECT_NEAR(fCameraYaw, c.yawAfter, 1e-5f);
        EXPECT_NEAR(fCameraYawSpeed, c.speedAfter, 1e-6f);
    }
}

// ---- Leaving ----------------------------------------------------------------------------

TEST_F(PlayTest, LeavingFadesOutPausesTwoSecondsAndReconnects) {
    InPlay();
    Tick(60); // the fade-in from 260 is over
    ASSERT_EQ(iFadeAlpha, 0u);
    WindowOpen(CnltTradeLeft);
    WindowOpen(CnltInviteParty);
    bWorldEntered = 1;
    iClientState = STATE_LEAVE;
    Sent();
    gCalls.clear();
    Tick();
    EXPECT_EQ(iClientState, DWORD{STATE_LEAVE_WAIT});
    EXPECT_EQ(iLinkState, DWORD{LINK_CLOSED});
    EXPECT_EQ(hSocket, kNoSocket);
    EXPECT_EQ(bWorldEntered, 0u);
    EXPECT_TRUE(Sent().empty()); // the answers are not sent before the link closes
    EXPECT_TRUE(gCalls.empty());

    TestSleepsClear();
    const int framesBefore = iFrameTicks;
    Tick(80);
    EXPECT_EQ(iFadeAlpha, 400u);
    EXPECT_EQ(iClientState, DWORD{STATE_LEAVE_WAIT});
    EXPECT_TRUE(TestSleeps().empty());
    // The leaving frames: the rising camera, no picking, the last frame's steps.
    std::vector<std::string> one(gCalls.begin(), gCalls.begin() + 17);
    std::vector<std::string> want = kPlayOrder;
    want[1] = "CameraRiseUpdate";
    want.erase(want.begin() + 15);
    EXPECT_EQ(one, want);
    EXPECT_EQ(gCalls.size(), 80u * 17u);
    EXPECT_EQ(iFrameTicks, framesBefore);

    Tick();
    EXPECT_EQ(TestSleeps(), std::vector<DWORD>{2000});
    EXPECT_EQ(iClientPhase, DWORD{PHASE_LOGIN});
    EXPECT_EQ(iClientState, DWORD{STATE_SERVER_RECONNECT});
    EXPECT_EQ(iFadeAlpha, 600u);
    EXPECT_EQ(wOwnActorId, kNoActorId);
    EXPECT_EQ(fLoadPercent, 0.0f);
    EXPECT_EQ(fLoadTarget, 0.0f);
}

// ---- A lost link --------------------------------------------------------------------------

TEST_F(PlayTest, ALostLinkInPlayGoesBackToTheLoginScreenUnlessTheErrorWindowTellsIt) {
    InPlay();
    iLinkState = LINK_CLOSED;
    WindowOpen(CnltErrorMessage);
    Tick();
    EXPECT_EQ(iClientState, DWORD{STATE_PLAY}); // the window's OK does it
    EXPECT_EQ(gCalls.size(), kPlayOrder.size());

    WindowClose(CnltErrorMessage);
    bWorldEntered = 1;
    Tick();
    EXPECT_EQ(iClientPhase, DWORD{PHASE_LOGIN});
    EXPECT_EQ(iClientState, DWORD{STATE_LOGIN_LOAD});
    EXPECT_EQ(bWorldEntered, 0u);
    ASSERT_EQ(iChatLineCount, 1);
    EXPECT_STREQ(aChatLine[iChatOldest].m_szText, "L157");
    EXPECT_EQ(aChatLine[iChatOldest].m_dwColor, aChatKindColor[7]);

    // Leaving already closed the link on purpose: it goes on.
    Enter(PHASE_PLAY, STATE_LEAVE_WAIT);
    iFadeAlpha = 0;
    Tick();
    EXPECT_EQ(iClientState, DWORD{STATE_LEAVE_WAIT});
}

// ---- The exit ---------------------------------------------------------------------------

TEST_F(PlayTest, TheExitStepCleansUpSavesAndPostsTheCloseOnce) {
    ASSERT_EQ(WinsockInit(), 1u);
    snprintf(szLoginID, sizeof szLoginID, "%s", "bob");
    iRaidaMapMode = 2;
    TestQueueClear();
    Enter(PHASE_EXIT, STATE_EXIT_REQUEST);
    Tick();
    EXPECT_EQ(iClientState, DWORD{STATE_EXIT_POSTED});
    EXPECT_EQ(TestQueuedCount(WM_CLOSE), 1);
    EXPECT_EQ(bWinsockReady, 0u);
    DWORD mode = 0;
    EXPECT_EQ(RegReadDword(&mode, HKEY_CURRENT_USER, "Software\\Brox\\Orvane", "RaidaMapMode"), 1u);
    EXPECT_EQ(mode, 2u);
    Tick(3);
    EXPECT_EQ(TestQueuedCount(WM_CLOSE), 1);
    iRaidaMapMode = 0;
}
