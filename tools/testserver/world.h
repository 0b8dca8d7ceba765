// The test server's side of play: the in-game messages it sends inside GM_GAME_DATA, the
// requests of play it takes apart by class and sub-code, and the demo world it keeps for every
// connection, deterministic from a seed.
#pragma once

#include "tools/testserver/server.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace testserver {

class ChatHeard; // tools/testserver/chat.h

// ---- The in-game batch -----------------------------------------------------------------
constexpr uint32_t kGameData = 51; // the lobby message whose body is the batch
// One top-level message holding the in-game messages back to back.
std::string Batch(const std::string& messages);

// The in-game codes the server sends (payload sizes beside them, behind the u32 code).
enum : uint32_t {
    kSmPing = 0,               // 0
    kSmPong = 1,               // 0
    kSmPing2 = 200,            // 0
    kSmPong2 = 201,            // 0
    kSmEnterWorld = 210,       // 192
    kSmReenterWorld = 211,     // 132
    kSmPlayerAppear = 212,     // 56
    kSmNpcAppear = 213,        // 28
    kSmMonsterAppear = 214,    // 48
    kSmActorsLeave = 215,      // 4 + 2n
    kSmChat = 220,             // 24 + len
    kSmActorsMove = 221,       // 4 + 8n
    kSmActorsMoveMode = 222,   // 4 + 12n
    kSmActorPlace = 223,       // 8
    kSmMapChange = 224,        // 4
    kSmCombatMark = 202,       // 0
    kSmActorEffect = 230,      // 4
    kSmGroundEffect = 231,     // 12
    kSmHitEffect = 232,        // 12
    kSmAttack = 233,           // 12
    kSmActorMotions = 234,     // 4 + 4n
    kSmTargetClear = 235,      // 0
    kSmCastBegin = 236,        // 16
    kSmSkillEffect = 237,      // 12 + 4n, n a u8 at offset 5
    kSmCastCancel = 238,       // 4
    kSmActorEmotion = 239,     // 4
    kSmSystemSound = 240,      // 0
    kSmActorLooks = 241,       // 8
    kSmActorDeath = 242,       // 4
    kSmActorsHp = 254,         // 4 + 8n
    kSmGroundItemAppear = 280, // 28
    kSmGroundItemsLeave = 281, // 4 + 2n
    kSmRangedAttack = 284,     // 16 + 4n, n a u16 at offset 2
    kSmSkillList = 246,        // 4 + 8n
    kSmEquipment = 265,        // 4 + 12n
    kSmInventory = 266,        // 4 + 12n
    kSmActorTeam = 317,        // 4
};

// One in-game message of a batch: its code and its payload.
struct InGameMessage {
    uint32_t code;
    std::string payload;
};
// The messages of a batch (a whole GM_GAME_DATA message), split by the sizes of the codes
// above; a code not listed, or a message the batch cuts short, ends the list with the rest of
// the batch as its payload.
std::vector<InGameMessage> BatchSplit(const std::string& batch);

struct MapPoint {
    unsigned column = 0, row = 0;
    uint32_t value = 0;
    unsigned value2 = 0, value3 = 0;
};

struct EnterWorld {
    unsigned id = 1000;
    unsigned team = 0;
    std::string name; // the 16-byte field as given (a test may fill it without a NUL)
    unsigned dead = 0;
    unsigned ownValue = 5;
    unsigned capacity = 20;
    uint32_t expNext = 1000;
    unsigned gauge[6] = {120, 150, 60, 80, 90, 100}; // HP, maximum, MP, maximum, ST, maximum
    unsigned statA[4] = {12, 10, 8, 9};
    unsigned statB[4] = {3, 2, 1, 4};
    unsigned speed = 100;
    unsigned attr[7] = {400, 20, 7, 30, 9, 800, 900};
    unsigned look[6] = {1, 0, 3, 0, 0, 1}; // head, head colour, body, part 3, helmet, weapon
    unsigned map = 10;
    unsigned x = 128, z = 126;
    std::vector<MapPoint> points; // at most 10 are sent; count as given by pointCount
    int pointCount = -1;          // -1: the number of points
};
std::string EnterWorldMessage(const EnterWorld& e);

