/*
 * Sets up one repeatable moment of play by filling the client's own globals, then draws it through
 * the game's frame code. Make runs the steps in a fixed order: scratch folder, device, client
 * tables and map, camera, actors, interface, world update, effects. The actors are placed where
 * the camera can see them, and the interface and effects then point at slots those actors took.
 * Which actor gets which role follows from its slot number alone, so the cast is the same on every
 * run. Because the state sits in globals, two scenes can't be alive side by side; Free puts the
 * globals back and removes the folder.
 */
#include "tests/support/play_scene.h"

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/floating_numbers.h"
#include "engine/particles.h"
#include "engine/terrain.h"
#include "engine/text_renderer.h"
#include "engine/texture_cache.h"
#include "net/player_state.h"
#include "platform/gdi.h"
#include "platform/testing.h"
#include "shell/gameinit.h"
#include "shell/random.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "tools/demodata/demodata.h"
#include "ui/chat.h"
#include "ui/edit_box.h"
#include "ui/game_frame.h"
#include "ui/interface_sprites.h"
#include "ui/lobby.h"
#include "ui/ui.h"
#include "ui/ui_state.h"
#include "ui/window_manager.h"
#include "world/cursor_pick.h"
#include "world/follow_camera.h"
#include "world/map.h"
#include "world/map_environment.h"
#include "world/world.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace {

// Where the own character stands: on the village square, the camera looking north-east.
constexpr float kOwnX = 118.0f, kOwnY = 150.0f;
constexpr float kCameraYaw = 0.6f;
// Client loads the sprite sets of these bodies and heads, and Actors draws its looks from the same
// lists. The own character names body 3 and head 1 directly, so those two have to stay in the
// lists.
constexpr int kBodies[2] = {3, 7}, kHeads[2] = {1, 11};
// Actors indexes this list and kTints with i % 5, so both need five entries or a changed modulus.
constexpr int kMonsterTypes[] = {5, 200, 201, 202, 203};
constexpr WORD kTints[] = {STATUS_GREEN, STATUS_GREY, STATUS_YELLOW, STATUS_ROSE, STATUS_VIOLET};

LRESULT SceneProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefWindowProcA(h, m, w, l);
}

float Ground(float x, float y) {
    // Measures down from height 500 and turns the distance into a height, with 0.05 added to stay
    // just above the surface: a distance of 493 gives 7.05.
    return 500.05f - TerrainGetGroundDistance(x, y, 500.0f);
}

void Name(char* field, size_t size, const char* text) {
    snprintf(field, size, "%s", text);
}

// The speech of a balloon, measured as the chat measures it.
void Speech(ActorRecord& a, const char* text) {
    snprintf(a.m_szSpeech, sizeof a.m_szSpeech, "%s", text);
    // Length and line count come from the whole text while the copy above is cut to the field, so
    // the text has to fit m_szSpeech for the three to agree.
    a.m_iSpeechLen = static_cast<int>(strlen(text));
    a.m_iSpeechLines = static_cast<int>(TextRendererWrapLines(30, 10, text));
    a.m_iSpeechTime = 1000000;
}

// The places on open ground the follow camera sees above the heads-up display, on a grid of
// two units, nearest rows first.
std::vector<D3DXVECTOR3> VisiblePlaces() {
    std::vector<D3DXVECTOR3> out;
    for (float y = kOwnY - 70.0f; y <= kOwnY + 70.0f; y += 2.0f)
        for (float x = kOwnX - 70.0f; x <= kOwnX + 70.0f; x += 2.0f) {
            // Cells with another value than 1 are passed over, so no actor is placed there.
            if (MapCellValue(MapCellRound(x), MapCellRound(y)) != 1) continue;
            const D3DXVECTOR3 p(x, y, Ground(x, y));
            float sx = 0, sy = 0;
            // Projects with the camera as it stands now, which is why Make places the camera and
            // Client sets the projection before this runs.
            CameraWorldToScreen(&p, &sx, &sy);
            // The margins keep actors off the screen's edges and out of the strip below 455, where
            // the display's lower part lies.
            if (sx < 30.0f || sx > 770.0f || sy < 90.0f || sy > 455.0f) continue;
            // Leaves the own character's spot free. The grid runs from 48 to 188 in x and 80 to
            // 220 in y in steps of two, so it hits (118, 150) exactly and this drops just that one
            // point.
            if (std::fabs(x - kOwnX) < 1.5f && std::fabs(y - kOwnY) < 1.5f) continue;
            out.push_back(p);
        }
    return out;
}

} // namespace

