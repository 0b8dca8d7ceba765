// The play frame with its logic-step clock, the thinning of the particle update and the
// camera's turn inertia; leaving the world and its pause; the exit that ends the program.
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/floating_numbers.h"
#include "engine/particles.h"
#include "engine/snapshot.h"
#include "engine/sound/music.h"
#include "engine/terrain.h"
#include "engine/water.h"
#include "net/net.h"
#include "shell/message.h"
#include "shell/settings.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "ui/chat.h"
#include "ui/edit_box.h"
#include "ui/ui.h"
#include "ui/window_manager.h"
#include "world/follow_camera.h"
#include "world/map_environment.h"
#include "world/world.h"

#include <cmath>

int iFrameTicks = 1;
float fFrameTicks = 1.0f;
DWORD dwLastFrameTime;
float fTickMs = kTickMs;
float fTickCarry;
int iFrameCount720;
float fCameraYawSpeed;

const PlayFrameCalls kPlayFrameCallsGame = {
    ActorUpdate,
    CameraFollowUpdate,
    CameraChaseUpdate,
    CameraRiseUpdate,
    WaterSetFrustum,
    TerrainSetFrustum,
    MapAmbientUpdate,
    ActorSpriteUpdate,
    GroundItemUpdate,
    ProjectileUpdate,
    SkillEffectUpdate,
    ParticleSystemSetFrustum,
    ParticleSystemUpdate,
    FloatingNumbersSetFrustum,
    FloatingNumbersUpdate,
    DrawListsSort,
    CursorPick,
    GameFrameRender,
    ActorAnimationUpdate,
};
PlayFrameCalls stPlayFrameCalls = kPlayFrameCallsGame;

namespace {

constexpr float kFullTurn = 6.28319f;
constexpr float kYawSpeedRest = 0.001f;
constexpr float kYawSpeedKeep = 0.8f;
constexpr float kRateAgainst60 = 0.016666668f;
constexpr float kRateThinFrom = 0.9f;
constexpr DWORD kSkipCountMax = 60;
constexpr DWORD kFadeStep = 5;
constexpr int kChatKindSystem = 7;

// The planes handed to the culling parts: the camera's, or none (everything kept) without one.
const FrustumPlanes* CameraPlanes() {
    static const FrustumPlanes kNone{};
    return pCamera ? &pCamera->m_Frustum : &kNone;
}

// The turn the right button gave keeps going and slows down by a fifth each frame.
void YawInertia() {
    if (fCameraYawSpeed >= kYawSpeedRest || fCameraYawSpeed <= -kYawSpeedRest) {
        fCameraYawSpeed *= kYawSpeedKeep;
        fCameraYaw += fCameraYawSpeed;
        if (fCameraYaw > kFullTurn)
            fCameraYaw -= kFullTurn;
        else if (fCameraYaw < 0.0f)
            fCameraYaw += kFullTurn;
    } else {
        fCameraYawSpeed = 0.0f;
    }
}

// The world stages of one frame. Each part that culls is given this frame's camera planes
// before its own update, so that it culls with the view it is drawn in. Leaving (52) runs
// the rising camera and neither clears the darkening nor picks under the cursor.
void WorldStages(bool particlesRun, bool leaving) {
    const PlayFrameCalls& c = stPlayFrameCalls;
    c.m_pActorUpdate();
    if (leaving)
        c.m_pCameraRiseUpdate();
    else if (bCameraChase == 1)
        c.m_pCameraChaseUpdate();
    else
        c.m_pCameraFollowUpdate();
    const FrustumPlanes* planes = CameraPlanes();
    c.m_pWaterSetFrustum(pWater, planes);
    c.m_pWaterSetFrustum(pSwamp, planes);
    c.m_pTerrainSetFrustum(planes);
    if (!leaving) bSceneDarken = 0;
    c.m_pMapAmbientUpdate();
    c.m_pActorSpriteUpdate();
    c.m_pGroundItemUpdate();
    c.m_pProjectileUpdate();
    c.m_pSkillEffectUpdate();
    c.m_pParticleSystemSetFrustum(planes);
    if (particlesRun) c.m_pParticleSystemUpdate(fCameraYaw, -fCameraPitch, &vViewDir);
    c.m_pFloatingNumbersSetFrustum(planes);
    c.m_pFloatingNumbersUpdate(fCameraYaw, -fCameraPitch, &vViewDir);
    c.m_pDrawListsSort();
    if (!leaving) c.m_pCursorPick();
    c.m_pGameFrameRender();
    c.m_pActorAnimationUpdate();
}

void FrameCountsStep(bool particlesRun, bool countEvery) {
    if (particlesRun && ++iFrameCount > kPlayFrameCountMax) iFrameCount = 0;
    if (countEvery && ++iFrameCount720 > kFrameCount720Max) iFrameCount720 = 0;
}

void PlayFrame() {
    iFadeAlpha = iFadeAlpha > kFadeStep ? iFadeAlpha - kFadeStep : 0;
    FrameClockStep(timeGetTime());
    const bool particlesRun = ParticleUpdateDue() != 0;
    FrameCountsStep(particlesRun, true);
    YawInertia();
    WorldStages(particlesRun, false);
    if (bBankOpened == 1) {
        ReqBankOpened();
        bBankOpened = 0;
    }
}

// The invitations and the trade of the world being left are answered; the requests are only
// queued and the link closes in the same tick, so they never reach the server (which ends
// them with the connection).
void Leave() {
    if (WindowIsOpen(CnltTradeLeft)) ReqTradeCancel();
    if (WindowIsOpen(CnltInviteParty)) ReqPartyAnswer(0);
    if (WindowIsOpen(CnltInviteGuild)) ReqGuildAnswer(0);
    if (WindowIsOpen(CnltInviteTrade)) ReqTradeAnswer(0);
    CharSettingsSave();
    WindowLayoutSave();
    GameServerDisconnect();
    SnapshotUpload();
    bWorldEntered = 0;
    iClientState = STATE_LEAVE_WAIT;
}

void LeaveWait() {
    if (iFadeAlpha >= kLeaveFadeEnd) {
        MusicStop();
        iFadeAlpha = 600;
        wOwnActorId = kNoActorId;
        iClientPhase = PHASE_LOGIN;
        iClientState = STATE_SERVER_RECONNECT;
        fLoadPercent = fLoadTarget = 0.0f;
        // The last frame stays on the screen; nothing is handled meanwhile.
        Sleep(kLeavePauseMs);
        return;
    }
    iFadeAlpha += kFadeStep;
    // The logic steps of the last play frame are used again.
    const bool particlesRun = ParticleUpdateDue() != 0;
    FrameCountsStep(particlesRun, false);
    WorldStages(particlesRun, true);
}

// The game connection is gone during play and the error window does not tell it: a chat
// line, and back to the login screen.
void PlayLinkLost() {
    char line[kChatLineBytes];
    MessageFormat(line, sizeof line, 157, "");
    ChatLineAdd(line, kChatKindSystem);
    if (iClientState == STATE_PLAY) {
        CharSettingsSave();
        WindowLayoutSave();
    }
    bWorldEntered = 0;
    MusicStop();
    EditBoxClear(EDIT_PASSWORD);
    iClientPhase = PHASE_LOGIN;
    iClientState = STATE_LOGIN_LOAD;
}

} // namespace

