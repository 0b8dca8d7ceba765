// The test server's world: the in-game messages, and a small world per connection that the
// chosen character enters, walks and leaves by a map change.
#include "tools/testserver/world.h"

#include "tools/demodata/demo_maps.h"
#include "tools/demodata/demo_world.h"
#include "tools/testserver/chat.h"
#include "tools/testserver/game_account.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <numbers>

namespace testserver {

// ---- Messages ----------------------------------------------------------------------------
namespace {

// Width in bytes of the name field in the entry, the appearances and chat; BatchSplit's fixed
// sizes count on it, so a change here must be carried into them. Chat, for one, is 1 + 3 + 16 + 2
// + 2 = 24 bytes before its text.
constexpr size_t kNameField = 16;
// An entry carries this many point records whether or not they are filled. At 12 bytes each they
// take 120 bytes, which is most of the 132 that BatchSplit expects of a re-entry.
constexpr size_t kMapPointsSent = 10;

std::string PointBytes(const MapPoint& p) {
    return U16(p.column) + U16(p.row) + U32(p.value) + U16(p.value2) + U16(p.value3);
}

// The ten point records of an entry: the points given, then empty records.
std::string PointsBytes(const std::vector<MapPoint>& points) {
    // Points beyond the tenth are dropped and missing ones become default records, so the result
    // has the same length for any input and the message keeps its fixed size.
    std::string out;
    for (size_t i = 0; i < kMapPointsSent; ++i)
        out += PointBytes(i < points.size() ? points[i] : MapPoint{});
    return out;
}

// Limited to the records that PointsBytes really writes: twelve points give a count of 10, three
// give 3.
unsigned PointCount(const std::vector<MapPoint>& points) {
    return static_cast<unsigned>(std::min(points.size(), kMapPointsSent));
}

} // namespace

// Wraps in-game messages, already joined end to end, in one kGameData message. The inner messages
// carry no length of their own, so a reader has to know each code's size, as BatchSplit does.
std::string Batch(const std::string& messages) {
    return Msg(kGameData, messages);
}

std::string EnterWorldMessage(const EnterWorld& e) {
    std::string p = U16(e.id) + U16(e.team) + Text(e.name, kNameField);
    p += U8(e.dead) + U8(e.ownValue) + U8(e.capacity) + U8(0) + U32(e.expNext);
    for (unsigned g : e.gauge)
        p += U16(g);
    for (unsigned s : e.statA)
        p += U8(s);
    for (unsigned s : e.statB)
        p += U8(s);
    p += U16(e.speed);
    p += U16(e.attr[0]) + U8(e.attr[1]) + U8(e.attr[2]) + U8(e.attr[3]) + U8(e.attr[4]);
    p += U16(e.attr[5]) + U16(e.attr[6]);
    for (unsigned l : e.look)
        p += U8(l);
    // A pointCount of zero or more is told as it stands, even if it disagrees with the points
    // given; a negative one asks for the real count. Ten records follow either way, so the length
    // does not depend on it.
    const unsigned count =
        e.pointCount >= 0 ? static_cast<unsigned>(e.pointCount) : PointCount(e.points);
    p += U8(e.map) + U8(count) + U16(e.x) + U16(e.z) + PointsBytes(e.points);
    return Msg(kSmEnterWorld, p);
}

std::string ReenterWorldMessage(const ReenterWorld& r) {
    return Msg(kSmReenterWorld, U16(r.id) + U16(r.hp) + U16(r.x) + U16(r.z) + U16(r.dead) +
                                    U8(r.map) + U8(PointCount(r.points)) + PointsBytes(r.points));
}

std::string PlayerAppearMessage(const PlayerAppear& a) {
    std::string p = U16(a.id) + U8(a.dead) + U8(a.team) + Text(a.name, kNameField);
    p += U16(a.x) + U16(a.z) + U16(a.facing) + U16(a.moveTime) + U16(a.toX) + U16(a.toZ);
    p += U16(a.type) + U16(a.speed) + U8(a.sex) + U8(a.body) + U8(a.job) + U8(a.level);
    p += U16(a.hp) + U16(a.hpMax);
    for (unsigned l : a.look)
        p += U8(l);
    p += U16(0) + U16(a.status) + U16(a.status2);
    return Msg(kSmPlayerAppear, p);
}

std::string NpcAppearMessage(const NpcAppear& n) {
    return Msg(kSmNpcAppear, U16(n.id) + U16(0) + Text(n.name, kNameField) + U16(n.x) + U16(n.z) +
                                 U16(n.facing) + U16(n.model));
}

std::string MonsterAppearMessage(const MonsterAppear& m) {
    std::string p =
        U16(m.id) + U16(m.model) + U16(m.level) + U16(m.dead) + Text(m.name, kNameField);
    p += U16(m.x) + U16(m.z) + U16(m.facing) + U16(m.moveTime) + U16(m.toX) + U16(m.toZ);
    p += U16(m.type) + U16(m.speed) + U16(m.hp) + U16(m.hpMax) + U16(m.status) + U16(m.status2);
    return Msg(kSmMonsterAppear, p);
}

// A countOverride of zero or more replaces the count told while the ids are still written as
// given, which lets a caller build a list whose count and length disagree. A negative value tells
// the real count.
std::string ActorsLeaveMessage(const std::vector<unsigned>& ids, int64_t countOverride) {
    std::string p = U32(countOverride >= 0 ? static_cast<uint32_t>(countOverride)
                                           : static_cast<uint32_t>(ids.size()));
    for (unsigned id : ids)
        p += U16(id);
    return Msg(kSmActorsLeave, p);
}

std::string ChatMessage(unsigned kind, const std::string& name, unsigned speaker,
                        const std::string& text, int lenOverride) {
    // As with the list counts, a length of zero or more is told in place of the real one, and the
    // text is still appended whole. The text has no terminator, so its end is found from this
    // length alone.
    const unsigned len =
        lenOverride >= 0 ? static_cast<unsigned>(lenOverride) : static_cast<unsigned>(text.size());
    return Msg(kSmChat, U8(kind) + std::string(3, '\0') + Text(name, kNameField) + U16(speaker) +
                            U16(len) + text);
}

std::string ActorsMoveMessage(const std::vector<Move>& moves) {
    std::string p = U32(static_cast<uint32_t>(moves.size()));
    for (const Move& m : moves)
        p += U16(m.id) + U16(m.time) + U16(m.x) + U16(m.z);
    return Msg(kSmActorsMove, p);
}

std::string ActorsMoveModeMessage(const std::vector<MoveMode>& moves) {
    std::string p = U32(static_cast<uint32_t>(moves.size()));
    for (const MoveMode& m : moves)
        p += U16(m.id) + U16(m.x) + U16(m.z) + U16(m.facing) + U32(m.mode);
    return Msg(kSmActorsMoveMode, p);
}

std::string ActorPlaceMessage(unsigned id, unsigned x, unsigned z, unsigned facing) {
    return Msg(kSmActorPlace, U16(id) + U16(x) + U16(z) + U16(facing));
}

std::string MapChangeMessage(uint32_t map) {
    return Msg(kSmMapChange, U32(map));
}

std::string ActorTeamMessage(unsigned id, unsigned team) {
    return Msg(kSmActorTeam, U16(id) + U16(team));
}

std::string SkillListMessage(const std::vector<LearnedSkill>& skills, int64_t countOverride) {
    // Each record is 8 bytes, padding included: four single bytes, then two 16-bit values.
    // BatchSplit multiplies the count by that 8.
    std::string p = U32(countOverride >= 0 ? static_cast<uint32_t>(countOverride)
                                           : static_cast<uint32_t>(skills.size()));
    for (const LearnedSkill& s : skills)
        p += U8(s.skill) + U8(s.cost) + U8(s.level) + U8(0) + U16(s.flags) + U16(0);
    return Msg(kSmSkillList, p);
}

std::string CombatMarkMessage() {
    return Msg(kSmCombatMark);
}

std::string ActorEffectMessage(unsigned id, unsigned kind) {
    return Msg(kSmActorEffect, U16(id) + U16(kind));
}

namespace {

// Sends the float's bit pattern unchanged; memcpy reads it without breaking the aliasing rules
// that a pointer cast would.
std::string F32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return U32(bits);
}

std::string TargetValues(const std::vector<TargetValue>& targets) {
    std::string p;
    for (const TargetValue& t : targets)
        p += U16(t.id) + U16(t.value);
    return p;
}

} // namespace