bool PlayScene::Device(std::string* error) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = SceneProc;
    wc.lpszClassName = "PlayScene";
    RegisterClassExA(&wc);
    window_ = CreateWindowExA(0, "PlayScene", "PlayScene", WS_POPUP, 0, 0, kWidth, kHeight, nullptr,
                              nullptr, nullptr, nullptr);
    d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
    // The comma expression stores the reason and then yields false. What was created up to here
    // stays in the members, where Free finds it.
    if (!window_ || !d3d_) return *error = "no window or Direct3D", false;
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = kWidth;
    pp.BackBufferHeight = kHeight;
    pp.BackBufferFormat = D3DFMT_R5G6B5;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_FLIP;
    pp.hDeviceWindow = window_;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D16;
    if (FAILED(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                  &pp, &dev_)))
        return *error = "no device", false;
    // The global borrows the pointer without taking a reference, so Free clears it before
    // releasing the device.
    lpDev = dev_;
    iScreenWidth = kWidth, iScreenHeight = kHeight;
    return true;
}

// The client's own start-up of the game objects and tables, the common sprites, the demo's
// appearances and map 10 with its fog and the play projection.
bool PlayScene::Client(std::string* error) {
    // The folder, the texture extension and the switches are set before the loading calls below,
    // so that those find them in place.
    snprintf(szCurrentDir, sizeof szCurrentDir, "%s", dir_.c_str());
    snprintf(szTextureExt, sizeof szTextureExt, "%s", "txb");
    bEnableFog = bEnableParticle = 1;
    bEnableLowPerformance = bEnableWave = 0;
    hFontSmall =
        CreateFontA(12, 6, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_DONTCARE, nullptr);
    iCharWidth = 6, iCharHeight = 12;
    if (!hFontSmall) return *error = "no font", false;
    RenderStatesInit();
    if (!InterfaceSpritesCreate()) return *error = "interface sprites", false;
    if (!SceneObjectsCreate()) return *error = "scene objects", false;
    if (!GameDataInit()) return *error = "game data", false;
    CommonSpritesLoad();
    for (int b : kBodies) {
        BodySpriteSetLoad(b);
        WeaponSpriteSetLoad(b);
    }
    for (int h : kHeads)
        HeadSpriteSetLoad(h);
    for (int t : kMonsterTypes)
        MonsterSpriteSetLoad(t);
    iClientPhase = PHASE_PLAY;
    iClientState = STATE_PLAY;
    iMapNumber = 10;
    if (!MapLoad()) return *error = "map 10", false;
    MapWaterSetup();
    MapFogApply();
    // The far plane is fFogEnd, so the projection is built after the map and its fog are set up.
    D3DXMatrixPerspectiveFovRH(&matProjection, kProjectionFov, fAspect, kProjectionNear, fFogEnd);
    dev_->SetTransform(D3DTS_PROJECTION, &matProjection);
    // The camera gets the same matrix as the device, so that positions from CameraWorldToScreen
    // match what is drawn.
    CameraSetProjection(&matProjection);
    stSceneMaterial = stMapMaterial;
    fSceneLight = 1.0f;
    return true;
}

