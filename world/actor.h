// The actor table: every character, non-player character and monster on the current map is
// one ActorRecord in pActorTable (400 slots, slot 0 never used), found by its server id
// through the id-to-slot map pActorSlotMap. This header is the one place the record is laid
// out; everything that reads or writes actors includes it.
#pragma once

#include "engine/vertex.h"
#include "platform/d3dx.h"
#include "platform/win.h"
#include "shell/gameinit.h"

#include <cmath>
#include <cstdint>
#include <type_traits>

constexpr int kActorSlots = 400;    // slots 1..399 hold actors
constexpr int kActorIds = 4800;     // ids 0..4799 have a map entry
constexpr WORD kActorNone = 9999;   // "no slot" of every look-up
constexpr WORD kNoActorId = 0xFFFF; // wOwnActorId while there is no own actor
constexpr int kActorLayers = 8;
constexpr int kEmotionTracks = 4;
constexpr int kHitQueueEntries = 12;
constexpr int kActorNameBytes = 16;
constexpr int kGuildNameBytes = 24;
constexpr int kSpeechBytes = 256;

// m_iKind.
enum : int32_t { ACTOR_PLAYER = 1, ACTOR_NPC = 2, ACTOR_MONSTER = 3 };

// Status-effect bits of m_wStatus. The tints themselves are aStatusTint (world.h), by bit
// number.
enum : WORD {
    STATUS_GREEN = 0x0001,        // green tint
    STATUS_GREY = 0x0002,         // grey tint
    STATUS_HELD = 0x0004,         // held in the hurt motion every frame
    STATUS_HELD_FLICKER = 0x0008, // held; blue tint on a random half of the frames
    STATUS_HELD_OUTLINE = 0x0010, // held; pale blue tint and the outline quad
    STATUS_YELLOW = 0x0020,       // yellow tint
    STATUS_ROSE = 0x0040,         // rose tint
    STATUS_VIOLET = 0x0080,       // violet tint
    STATUS_FADED = 0x0200,        // drawn at 30 percent; cannot be picked
    STATUS_GHOST = 0x0400,        // drawn at 25 percent; cannot be picked
    STATUS_TRANSLUCENT = 0x8000,  // drawn at 25 percent; can be picked
};
constexpr WORD kStatusHeldMask = STATUS_HELD | STATUS_HELD_FLICKER | STATUS_HELD_OUTLINE;
constexpr WORD kStatusUnpickableMask = STATUS_FADED | STATUS_GHOST;
// Bits of m_wStatus2.
enum : WORD {
    STATUS2_SPARKLES = 0x01,   // trail sparkles
    STATUS2_AFTERIMAGE = 0x02, // afterimages
    STATUS2_SHOP = 0x10,       // a personal shop is open (the player appear message's bit)
};

// One hit waiting for the attacker's hit frame.
struct HitQueueEntry {
    int32_t m_iDue; // ticks until the hit lands; 0: the entry is free
    WORD m_wMode;   // attack mode as the attack message gave it (stored only)
    WORD m_wResult; // 0 miss, 1 hit, 2 second kind of hit, 3 hit with a gold burst
    WORD m_wFlags;  // hit-effect bits 0x01 to 0x10
    WORD m_wValue;  // damage shown; 0 shows the no-damage marker
};
static_assert(sizeof(HitQueueEntry) == 12);