std::string GroundEffectMessage(uint32_t kind, float x, float y) {
    return Msg(kSmGroundEffect, U32(kind) + F32(x) + F32(y));
}

std::string HitEffectMessage(const HitEffect& h) {
    return Msg(kSmHitEffect,
               U16(h.kind) + U16(h.bits) + U16(h.id) + U16(h.attacker) + U16(0) + U16(h.value));
}

std::string AttackMessage(const Attack& a) {
    return Msg(kSmAttack, U16(a.attacker) + U16(a.target) + U16(a.mode) + U16(a.result) +
                              U16(a.flags) + U16(a.value));
}

std::string ActorMotionsMessage(const std::vector<Motion>& motions, int64_t countOverride) {
    std::string p = U32(countOverride >= 0 ? static_cast<uint32_t>(countOverride)
                                           : static_cast<uint32_t>(motions.size()));
    for (const Motion& m : motions)
        p += U16(m.id) + U16(m.motion);
    return Msg(kSmActorMotions, p);
}

std::string TargetClearMessage() {
    return Msg(kSmTargetClear);
}

std::string CastBeginMessage(const CastBegin& c) {
    return Msg(kSmCastBegin, U16(c.caster) + U16(c.area) + U8(c.kind) + U8(c.colour) +
                                 U16(c.target) + U16(c.x) + U16(c.y) + U16(c.progress) +
                                 U16(c.duration));
}

std::string SkillEffectMessage(const SkillEffect& e) {
    // The count goes out as one byte at offset 5 of the payload, after caster, skill and level.
    // BatchSplit reads it there to find the end, at 12 + 4 bytes per target.
    const unsigned n = e.countOverride >= 0 ? static_cast<unsigned>(e.countOverride)
                                            : static_cast<unsigned>(e.targets.size());
    return Msg(kSmSkillEffect, U16(e.caster) + U16(e.skill) + U8(e.level) + U8(n) + U16(e.x) +
                                   U16(e.y) + U16(e.radius) + TargetValues(e.targets));
}

std::string CastCancelMessage(unsigned caster) {
    return Msg(kSmCastCancel, U16(caster) + U16(0));
}

std::string ActorEmotionMessage(unsigned id, unsigned emotion) {
    return Msg(kSmActorEmotion, U16(id) + U8(emotion) + U8(0));
}

std::string SystemSoundMessage() {
    return Msg(kSmSystemSound);
}

std::string ActorLooksMessage(unsigned id, const unsigned look[6]) {
    std::string p = U16(id);
    for (int i = 0; i < 6; ++i)
        p += U8(look[i]);
    return Msg(kSmActorLooks, p);
}

std::string ActorDeathMessage(unsigned id, unsigned flag) {
    return Msg(kSmActorDeath, U16(id) + U16(flag));
}

std::string RangedAttackMessage(const RangedAttack& r) {
    const unsigned n = r.countOverride >= 0 ? static_cast<unsigned>(r.countOverride)
                                            : static_cast<unsigned>(r.targets.size());
    // These 12 bytes stand between the count and the targets. With shooter and count they make the
    // 16 fixed bytes that BatchSplit adds to 4 per target.
    const std::string desc = U8(r.icon) + U8(r.hitKind) + U8(r.showHits) + U8(0) + U16(r.fxFlags) +
                             U16(0) + U16(r.itemIcon) + U16(r.size);
    return Msg(kSmRangedAttack, U16(r.shooter) + U16(n) + desc + TargetValues(r.targets));
}

std::string ActorsHpMessage(const std::vector<ActorHp>& entries) {
    std::string p = U32(static_cast<uint32_t>(entries.size()));
    for (const ActorHp& e : entries)
        p += U16(e.id) + U16(e.hp) + U16(e.hpMax) + U16(0);
    return Msg(kSmActorsHp, p);
}

std::string GroundItemAppearMessage(const GroundItem& g) {
    // This name field is 12 bytes, not the 16 of the other names. A longer name is cut and a
    // shorter one filled with zeros; a name of exactly 12 characters goes out with no closing
    // zero.
    std::string name = g.name.substr(0, 12);
    name.resize(12, '\0');
    return Msg(kSmGroundItemAppear, U16(g.id) + U16(g.drop) + U16(g.x) + U16(g.y) + U16(g.item) +
                                        U16(g.icon) + U8(g.count) + U8(g.grade) + U16(0) + name);
}

std::string GroundItemsLeaveMessage(const std::vector<unsigned>& ids, int64_t countOverride) {
    std::string p = U32(static_cast<uint32_t>(countOverride >= 0 ? countOverride : ids.size()));
    for (unsigned id : ids)
        p += U16(id);
    return Msg(kSmGroundItemsLeave, p);
}

// Takes bytes off the end, leaving the code at the front intact for small cuts. A cut as long as
// the message or longer gives an empty string instead of wrapping the subtraction round.
std::string MessageCut(const std::string& message, size_t bytes) {
    return message.substr(0, message.size() > bytes ? message.size() - bytes : 0);
}

std::string MessageGrown(const std::string& message, const std::string& extra) {
    return message + extra;
}

namespace {

// Shared by equipment and inventory, which differ in their code alone. The header is a 16-bit
// count and the flag, and each record is 12 bytes, so two items make 4 + 2 * 12 = 28 bytes.
std::string ItemListPayload(const std::vector<ItemEntry>& items, unsigned flag) {
    std::string p = U16(static_cast<unsigned>(items.size())) + U16(flag);
    for (const ItemEntry& e : items)
        p += U16(e.slot) + U16(0) + U16(e.item) + U16(e.icon) + U8(e.kind) + U8(e.grade) +
             U8(e.count) + U8(0);
    return p;
}

} // namespace

std::string EquipmentMessage(const std::vector<ItemEntry>& items, unsigned flag) {
    return Msg(kSmEquipment, ItemListPayload(items, flag));
}

std::string InventoryMessage(const std::vector<ItemEntry>& items, unsigned flag) {
    return Msg(kSmInventory, ItemListPayload(items, flag));
}