void PlayScene::Actors() {
    const DWORD now = timeGetTime();
    // Clears the slot and fills in what all kinds share; callers add the rest through the returned
    // reference. The id is 100 + slot, so slots 1 to 399 get ids 101 to 499, and pActorSlotMap
    // leads from the id back to the slot.
    auto place = [&](int slot, int kind, const D3DXVECTOR3& p) -> ActorRecord& {
        ActorRecord& a = pActorTable[slot];
        memset(&a, 0, sizeof a);
        a.m_bUsed = a.m_bPresent = a.m_bRefreshZ = 1;
        a.m_iId = static_cast<uint32_t>(100 + slot);
        pActorSlotMap[a.m_iId] = static_cast<WORD>(slot);
        a.m_iKind = kind;
        a.m_fX = p.x, a.m_fY = p.y, a.m_fZ = p.z;
        a.m_vPos = p;
        // 0.3927 is about an eighth of pi, so sixteen successive slots face sixteen directions
        // round the full circle.
        a.m_fAngle = static_cast<float>(slot % 16) * 0.3927f;
        a.m_fFade = a.m_fShade = 1.0f;
        a.m_iCastTarget = kActorNone;
        // Set by name instead of relying on the zeros from memset, since guild id 0 is given to
        // Guild0 below.
        a.m_iGuildId = a.m_iAllianceId = kNoGuild;
        for (int32_t& f : a.m_iBuiltFrame)
            f = 9999;
        return a;
    };

    ActorRecord& own = place(1, ACTOR_PLAYER, D3DXVECTOR3(kOwnX, kOwnY, Ground(kOwnX, kOwnY)));
    Name(own.m_szName, sizeof own.m_szName, "Orvane");
    Name(own.m_szSubName, sizeof own.m_szSubName, "Wanderer");
    own.m_iBody = 3, own.m_iHead = 1, own.m_iHeadColor = 2, own.m_iWeapon = 2, own.m_iHelmet = 1;
    own.m_iJob = 2, own.m_iLevel = 23;
    own.m_iHp = 350, own.m_iHpMax = 500, own.m_iMp = 120, own.m_iMpMax = 300;
    own.m_iSt = own.m_iStMax = 280, own.m_iExp = 5321, own.m_iExpNext = 8000;
    own.m_bShowHp = 1;
    own.m_iMotion = MOTION_STANCE + 2;
    wOwnActorSlot = 1;
    wOwnActorId = static_cast<WORD>(own.m_iId);
    // The gauges are percentages of the values above: 350 of 500 is 70, 120 of 300 is 40, and 5321
    // of 8000 is about 66.5. The health trail is put at 85, ahead of its bar, so that the two
    // differ in the picture.
    fHpPercent = 70, fHpTrail = 85, fMpPercent = fMpTrail = 40;
    fStPercent = fStTrail = 100, fExpPercent = 5321.0f / 8000.0f * 100.0f;

    const std::vector<D3DXVECTOR3> places = VisiblePlaces();
    // The loop below needs at least one place, as it indexes from n - 1 downwards. With n = 1000,
    // slot 2 takes index 999 and slot 399 takes 999 - 397000 / 398 = 2. With fewer than 398
    // places, some actors share one.
    const size_t n = places.size();
    int players = 0, npcs = 0;
    for (int slot = 2; slot <= kActors; ++slot) {
        // Evenly over the visible places, farthest rows first.
        const D3DXVECTOR3& p = places[n - 1 - (static_cast<size_t>(slot - 2) * n) / (kActors - 1)];
        const int i = slot - 2;
        // Players take i = 4, 13, 22 and so on up to 256, which is the 29th; later matches fall
        // through to the branches below.
        if (i % 9 == 4 && players < kPlayers - 1) {
            ActorRecord& a = place(slot, ACTOR_PLAYER, p);
            ++players;
            char name[16];
            snprintf(name, sizeof name, "Hero%02d", players);
            Name(a.m_szName, sizeof a.m_szName, name);
            // Picks body and head as a pair, so odd players wear the second look and even players
            // the first.
            const int look = players % 2;
            a.m_iBody = kBodies[look], a.m_iHead = kHeads[look];
            a.m_iHeadColor = players % 5;
            a.m_iWeapon = 1 + players % 9;
            a.m_iHelmet = players % 5;
            a.m_iMotion = players % 3 == 0   ? MOTION_STAND
                          : players % 3 == 1 ? MOTION_STANCE + a.m_iWeapon
                                             : MOTION_ATTACK + a.m_iWeapon;
            a.m_iHp = 100 + 13 * players, a.m_iHpMax = 500;
            a.m_bShowHp = players % 2;
            // Players 1 and 3 join Guild1, players 2 and 4 Guild0, which makes the four guild
            // lines.
            if (players <= 4) {
                snprintf(a.m_szGuildName, sizeof a.m_szGuildName, "Guild%d", players % 2);
                a.m_iGuildId = static_cast<uint32_t>(players % 2);
                a.m_iTeam = players % 4;
            }
            if (players == 1) {
                Name(a.m_szAllianceName, sizeof a.m_szAllianceName, "Alliance");
                a.m_iAllianceId = 7;
            }
            if (players % 7 == 3) a.m_wStatus = STATUS_HELD_OUTLINE;
            if (players % 6 == 5) a.m_iEmotion = 1 + players % 24;
            // These two sit in slots 69 and 177. The shop motion replaces the one chosen above,
            // and the cast loop further down skips them.
            if (players == 8 || players == 20) {
                a.m_bShopOpen = 1;
                a.m_iMotion = MOTION_SHOP;
            }
        } else if (i % 37 == 17 && npcs < kNpcs) {
            ActorRecord& a = place(slot, ACTOR_NPC, p);
            ++npcs;
            char name[16];
            snprintf(name, sizeof name, "Keeper%d", npcs);
            Name(a.m_szName, sizeof a.m_szName, name);
            a.m_iType = npcs % 4;
            a.m_bShowHp = npcs == 3;
            a.m_iHp = a.m_iHpMax = 100;
            // The fifth is at i = 165, slot 167. Free leaves this member as it is, which does no
            // harm to a second Make because the same slot is chosen again.
            if (!pickedNpc_ && npcs == 5) pickedNpc_ = slot;
        } else {
            ActorRecord& a = place(slot, ACTOR_MONSTER, p);
            a.m_iType = kMonsterTypes[i % 5];
            a.m_iMotion = i % 4 == 0 ? MOTION_ATTACK : i % 4 == 1 ? MOTION_STANCE : MOTION_STAND;
            a.m_iHp = 20 + i % 80, a.m_iHpMax = 100;
            a.m_bShowHp = i % 3 == 0; // in a fight with the own character
            if (i % 41 == 7) a.m_wStatus = STATUS_HELD_OUTLINE;
            // This would overwrite the outline status from the line above, but no i up to 397
            // meets both conditions. Check that again if a modulus changes.
            if (i % 13 == 5) a.m_wStatus = kTints[i % 5];
            if (i % 31 == 11) a.m_iHitFlash = 1000000;
            // Comes after the general values because it replaces the motion and the hit points set
            // there.
            if (i % 29 == 13) {
                a.m_bDead = 1;
                a.m_iMotion = MOTION_DIE;
                a.m_iHp = 0;
            }
            // Takes the first living monster beyond i = 250, which is i = 251, slot 253.
            if (!targetMonster_ && i > 250 && a.m_bDead == 0) targetMonster_ = slot;
        }
    }
    // Casts that never end: two at monsters (a marker under each target, one in the colour
    // class drawn saturated) and one on the ground (an area marker), with their cast bars.
    const float kCastShare[3] = {0.3f, 0.6f, 0.85f};
    int k = 0;
    for (int slot = 2; slot <= kActors && k < 3; ++slot) {
        ActorRecord& a = pActorTable[slot];
        if (a.m_iKind != ACTOR_PLAYER || a.m_bShopOpen) continue;
        // The total is so large that time passing while the scene is drawn hardly moves the bars
        // from 30, 60 and 85 percent.
        a.m_fCastTotal = 1.0e9f;
        a.m_fCastDone = a.m_fCastTotal * kCastShare[k];
        a.m_dwCastClock[0] = a.m_dwCastClock[1] = a.m_dwCastClock[2] = now;
        a.m_iMotion = MOTION_CAST;
        if (k < 2) {
            a.m_iCastKind = 2;
            // The first three players without a shop are in slots 6, 15 and 24. The first two aim
            // at slots 8 and 17, both living monsters; a different spread of kinds could put
            // something else there.
            a.m_iCastTarget = slot + 2;
            a.m_iCastSkill = k == 0 ? 6 : 2;
        } else {
            a.m_iCastKind = 7;
            a.m_vCastPoint =
                D3DXVECTOR3(kOwnX + 8.0f, kOwnY + 10.0f, Ground(kOwnX + 8, kOwnY + 10));
            a.m_fCastSize = 6.0f;
            a.m_iCastSkill = 8;
        }
        ++k;
    }
    // Six speech balloons, one of them over the own character.
    const char* kSpeech[6] = {
        "Over here!",
        "Anyone selling red potions? I pay well, whisper me.",
        "\xA6\x6E\xA1\x49", // Big5
        "brb",
        "The slimes by the well split when you hit them, careful.",
        "gg",
    };
    int b = 0;
    for (int slot = 1; slot <= kActors && b < 6; ++slot) {
        ActorRecord& a = pActorTable[slot];
        // Player slots are nine apart, so every fourth one leaves remainder 1. The balloons go to
        // slots 1, 33, 69, 105, 141 and 177.
        if (a.m_iKind != ACTOR_PLAYER || (slot > 1 && slot % 4 != 1)) continue;
        Speech(a, kSpeech[b++]);
    }
}