// One actor. Cleared to zero as a whole when a slot is taken or freed, so every field reads
// as "nothing" at zero. Millisecond clocks are u32 timeGetTime values compared by
// difference, so that they survive the wrap of the clock.
struct ActorRecord {
    int32_t m_bUsed;     // 1: the slot holds an actor
    int32_t m_bPresent;  // 1: on the map; 0: leaving or an afterimage, drawn while it fades
    int32_t m_bRefreshZ; // 1: the ground height is recomputed on the next update
    int32_t m_bShopOpen;
    uint32_t m_iId;  // server id 0..4799
    int32_t m_iType; // monster type (kind 3) or NPC model (kind 2)
    int32_t m_iKind; // ACTOR_PLAYER, ACTOR_NPC or ACTOR_MONSTER
    int32_t m_iSex;  // 1 male, 2 female
    int32_t m_iRace; // body type 0..4
    int32_t m_iJob;  // 0..6
    int32_t m_iLevel;
    uint32_t m_iExp;
    uint32_t m_iExpNext;
    uint32_t m_iGuildId;
    char m_szGuildName[kGuildNameBytes];
    uint32_t m_iAllianceId;
    char m_szAllianceName[kGuildNameBytes];
    int32_t m_iTeam; // 0..3
    char m_szName[kActorNameBytes];
    char m_szSubName[kActorNameBytes];
    int32_t m_iMap;  // 0..33 (own character)
    float m_fX;      // map position, first ground axis
    float m_fY;      // second ground axis (the wire's z)
    float m_fZ;      // height of the ground under the actor
    int32_t m_iDir8; // facing relative to the camera, 0..7
    int32_t m_iDir4; // the same in 4 sectors, 0..3
    float m_fAngle;  // facing in radians
    float m_fMoveToX, m_fMoveToY;
    float m_fStepX, m_fStepY;            // distance per 100 ms
    float m_fMoveTime;                   // 100 ms units; 0: not moving
    int32_t m_iMotion;                   // 0..29
    float m_fMotionTime;                 // ticks since the motion started
    float m_fFrame[kActorLayers];        // step 0..19 of each layer
    float m_fFrameTick[kActorLayers];    // ticks in the current step
    float m_fAnimSpeed;                  // ticks added per frame to attack motions
    int32_t m_iBuiltFrame[kActorLayers]; // step last handed to SpriteQuadBuild; 9999 rebuilds
    int32_t m_iHp, m_iHpMax;
    int32_t m_iMp, m_iMpMax;
    int32_t m_iSt, m_iStMax;
    int32_t m_iSpeed;      // action speed in percent
    D3DXVECTOR3 m_vPos;    // world position used for drawing
    D3DXVECTOR3 m_vCenter; // centre of the main layer's quad
    D3DXVECTOR3 m_vHead;   // overhead anchor
    D3DXVECTOR3 m_vFoot;   // foot anchor
    int32_t m_iSpeechTime; // frames left for the speech balloon
    int32_t m_iSpeechLen;
    int32_t m_iSpeechLines;
    int32_t m_iHitTimer; // ticks
    int32_t m_bShowHp;
    int32_t m_bDead;
    int32_t m_iGroundShade;
    float m_fShade;         // brightness 0..1
    float m_fFade;          // alpha 0..1
    int32_t m_iHitFlash;    // frames of red flash left
    DWORD m_dwMoveClock[3]; // the move clock in milliseconds: start, now, last step
    float m_fCastTotal;     // cast duration, 100 ms units
    float m_fCastDone;      // cast progress, 100 ms units; above 0 while casting
    int32_t m_iCastKind;    // 2 or 3 an actor, 5 the caster, 7 a ground point; 0 none
    int32_t m_iCastTarget;  // target slot; 9999 none
    int32_t m_iCastSkill;   // colour class 0..11
    D3DXVECTOR3 m_vCastPoint;
    float m_fCastSize;
    DWORD m_dwCastClock[3]; // the cast clock in milliseconds: start, last step, now
    WORD m_wStatus;         // STATUS_ bits
    WORD m_wStatus2;        // STATUS2_ bits
    int32_t m_iEmotion;     // 1..24; 0 none
    int32_t m_iEmotionFrame[kEmotionTracks];
    int32_t m_iEmotionTick[kEmotionTracks];
    char m_szSpeech[kSpeechBytes];
    int32_t m_iMainLayer;
    DWORD m_dwTint; // ARGB applied to the layer quads
    SpriteVertex m_ShadowQuad[4];
    int32_t m_bOutline;
    SpriteVertex m_OutlineQuad[4];
    int32_t m_bEmotionQuadOn[kEmotionTracks];
    SpriteVertex m_EmotionQuad[kEmotionTracks][4];
    int32_t m_bLayerOn[kActorLayers];
    int32_t m_bLayerAdd[kActorLayers];
    SpriteVertex m_LayerQuad[kActorLayers][4];
    int32_t m_iLayerPart[kActorLayers];
    HitQueueEntry m_aHitQueue[kHitQueueEntries];
    // The six appearance parts, in the order SM_ACTOR_LOOKS writes them. Every reader goes
    // through the checked accessors of world/sprite_set.h: a value outside its table draws
    // nothing.
    int32_t m_iHead;      // part 0: head 0..99
    int32_t m_iHeadColor; // part 1
    int32_t m_iBody;      // part 2: body set 1..31
    int32_t m_iPart3;     // part 3 (stored, not drawn)
    int32_t m_iHelmet;    // part 4
    int32_t m_iWeapon;    // part 5: weapon class 0..9
};
// The table's stride is fixed by the work table; fields added later must still fit, so the
// record stays below it with room to spare. Copies are plain memory copies.
constexpr size_t kActorRecordBytes = kActorTableBytes / kActorSlots;
static_assert(kActorRecordBytes == 4268);
static_assert(sizeof(ActorRecord) <= kActorRecordBytes, "ActorRecord outgrew the table's stride");
static_assert(std::is_trivially_copyable_v<ActorRecord>);