// Undoes Batch: walks the joined messages and works out each payload's size from its code and, for
// lists, from the count inside it. Anything but a kGameData batch gives an empty result. A new
// message needs its size added to the switch, or it swallows all that follows it.
std::vector<InGameMessage> BatchSplit(const std::string& batch) {
    std::vector<InGameMessage> out;
    if (ReadU32(batch, 0) != kGameData) return out;
    // Reading past the end gives 0 here and in u32. The size then comes out as just the fixed
    // part, which is more than the bytes left, so the check after the switch still catches the cut
    // message.
    auto u16 = [&](size_t at) {
        return at + 2 <= batch.size()
                   ? static_cast<size_t>(static_cast<unsigned char>(batch[at]) |
                                         (static_cast<unsigned char>(batch[at + 1]) << 8))
                   : 0;
    };
    auto u32 = [&](size_t at) {
        return at + 4 <= batch.size() ? static_cast<size_t>(ReadU32(batch, at)) : 0;
    };
    size_t at = 4;
    while (at + 4 <= batch.size()) {
        const uint32_t code = ReadU32(batch, at);
        at += 4;
        // SIZE_MAX marks a size that could not be worked out: it stays for an unknown code and is
        // set for a skill effect cut before its count byte.
        size_t size = SIZE_MAX;
        switch (code) {
        case kSmPing:
        case kSmPong:
        case kSmPing2:
        case kSmPong2:
            size = 0;
            break;
        case kSmEnterWorld:
            size = 192;
            break;
        case kSmReenterWorld:
            size = 132;
            break;
        case kSmPlayerAppear:
            size = 56;
            break;
        case kSmNpcAppear:
            size = 28;
            break;
        case kSmMonsterAppear:
            size = 48;
            break;
        case kSmActorsLeave:
            size = 4 + 2 * u32(at);
            break;
        case kSmChat:
            size = 24 + u16(at + 22);
            break;
        case kSmActorsMove:
        // Moves and learned skills share a case because the records of both happen to be 8 bytes;
        // if either layout changes, they must be split.
        case kSmSkillList:
            size = 4 + 8 * u32(at);
            break;
        case kSmActorsMoveMode:
            size = 4 + 12 * u32(at);
            break;
        case kSmActorPlace:
            size = 8;
            break;
        case kSmMapChange:
        case kSmActorTeam:
        case kSmActorEffect:
        case kSmCastCancel:
        case kSmActorEmotion:
        case kSmActorDeath:
            size = 4;
            break;
        case kSmCombatMark:
        case kSmTargetClear:
        case kSmSystemSound:
            size = 0;
            break;
        case kSmGroundEffect:
        case kSmHitEffect:
        case kSmAttack:
            size = 12;
            break;
        case kSmCastBegin:
            size = 16;
            break;
        case kSmActorLooks:
            size = 8;
            break;
        case kSmActorMotions:
            size = 4 + 4 * u32(at);
            break;
        case kSmActorsHp:
            size = 4 + 8 * u32(at);
            break;
        case kSmSkillEffect:
            size = at + 6 <= batch.size()
                       ? 12 + 4 * static_cast<size_t>(static_cast<unsigned char>(batch[at + 5]))
                       : SIZE_MAX;
            break;
        case kSmRangedAttack:
            size = 16 + 4 * u16(at + 2);
            break;
        case kSmGroundItemAppear:
            size = 28;
            break;
        case kSmGroundItemsLeave:
            size = 4 + 2 * u32(at);
            break;
        case kSmEquipment:
        case kSmInventory:
            size = 4 + 12 * u16(at);
            break;
        default:
            break;
        }
        // With no known end there is no way to find the next message, so the rest of the batch
        // becomes the last entry. The size is compared with what is left, not added to at, so a
        // huge count cannot wrap the sum; at is at most batch.size() here.
        if (size == SIZE_MAX || size > batch.size() - at) {
            out.push_back({code, batch.substr(at)});
            return out;
        }
        out.push_back({code, batch.substr(at, size)});
        at += size;
    }
    return out;
}

// ---- The demo maps -------------------------------------------------------------------------
bool DemoCellOpen(unsigned map, int column, int row) {
    // Column 0 and row 0 count as closed, so open cells run from 1 to kDemoMapUnits - 1. A map
    // number with no demo map has no features and is open everywhere inside those bounds.
    if (column < 1 || row < 1 || column >= kDemoMapUnits || row >= kDemoMapUnits) return false;
    const DemoMap* m = DemoMapFind(static_cast<int>(map));
    return !m || !DemoMapFeatureAt(*m, column, row);
}

void DemoWalkTarget(unsigned map, int x, int z, int toX, int toZ, int* outX, int* outZ) {
    *outX = x;
    *outZ = z;
    // The longer axis sets the number of steps, so each step moves at most one cell on either
    // axis. From (124, 124) to (128, 126) that is 4 steps, through (125, 125), (126, 125) and
    // (127, 126), as lround takes halves away from zero. Equal cells give 0 steps, and the loop
    // with its division is skipped.
    const int steps = std::max(std::abs(toX - x), std::abs(toZ - z));
    for (int i = 1; i <= steps; ++i) {
        const int cx = x + static_cast<int>(std::lround(double(toX - x) * i / steps));
        const int cz = z + static_cast<int>(std::lround(double(toZ - z) * i / steps));
        // The outputs hold the last open cell reached, or the start if the first step is blocked.
        // The start cell itself is not tested.
        if (!DemoCellOpen(map, cx, cz)) return;
        *outX = cx;
        *outZ = cz;
    }
}