// 200 particles in ten bursts over the crowd, half of them additive, and a number over the
// head of a hundred actors.
void PlayScene::Effects() {
    // A fixed seed, so that the random choices made for the particles repeat from run to run.
    RandomInit(7);
    for (int burst = 0; burst < 10; ++burst) {
        // The bursts use slots 20 to 353 in steps of 37, inside the filled table.
        const ActorRecord& a = pActorTable[20 + burst * 37];
        EmitterDesc& d = stEmitterDesc;
        memset(&d, 0, sizeof d);
        d.m_iPage = 0;
        d.m_iFrame = burst % 2 ? 4 : 26;
        d.m_iCount = kParticles / 10;
        d.m_bBillboard = 1;
        d.m_bAdditive = burst % 2;
        d.m_bDepthTest = 1;
        d.m_bRandomAngle = 1;
        d.m_vPos[0] = a.m_fX, d.m_vPos[1] = a.m_fY, d.m_vPos[2] = a.m_fZ + 3.0f;
        d.m_iPosJitterMin = 10, d.m_iPosJitterMax = 40;
        d.m_iLifeMin = d.m_iLifeMax = 1000000;
        d.m_iSizeMin = 8, d.m_iSizeMax = 16;
        d.m_iFadeIn = 0;
        const float colours[2][4] = {{1.0f, 0.6f, 0.3f, 0.9f}, {0.6f, 0.8f, 1.0f, 0.8f}};
        for (int c = 0; c < 4; ++c)
            d.m_colStart[c] = d.m_colEnd[c] = colours[burst % 2][c];
        ParticleSystemEmit(&d);
    }
    for (int i = 0; i < kNumbers; ++i) {
        const ActorRecord& a = pActorTable[2 + i * 4];
        FloatingNumberDesc& d = stFloatingNumberDesc;
        memset(&d, 0, sizeof d);
        d.m_bBillboard = 1;
        // Points into the actor's own record, so the table has to stay in place while the number
        // follows it. The position set below is then a lift above the head.
        d.m_bFollow = 1, d.m_pFollow = &a.m_vHead.x;
        // The remainder applies to i * 37 before 7 is added: i = 30 gives 1110 % 990 + 7 = 127.
        d.m_iValue = 7 + i * 37 % 990;
        d.m_vPos[2] = 1.0f + static_cast<float>(i % 3);
        d.m_iLifeMin = d.m_iLifeMax = 1000000;
        d.m_iSizeMin = d.m_iSizeMax = 10;
        const float colours[3][4] = {{1, 1, 1, 1}, {1, 0.4f, 0.3f, 1}, {0.4f, 1, 0.4f, 1}};
        for (int c = 0; c < 4; ++c)
            d.m_colStart[c] = d.m_colEnd[c] = colours[i % 3][c];
        FloatingNumbersAdd(&d);
    }
}