struct ReenterWorld {
    unsigned id = 1000;
    unsigned hp = 120;
    unsigned x = 128, z = 126;
    unsigned dead = 0;
    unsigned map = 1;
    std::vector<MapPoint> points;
};
std::string ReenterWorldMessage(const ReenterWorld& r);

struct PlayerAppear {
    unsigned id = 500;
    unsigned dead = 0;
    unsigned team = 0;
    std::string name = "Wanderer"; // the 16-byte field as given
    unsigned x = 122, z = 122;
    unsigned facing = 0; // hundredths of a radian
    unsigned moveTime = 0, toX = 122, toZ = 122;
    unsigned type = 0, speed = 100;
    unsigned sex = 2, body = 0, job = 1, level = 7;
    unsigned hp = 80, hpMax = 100;
    unsigned look[6] = {11, 2, 7, 0, 1, 1};
    unsigned status = 0, status2 = 0;
};
std::string PlayerAppearMessage(const PlayerAppear& a);

struct NpcAppear {
    unsigned id = 2001;
    std::string name = "Keeper";
    unsigned x = 124, z = 134;
    unsigned facing = 0;
    unsigned model = 0;
};
std::string NpcAppearMessage(const NpcAppear& n);

struct MonsterAppear {
    unsigned id = 3001;
    unsigned model = 0, level = 3, dead = 0;
    std::string name = "Rabbit";
    unsigned x = 126, z = 130;
    unsigned facing = 0;
    unsigned moveTime = 0, toX = 126, toZ = 130;
    unsigned type = 5, speed = 100;
    unsigned hp = 40, hpMax = 40;
    unsigned status = 0, status2 = 0;
};
std::string MonsterAppearMessage(const MonsterAppear& m);

// n ids (countOverride >= 0 sends that count in place of the number of ids).
std::string ActorsLeaveMessage(const std::vector<unsigned>& ids, int64_t countOverride = -1);
// The text's length is its size unless lenOverride >= 0.
std::string ChatMessage(unsigned kind, const std::string& name, unsigned speaker,
                        const std::string& text, int lenOverride = -1);
struct Move {
    unsigned id, time, x, z; // time in 100 ms units
};
std::string ActorsMoveMessage(const std::vector<Move>& moves);
struct MoveMode {
    unsigned id, x, z, facing;
    uint32_t mode; // 1 move, anything else stop and face
};
std::string ActorsMoveModeMessage(const std::vector<MoveMode>& moves);
std::string ActorPlaceMessage(unsigned id, unsigned x, unsigned z, unsigned facing);
std::string MapChangeMessage(uint32_t map);
std::string ActorTeamMessage(unsigned id, unsigned team);

struct LearnedSkill {
    unsigned skill, cost, level, flags;
};
std::string SkillListMessage(const std::vector<LearnedSkill>& skills, int64_t countOverride = -1);
struct ItemEntry {
    unsigned slot, item, icon, kind, grade, count;
};
std::string EquipmentMessage(const std::vector<ItemEntry>& items, unsigned flag = 0);
std::string InventoryMessage(const std::vector<ItemEntry>& items, unsigned flag = 0);

