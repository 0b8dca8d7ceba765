// The client state machine: phases, states and the tick that runs them.
#pragma once

#include "platform/d3dx.h"
#include "platform/win.h"

enum : DWORD {
    PHASE_LOGO = 0,
    PHASE_LOGIN = 1,
    PHASE_CHARACTER = 2,
    PHASE_LOADING = 4,
    PHASE_PLAY = 5,
    PHASE_EXIT = 99,
};

enum : DWORD {
    STATE_LOGO_LOAD = 0,
    STATE_LOGO_SHOW = 1,
    STATE_LOGO_END = 2,
    STATE_LOGIN_RESET = 5,
    STATE_LOGIN_LOAD = 6,
    STATE_LOGIN_FADEIN = 7,
    STATE_LOGIN_DIALOG = 8,
    STATE_LOGIN_MESSAGE = 9,
    STATE_LOGIN_SUBMIT = 10,
    STATE_LOGIN_WAIT = 11,
    STATE_SERVER_LIST = 12,
    STATE_SERVER_WAIT = 13,
    STATE_SERVER_RECONNECT = 14,
    STATE_CHAR_LIST_WAIT = 20,
    STATE_CHAR_SELECT = 21,
    STATE_CHAR_DELETE_ASK = 22,
    STATE_CHAR_DELETE_WAIT = 23,
    STATE_CHAR_MESSAGE = 24,
    STATE_CHAR_CREATE_MESSAGE = 25,
    STATE_CHAR_CREATE = 30,
    STATE_CHAR_CREATE_WAIT = 31,
    STATE_MAP_LOAD = 40,
    STATE_MAP_WAIT = 41,
    STATE_MAPCHANGE_LOAD = 42,
    STATE_MAPCHANGE_WAIT = 43,
    STATE_PLAY = 50,
    STATE_LEAVE = 51,
    STATE_LEAVE_WAIT = 52,
    STATE_EXIT_REQUEST = 95,
    STATE_EXIT_POSTED = 96,
};

extern DWORD iClientPhase;
extern DWORD iClientState;

// ---- Counters, texts and textures of the pre-game screens --------------------------------
extern int iFrameCount;     // pre-game: 0 to 120 and round again, one step a tick
extern int iFrameTicks;     // play: the 1/60-second logic steps of this frame, at least 1
extern float fFrameTicks;   // the same as a float, which the animation advances by
extern int iFrameCount720;  // play: 0 to 721, one step every play frame
extern DWORD iWaitTicks;    // ticks spent in the current waiting state
extern DWORD iLoginDelay;   // ticks since the last log-in attempt, counted up to 300
extern DWORD iFadeAlpha;    // alpha of the black layer over the frame (drawn clamped to 255)
extern char szPassword[11]; // the password as typed: memory only, never logged or drawn
extern int iTexDesktop;     // the logo or login background picture
extern int iTexLoginDialog; // the login dialog atlas
extern int iTexAllClass;    // the class pictures of the creation screen

// Time limits of the waits, in ticks.
constexpr DWORD kLogoTicks = 120;            // the logo ends when the count passes this
constexpr DWORD kLoginWaitTicks = 600;       // login answer
constexpr DWORD kServerWaitTicks = 600;      // game-server login answer
constexpr DWORD kCharListWaitTicks = 1800;   // character list
constexpr DWORD kCharListRepeatTicks = 300;  // the list is asked for again this often
constexpr DWORD kCharAnswerWaitTicks = 1800; // creation and deletion answers
constexpr DWORD kLoginDelayTicks = 300;      // a new log-in attempt needs this many

// ---- Loading a map, play, leaving ---------------------------------------------------------
// The music files of the "BGM" folder: entry 0 the pre-game music, entry m + 1 that of map m.
// Map 33, the last, has no entry: its music is none, as for the maps whose entry is empty or
// only ".mp3". Read through MapMusicPath (ui/chat.h), which keeps the index in the table.
constexpr int kMapMusicEntries = 34;
extern char aMapMusic[kMapMusicEntries][64];
extern float fCameraYawSpeed; // turn inertia in radians a frame, set by right-button moves

