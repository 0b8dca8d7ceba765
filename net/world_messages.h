// Inside the network subsystem: the in-game batch. Everything the game server says while the
// client enters a map and plays is a run of messages, each a u32 code and a payload whose size
// the code fixes or a count or length inside the payload gives. This header holds the code
// table and the handlers it dispatches to.
#pragma once

#include "platform/win.h"

// The in-game message codes (server to client).
enum : DWORD {
    SM_PING = 0,
    SM_PONG = 1,
    SM_NOP_51 = 51,
    SM_PING2 = 200,
    SM_PONG2 = 201,
    SM_COMBAT_MARK = 202,
    SM_ENTER_WORLD = 210,
    SM_REENTER_WORLD = 211,
    SM_PLAYER_APPEAR = 212,
    SM_NPC_APPEAR = 213,
    SM_MONSTER_APPEAR = 214,
    SM_ACTORS_LEAVE = 215,
    SM_CHAT = 220,
    SM_ACTORS_MOVE = 221,
    SM_ACTORS_MOVE_MODE = 222,
    SM_ACTOR_PLACE = 223,
    SM_MAP_CHANGE = 224,
    SM_ACTOR_EFFECT = 230,
    SM_GROUND_EFFECT = 231,
    SM_HIT_EFFECT = 232,
    SM_ATTACK = 233,
    SM_ACTOR_MOTIONS = 234,
    SM_TARGET_CLEAR = 235,
    SM_CAST_BEGIN = 236,
    SM_SKILL_EFFECT = 237,
    SM_CAST_CANCEL = 238,
    SM_ACTOR_EMOTION = 239,
    SM_SYSTEM_SOUND = 240,
    SM_ACTOR_LOOKS = 241,
    SM_ACTOR_DEATH = 242,
    SM_OWN_STATS = 243,
    SM_OWN_POINTS = 244,
    SM_OWN_ATTRIBUTES = 245,
    SM_SKILL_LIST = 246,
    SM_SKILL_CAPACITY = 247,
    SM_ACTOR_LEVEL = 248,
    SM_OWN_EXP = 249,
    SM_OWN_EXP_NEXT = 250,
    SM_OWN_MONEY = 251,
    SM_OWN_VALUE = 252,
    SM_ACTOR_FLAGS = 253,
    SM_ACTORS_HP = 254,
    SM_OWN_MP = 255,
    SM_OWN_ST = 256,
    SM_ACTOR_SECOND_NAME = 257,
    SM_ACTOR_GUILD = 258,
    SM_ACTOR_ALLIANCE = 259,
    SM_EQUIPMENT = 265,
    SM_INVENTORY = 266,
    SM_AMMO_COUNT = 267,
    SM_BANK_OPEN = 270,
    SM_BANK_CLOSE = 271,
    SM_BANK_ITEMS = 272,
    SM_COMPOSITE_OPEN = 275,
    SM_COMPOSITE_REPORT = 276,
    SM_GROUND_ITEM_APPEAR = 280,
    SM_GROUND_ITEMS_LEAVE = 281,
    SM_ITEM_DESC = 282,
    SM_RANGED_ATTACK = 284,
    SM_STORE_MENU = 290,
    SM_SHOP_BUY_LIST = 291,
    SM_SHOP_SELL_LIST = 292,
    SM_PERSONAL_SHOP_LIST = 293,
    SM_NOP_300 = 300,
    SM_NOP_301 = 301,
    SM_NPC_MESSAGE = 302,
    SM_NPC_CHOICE = 303,
    SM_ASK_GUILD_NAME = 304,
    SM_PARTY_INFO = 310,
    SM_PARTY_INVITE = 311,
    SM_PARTY_INVITE_WITHDRAWN = 312,
    SM_PARTY_FORMED = 313,
    SM_PARTY_POSITIONS = 314,
    SM_PTBATTLE_INVITE = 315,
    SM_PTBATTLE_INVITE_WITHDRAWN = 316,
    SM_ACTOR_TEAM = 317,
    SM_TRADE_WINDOWS_CLOSE = 320,
    SM_TRADE_INVITE = 321,
    SM_TRADE_INVITE_WITHDRAWN = 322,
    SM_TRADE_OPEN = 323,
    SM_TRADE_CLOSE = 324,
    SM_TRADE_OFFER = 325,
    SM_FRIEND_LIST = 330,
    SM_GUILD_INFO = 335,
    SM_GUILD_INVITE = 336,
    SM_GUILD_INVITE_WITHDRAWN = 337,
};
constexpr DWORD kWorldCodeMax = 337; // any code above ends the batch

// Which client state a message needs before it is looked at.
enum WorldGate : BYTE {
    GATE_ANY,  // none
    GATE_PLAY, // STATE_PLAY (50)
    GATE_SELF, // the handler checks the state and the length itself (its failures differ)
};

