// The in-game messages that create, move and remove actors: the own character entering and
// re-entering the world, players, NPCs and monsters appearing, leaving, moving and being put
// down, their chat, their team, and the server moving the own character to another map.
#include "engine/snapshot.h"
#include "engine/sound/music.h"
#include "engine/terrain.h"
#include "net/lobby.h"
#include "net/net.h"
#include "net/player_state.h"
#include "net/protocol_common.h"
#include "net/world_messages.h"
#include "shell/gameinit.h"
#include "shell/shell.h"
#include "ui/chat.h"
#include "shell/state.h"
#include "ui/edit_box.h"
#include "ui/ui.h"
#include "world/follow_camera.h"
#include "world/world.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void (*pfnChatMessageShow)(int kind, WORD speakerId, const char* name,
                           const char* text) = ChatMessageShow;

namespace {

constexpr int32_t kNoAffiliation = 1000000; // guild and alliance ids of NPCs and monsters
constexpr int32_t kBuiltNone = 9999;        // makes every frame rebuild the quads
constexpr int32_t kNpcGauge = 9999;
constexpr int32_t kNpcSpeed = 100;
constexpr int kMotionShop = 2;
constexpr int kMotionDie = 4;
constexpr float kGroundProbe = 500.0f; // terrain queries start this high above the ground
constexpr float kActorLift = 500.05f;  // the actor stands this far above the probe's hit
constexpr float kGroundLimit = 150.0f; // a height beyond it means there is no ground
constexpr float kLookAtRise = 50.0f;   // the camera's look-at point above a new own actor
constexpr float kChaseStart = 3.0f;    // the chase's vertical speed when it was at rest
constexpr float kStopDistance = 0.1f;  // a move-mode move this short stops the actor
constexpr float kMoveModeTimeMin = 1.0f;
constexpr float kMoveModeTimeMax = 5.0f;
constexpr int kChatTextBytes = 512; // the text handed on holds at most 511 bytes and the NUL
constexpr WORD kShopFlag = 0x10;    // the second flags' open personal shop

void NameCopy(char* field, const BYTE* wire) {
    memcpy(field, wire, kActorNameBytes);
    TextFieldTerminate(field, kActorNameBytes);
}

bool In(DWORD v, DWORD lo, DWORD hi) {
    return v >= lo && v <= hi;
}

// Unsent shadows and outlines sample the whole of their texture: the corners in the order
// of a sprite frame's (top right, top left, bottom right, bottom left).
void ShadowQuadDefaults(ActorRecord& a) {
    constexpr float kU[4] = {1.0f, 0.0f, 1.0f, 0.0f};
    constexpr float kV[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    for (int i = 0; i < 4; ++i) {
        a.m_ShadowQuad[i].u = a.m_OutlineQuad[i].u = kU[i];
        a.m_ShadowQuad[i].v = a.m_OutlineQuad[i].v = kV[i];
    }
}

void BuiltFramesReset(ActorRecord& a) {
    for (int32_t& f : a.m_iBuiltFrame)
        f = kBuiltNone;
}

// A move toward the target that starts at now and lasts moveTime (100 ms units). A move time
// of 0 moves nothing: its steps are 0 rather than a division by it. The moves of one message
// arrived together and start together: the clock is read once for all of them.
void MoveStart(ActorRecord& a, float moveTime, float toX, float toY, DWORD now) {
    a.m_fMoveTime = moveTime;
    a.m_fMoveToX = toX;
    a.m_fMoveToY = toY;
    a.m_dwMoveClock[0] = a.m_dwMoveClock[2] = now;
    if (moveTime > 0.0f) {
        a.m_fStepX = (toX - a.m_fX) / moveTime;
        a.m_fStepY = (toY - a.m_fY) / moveTime;
    } else {
        a.m_fStepX = a.m_fStepY = 0.0f;
    }
}

void MoveStop(ActorRecord& a) {
    a.m_fMoveTime = 0.0f;
    a.m_fMoveToX = a.m_fX;
    a.m_fMoveToY = a.m_fY;
    a.m_fStepX = a.m_fStepY = 0.0f;
}

// The height and darkness of the ground under the actor, as the actor update takes them: no
// ground under it puts it at height 0.
void GroundSet(ActorRecord& a) {
    float distance = kTerrainNoGround, u = 0.0f, v = 0.0f;
    DWORD patch = 0, triangle = 0;
    TerrainGetGroundHit(a.m_fX, a.m_fY, kGroundProbe, &distance, &patch, &triangle, &u, &v);
    const float z = kActorLift - distance;
    a.m_fZ = z < -kGroundLimit || z > kGroundLimit ? 0.0f : z;
    a.m_iGroundShade = TerrainGetLightAt(patch, triangle, u, v);
}

// The follow camera takes the own actor where it now stands.
void CameraOnOwn(const ActorRecord& a) {
    vCameraTarget = D3DXVECTOR3(a.m_fX, a.m_fY, a.m_fZ);
    vCameraLookAt = D3DXVECTOR3(a.m_fX, a.m_fY, a.m_fZ + kLookAtRise);
}

void AppearanceSetsLoad(const ActorRecord& a) {
    BodySpriteSetLoad(a.m_iBody);
    HeadSpriteSetLoad(a.m_iHead);
    WeaponSpriteSetLoad(a.m_iBody);
}

void AppearanceCopy(ActorRecord& a, const BYTE* parts) {
    a.m_iHead = parts[0];
    a.m_iHeadColor = parts[1];
    a.m_iBody = parts[2];
    a.m_iPart3 = parts[3];
    a.m_iHelmet = parts[4];
    a.m_iWeapon = parts[5];
}

void MapPointsCopy(const BYTE* wire, DWORD count) {
    iMapPointCount = count;
    memcpy(aMapPoints, wire, sizeof(MapPointRecord) * count);
}

void WorldPartsAskAgain() {
    wOwnActorId = kNoActorId;
    aWorldPartState[0] = WORLD_PART_TO_ASK;
    for (int i = 1; i < kWorldParts; ++i)
        aWorldPartState[i] = WORLD_PART_NONE;
    bWorldEntered = 0;
}

// The slot an appearing actor takes, or 0 when the message is to be skipped (no free slot,
// or an id the id map cannot hold, so that it could never be found again to leave).
int AppearSlot(WORD id) {
    const WORD slot = ActorSlotChoose(id);
    return slot == kActorNone ? 0 : slot;
}

// The slot of a live actor named by a message, or 0 when it does not resolve.
int LiveSlot(WORD id) {
    const WORD slot = ActorSlotFind(id);
    return slot == kActorNone ? 0 : slot;
}

// The values of the entry message, read once and checked before anything changes.
struct EnterWorldValues {
    WORD id, team;
    BYTE dead, ownValue, capacity;
    DWORD expNext;
    WORD gauge[6]; // HP, HP maximum, MP, MP maximum, ST, ST maximum
    BYTE statA[4], statB[4];
    WORD speed;
    DWORD attr[7];
    BYTE look[6];
    BYTE map, pointCount;
    WORD x, z;
};

EnterWorldValues EnterWorldRead(const BYTE* p) {
    EnterWorldValues v{};
    v.id = WireU16(p);
    v.team = WireU16(p + 2);
    v.dead = p[20];
    v.ownValue = p[21];
    v.capacity = p[22];
    v.expNext = WireU32(p + 24);
    for (int i = 0; i < 6; ++i)
        v.gauge[i] = WireU16(p + 28 + 2 * i);
    memcpy(v.statA, p + 40, 4);
    memcpy(v.statB, p + 44, 4);
    v.speed = WireU16(p + 48);
    v.attr[0] = WireU16(p + 50);
    for (int i = 0; i < 4; ++i)
        v.attr[1 + i] = p[52 + i];
    v.attr[5] = WireU16(p + 56);
    v.attr[6] = WireU16(p + 58);
    memcpy(v.look, p + 60, 6);
    v.map = p[66];
    v.pointCount = p[67];
    v.x = WireU16(p + 68);
    v.z = WireU16(p + 70);
    return v;
}

// The entry's bounds: the own values' one set (net/player_state.h), an id the id map holds, and
// a head and a body that their tables have.
bool EnterWorldInRange(const EnterWorldValues& v) {
    if (v.id >= kActorIds || v.team > kOwnTeamMax || v.dead > 1) return false;
    if (v.ownValue > kOwnValueMax || v.capacity > kSkillCapacityLimit) return false;
    for (WORD g : v.gauge)
        if (g > kOwnGaugeMax) return false;
    for (int i = 0; i < 4; ++i)
        if (v.statA[i] > kOwnStatMax || v.statB[i] > kOwnStatMax) return false;
    if (v.speed > kOwnSpeedMax) return false;
    for (int i = 0; i < 7; ++i)
        if (v.attr[i] > kOwnAttrMax[i]) return false;
    if (v.look[0] >= kHeadSets || v.look[2] >= kBodySets) return false;
    if (v.map > kOwnMapMax || v.pointCount > kMapPoints) return false;
    return In(v.x, kOwnPositionMin, kOwnPositionMax) && In(v.z, kOwnPositionMin, kOwnPositionMax);
}

bool SelectedNameMatches(const BYTE* wireName) {
    if (iCharIndex < 0 || iCharIndex >= kCharacterSlots) return false;
    return memcmp(wireName, aCharacterSlots[iCharIndex].m_szName, kActorNameBytes) == 0;
}

void SecondNameShow(const ActorRecord& a) {
    EditBoxClear(EDIT_SECOND_NAME);
    EditBoxAppend(EDIT_SECOND_NAME, a.m_szSubName);
}

} // namespace

void OwnGaugesSet(const ActorRecord& own) {
    auto percent = [](double value, double max) {
        return value == 0.0 || max == 0.0 ? 0.0f : static_cast<float>(value / max * 100.0);
    };
    fHpPercent = fHpTrail = percent(own.m_iHp, own.m_iHpMax);
    fMpPercent = fMpTrail = percent(own.m_iMp, own.m_iMpMax);
    fStPercent = fStTrail = percent(own.m_iSt, own.m_iStMax);
    fExpPercent = percent(own.m_iExp, own.m_iExpNext);
}

DWORD EnterWorldIn(const BYTE* p, int avail) {
    if (iClientState != STATE_MAP_WAIT && iClientState != STATE_MAPCHANGE_WAIT) {
        GameServerDisconnect();
        return 0;
    }
    // The own id is taken only with the message: until then there is no own character.
    wOwnActorId = kNoActorId;
    wOwnActorSlot = kActorNone;
    if (avail < 192) {
        GameServerDisconnect();
        return 0;
    }
    if (!SelectedNameMatches(p + 4)) return 0; // another character's entry: dropped
    const EnterWorldValues v = EnterWorldRead(p);
    if (!EnterWorldInRange(v)) {
        GameServerDisconnect();
        return 0;
    }
    const int slot = AppearSlot(v.id);
    if (!slot) return 1;
    ActorRecord& a = *ActorAt(slot);
    const CharacterRecord& c = aCharacterSlots[iCharIndex];
    wOwnActorSlot = static_cast<WORD>(slot);
    wOwnActorId = v.id;
    a.m_iId = v.id;
    a.m_iTeam = v.team;
    NameCopy(a.m_szName, reinterpret_cast<const BYTE*>(c.m_szName));
    NameCopy(a.m_szSubName, reinterpret_cast<const BYTE*>(c.m_szSecondName));
    SecondNameShow(a);
    iOwnValue = v.ownValue;
    iSkillCapacityMax = v.capacity;
    iSkillCapacityUsed = 0;
    a.m_iExpNext = v.expNext;
    a.m_iHp = v.gauge[0];
    a.m_iHpMax = v.gauge[1];
    a.m_iMp = v.gauge[2];
    a.m_iMpMax = v.gauge[3];
    a.m_iSt = v.gauge[4];
    a.m_iStMax = v.gauge[5];
    byStatA1 = v.statA[0], byStatA2 = v.statA[1], byStatA3 = v.statA[2], byStatA4 = v.statA[3];
    byStatB1 = v.statB[0], byStatB2 = v.statB[1], byStatB3 = v.statB[2], byStatB4 = v.statB[3];
    a.m_iSpeed = v.speed;
    iOwnAttr1 = v.attr[0], iOwnAttr2 = v.attr[1], iOwnAttr3 = v.attr[2], iOwnAttr4 = v.attr[3];
    iOwnAttr5 = v.attr[4], iOwnAttr6 = v.attr[5], iOwnAttr7 = v.attr[6];
    AppearanceCopy(a, v.look);
    a.m_iMap = v.map;
    MapPointsCopy(p + 72, v.pointCount);
    a.m_fX = a.m_fMoveToX = v.x;
    a.m_fY = a.m_fMoveToY = v.z;
    a.m_iSex = c.m_bySex;
    a.m_iRace = c.m_byBodyType;
    a.m_iJob = c.m_byClass;
    a.m_iLevel = c.m_byLevel;
    a.m_iExp = c.m_dwValue84;
    iMoney = c.m_dwMoney >= kOwnMoneyLimit ? 0 : c.m_dwMoney;
    iStatPoints = c.m_wStatPoints;
    iSkillPoints = c.m_wSkillPoints;
    a.m_iKind = ACTOR_PLAYER;
    a.m_iType = 0;
    a.m_bUsed = a.m_bPresent = a.m_bRefreshZ = a.m_bShowHp = 1;
    a.m_fShade = 1.0f;
    BuiltFramesReset(a);
    ActorEffectsReset(slot);
    ShadowQuadDefaults(a);
    a.m_bDead = v.dead;
    if (v.dead) ActorMotionSet(slot, kMotionDie);
    ActorAttackSpeedUpdate(slot);
    OwnGaugesSet(a);
    AppearanceSetsLoad(a);
    RaiseCostUpdate();
    GroundSet(a);
    CameraOnOwn(a);
    vCameraChaseVel = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    if (iClientState == STATE_MAP_WAIT) {
        aWorldPartState[0] = WORLD_PART_ARRIVED;
        aWorldPartState[1] = WORLD_PART_ASKED;
        fLoadPercent = 60.0f;
        fLoadTarget = 70.0f;
        iWorldWaitTicks = 38;
    }
    return 1;
}

DWORD ReenterWorldIn(const BYTE* p, int avail) {
    // Not while the map is still to load (42): that state clears the actor table on its next
    // tick, and with it the record this message would have put back. The client asks again in
    // the wait that follows.
    if (iClientState != STATE_MAP_WAIT && iClientState != STATE_MAPCHANGE_WAIT) return 0;
    if (avail < 132) {
        WorldPartsAskAgain();
        return 0;
    }
    const WORD id = WireU16(p);
    const WORD hp = WireU16(p + 2);
    const WORD x = WireU16(p + 4), z = WireU16(p + 6);
    const WORD dead = WireU16(p + 8);
    const BYTE map = p[10], count = p[11];
    if (id != wSavedOwnActorId || id >= kActorIds || hp > kOwnGaugeMax || dead > 1 ||
        map > kOwnMapMax || count > kMapPoints || !In(x, kOwnPositionMin, kOwnPositionMax) ||
        !In(z, kOwnPositionMin, kOwnPositionMax)) {
        WorldPartsAskAgain();
        return 0;
    }
    const WORD slot = OwnActorRestore(id);
    ActorRecord* own = ActorAt(slot);
    if (!own) {
        WorldPartsAskAgain();
        return 0;
    }
    ActorRecord& a = *own;
    SecondNameShow(a);
    a.m_iId = id;
    BuiltFramesReset(a);
    a.m_iHp = hp;
    a.m_fX = x;
    a.m_fY = z;
    // A move of the old map must not carry the character toward its old target.
    MoveStop(a);
    a.m_iMap = map;
    MapPointsCopy(p + 12, count);
    a.m_bUsed = a.m_bPresent = a.m_bShowHp = 1;
    ShadowQuadDefaults(a);
    a.m_bRefreshZ = 1;
    a.m_bDead = dead;
    if (dead) ActorMotionSet(slot, kMotionDie);
    ActorAttackSpeedUpdate(slot);
    OwnGaugesSet(a);
    AppearanceSetsLoad(a);
    RaiseCostUpdate();
    GroundSet(a);
    CameraOnOwn(a);
    aWorldPartState[0] = WORLD_PART_ARRIVED;
    fLoadPercent = 99.0f;
    fLoadTarget = 100.0f;
    return 1;
}

DWORD PlayerAppearIn(const BYTE* p, int) {
    const int slot = AppearSlot(WireU16(p));
    if (!slot) return 1;
    ActorRecord& a = *ActorAt(slot);
    a.m_iId = WireU16(p);
    a.m_iTeam = p[3];
    NameCopy(a.m_szName, p + 4);
    a.m_fX = WireU16(p + 20);
    a.m_fY = WireU16(p + 22);
    a.m_fAngle = ActorFacingFromWire(WireU16(p + 24));
    a.m_iType = WireU16(p + 32);
    a.m_iSpeed = WireU16(p + 34);
    a.m_iSex = p[36];
    a.m_iRace = p[37];
    a.m_iJob = p[38];
    a.m_iLevel = p[39];
    a.m_iHp = WireU16(p + 40);
    a.m_iHpMax = WireU16(p + 42);
    AppearanceCopy(a, p + 44);
    a.m_wStatus = WireU16(p + 52);
    a.m_wStatus2 = WireU16(p + 54);
    a.m_iKind = ACTOR_PLAYER;
    MoveStart(a, WireU16(p + 26), WireU16(p + 28), WireU16(p + 30), timeGetTime());
    BuiltFramesReset(a);
    AppearanceSetsLoad(a);
    ShadowQuadDefaults(a);
    a.m_bUsed = a.m_bPresent = a.m_bRefreshZ = 1;
    if (p[2]) {
        a.m_bDead = 1;
        ActorMotionSet(slot, kMotionDie);
    }
    if (a.m_wStatus2 & kShopFlag) {
        a.m_bShopOpen = 1;
        ActorMotionSet(slot, kMotionShop);
    }
    ActorAttackSpeedUpdate(slot);
    return 1;
}

DWORD NpcAppearIn(const BYTE* p, int) {
    const int slot = AppearSlot(WireU16(p));
    if (!slot) return 1;
    ActorRecord& a = *ActorAt(slot);
    a.m_iId = WireU16(p);
    NameCopy(a.m_szName, p + 4);
    a.m_fX = a.m_fMoveToX = WireU16(p + 20);
    a.m_fY = a.m_fMoveToY = WireU16(p + 22);
    a.m_fAngle = ActorFacingFromWire(WireU16(p + 24));
    a.m_iType = WireU16(p + 26);
    a.m_iKind = ACTOR_NPC;
    a.m_iLevel = 1;
    a.m_iHp = a.m_iHpMax = kNpcGauge;
    a.m_iSpeed = kNpcSpeed;
    a.m_iGuildId = a.m_iAllianceId = kNoAffiliation;
    BuiltFramesReset(a);
    ActorEffectsReset(slot);
    ShadowQuadDefaults(a);
    a.m_bUsed = a.m_bPresent = a.m_bRefreshZ = 1;
    return 1;
}

DWORD MonsterAppearIn(const BYTE* p, int) {
    const int slot = AppearSlot(WireU16(p));
    if (!slot) return 1;
    ActorRecord& a = *ActorAt(slot);
    a.m_iId = WireU16(p);
    a.m_iRace = WireU16(p + 2); // the monster model
    a.m_iLevel = WireU16(p + 4);
    NameCopy(a.m_szName, p + 8);
    a.m_fX = WireU16(p + 24);
    a.m_fY = WireU16(p + 26);
    a.m_fAngle = ActorFacingFromWire(WireU16(p + 28));
    a.m_iType = WireU16(p + 36);
    a.m_iSpeed = WireU16(p + 38);
    a.m_iHp = WireU16(p + 40);
    a.m_iHpMax = WireU16(p + 42);
    a.m_wStatus = WireU16(p + 44);
    a.m_wStatus2 = WireU16(p + 46);
    a.m_iKind = ACTOR_MONSTER;
    a.m_iGuildId = a.m_iAllianceId = kNoAffiliation;
    MoveStart(a, WireU16(p + 30), WireU16(p + 32), WireU16(p + 34), timeGetTime());
    BuiltFramesReset(a);
    MonsterSpriteSetLoad(a.m_iType);
    ActorEffectsReset(slot);
    ShadowQuadDefaults(a);
    a.m_bUsed = a.m_bPresent = a.m_bRefreshZ = 1;
    if (WireU16(p + 6)) {
        a.m_bDead = 1;
        ActorMotionSet(slot, kMotionDie);
    }
    ActorAttackSpeedUpdate(slot);
    return 1;
}

DWORD ActorsLeaveIn(const BYTE* p, int) {
    const DWORD n = WireU32(p);
    for (DWORD i = 0; i < n; ++i) {
        const WORD id = WireU16(p + 4 + 2 * i);
        const int slot = LiveSlot(id);
        if (!slot) continue;
        pActorSlotMap[id] = 0;
        if (WindowIsOpen(CnltPlayerInfo) && wInfoActorSlot == slot) WindowClose(CnltPlayerInfo);
        // It keeps its slot while it fades out from where its tint left it.
        ActorRecord& a = *ActorAt(slot);
        a.m_bPresent = 0;
        a.m_fMoveTime = 0.0f;
        a.m_fCastTotal = a.m_fCastDone = 0.0f;
        a.m_iCastKind = a.m_iCastSkill = 0;
        a.m_iCastTarget = kActorNone;
        a.m_vCastPoint = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        a.m_fCastSize = 0.0f;
        memset(a.m_dwCastClock, 0, sizeof a.m_dwCastClock);
        a.m_iHitTimer = a.m_bShowHp = a.m_iHitFlash = 0;
        memset(a.m_dwMoveClock, 0, sizeof a.m_dwMoveClock);
        a.m_iEmotion = 0;
        memset(a.m_iEmotionFrame, 0, sizeof a.m_iEmotionFrame);
        memset(a.m_iEmotionTick, 0, sizeof a.m_iEmotionTick);
        a.m_iSpeechTime = 0;
        a.m_fFade = static_cast<float>(a.m_dwTint >> 24) / 255.0f;
        memset(a.m_szSpeech, 0, sizeof a.m_szSpeech);
    }
    return 1;
}

DWORD ChatIn(const BYTE* p, int) {
    char name[kActorNameBytes];
    NameCopy(name, p + 4);
    const int len = std::min<int>(WireU16(p + 22), kChatTextBytes - 1);
    char text[kChatTextBytes] = {};
    memcpy(text, p + 24, static_cast<size_t>(len));
    pfnChatMessageShow(p[0], WireU16(p + 20), name, text);
    return 1;
}

DWORD ActorsMoveIn(const BYTE* p, int) {
    const DWORD n = WireU32(p);
    const DWORD now = timeGetTime();
    for (DWORD i = 0; i < n; ++i) {
        const BYTE* e = p + 4 + 8 * i;
        const int slot = LiveSlot(WireU16(e));
        if (!slot) continue;
        ActorRecord& a = *ActorAt(slot);
        MoveStart(a, WireU16(e + 2), WireU16(e + 4), WireU16(e + 6), now);
        a.m_bRefreshZ = 1;
    }
    return 1;
}

DWORD ActorsMoveModeIn(const BYTE* p, int) {
    const DWORD n = WireU32(p);
    const DWORD now = timeGetTime();
    for (DWORD i = 0; i < n; ++i) {
        const BYTE* e = p + 4 + 12 * i;
        const int slot = LiveSlot(WireU16(e));
        if (!slot) continue;
        ActorRecord& a = *ActorAt(slot);
        const float x = WireU16(e + 2), z = WireU16(e + 4);
        const float facing = ActorFacingFromWire(WireU16(e + 6));
        if (WireU32(e + 8) != 1) {
            MoveStop(a);
            a.m_fAngle = facing;
            continue;
        }
        const float d = std::hypot(x - a.m_fX, z - a.m_fY);
        if (!(d > kStopDistance)) {
            MoveStop(a);
            continue;
        }
        MoveStart(a, std::clamp(d, kMoveModeTimeMin, kMoveModeTimeMax), x, z, now);
        a.m_fAngle = facing;
        a.m_bRefreshZ = 1;
    }
    return 1;
}

DWORD ActorPlaceIn(const BYTE* p, int) {
    const int slot = LiveSlot(WireU16(p));
    if (!slot) return 1;
    ActorRecord& a = *ActorAt(slot);
    a.m_fX = a.m_fMoveToX = WireU16(p + 2);
    a.m_fY = a.m_fMoveToY = WireU16(p + 4);
    a.m_fAngle = ActorFacingFromWire(WireU16(p + 6));
    a.m_bRefreshZ = 1;
    if (slot == wOwnActorSlot) {
        GroundSet(a);
        vCameraTarget = D3DXVECTOR3(a.m_fX, a.m_fY, a.m_fZ);
        if (vCameraChaseVel.z == 0.0f) vCameraChaseVel.z = kChaseStart;
        bCameraChase = 1;
    }
    return 1;
}

DWORD MapChangeIn(const BYTE* p, int) {
    const DWORD map = WireU32(p);
    if (map > kOwnMapMax) return 1; // no such map: the character stays where it is
    GameFrameRender();
    SnapshotCapture();
    iMapNumber = static_cast<int>(map);
    // Only a character that stands in the world is kept: a second change while the first
    // still loads keeps the record the first one saved.
    if (OwnActor()) {
        OwnActorSave();
    } else {
        wOwnActorId = kNoActorId;
        wOwnActorSlot = kActorNone;
    }
    MusicStop();
    iLastCombatTime = timeGetTime();
    iClientPhase = PHASE_LOADING;
    iClientState = STATE_MAPCHANGE_LOAD;
    fLoadPercent = fLoadTarget = 0.0f;
    for (DWORD& part : aWorldPartState)
        part = WORLD_PART_NONE;
    dwLastSendTime = dwTickTime;
    return 1;
}

DWORD ActorTeamIn(const BYTE* p, int) {
    const int slot = LiveSlot(WireU16(p));
    if (slot) ActorAt(slot)->m_iTeam = WireU16(p + 2);
    return 1;
}