// ---- The world -------------------------------------------------------------------------------
namespace {

constexpr uint32_t kReqPing = 0, kReqPong = 1, kReqSelect = 31, kReqWorldPart = 42,
                   kReqMapChangeReady = 43, kReqWorldComplete = 44;
constexpr unsigned kOwnWeaponClass = 1;
constexpr int kOwnUnitsPerSecond = 4; // walking speeds
constexpr int kOtherUnitsPerSecond = 3;
constexpr int kMonsterUnitsPerSecond = 2;
// StepsFor falls back on this when the script's stepMs is not positive, so busy times can still be
// counted in steps.
constexpr int kPushedStepMs = 500; // the length of a pushed step, for the world's timing
constexpr int kChatEvery = 8;      // steps between the other player's lines
constexpr int kLeaveEvery = 24;    // a monster leaves once in this many steps
constexpr int kLeaveAt = 12;       // at this step of the period
constexpr int kAwaySteps = 6;      // and comes back this many steps later
constexpr int kKeepAliveEvery = 20;
constexpr int kWanderReach = 6; // monsters stay within this many cells of their home
constexpr unsigned kOtherTeam = 2;
// The fights: monsters' HP, the blows both ways, how long a corpse lies and a skill's cast.
constexpr unsigned kMonsterHp = 40;
constexpr unsigned kOwnHp = 120, kOwnHpMax = 150;     // as the entry tells them
constexpr unsigned kBlowMin = 8, kBlowSpread = 8;     // the own blow: 8 to 15
constexpr unsigned kStrikeMin = 2, kStrikeSpread = 4; // a monster's: 2 to 5
constexpr unsigned kSkillMin = 12, kSkillSpread = 10; // a skill's: 12 to 21
constexpr int kStrikeEvery = 2;                       // steps between a monster's blows
constexpr int kCorpseSteps = 4;
constexpr unsigned kCastTime = 5; // 100 ms units
constexpr unsigned kGroundSkillReach = 3;
constexpr unsigned kMotionHurt = 3;
constexpr unsigned kCastOnMonster = 2, kCastOnGround = 7;
constexpr unsigned kEffectHeal = 2; // the green rise of an item used

// The corners of the other player's walk, in the order it visits them. Each side is 12 units,
// which at 3 units a second is a move time of 40, or 8 steps of 500 ms.
constexpr unsigned kLoop[4][2] = {{122, 122}, {134, 122}, {134, 134}, {122, 134}};
const char* const kOtherLines[] = {"Fine weather for a walk.", "Has anyone seen my rabbit?",
                                   "The square is quiet today.", "See you at the well!"};
constexpr const char* kOtherName = "Wanderer";

struct NpcPlace {
    unsigned x, z, facing, model;
    const char* name;
};
// Goes index by index with kDemoNpcIds; the places and models also serve as the map points of an
// entry.
constexpr NpcPlace kNpcs[3] = {
    {124, 134, 471, 0, "Keeper"}, {132, 134, 471, 1, "Smith"}, {128, 136, 471, 2, "Elder"}};

struct MonsterKind {
    unsigned type, homeX, homeZ;
    const char* name;
};
// The names go with the types' colours in the demo's sprite sets: 200 yellow, 201 green, 202 blue.
constexpr MonsterKind kMonsterKinds[4] = {{5, 124, 124, "Rabbit"},
                                          {200, 132, 124, "YellowSlime"},
                                          {201, 124, 130, "GreenSlime"},
                                          {202, 132, 130, "BlueSlime"}};
constexpr int kArcher = 3; // kDemoArcherId's index
// The kind of each monster's drop in the inventory's records.
constexpr unsigned kDropKinds[4] = {2, 1, 1, 10};

// The times are numbers of World::step. A monster brought to 0 HP at step 10 has its death told at
// 11, lies until 15, is gone from then and comes back at 21 as a fresh Monster with full HP. While
// gone is set, the other fields mean nothing until it returns.
struct Monster {
    unsigned x = 0, z = 0;
    // No new wandering starts before this step, so a move told to the client has time to finish
    // first.
    int busyUntil = 0;
    bool gone = false;
    int backAt = 0;
    unsigned hp = kMonsterHp;
    bool aggro = false; // it was attacked and strikes back
    int deathAt = -1;   // the step its death is told, once its HP ran out
    bool dead = false;
    int leaveAt = 0; // a dead monster leaves the map at this step
};

// A skill the own character is casting: what it is and where it goes.
struct Cast {
    // A world holds one cast at a time: a new one begun before the release takes the place of the
    // old.
    bool active = false;
    unsigned skill = 0, level = 0, kind = 0, target = 0, x = 0, z = 0;
    int due = 0; // the step it is released
};

// Choosing a character leads from kLobby to kEntering, and the client's world-complete request to
// kInWorld. A map change goes to kChanging, and the client's ready request back to kEntering.
// Steps, commands and requests of play have an effect in kInWorld alone.
enum class Phase { kLobby, kEntering, kInWorld, kChanging };

struct World {
    int slot = -1;
    unsigned map = 0;
    unsigned ownId = 0;
    // The own character's cell as the server sees it: already the end of the last walk, even while
    // the client is still showing the way there.
    unsigned x = kDemoStartX, z = kDemoStartZ;
    Phase phase = Phase::kLobby;
    // Must not be 0, since Random would then return 0 for ever.
    uint32_t rng = 1;
    int step = 0;
    int corner = 0;
    unsigned otherX = kLoop[0][0], otherZ = kLoop[0][1];
    int otherBusyUntil = 0;
    bool otherTurned = false; // it has turned at its corner and walks on with the next step
    Monster monsters[4];
    unsigned ownHp = kOwnHp;
    bool ownDead = false;
    Cast cast;
    std::vector<GroundItem> ground; // the items lying on the map, oldest first
    unsigned nextGroundId = 1;
    // Slots 0, 1, 2 and 5 are taken at the start, so picked-up items go into 3, 4 and then 6.
    std::vector<ItemEntry> inventory = {
        {0, 1, 1, 1, 0, 5}, {1, 2, 2, 1, 0, 3}, {2, 3, 3, 2, 0, 2}, {5, 9, 9, 10, 0, 1}};
    int line = 0;
    bool firstBatch = true; // the malformed batches break the first world batch only
};

// Shared by the scenario's respond, step and command functions, which keep it alive between them.
// The account is the same object the lobby works on; the worlds are kept by connection.
struct WorldServer {
    WorldScript script;
    std::shared_ptr<GameAccount> account;
    std::map<int, World> worlds;
};

// A xorshift generator whose state is also its result, so a seed fixes the whole run of values.
// From state 1 the first value is 270369, which makes a first own blow of 8 + 270369 % 8 = 9. An
// added or removed draw shifts everything that comes after it in that world.
uint32_t Random(World& w) {
    uint32_t x = w.rng;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return w.rng = x;
}

// Rounded to whole units, which widens a reach a little: 3 cells across and 1 down is 3.16 and
// counts as 3, while 3 across and 2 down is 3.61 and counts as 4.
unsigned Distance(unsigned x0, unsigned z0, unsigned x1, unsigned z1) {
    return static_cast<unsigned>(
        std::lround(std::hypot(double(x1) - double(x0), double(z1) - double(z0))));
}

// The facing from one cell toward another in hundredths of a radian (0 to 628).
unsigned Facing(unsigned x0, unsigned z0, unsigned x1, unsigned z1) {
    // Facing 0 looks along growing x and 157 along growing z. atan2 gives negative angles for the
    // other half of the circle, so a full turn is added: toward smaller z it is -1.57, then 4.71,
    // sent as 471.
    double a = std::atan2(double(z1) - double(z0), double(x1) - double(x0));
    if (a < 0) a += 2 * std::numbers::pi;
    return static_cast<unsigned>(std::lround(a * 100.0)) % 629;
}

// The move time in 100 ms units for a way of d units at a speed, rounded up and at least 1.
unsigned MoveTime(double d, int unitsPerSecond) {
    // At 4 units a second a way of 3 takes 7.5 units of time and is sent as 8. A way of 0 still
    // gets 1.
    return std::max(1u, static_cast<unsigned>(std::ceil(d * 10.0 / unitsPerSecond)));
}

int StepsFor(unsigned moveTime, const WorldScript& s) {
    // Rounded up, so an actor is not free before its move has ended: a move time of 8 at 500 ms a
    // step is (800 + 499) / 500 = 2 steps. The fallback also keeps the division from a zero
    // stepMs.
    const int stepMs = s.stepMs > 0 ? s.stepMs : kPushedStepMs;
    return static_cast<int>((moveTime * 100 + stepMs - 1) / static_cast<unsigned>(stepMs));
}

// Needs a chosen character: slot is -1 before that and would become a huge index. The callers are
// reached after a check of the slot or of kInWorld, which itself needs a slot.
const CharacterSlot& ChosenSlot(const WorldServer& ws, const World& w) {
    return ws.account->slots[static_cast<size_t>(w.slot)];
}

std::vector<MapPoint> MapPoints() {
    std::vector<MapPoint> points;
    for (const NpcPlace& n : kNpcs)
        points.push_back(MapPoint{n.x, n.z, n.model, 0, 0});
    return points;
}

// The world's actors back at their places on the current map.
void WorldPopulate(World& w) {
    // The step counter runs on across map changes, so the busy times start from w.step and not
    // from 0.
    w.corner = 0;
    w.otherX = kLoop[0][0];
    w.otherZ = kLoop[0][1];
    w.otherBusyUntil = w.step;
    w.otherTurned = false;
    // The fields not named take their defaults, so each monster also gets full HP, no aggro and no
    // pending death, whatever happened on the map before.
    for (int i = 0; i < 4; ++i)
        w.monsters[i] = Monster{kMonsterKinds[i].homeX, kMonsterKinds[i].homeZ, w.step, false, 0};
}

std::string EnterBytes(const WorldServer& ws, const World& w) {
    // What is not set here keeps the defaults of EnterWorld, among them the gauges and stats. The
    // look comes from the chosen slot except for the weapon class, which is the same for all
    // characters.
    const CharacterSlot& c = ChosenSlot(ws, w);
    EnterWorld e;
    e.id = w.ownId;
    e.name = c.name;
    e.look[0] = c.headModel;
    e.look[1] = c.headColour;
    e.look[2] = c.bodyModel;
    e.look[3] = 0;
    e.look[4] = c.helmet;
    e.look[5] = kOwnWeaponClass;
    e.map = w.map;
    e.x = w.x;
    e.z = w.z;
    e.points = MapPoints();
    return EnterWorldMessage(e);
}

// The learned skills: 1 used on a monster, 2 at a chosen level, 5 on oneself.
std::string SkillsBytes() {
    return SkillListMessage({{1, 2, 3, 0x04}, {2, 3, 1, 0x40}, {5, 4, 2, 0x10}});
}

std::string EquipmentBytes() {
    return EquipmentMessage({{0, 4, 4, 10, 0, 1}, {3, 11, 11, 12, 1, 1}, {9, 10, 10, 28, 0, 50}});
}

std::string InventoryBytes(const World& w) {
    return InventoryMessage(w.inventory);
}

MonsterAppear MonsterOf(const World& w, int i) {
    MonsterAppear m;
    m.id = kDemoMonsterIds[i];
    m.type = kMonsterKinds[i].type;
    m.name = kMonsterKinds[i].name;
    // The target cell equals the place, so the monster appears standing and not on its way.
    m.x = m.toX = w.monsters[i].x;
    m.z = m.toZ = w.monsters[i].z;
    m.level = 2 + static_cast<unsigned>(i);
    // Quarter turns in hundredths of a radian: the four monsters face 0, 157, 314 and 471.
    m.facing = 157 * static_cast<unsigned>(i);
    m.hp = w.monsters[i].hp;
    m.hpMax = kMonsterHp;
    return m;
}

int MonsterIndex(unsigned id) {
    for (int i = 0; i < 4; ++i)
        if (kDemoMonsterIds[i] == id) return i;
    return -1;
}

// A blow of value on monster i: its HP, its hurt motion and, once the HP has run out, its death
// with the next step; it strikes back from now on.
std::string MonsterHurt(World& w, int i, unsigned value) {
    Monster& m = w.monsters[i];
    const unsigned id = kDemoMonsterIds[i];
    // Compared before subtracting because hp is unsigned: a blow of 15 on 10 HP must give 0 and
    // not wrap round.
    m.hp = m.hp > value ? m.hp - value : 0;
    m.aggro = true;
    // Set once, so a further blow cannot put the death off. The step, not this blow, tells the
    // death: FightStepBytes looks for deathAt and makes the drop with it.
    if (m.hp == 0 && m.deathAt < 0) m.deathAt = w.step + 1;
    return ActorsHpMessage({{id, m.hp, kMonsterHp}}) + ActorMotionsMessage({{id, kMotionHurt}});
}

// HP above 0 is asked for besides dead, as a monster waiting for its death to be told has none
// left but is not yet marked dead.
bool MonsterFightable(const Monster& m) {
    return !m.gone && !m.dead && m.hp > 0;
}

// The own character attacks: the blow with its number lands on the monster.
std::string AttackBytes(World& w, unsigned target) {
    const int i = MonsterIndex(target);
    // An empty string means no answer at all, since BatchAction sends nothing for it. This covers
    // ids that are not monsters, a dead attacker and monsters gone, dead or dying.
    if (i < 0 || w.ownDead || !MonsterFightable(w.monsters[i])) return "";
    // With 40 HP and blows of 8 to 15, a monster falls after three blows at the earliest and five
    // at the latest.
    const unsigned value = kBlowMin + Random(w) % kBlowSpread;
    return CombatMarkMessage() + AttackMessage({w.ownId, target, 0, 1, 0, value}) +
           MonsterHurt(w, i, value);
}

// A skill: the cast now, its release with the next step.
std::string CastBytes(World& w, const std::string& b) {
    // Reads the request in place without looking at its length; the last field used ends at byte
    // 19, so b must hold at least 20 bytes.
    auto u16 = [&](size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(b[at]) |
                                     (static_cast<unsigned char>(b[at + 1]) << 8));
    };
    if (w.ownDead) return "";
    Cast c;
    c.active = true;
    c.kind = u16(10);
    c.level = static_cast<unsigned char>(b[12]);
    c.skill = static_cast<unsigned char>(b[13]);
    c.target = u16(14);
    c.x = u16(16);
    c.z = u16(18);
    // Nothing is hurt yet: the first step from here on releases the cast, and the targets are
    // judged by where they stand then.
    c.due = w.step + 1;
    w.cast = c;
    CastBegin begin;
    begin.caster = w.ownId;
    begin.kind = c.kind;
    // Keeps the colour within 0 to 11: skill 5 gives 5, skill 13 gives 1.
    begin.colour = c.skill % 12;
    begin.target = c.target;
    begin.x = c.x;
    begin.y = c.z;
    begin.area = c.kind == kCastOnGround ? kGroundSkillReach : 0;
    begin.duration = kCastTime;
    return CombatMarkMessage() + CastBeginMessage(begin);
}