// ---- Combat, skills and effects ----------------------------------------------------------
std::string CombatMarkMessage();
std::string ActorEffectMessage(unsigned id, unsigned kind);
std::string GroundEffectMessage(uint32_t kind, float x, float y);
struct HitEffect {
    unsigned kind = 2, bits = 0, id = 0, attacker = 0, value = 0;
};
std::string HitEffectMessage(const HitEffect& h);
struct Attack {
    unsigned attacker = 0, target = 0;
    unsigned mode = 0;   // 0 a blow, 1 with a burst, 2 lands 15 ticks later
    unsigned result = 1; // 0 miss, 1 hit, 2 second kind, 3 gold
    unsigned flags = 0;  // hit-effect bits
    unsigned value = 0;  // the number shown
};
std::string AttackMessage(const Attack& a);
struct Motion {
    unsigned id, motion;
};
std::string ActorMotionsMessage(const std::vector<Motion>& motions, int64_t countOverride = -1);
std::string TargetClearMessage();
struct CastBegin {
    unsigned caster = 0, area = 0;
    unsigned kind = 5;   // 5 on itself, 2 or 3 on an actor, 7 on a ground point
    unsigned colour = 0; // the colour class 0..11
    unsigned target = 0, x = 0, y = 0;
    unsigned progress = 0, duration = 5; // 100 ms units
};
std::string CastBeginMessage(const CastBegin& c);
struct TargetValue {
    unsigned id, value;
};
struct SkillEffect {
    unsigned caster = 0, skill = 1, level = 1, x = 0, y = 0, radius = 0;
    std::vector<TargetValue> targets;
    int countOverride = -1; // sent in place of the number of targets (0..255)
};
std::string SkillEffectMessage(const SkillEffect& e);
std::string CastCancelMessage(unsigned caster);
std::string ActorEmotionMessage(unsigned id, unsigned emotion);
std::string SystemSoundMessage();
std::string ActorLooksMessage(unsigned id, const unsigned look[6]);
std::string ActorDeathMessage(unsigned id, unsigned flag); // 1 dead, anything else alive
struct RangedAttack {
    unsigned shooter = 0;
    unsigned icon = 0; // 0 an arrow, otherwise a thrown item
    unsigned hitKind = 1, showHits = 1, fxFlags = 0, itemIcon = 0, size = 1;
    std::vector<TargetValue> targets;
    int countOverride = -1; // sent in place of the number of targets
};
std::string RangedAttackMessage(const RangedAttack& r);
struct ActorHp {
    unsigned id, hp, hpMax;
};
std::string ActorsHpMessage(const std::vector<ActorHp>& entries);

// ---- Items on the ground -------------------------------------------------------------------
struct GroundItem {
    unsigned id = 0;       // 0..499
    unsigned drop = 1;     // 1: it falls from above
    unsigned x = 0, y = 0; // tenths of a map unit
    unsigned item = 0, icon = 0, count = 1, grade = 0;
    std::string name; // the 12-byte field as given (a test may fill it without a NUL)
};
std::string GroundItemAppearMessage(const GroundItem& g);
// n ids (countOverride >= 0 sends that count in place of the number of ids).
std::string GroundItemsLeaveMessage(const std::vector<unsigned>& ids, int64_t countOverride = -1);
// The variants of a message for the client's checks: cut short by bytes (it no longer fits
// the batch), or with bytes appended (read as what follows it).
std::string MessageCut(const std::string& message, size_t bytes);
std::string MessageGrown(const std::string& message, const std::string& extra);

// ---- Requests of play ------------------------------------------------------------------------
// Every request of play: u32 50 (the class), u32 sub-code 100 to 150, then its body.
constexpr uint32_t kGameRequestClass = 50;
enum : uint32_t {
    kCmChat = 100,     // 12 + len: u16 own id, u16 len, the text
    kCmWalk = 101,     // 16: u16 own id, u16 cell x, u16 cell z, 2 bytes padding
    kCmAttack = 102,   // 12: u16 own id, u16 target id
    kCmPickUp = 103,   // 12: u16 own id, u16 ground-item id
    kCmUseItem = 108,  // 12: u16 own id, u16 inventory slot
    kCmUseSkill = 112, // 20: own id, target kind, u8 level, u8 skill, target id, cell x, z
    kCmTurn = 132,     // 12: u16 own id, u16 facing x 1000
    kCmRevive = 133,   // 8
    kCmEmote = 115,    // 12: u16 own id, u16 emote
};
// The size of the request of play at the front of plain: its fixed size, or the size its
// length or count gives; 0 while too few bytes have come to tell; SIZE_MAX for a sub-code the
// client never sends.
size_t GameRequestSize(const std::string& plain);
// What breaks the layout of a request of play ("" when it is sound): its sub-code, its size,
// its padding, and the fields the client is to keep within their tables (an inventory or a
// learned-skill slot below 30, a stat 1 to 4, an emote below 25, a target kind the skill
// request knows, the ground's target id 9999 and a shop row's slot and price).
std::string GameRequestProblem(const Request& r);
// Whether the request carries the own id (u16 at offset 8, or u32 for sub-codes 109 and 146).
bool GameRequestNamesOwnId(uint32_t sub);