// The heads-up display's chat, the quick bar, the label mode, the target and the cursor.
void PlayScene::Interface() {
    const char* kLines[6] = {"Welcome to the village.",
                             "Hero03: anyone for the hills?",
                             "Keeper2: Fresh bread!",
                             "\xA7\x41\xA6\x6E",
                             "Hero11: omw",
                             "The market opens at dawn."};
    for (int i = 0; i < 6; ++i)
        ChatLineAdd(kLines[i], i % 5);
    EditBoxInit();
    bEditEnable = 1;
    EditBoxActivate(EDIT_CHAT, 1);
    EditBoxAppend(EDIT_CHAT, "see you at the well");
    // Makes the whole text count as shown before the visible part is rebuilt from it.
    aEditShowLen[EDIT_CHAT] = aEditBytes[EDIT_CHAT];
    EditBoxShowRebuild(EDIT_CHAT, 1);
    WindowListReset();
    WindowOpen(CnltShortCut);
    iRaidaMapMode = 2;
    iLabelMode = 2;
    // Both slots are found by Actors, so this has to run after it.
    iTargetSlot = targetMonster_, iTargetKind = CURSOR_MONSTER;
    iCursorKind = CURSOR_NPC, iPickedSlot = pickedNpc_;
    bCursorShown = 1;
    iFadeAlpha = 0;
    iBannerTime = 0;
}