void FrameClockStep(DWORD now) {
    const float elapsed = static_cast<float>(now - dwLastFrameTime);
    dwLastFrameTime = now;
    if (elapsed <= fTickMs) {
        iFrameTicks = 1;
        fFrameTicks = 1.0f;
        return;
    }
    float x = elapsed / fTickMs + fTickCarry;
    if (!(x >= 1.0f)) x = 1.0f;
    iFrameTicks = static_cast<int>(x);
    fFrameTicks = static_cast<float>(iFrameTicks);
    fTickCarry = x - fFrameTicks;
}

DWORD ParticleUpdateDue() {
    if (bFrameSkip == 0) return 1;
    ++iSkipCount;
    float r = fFrameRate * kRateAgainst60;
    if (!std::isfinite(r) || r < 0.0f) r = 0.0f;
    if (r > kRateThinFrom) {
        // A fast frame owes nothing: a count kept from a long fast stretch would leave the
        // next slow one unthinned until it ran down.
        iSkipCount = 0;
        return 1;
    }
    const DWORD n = static_cast<DWORD>(10.0f - r * 10.0f);
    if (iSkipCount >= n || iSkipCount > kSkipCountMax) {
        iSkipCount -= n;
        return 1;
    }
    return 0;
}

void PlayPhaseTick() {
    if (iLinkState == LINK_CLOSED && !WindowIsOpen(CnltErrorMessage) &&
        iClientState != STATE_LEAVE && iClientState != STATE_LEAVE_WAIT) {
        PlayLinkLost();
        return;
    }
    switch (iClientState) {
    case STATE_PLAY:
        PlayFrame();
        break;
    case STATE_LEAVE:
        Leave();
        break;
    case STATE_LEAVE_WAIT:
        LeaveWait();
        break;
    default:
        break;
    }
}

void ExitPhaseTick() {
    if (iClientState != STATE_EXIT_REQUEST) return;
    MusicStop();
    WinsockCleanup();
    UserSettingsSave();
    PostMessageA(hMainWnd, WM_CLOSE, 0, 0);
    iClientState = STATE_EXIT_POSTED;
}