// The skill released: its effect with the values on the monsters it reaches.
std::string CastReleaseBytes(World& w) {
    // Taken out and cleared before anything else, so one cast is released once.
    const Cast c = w.cast;
    w.cast = Cast{};
    SkillEffect e;
    e.caster = w.ownId;
    e.skill = c.skill;
    e.level = c.level;
    e.x = c.x;
    e.y = c.z;
    std::string hurt;
    for (int i = 0; i < 4; ++i) {
        const Monster& m = w.monsters[i];
        if (!MonsterFightable(m)) continue;
        // A cast on a monster hits the one named and a cast on the ground every fightable monster
        // within reach of the cell; other kinds, such as one on oneself, hurt nobody. A value is
        // drawn for each monster hit, in index order.
        const bool hit = c.kind == kCastOnMonster ? kDemoMonsterIds[i] == c.target
                         : c.kind == kCastOnGround
                             ? Distance(m.x, m.z, c.x, c.z) <= kGroundSkillReach
                             : false;
        if (!hit) continue;
        const unsigned value = kSkillMin + Random(w) % kSkillSpread;
        e.targets.push_back({kDemoMonsterIds[i], value});
        hurt += MonsterHurt(w, i, value);
    }
    if (c.kind == kCastOnGround) e.radius = kGroundSkillReach;
    // The effect goes out with at least one target. If nobody was hit, that is the monster aimed
    // at or else the own character, with a value of 0, so a miss or a skill on oneself still
    // shows.
    if (e.targets.empty()) e.targets.push_back({c.kind == kCastOnMonster ? c.target : w.ownId, 0});
    // The effect comes before the HP and hurt motions that follow from it, in the same order as an
    // ordinary blow.
    return SkillEffectMessage(e) + hurt;
}

// The next ground-item id not lying on the map, counting 1..499 round.
unsigned NextGroundId(World& w) {
    // Ends only while fewer than 499 items lie on the map. Going round instead of taking the
    // lowest free id means an id just given up is not reused at once: after 499 comes 1.
    for (;;) {
        const unsigned id = w.nextGroundId;
        w.nextGroundId = id >= 499 ? 1 : id + 1;
        bool taken = false;
        for (const GroundItem& g : w.ground)
            taken = taken || g.id == id;
        if (!taken) return id;
    }
}

// A slain monster's drop: its item falls at its feet; beyond the most the map keeps, the
// oldest item leaves first.
std::string DropBytes(World& w, int i) {
    std::string b;
    // Room is made before the new item is added, so the list does not grow beyond
    // kDemoGroundItemsMax. Items are appended at the end, which makes the front the oldest.
    if (w.ground.size() >= kDemoGroundItemsMax) {
        b += GroundItemsLeaveMessage({w.ground.front().id});
        w.ground.erase(w.ground.begin());
    }
    GroundItem g;
    g.id = NextGroundId(w);
    g.drop = 1;
    // Ground items are placed in tenths of a cell, and the 5 puts them in its middle: cell 124
    // becomes 1245. PickUpBytes gets the cell back by dividing by 10.
    g.x = w.monsters[i].x * 10 + 5;
    g.y = w.monsters[i].z * 10 + 5;
    g.item = g.icon = kDemoDropItems[i];
    g.count = 1;
    g.grade = static_cast<unsigned>(i) % 5;
    for (const ItemNameLine& n : DemoItemNames())
        if (n.index == static_cast<int>(g.item)) g.name = n.shortName;
    w.ground.push_back(g);
    return b + GroundItemAppearMessage(g);
}