// The frame clock of play: a frame counts the 1/60-second logic steps that really passed.
extern DWORD dwLastFrameTime; // timeGetTime of the previous play frame
extern float fTickMs;         // one logic step in milliseconds, 16.666666
extern float fTickCarry;      // the fraction of a step carried to the next frame, 0 to below 1
extern int iFrameCount720;    // every play frame: 0 to 721 and round again
extern float fCameraYawSpeed; // turn inertia in radians a frame, set by right-button moves
constexpr float kTickMs = 16.666666f;
constexpr int kPlayFrameCountMax = 180;
constexpr int kFrameCount720Max = 721;

// Time limits of loading, in ticks.
constexpr DWORD kWorldWaitTicks = 3600;     // the world data must be complete by then
constexpr DWORD kWorldRequestRepeat = 60;   // an unanswered part is asked for again this often
constexpr DWORD kLeaveFadeEnd = 400;        // leaving ends when the fade has reached this
constexpr DWORD kLeavePauseMs = 2000;       // and the window thread then pauses this long

// The ground height of each map point (its minimap place is aMapPointX and aMapPointY of
// net/player_state.h), set when play is entered.
constexpr int kMapPointPlaces = 10;
extern float aMapPointHeight[kMapPointPlaces];

// The ticks of the loading, play and exit phases.
void LoadingPhaseTick();
void PlayPhaseTick();
void ExitPhaseTick();

// One play frame's logic steps from the clock's now: iFrameTicks, fFrameTicks, fTickCarry and
// dwLastFrameTime as the frame clock counts them.
void FrameClockStep(DWORD now);
// Whether this frame's particle update runs (the thinning of a slow machine's frames);
// counts iSkipCount.
DWORD ParticleUpdateDue();

// The calls of one play frame, in their order, through one table so that tests can watch
// them. kPlayFrameCallsGame holds the client's own.
struct FrustumPlanes;
struct Water;
struct PlayFrameCalls {
    void (*m_pActorUpdate)();
    void (*m_pCameraFollowUpdate)();
    void (*m_pCameraChaseUpdate)();
    void (*m_pCameraRiseUpdate)();
    void (*m_pWaterSetFrustum)(Water* water, const FrustumPlanes* planes);
    void (*m_pTerrainSetFrustum)(const FrustumPlanes* planes);
    void (*m_pMapAmbientUpdate)();
    void (*m_pActorSpriteUpdate)();
    void (*m_pGroundItemUpdate)();
    void (*m_pProjectileUpdate)();
    void (*m_pSkillEffectUpdate)();
    void (*m_pParticleSystemSetFrustum)(const FrustumPlanes* planes);
    int (*m_pParticleSystemUpdate)(float yaw, float pitch, const D3DXVECTOR3* viewDir);
    void (*m_pFloatingNumbersSetFrustum)(const FrustumPlanes* planes);
    int (*m_pFloatingNumbersUpdate)(float yaw, float pitch, const D3DXVECTOR3* viewDir);
    void (*m_pDrawListsSort)();
    void (*m_pCursorPick)();
    void (*m_pGameFrameRender)();
    void (*m_pActorAnimationUpdate)();
};
extern PlayFrameCalls stPlayFrameCalls;
extern const PlayFrameCalls kPlayFrameCallsGame;

// ---- The tick --------------------------------------------------------------------------
void MainTick();       // one tick: the common steps, then the phase's and state's own work
void KeyStatesReset(); // all keys up, at every change of screen

// The ticks of the pre-game phases.
void LogoPhaseTick();
void LoginPhaseTick();
void CharacterPhaseTick();

// ---- Screen set-up ---------------------------------------------------------------------
// The login screen: screen textures out, particles cleared, target cleared, the chat panel
// emptied (its line count too when asked), the background and the two atlases loaded, the
// pre-game projection and camera, the screen drawing states, the login music, keys up.
void LoginScreenSetUp(bool clearChatCount);
// The logo screen's textures, camera and drawing states (the rest of its first tick is the
// state machine's).
void LogoScreenSetUp();
// The camera of the pre-game screens: at the origin looking along +y, its frustum handed to
// the particles.
void PreGameCameraSet();

// Render values the game initialisation sets and the screens read.
#include "shell/gameinit.h"