// A handler gets the payload and its size (for GATE_SELF the bytes left in the batch) and
// returns 1 to go on with the batch, 0 when the message failed and the batch ends.
using WorldHandler = DWORD (*)(const BYTE* payload, int len);

// One code of the table. The payload is base bytes plus, when countBytes is not 0, unit bytes
// for each of the n counted entries (or text bytes), n read as a u8, u16 or u32 at countAt. A
// count above countMax (when not 0) or below countMin fails the batch. A code without a
// handler is passed over by its size: its messages are told elsewhere.
struct WorldMessageRule {
    WORD code;
    WORD base;
    BYTE countAt;
    BYTE countBytes;
    WORD unit;
    WorldGate gate;
    DWORD countMin, countMax;
    WorldHandler handler;
};
// The rule of a code, or null for a code outside the table (which ends the batch).
const WorldMessageRule* WorldMessageRuleFind(DWORD code);
// The payload size of a message under its rule, or -1 when the count cannot be read from the
// bytes that are there. Computed in 64 bits: a count from the wire may claim anything.
long long WorldMessageSize(const WorldMessageRule& rule, const BYTE* payload, int avail);

// ---- Handlers (net/world_actor_messages.cpp) -------------------------------------------------
DWORD EnterWorldIn(const BYTE* p, int avail);
DWORD ReenterWorldIn(const BYTE* p, int avail);
DWORD PlayerAppearIn(const BYTE* p, int len);
DWORD NpcAppearIn(const BYTE* p, int len);
DWORD MonsterAppearIn(const BYTE* p, int len);
DWORD ActorsLeaveIn(const BYTE* p, int len);
DWORD ChatIn(const BYTE* p, int len);
DWORD ActorsMoveIn(const BYTE* p, int len);
DWORD ActorsMoveModeIn(const BYTE* p, int len);
DWORD ActorPlaceIn(const BYTE* p, int len);
DWORD MapChangeIn(const BYTE* p, int len);
DWORD ActorTeamIn(const BYTE* p, int len);

// ---- Handlers (net/world_part_messages.cpp) --------------------------------------------------
DWORD SkillListIn(const BYTE* p, int len);
DWORD EquipmentIn(const BYTE* p, int len);
DWORD InventoryIn(const BYTE* p, int len);

// ---- Handlers (net/world_ground_items.cpp) ---------------------------------------------------
DWORD GroundItemAppearIn(const BYTE* p, int len);
DWORD GroundItemsLeaveIn(const BYTE* p, int len);

// ---- Handlers (net/world_combat_messages.cpp) ------------------------------------------------
DWORD CombatMarkIn(const BYTE* p, int len);
DWORD ActorEffectIn(const BYTE* p, int len);
DWORD GroundEffectIn(const BYTE* p, int len);
DWORD HitEffectIn(const BYTE* p, int len);
DWORD AttackIn(const BYTE* p, int len);
DWORD ActorMotionsIn(const BYTE* p, int len);
DWORD TargetClearIn(const BYTE* p, int len);
DWORD CastBeginIn(const BYTE* p, int len);
DWORD SkillEffectIn(const BYTE* p, int len);
DWORD CastCancelIn(const BYTE* p, int len);
DWORD ActorEmotionIn(const BYTE* p, int len);
DWORD SystemSoundIn(const BYTE* p, int len);
DWORD ActorLooksIn(const BYTE* p, int len);
DWORD ActorDeathIn(const BYTE* p, int len);
DWORD RangedAttackIn(const BYTE* p, int len);

// Where the combat messages and the request builders hand the effects and sounds they start:
// the particle system, the sound player, the hit effects, the skill effects and the
// projectiles. A test may point them at recorders of its own.
struct EmitterDesc;
struct ProjectileDesc;
struct D3DXVECTOR3;
struct NetWorldCalls {
    void (*m_pEmit)(const EmitterDesc* desc);
    void (*m_pSoundPlay)(int id, DWORD loop);
    void (*m_pHitEffectShow)(WORD slot, WORD kind, WORD value);
    void (*m_pSkillEffectStart)(WORD caster, WORD skill, WORD level, WORD x, WORD y, WORD radius,
                                WORD count, const WORD* ids, const WORD* values);
    void (*m_pLogOutEffectStart)(float x, float y, float z);
    void (*m_pProjectileLaunch)(const D3DXVECTOR3& from, const D3DXVECTOR3& to, WORD delay,
                                const ProjectileDesc& desc, WORD count, const WORD* ids,
                                const WORD* values);
};
extern NetWorldCalls stNetWorldCalls;
extern const NetWorldCalls kNetWorldCallsGame; // the game's own calls

// ---- Shared by the handlers ----------------------------------------------------------------
struct ActorRecord;
WORD WireU16(const BYTE* p);
DWORD WireU32(const BYTE* p);
// The gauges of the heads-up display from the own record: HP, MP and ST percent of their
// maxima, experience of the next level's (0 when either is 0), each trailing value equal to
// its gauge.
void OwnGaugesSet(const ActorRecord& own);