// The own character picks an item up: only one lying within reach, and only while the
// inventory has a free slot; the item leaves the map and goes into the first free slot.
std::string PickUpBytes(World& w, unsigned id) {
    if (w.ownDead) return "";
    for (size_t k = 0; k < w.ground.size(); ++k) {
        const GroundItem g = w.ground[k];
        if (g.id != id) continue;
        if (Distance(w.x, w.z, g.x / 10, g.y / 10) > kDemoPickUpReach) return "";
        // Slots 0 to 29 are tried in order. If all are used, the loop ends and the item stays on
        // the ground with no answer sent.
        for (unsigned slot = 0; slot < 30; ++slot) {
            bool used = false;
            for (const ItemEntry& e : w.inventory)
                used = used || e.slot == slot;
            if (used) continue;
            // The item's kind is found through the drop tables by its item number; a number that
            // is not a drop gets kind 1.
            int index = -1;
            for (int i = 0; i < 4; ++i)
                if (kDemoDropItems[i] == g.item) index = i;
            const ItemEntry entry{slot,    g.item, g.icon, index >= 0 ? kDropKinds[index] : 1,
                                  g.grade, g.count};
            w.inventory.push_back(entry);
            w.ground.erase(w.ground.begin() + static_cast<std::ptrdiff_t>(k));
            // The inventory message holds just the new entry, not the whole inventory.
            return GroundItemsLeaveMessage({id}) + InventoryMessage({entry});
        }
        return "";
    }
    return "";
}

// What the fights add to a step: deaths told (with the monster's drop), corpses gone,
// monsters striking back (the archer with arrows), a cast released.
std::string FightStepBytes(World& w) {
    std::string b;
    // Before the monsters' turn, so a monster hit by this release is already roused when the loop
    // reaches it. One killed by it gets deathAt for the next step, so its death comes a step after
    // the effect.
    if (w.cast.active && w.step >= w.cast.due) b += CastReleaseBytes(w);
    for (int i = 0; i < 4; ++i) {
        Monster& m = w.monsters[i];
        const unsigned id = kDemoMonsterIds[i];
        if (m.gone) continue;
        // Checked before the strike below, so a monster whose death is due dies instead of
        // striking. The corpse then stays for kCorpseSteps steps.
        if (!m.dead && m.deathAt >= 0 && w.step >= m.deathAt) {
            b += ActorDeathMessage(id, 1) + DropBytes(w, i);
            m.dead = true;
            m.aggro = false;
            m.leaveAt = w.step + kCorpseSteps;
            continue;
        }
        if (m.dead) {
            if (w.step < m.leaveAt) continue;
            b += ActorsLeaveMessage({id});
            m.gone = true;
            m.backAt = w.step + kAwaySteps;
            continue;
        }
        // Blows fall on even steps, so all roused monsters strike in the same one, each with its
        // own drawn value.
        if (!m.aggro || w.ownDead || w.step % kStrikeEvery != 0) continue;
        const unsigned value = kStrikeMin + Random(w) % kStrikeSpread;
        w.ownHp = w.ownHp > value ? w.ownHp - value : 0;
        if (i == kArcher) {
            RangedAttack arrow;
            arrow.shooter = id;
            arrow.fxFlags = 1; // sparks where it lands
            arrow.size = 2;
            arrow.targets = {{w.ownId, value}};
            b += RangedAttackMessage(arrow);
        } else {
            b += AttackMessage({id, w.ownId, 0, 1, 0, value});
        }
        b += ActorsHpMessage({{w.ownId, w.ownHp, kOwnHpMax}});
        // Calms all monsters, so those later in this loop do not strike a dead character, and none
        // goes on striking after a revival until it is hurt again.
        if (w.ownHp == 0) {
            b += ActorDeathMessage(w.ownId, 1);
            w.ownDead = true;
            for (Monster& other : w.monsters)
                other.aggro = false;
        }
    }
    return b;
}

// What the world sends once the client has its world data: the people and monsters of the
// map, the other player already on its way, and the own character put down with a chase.
std::string WorldActorsBytes(const WorldServer& ws, World& w) {
    // The flag is cleared whether or not anything is malformed, so batches after a later map
    // change are well formed.
    const Malformed bad = w.firstBatch ? ws.script.malformed : Malformed::kNone;
    w.firstBatch = false;
    std::string b;
    std::string npcs[3];
    for (int i = 0; i < 3; ++i)
        npcs[i] = NpcAppearMessage({kDemoNpcIds[i], kNpcs[i].name, kNpcs[i].x, kNpcs[i].z,
                                    kNpcs[i].facing, kNpcs[i].model});
    b += npcs[0];
    // A bare code 5 with no payload between two good messages; a reader that does not know its
    // size cannot find the messages behind it.
    if (bad == Malformed::kUnknownMidBatch) b += U32(5);
    b += npcs[1];
    for (int i = 0; i < 4; ++i)
        b += MonsterAppearMessage(MonsterOf(w, i));
    PlayerAppear other;
    other.id = kDemoOtherPlayerId;
    // The malformed name has exactly 16 characters, the full width of the field, which leaves no
    // room for a closing zero.
    other.name = bad == Malformed::kNameUnterminated ? "SixteenByteName!" : kOtherName;
    other.x = w.otherX;
    other.z = w.otherZ;
    other.toX = kLoop[1][0];
    other.toZ = kLoop[1][1];
    other.moveTime =
        MoveTime(Distance(other.x, other.z, other.toX, other.toZ), kOtherUnitsPerSecond);
    // The server already counts the other player as standing at corner 1, its target, and lets the
    // steps wait until otherBusyUntil for the walk to end.
    w.corner = 1;
    w.otherX = other.toX;
    w.otherZ = other.toZ;
    w.otherBusyUntil = w.step + StepsFor(other.moveTime, ws.script);
    b += PlayerAppearMessage(other);
    b += ActorTeamMessage(kDemoOtherPlayerId, kOtherTeam);
    b += ActorPlaceMessage(w.ownId, w.x, w.z, 0);
    // One byte is missing at the very end: no other message follows in this case, so it is this
    // payload that runs short and not a later one that is misread.
    if (bad == Malformed::kShortPayload)
        b += npcs[2].substr(0, npcs[2].size() - 1);
    else
        b += npcs[2];
    // Two ids under a count of 2147483648. Two bytes for each make 2 to the power of 32, which
    // becomes 0 in 32-bit arithmetic, so a reader has to check the count before multiplying.
    if (bad == Malformed::kCountOverflow)
        b += ActorsLeaveMessage({kDemoMonsterIds[0], kDemoMonsterIds[1]}, 0x80000000u);
    return b;
}

// Map 10 leads to 1 and every other map to 10, so repeated changes swing between the two after the
// first.
unsigned OtherMap(unsigned map) {
    return map == 10 ? 1 : 10;
}

std::string MapChangeBytes(World& w, unsigned map) {
    // The character is put at the start cell, and the phase stops the steps until the client has
    // asked for its re-entry and reported the world complete. The inventory, the step counter and
    // the random state carry over.
    w.map = map;
    w.ground.clear(); // the items stay on the map left
    w.x = kDemoStartX;
    w.z = kDemoStartZ;
    w.phase = Phase::kChanging;
    return MapChangeMessage(map);
}