// A facing from the wire, given in hundredths of a radian (0 to 655.35), as one turn: every
// facing the server sends goes through here, so the facings the update quantises never lie
// more than one turn away from the camera's angle.
constexpr float kWireFacingTurn = 6.28319f;
inline float ActorFacingFromWire(WORD hundredths) {
    const float angle = std::fmod(static_cast<float>(hundredths) * 0.01f, kWireFacingTurn);
    return angle >= 0.0f && angle < kWireFacingTurn ? angle : 0.0f;
}

extern WORD wOwnActorSlot;          // 9999 while there is no own actor
extern WORD wOwnActorId;            // 0xFFFF while there is no own actor
extern ActorRecord stSavedOwnActor; // the own record kept from a map change to re-entry
extern WORD wSavedOwnActorId;       // the own id at the map change

// The own actor's record, or null while there is none (own slot 9999, or no table). Every
// reader of the own actor goes through this.
ActorRecord* OwnActor();
// The record in a slot 1..399, or null for slot 0, a slot outside the table or no table.
ActorRecord* ActorAt(int slot);

// The slot of the live actor with that id, or 9999: the id is below 4800, its map entry is
// a slot below 400, and that record is used, present and carries the id.
WORD ActorSlotFind(WORD id);
// The first slot from 1 upward that is not used, or 9999 when the table is full.
WORD ActorSlotFirstFree();
// The slot for an appearing actor: its live slot when the id is found, else the first free
// one; the record is cleared to zero and the id's map entry is set to the slot. 9999 (and
// nothing changed) when the table is full or the id is 4800 or more: such an actor could
// never be found again to leave, so it is not taken in.
WORD ActorSlotChoose(WORD id);
// Clears the whole table and the whole id map (map loading).
void ActorTableClear();

// One frame of a leaving actor: while its fade is above 0.05 it drops by 0.05 and its layer
// and shadow quads take the fade as their alpha (with the tint's colour); at 0.05 or less
// the record is cleared and the slot is free. Returns 1 when the slot was freed.
DWORD ActorFadeOutStep(ActorRecord* actor);

// Map change: the own record is copied into stSavedOwnActor (cleared first; it stays clear
// when there is no own actor), wSavedOwnActorId takes the own id, and the own id and slot
// become 0xFFFF and 9999.
void OwnActorSave();
// Re-entry with the server's id: wOwnActorId takes it; when it equals wSavedOwnActorId the
// saved record goes into the first free slot, which becomes the own slot, and the saved copy
// is cleared. A re-entry that arrives again after the copy was placed (the own values failed
// their check and the data was asked anew) finds that copy by its id instead of placing an
// empty record. Returns the own slot, or 9999 when nothing was placed.
WORD OwnActorRestore(WORD id);