// ---- The demo world ------------------------------------------------------------------------
// Batches that break the rules, for the client's tests.
enum class Malformed {
    kNone,
    kShortPayload,     // the world's first batch ends with an NPC cut one byte short
    kUnknownMidBatch,  // an unknown code after the first NPC of the world's first batch
    kGatedWrongState,  // a move (play only) between the entry and the other parts
    kCountOverflow,    // a leave whose count runs the payload far past the batch
    kNameUnterminated, // the other player's 16-byte name without a NUL
};

struct WorldScript {
    GameScript game;           // the lobby; the demo's slots when it names none
    uint32_t seed = 1;         // the whole world follows from it
    int stepMs = 500;          // a world step this often; 0: only steps the test pushes
    bool partsTogether = true; // all four world parts in answer to the first
    int mapChangeEvery = 0;    // world steps between pushed map changes; 0 never
    Malformed malformed = Malformed::kNone;
    std::shared_ptr<ChatHeard> heard; // when given, every chat line the world hears
};
// The game server with a world: the lobby of GameScenario, then for the chosen character the
// entry with its name, looks and map, its skills, equipment and inventory; after the world
// data is complete NPCs standing on the map's centre square, monsters wandering over open
// cells round it, another player walking a loop and speaking now and then, monsters that leave
// and come back; walks answered by moving the own character over walkable cells; a map change
// (WorldCommand("map N"), or every mapChangeEvery steps) answered at the ready request with the
// re-entry; pings answered inside batches and pings of its own among the steps.
Scenario WorldScenario(const WorldScript& script);

// Actions for TestServer::Push: one world step for the newest client, and a command to its
// world ("map N": the map change to map N; "map": to the other demo map).
Action WorldStep();
Action WorldCommand(const std::string& command);

// The ids and places of the demo world (the same on every connection).
constexpr unsigned kDemoOwnIdBase = 1000; // + the chosen slot
constexpr unsigned kDemoOtherPlayerId = 500;
constexpr unsigned kDemoNpcIds[3] = {2001, 2002, 2003};
constexpr unsigned kDemoMonsterIds[4] = {3001, 3002, 3003, 3004};
// The last of them is an archer: struck, it shoots arrows back rather than blows.
constexpr unsigned kDemoArcherId = kDemoMonsterIds[3];
// What a slain monster leaves on the ground (one item each), and how near the own character
// must stand to pick one up.
constexpr unsigned kDemoDropItems[4] = {3, 1, 2, 4};     // item ids (and icons) by monster
constexpr unsigned kDemoPickUpReach = 3;                 // map units
constexpr unsigned kDemoGroundItemsMax = 16;             // the oldest leaves beyond these
constexpr unsigned kDemoStartX = 128, kDemoStartZ = 126; // where the own character enters
// Whether a character may stand on the cell of a demo map: inside the map and no wall or fence.
bool DemoCellOpen(unsigned map, int column, int row);
// The last open cell on the straight way from (x, z) to (toX, toZ), stopping before the first
// cell that is not open; (x, z) itself when the first step is blocked.
void DemoWalkTarget(unsigned map, int x, int z, int toX, int toZ, int* outX, int* outZ);

} // namespace testserver