// One step of the world: the other player's walk round the square (a stop and a turn at each
// corner) and its lines, the monsters' wandering, leaving and coming back, the world's
// notices, the server's own pings, and the map change when one is due.
std::string StepBytes(const WorldServer& ws, World& w) {
    // Counted up first, so a new world's first step is 1 and none of the modulo tests below fires
    // on 0.
    ++w.step;
    std::vector<Move> moves;
    // The fights first: a cast begun is released where its targets stood.
    std::string rest = FightStepBytes(w);
    std::string turns;
    // With steps of 500 ms and a walk begun at step 0, it arrives at step 8 and turns, walks on at
    // 9 and is busy until 17.
    if (w.step >= w.otherBusyUntil && !w.otherTurned) {
        // At a corner it stops and turns toward the next one, and walks on a step later.
        const int next = (w.corner + 1) % 4;
        turns = ActorsMoveModeMessage(
            {{kDemoOtherPlayerId, w.otherX, w.otherZ,
              Facing(w.otherX, w.otherZ, kLoop[next][0], kLoop[next][1]), 0}});
        w.otherTurned = true;
    } else if (w.step >= w.otherBusyUntil) {
        w.otherTurned = false;
        w.corner = (w.corner + 1) % 4;
        const unsigned tx = kLoop[w.corner][0], tz = kLoop[w.corner][1];
        const unsigned time = MoveTime(Distance(w.otherX, w.otherZ, tx, tz), kOtherUnitsPerSecond);
        moves.push_back({kDemoOtherPlayerId, time, tx, tz});
        w.otherX = tx;
        w.otherZ = tz;
        w.otherBusyUntil = w.step + StepsFor(time, ws.script);
    }
    if (w.step % kChatEvery == 0) {
        // The lines are told in turn and start again after the last; line counts them separately
        // from the steps.
        const size_t n = sizeof kOtherLines / sizeof kOtherLines[0];
        rest += ChatMessage(0, kOtherName, kDemoOtherPlayerId,
                            kOtherLines[static_cast<size_t>(w.line++) % n]);
    }
    for (int i = 0; i < 4; ++i) {
        Monster& m = w.monsters[i];
        if (m.gone) {
            // Counted from the step it left, whether it wandered off or died. It comes back at
            // home as a new monster, and busyUntil and the continue keep it from moving in the
            // batch that shows it.
            if (w.step < m.backAt) continue;
            m = Monster{kMonsterKinds[i].homeX, kMonsterKinds[i].homeZ, w.step + 1, false, 0};
            rest += MonsterAppearMessage(MonsterOf(w, i));
            continue;
        }
        if (m.aggro || m.dead || m.deathAt >= 0) continue; // a monster in a fight stays
        // A free monster sets out with a chance of one in three per step. The order of the tests
        // matters: a busy one draws no random value.
        if (w.step < m.busyUntil || Random(w) % 3 != 0) continue;
        // Gives 13, so Random(w) % reach - 6 runs from -6 to 6: a home at 124 allows 118 to 130.
        const int reach = 2 * kWanderReach + 1;
        const int tx = static_cast<int>(kMonsterKinds[i].homeX) +
                       static_cast<int>(Random(w) % reach) - kWanderReach;
        const int tz = static_cast<int>(kMonsterKinds[i].homeZ) +
                       static_cast<int>(Random(w) % reach) - kWanderReach;
        int x, z;
        DemoWalkTarget(w.map, static_cast<int>(m.x), static_cast<int>(m.z), tx, tz, &x, &z);
        // The way may be blocked at once, or the drawn cell may be its own; no move is told then
        // and it may try again next step.
        if (static_cast<unsigned>(x) == m.x && static_cast<unsigned>(z) == m.z) continue;
        const unsigned time = MoveTime(Distance(m.x, m.z, x, z), kMonsterUnitsPerSecond);
        moves.push_back(
            {kDemoMonsterIds[i], time, static_cast<unsigned>(x), static_cast<unsigned>(z)});
        m.x = static_cast<unsigned>(x);
        m.z = static_cast<unsigned>(z);
        m.busyUntil = w.step + StepsFor(time, ws.script);
    }
    // Happens at steps 12, 36, 60 and 84 for monsters 0, 1, 2 and 3, then at 108 for 0 again. Away
    // for 6 steps, each is back well before the next one leaves.
    if (w.step % kLeaveEvery == kLeaveAt) {
        Monster& m = w.monsters[(w.step / kLeaveEvery) % 4];
        const unsigned id = kDemoMonsterIds[(w.step / kLeaveEvery) % 4];
        if (!m.gone && !m.aggro && !m.dead && m.deathAt < 0) { // a fight holds it here
            rest += ActorsLeaveMessage({id});
            m.gone = true;
            m.backAt = w.step + kAwaySteps;
        }
    }
    rest += ChatNoticeBytes(w.step);
    // The two pings alternate: kSmPing at steps 10, 30, 50 and kSmPing2 at 20, 40, 60.
    if (w.step % kKeepAliveEvery == 0) rest += Msg(kSmPing2);
    if (w.step % kKeepAliveEvery == kKeepAliveEvery / 2) rest += Msg(kSmPing);
    std::string b = moves.empty() ? std::string() : ActorsMoveMessage(moves);
    b += turns + rest;
    // Put last, so everything about the old map comes before the change. An interval of 0 turns it
    // off.
    if (ws.script.mapChangeEvery > 0 && w.step % ws.script.mapChangeEvery == 0)
        b += MapChangeBytes(w, OtherMap(w.map));
    return b;
}

std::vector<Action> BatchAction(const std::string& messages) {
    // No messages means no action, which spares the client a batch with nothing in it; the
    // functions that refuse quietly with an empty string rely on this.
    if (messages.empty()) return {};
    return {Frame(Batch(messages))};
}

// A walk: the own character goes the straight way toward the cell until a wall or fence.
std::string WalkBytes(World& w, unsigned cellX, unsigned cellZ) {
    int x, z;
    DemoWalkTarget(w.map, static_cast<int>(w.x), static_cast<int>(w.z), static_cast<int>(cellX),
                   static_cast<int>(cellZ), &x, &z);
    // Measured from the old cell, so it must come before w.x and w.z are set. The distance is not
    // rounded here, as Distance would do. A walk blocked at once is still answered, with the same
    // cell and a time of 1.
    const double d = std::hypot(double(x) - w.x, double(z) - w.z);
    const unsigned time = MoveTime(d, kOwnUnitsPerSecond);
    w.x = static_cast<unsigned>(x);
    w.z = static_cast<unsigned>(z);
    return ActorsMoveMessage({{w.ownId, time, w.x, w.z}});
}

unsigned U16Of(const std::string& s, size_t at) {
    // Reads two bytes, low byte first, and gives 0 where the request is too short for the field.
    return at + 2 <= s.size()
               ? static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8)
               : 0u;
}