bool PlayScene::Make(std::string* error) {
    // Lets Make be called again on the same object: an earlier scene is given back first.
    Free();
    TestPlatformReset();
    char tmpl[] = "/tmp/orvane-play-scene-XXXXXX";
    if (!mkdtemp(tmpl)) return *error = "no scratch folder", false;
    dir_ = tmpl;
    if (!DemoDataWrite(dir_.c_str())) return *error = DemoDataError(), false;
    // Remembered before the change of folder, so that Free can go back.
    previousDir_ = std::filesystem::current_path().string();
    std::filesystem::current_path(dir_);
    // Set before the steps that may fail halfway, so that Free gives back whatever Device or
    // Client had already taken.
    made_ = true;
    if (!Device(error) || !Client(error)) return false;

    // The camera behind the own character first: the actors are spread over what it sees.
    fCameraPitch = 0.78525f, fCameraDist = 80.0f, fCameraYaw = kCameraYaw;
    vCameraTarget = vCameraLookAt = D3DXVECTOR3(kOwnX, kOwnY, Ground(kOwnX, kOwnY));
    vCameraChaseVel = D3DXVECTOR3(0, 0, 0);
    bCameraChase = 0;
    CameraFollowUpdate();
    Actors();
    Interface();
    // The culling uses the frustum of the camera just placed, so these are set before the world
    // update and the effects.
    TerrainSetFrustum(&pCamera->m_Frustum);
    ParticleSystemSetFrustum(&pCamera->m_Frustum);
    FloatingNumbersSetFrustum(&pCamera->m_Frustum);
    WorldUpdate();
    Effects();
    ParticleSystemUpdate(fCameraYaw, -fCameraPitch, &vViewDir);
    FloatingNumbersUpdate(fCameraYaw, -fCameraPitch, &vViewDir);
    // The cursor over the picked character's head.
    if (const ActorRecord* a = ActorAt(pickedNpc_)) {
        float x = 0, y = 0;
        // Actors leaves m_vCenter at zero, so the cursor can be placed only after WorldUpdate has
        // run.
        CameraWorldToScreen(&a->m_vCenter, &x, &y);
        iMouseX = static_cast<int>(x), iMouseY = static_cast<int>(y);
    }
    return true;
}

void PlayScene::WorldUpdate() {
    ActorUpdate();
    ActorSpriteUpdate();
    DrawListsSort();
    ActorAnimationUpdate();
}

void PlayScene::Frame() {
    GameFrameRender();
    TextRendererAgeCache();
}

std::vector<DWORD> PlayScene::Pixels() const {
    std::vector<DWORD> px;
    int w = 0, h = 0;
    // The size is dropped because the back buffer is fixed at kWidth by kHeight: pixel (10, 2) is
    // at index 2 * 800 + 10 = 1610.
    TestD3DBackBuffer(dev_, &px, &w, &h);
    return px;
}

void PlayScene::Free() {
    // Makes a second call do nothing, as when the destructor follows an explicit Free.
    if (!made_) return;
    made_ = false;
    iTargetSlot = -1, iTargetKind = 0;
    iCursorKind = CURSOR_NONE, iPickedSlot = kPickedNone;
    iLabelMode = 0;
    iMouseX = iMouseY = 0;
    WindowListReset();
    memset(aChatLine, 0, sizeof aChatLine);
    iChatWrite = iChatOldest = iChatView = iChatLineCount = iChatThumb = 0;
    bEditEnable = 0;
    EditBoxInit();
    wOwnActorSlot = kActorNone, wOwnActorId = kNoActorId;
    // The draw counts go to zero before the game's memory is freed, so that no list still claims
    // entries.
    iActorDrawNum = iGroundItemDrawNum = iEffectDrawNum = iTargetMarkerNum = 0;
    GameMemoryFree();
    InterfaceSpritesDelete();
    SceneObjectsDelete();
    iMapCellsW = iMapCellsH = 0;
    bFogSet = 0;
    iClientPhase = PHASE_LOGO, iClientState = STATE_LOGO_LOAD;
    if (hFontSmall) DeleteObject(hFontSmall);
    hFontSmall = nullptr;
    // The sprites and scene objects are deleted above, while the device still exists; the device
    // itself goes before the Direct3D object that made it.
    lpDev = nullptr;
    if (dev_) dev_->Release();
    if (d3d_) d3d_->Release();
    dev_ = nullptr, d3d_ = nullptr, window_ = nullptr;
    TestPlatformReset();
    // Leaves the scratch folder before it is removed, as it is the current folder until here.
    if (!previousDir_.empty()) std::filesystem::current_path(previousDir_);
    std::error_code ignored;
    // The overload with an error code reports a failed removal without throwing, which matters
    // because the destructor calls Free.
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    dir_.clear();
}