// A request of play (class 50) from a character in the world.
bool PlayRequest(const WorldServer& ws, World& w, const Request& r, std::vector<Action>* out,
                 std::string* refusal) {
    (void)ws;
    // Refusals are set in the text while the result stays true: the request was handled here and
    // is not left to the lobby.
    if (w.phase != Phase::kInWorld) {
        *refusal = "a request of play outside the world";
        return true;
    }
    if (GameRequestNamesOwnId(r.sub)) {
        // The own id stands at byte 8 in these requests, as 32 bits in subs 109 and 146 and as 16
        // in the others.
        const unsigned id = r.sub == 109 || r.sub == 146 ? ReadU32(r.bytes, 8) : U16Of(r.bytes, 8);
        if (id != w.ownId) {
            *refusal = "own id " + std::to_string(id) + " in place of " + std::to_string(w.ownId);
            return true;
        }
    }
    switch (r.sub) {
    case kCmWalk:
        *out = BatchAction(WalkBytes(w, U16Of(r.bytes, 10), U16Of(r.bytes, 12)));
        break;
    case kCmTurn: // facing x 1000 back as hundredths
        *out =
            BatchAction(ActorsMoveModeMessage({{w.ownId, w.x, w.z, U16Of(r.bytes, 10) / 10, 0}}));
        break;
    case kCmChat:
        *out = BatchAction(ChatSpeechBytes(r, r.connection, ChosenSlot(ws, w).name, w.ownId,
                                           ws.script.heard.get()));
        break;
    case kCmAttack:
        *out = BatchAction(AttackBytes(w, U16Of(r.bytes, 10)));
        break;
    case kCmPickUp:
        *out = BatchAction(PickUpBytes(w, U16Of(r.bytes, 10)));
        break;
    case kCmUseSkill:
        *out = BatchAction(CastBytes(w, r.bytes));
        break;
    case kCmEmote:
        // Emotion 0 gets no answer.
        if (U16Of(r.bytes, 10) >= 1)
            *out = BatchAction(ActorEmotionMessage(w.ownId, U16Of(r.bytes, 10)));
        break;
    case kCmUseItem:
        *out = BatchAction(ActorEffectMessage(w.ownId, kEffectHeal));
        break;
    case kCmRevive:
        // Ignored while the character lives. The death message with flag 0 undoes the one with
        // flag 1, and the HP come back at half the most, 150 / 2 = 75.
        if (w.ownDead) {
            w.ownDead = false;
            w.ownHp = kOwnHpMax / 2;
            *out = BatchAction(ActorDeathMessage(w.ownId, 0) +
                               ActorsHpMessage({{w.ownId, w.ownHp, kOwnHpMax}}));
        }
        break;
    default:
        break; // recorded only
    }
    return true;
}

// The world's answer to a request the lobby let through; false to leave it to the lobby.
bool WorldRespond(WorldServer& ws, const Request& r, std::vector<Action>* out,
                  std::string* refusal) {
    // Makes a new world in phase kLobby for a connection not seen before.
    World& w = ws.worlds[r.connection];
    switch (r.code) {
    case kReqSelect: {
        const unsigned slot = static_cast<unsigned char>(r.bytes[4]);
        if (ws.account->slots[slot].sex == 0) return false; // the lobby's own refusal
        // Starts afresh, so nothing of a character played earlier on this connection remains. The
        // result is false although the world has changed, which leaves the answer itself to the
        // lobby.
        w = World{};
        w.slot = static_cast<int>(slot);
        w.ownId = kDemoOwnIdBase + slot;
        w.map = ws.account->slots[slot].map >= 128 ? 0 : ws.account->slots[slot].map;
        // A script seed of 0 becomes 1, because the generator cannot leave 0.
        w.rng = ws.script.seed ? ws.script.seed : 1;
        w.phase = Phase::kEntering;
        return false;
    }
    case kReqWorldPart: {
        const unsigned part = static_cast<unsigned char>(r.bytes[4]);
        if (part == 0) return true; // the keep-alive of a client without its character
        if (w.slot < 0) {
            *refusal = "world data before a character was chosen";
            return true;
        }
        std::string b;
        // The client asks for its data in parts: 1 the entry, 2 the skills, 3 the equipment and
        // any other the inventory. With partsTogether, part 1 brings all four in one batch.
        if (part == 1) {
            b = EnterBytes(ws, w);
            // An empty list of moves, well formed in itself but sent while the client is still
            // entering.
            if (ws.script.malformed == Malformed::kGatedWrongState) b += ActorsMoveMessage({});
            if (ws.script.partsTogether) b += SkillsBytes() + EquipmentBytes() + InventoryBytes(w);
        } else {
            b = part == 2 ? SkillsBytes() : part == 3 ? EquipmentBytes() : InventoryBytes(w);
        }
        *out = BatchAction(b);
        return true;
    }
    case kReqMapChangeReady:
        // Accepted only after MapChangeBytes, which has already set the map and cell told here.
        // The client must still report the world complete before steps run again.
        if (w.phase != Phase::kChanging) {
            *refusal = "ready for a re-entry without a map change";
            return true;
        }
        *out = BatchAction(ReenterWorldMessage({w.ownId, 120, w.x, w.z, 0, w.map, MapPoints()}));
        w.phase = Phase::kEntering;
        return true;
    case kReqWorldComplete:
        if (w.slot < 0) {
            *refusal = "the world complete before a character was chosen";
            return true;
        }
        w.phase = Phase::kInWorld;
        // Must come before WorldActorsBytes, which tells the places set here and then sends the
        // other player on its way.
        WorldPopulate(w);
        *out = BatchAction(WorldActorsBytes(ws, w));
        return true;
    case kGameRequestClass:
        return PlayRequest(ws, w, r, out, refusal);
    case kReqPing:
        // Before a character is chosen the lobby answers pings. After that they are taken here,
        // and with answerPings off they are met with silence.
        if (w.phase == Phase::kLobby) return false;
        if (ws.script.game.answerPings) *out = BatchAction(Msg(kSmPong));
        return true;
    case kReqPong:
    default:
        return false;
    }
}

} // namespace

Action WorldStep() {
    return Action{Action::kStep, ""};
}

Action WorldCommand(const std::string& command) {
    return Action{Action::kCommand, command};
}

Scenario WorldScenario(const WorldScript& script) {
    auto account = std::make_shared<GameAccount>();
    // A script without slots gets the demo characters.
    account->slots = script.game.slots.empty() ? DemoCharacterSlots() : script.game.slots;
    Scenario s = GameScenarioOn(script.game, account);
    auto ws = std::make_shared<WorldServer>();
    ws->script = script;
    ws->account = account;
    // Kept before respond is replaced, as the new function calls the old one first.
    auto lobby = s.respond;
    s.respond = [ws, lobby](const Request& r, std::vector<Action>* out, std::string* refusal) {
        // The lobby first: it refuses anything before the login and answers its own requests.
        bool answered = lobby(r, out, refusal);
        // A request the lobby refused or found a problem in does not reach the world, so
        // WorldRespond can rely on the lobby's checks having passed.
        if (!refusal->empty() || !r.problem.empty()) return answered;
        // Collected apart from the lobby's actions: they replace those if the world takes the
        // request, even when empty, and are dropped if it does not.
        std::vector<Action> world;
        if (WorldRespond(*ws, r, &world, refusal)) {
            *out = world;
            return true;
        }
        return answered;
    };
    s.stepMs = script.stepMs;
    s.step = [ws](int connection, std::vector<Action>* out) {
        // Looked up with find, so a step on a connection without a world does not make one.
        // Outside kInWorld nothing is sent and the step counter stands still.
        auto it = ws->worlds.find(connection);
        if (it == ws->worlds.end() || it->second.phase != Phase::kInWorld) return;
        *out = BatchAction(StepBytes(*ws, it->second));
    };
    s.command = [ws](int connection, const std::string& command, std::vector<Action>* out) {
        auto it = ws->worlds.find(connection);
        if (it == ws->worlds.end() || it->second.phase != Phase::kInWorld) return;
        World& w = it->second;
        // A plain map goes to the other map, while map 7 goes to 7. strtoul gives 0 for text that
        // is not a number, so such a command leads to map 0.
        if (command == "map") {
            *out = BatchAction(MapChangeBytes(w, OtherMap(w.map)));
        } else if (command.rfind("map ", 0) == 0) {
            *out = BatchAction(MapChangeBytes(
                w, static_cast<unsigned>(std::strtoul(command.c_str() + 4, nullptr, 10))));
        }
    };
    return s;
}

Scenario GameDemoScenario() {
    WorldScript script;
    script.game.slots = DemoCharacterSlots();
    return WorldScenario(script);
}

} // namespace testserver
