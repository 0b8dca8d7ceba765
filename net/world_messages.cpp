// The in-game batch: the code table with every message's size and the client state it needs,
// the walk over a batch, and the keep-alive answers inside it.
#include "net/world_messages.h"

#include "net/net.h"
#include "net/protocol_common.h"
#include "shell/state.h"

#include <array>

namespace {

// Walks a received batch message by message: it reads a u32 code, looks up that code's rule,
// checks the client state, works out the payload size and calls the rule's handler, if it has one.
// The compile-time rule table drives all of this, through a byte index built from it that turns a
// code into its rule without a search. Apart from the client state, which it only reads, the walk
// keeps its progress in locals. Messages run in wire order, so those ahead of a failing one have
// already taken effect when the batch ends.
DWORD PingIn(const BYTE*, int) {
    KeepAliveServerPing();
    return 1;
}

// Serves both SM_PONG and SM_PONG2. Like the other keep-alive handlers it has no payload to read
// and returns 1, so it cannot end the batch.
DWORD PongIn(const BYTE*, int) {
    KeepAliveHeard();
    return 1;
}

// Differs from PingIn in making two calls itself: PongQueue, then the same KeepAliveHeard that a
// pong leads to.
DWORD Ping2In(const BYTE*, int) {
    PongQueue();
    KeepAliveHeard();
    return 1;
}

// As a countMax, 0 means unbounded, so a rule cannot use it to demand an empty list.
constexpr DWORD kNoLimit = 0;

// Shorthands for the table: a payload of fixed size, or base bytes and a counted list.
constexpr WorldMessageRule Fixed(WORD code, WORD size, WorldGate gate, WorldHandler handler) {
    // With countBytes 0, WorldMessageSize returns size at once and looks at neither the payload
    // nor the count limits.
    return {code, size, 0, 0, 0, gate, 0, kNoLimit, handler};
}
// SM_CHAT, for example, has 24 base bytes with a u16 at offset 22 and unit 1: a count of 10 makes
// a payload of 34 bytes. The count field itself lies within the base bytes.
constexpr WorldMessageRule List(WORD code, WORD base, BYTE countAt, BYTE countBytes, WORD unit,
                                WorldGate gate, WorldHandler handler, DWORD countMin = 0,
                                DWORD countMax = kNoLimit) {
    return {code, base, countAt, countBytes, unit, gate, countMin, countMax, handler};
}

// Every in-game code, in code order. A null handler passes the message over by its size.
constexpr WorldMessageRule kRules[] = {
    Fixed(SM_PING, 0, GATE_ANY, PingIn),
    Fixed(SM_PONG, 0, GATE_ANY, PongIn),
    Fixed(SM_NOP_51, 0, GATE_ANY, nullptr),
    Fixed(SM_PING2, 0, GATE_ANY, Ping2In),
    Fixed(SM_PONG2, 0, GATE_ANY, PongIn),
    Fixed(SM_COMBAT_MARK, 0, GATE_ANY, CombatMarkIn),
    Fixed(SM_ENTER_WORLD, 192, GATE_SELF, EnterWorldIn),
    Fixed(SM_REENTER_WORLD, 132, GATE_SELF, ReenterWorldIn),
    Fixed(SM_PLAYER_APPEAR, 56, GATE_ANY, PlayerAppearIn),
    Fixed(SM_NPC_APPEAR, 28, GATE_ANY, NpcAppearIn),
    Fixed(SM_MONSTER_APPEAR, 48, GATE_ANY, MonsterAppearIn),
    List(SM_ACTORS_LEAVE, 4, 0, 4, 2, GATE_ANY, ActorsLeaveIn),
    List(SM_CHAT, 24, 22, 2, 1, GATE_ANY, ChatIn),
    List(SM_ACTORS_MOVE, 4, 0, 4, 8, GATE_PLAY, ActorsMoveIn),
    List(SM_ACTORS_MOVE_MODE, 4, 0, 4, 12, GATE_PLAY, ActorsMoveModeIn),
    Fixed(SM_ACTOR_PLACE, 8, GATE_PLAY, ActorPlaceIn),
    Fixed(SM_MAP_CHANGE, 4, GATE_ANY, MapChangeIn),
    Fixed(SM_ACTOR_EFFECT, 4, GATE_PLAY, ActorEffectIn),
    Fixed(SM_GROUND_EFFECT, 12, GATE_ANY, GroundEffectIn),
    Fixed(SM_HIT_EFFECT, 12, GATE_PLAY, HitEffectIn),
    Fixed(SM_ATTACK, 12, GATE_PLAY, AttackIn),
    List(SM_ACTOR_MOTIONS, 4, 0, 4, 4, GATE_PLAY, ActorMotionsIn),
    Fixed(SM_TARGET_CLEAR, 0, GATE_PLAY, TargetClearIn),
    Fixed(SM_CAST_BEGIN, 16, GATE_PLAY, CastBeginIn),
    List(SM_SKILL_EFFECT, 12, 5, 1, 4, GATE_PLAY, SkillEffectIn),
    Fixed(SM_CAST_CANCEL, 4, GATE_PLAY, CastCancelIn),
    Fixed(SM_ACTOR_EMOTION, 4, GATE_PLAY, ActorEmotionIn),
    Fixed(SM_SYSTEM_SOUND, 0, GATE_PLAY, SystemSoundIn),
    Fixed(SM_ACTOR_LOOKS, 8, GATE_PLAY, ActorLooksIn),
    Fixed(SM_ACTOR_DEATH, 4, GATE_PLAY, ActorDeathIn),
    Fixed(SM_OWN_STATS, 8, GATE_PLAY, nullptr),
    Fixed(SM_OWN_POINTS, 4, GATE_PLAY, nullptr),
    Fixed(SM_OWN_ATTRIBUTES, 12, GATE_ANY, nullptr),
    List(SM_SKILL_LIST, 4, 0, 4, 8, GATE_ANY, SkillListIn, 0, 30),
    Fixed(SM_SKILL_CAPACITY, 4, GATE_PLAY, nullptr),
    Fixed(SM_ACTOR_LEVEL, 4, GATE_PLAY, nullptr),
    Fixed(SM_OWN_EXP, 4, GATE_PLAY, nullptr),
    Fixed(SM_OWN_EXP_NEXT, 4, GATE_PLAY, nullptr),
    Fixed(SM_OWN_MONEY, 4, GATE_PLAY, nullptr),
    Fixed(SM_OWN_VALUE, 4, GATE_PLAY, nullptr),
    List(SM_ACTOR_FLAGS, 4, 0, 4, 8, GATE_ANY, nullptr),
    List(SM_ACTORS_HP, 4, 0, 4, 8, GATE_PLAY, nullptr),
    Fixed(SM_OWN_MP, 4, GATE_PLAY, nullptr),
    Fixed(SM_OWN_ST, 4, GATE_ANY, nullptr),
    Fixed(SM_ACTOR_SECOND_NAME, 20, GATE_PLAY, nullptr),
    Fixed(SM_ACTOR_GUILD, 32, GATE_PLAY, nullptr),
    Fixed(SM_ACTOR_ALLIANCE, 32, GATE_ANY, nullptr),
    List(SM_EQUIPMENT, 4, 0, 2, 12, GATE_ANY, EquipmentIn, 0, 10),
    List(SM_INVENTORY, 4, 0, 2, 12, GATE_ANY, InventoryIn, 0, 30),
    Fixed(SM_AMMO_COUNT, 4, GATE_PLAY, nullptr),
    Fixed(SM_BANK_OPEN, 0, GATE_PLAY, nullptr),
    Fixed(SM_BANK_CLOSE, 0, GATE_PLAY, nullptr),
    List(SM_BANK_ITEMS, 4, 0, 2, 12, GATE_ANY, nullptr),
    Fixed(SM_COMPOSITE_OPEN, 4, GATE_PLAY, nullptr),
    List(SM_COMPOSITE_REPORT, 8, 4, 2, 1, GATE_PLAY, nullptr),
    Fixed(SM_GROUND_ITEM_APPEAR, 28, GATE_ANY, GroundItemAppearIn),
    List(SM_GROUND_ITEMS_LEAVE, 4, 0, 4, 2, GATE_ANY, GroundItemsLeaveIn),
    List(SM_ITEM_DESC, 4, 2, 2, 1, GATE_PLAY, nullptr, 0, 2048),
    List(SM_RANGED_ATTACK, 16, 2, 2, 4, GATE_PLAY, RangedAttackIn, 1, 24),
    Fixed(SM_STORE_MENU, 0, GATE_PLAY, nullptr),
    List(SM_SHOP_BUY_LIST, 4, 0, 2, 20, GATE_PLAY, nullptr),
    List(SM_SHOP_SELL_LIST, 4, 0, 2, 20, GATE_PLAY, nullptr),
    List(SM_PERSONAL_SHOP_LIST, 4, 0, 2, 20, GATE_PLAY, nullptr),
    Fixed(SM_NOP_300, 0, GATE_ANY, nullptr),
    Fixed(SM_NOP_301, 0, GATE_ANY, nullptr),
    Fixed(SM_NPC_MESSAGE, 4, GATE_PLAY, nullptr),
    Fixed(SM_NPC_CHOICE, 16, GATE_PLAY, nullptr),
    List(SM_ASK_GUILD_NAME, 8, 6, 2, 1, GATE_PLAY, nullptr),
    Fixed(SM_PARTY_INFO, 364, GATE_ANY, nullptr),
    Fixed(SM_PARTY_INVITE, 24, GATE_PLAY, nullptr),
    Fixed(SM_PARTY_INVITE_WITHDRAWN, 0, GATE_PLAY, nullptr),
    Fixed(SM_PARTY_FORMED, 0, GATE_ANY, nullptr),
    Fixed(SM_PARTY_POSITIONS, 144, GATE_ANY, nullptr),
    Fixed(SM_PTBATTLE_INVITE, 24, GATE_PLAY, nullptr),
    Fixed(SM_PTBATTLE_INVITE_WITHDRAWN, 0, GATE_PLAY, nullptr),
    Fixed(SM_ACTOR_TEAM, 4, GATE_ANY, ActorTeamIn),
    Fixed(SM_TRADE_WINDOWS_CLOSE, 0, GATE_ANY, nullptr),
    Fixed(SM_TRADE_INVITE, 16, GATE_PLAY, nullptr),
    Fixed(SM_TRADE_INVITE_WITHDRAWN, 0, GATE_PLAY, nullptr),
    Fixed(SM_TRADE_OPEN, 0, GATE_PLAY, nullptr),
    Fixed(SM_TRADE_CLOSE, 0, GATE_PLAY, nullptr),
    Fixed(SM_TRADE_OFFER, 124, GATE_PLAY, nullptr),
    List(SM_FRIEND_LIST, 4, 0, 2, 28, GATE_ANY, nullptr),
    Fixed(SM_GUILD_INFO, 628, GATE_ANY, nullptr),
    Fixed(SM_GUILD_INVITE, 24, GATE_PLAY, nullptr),
    Fixed(SM_GUILD_INVITE_WITHDRAWN, 0, GATE_PLAY, nullptr),
};
constexpr int kRuleCount = sizeof kRules / sizeof kRules[0];
// Index + 1 has to fit the BYTE entries of kRuleIndex, with 0 kept free for unlisted codes.
static_assert(kRuleCount < 255);

// The rule of each code 0..337 as its index + 1, 0 for a code the table does not list.
constexpr std::array<BYTE, kWorldCodeMax + 1> RuleIndexBuild() {
    // The braces zero every entry, so codes that no rule fills in stay marked as unlisted.
    std::array<BYTE, kWorldCodeMax + 1> index{};
    for (int i = 0; i < kRuleCount; ++i)
        index[kRules[i].code] = static_cast<BYTE>(i + 1);
    return index;
}
constexpr std::array<BYTE, kWorldCodeMax + 1> kRuleIndex = RuleIndexBuild();

constexpr bool RulesInCodeOrder() {
    // The strict comparison also rejects a repeated code, whose later rule would otherwise
    // silently replace the earlier one in kRuleIndex.
    for (int i = 1; i < kRuleCount; ++i)
        if (kRules[i].code <= kRules[i - 1].code) return false;
    return true;
}
static_assert(RulesInCodeOrder(), "one rule per code, in code order");

} // namespace

// Low byte first: 34 12 (hex) gives 0x1234. Reading byte by byte lets p have any alignment.
WORD WireU16(const BYTE* p) {
    return static_cast<WORD>(p[0] | (p[1] << 8));
}

DWORD WireU32(const BYTE* p) {
    return NetReadU32(p);
}

const WorldMessageRule* WorldMessageRuleFind(DWORD code) {
    // The range test must come first, as it keeps the array access in bounds. Code 0 finds entry 1
    // and so kRules[0]; code 52 finds 0 and gives null.
    if (code > kWorldCodeMax || !kRuleIndex[code]) return nullptr;
    return &kRules[kRuleIndex[code] - 1];
}

long long WorldMessageSize(const WorldMessageRule& rule, const BYTE* payload, int avail) {
    if (rule.countBytes == 0) return rule.base;
    // The count field must be wholly present before it is read; for SM_CHAT that takes 24 bytes.
    if (avail < rule.countAt + rule.countBytes) return -1;
    const BYTE* at = payload + rule.countAt;
    const DWORD n = rule.countBytes == 1 ? at[0] : rule.countBytes == 2 ? WireU16(at) : WireU32(at);
    // A count outside the rule's limits gives -1 as well: SM_RANGED_ATTACK takes 1 to 24 entries,
    // so 0 and 25 both fail.
    if (n < rule.countMin || (rule.countMax != kNoLimit && n > rule.countMax)) return -1;
    // In 32 bits, a count of 0xFFFFFFFF with base 4 and unit 2 would wrap to a size of 2 and pass
    // the caller's check; here it stays 8589934594.
    return static_cast<long long>(rule.base) + static_cast<long long>(n) * rule.unit;
}

DWORD WorldMessageIn(const BYTE* batch, int len) {
    // An empty batch counts as success.
    if (!batch || len <= 0) return 1;
    int off = 0;
    while (off < len) {
        // A code the batch cuts short is a message that does not fit.
        if (len - off < 4) return 0;
        const DWORD code = NetReadU32(batch + off);
        off += 4;
        const WorldMessageRule* rule = WorldMessageRuleFind(code);
        // Without a rule the size is unknown, so the next code cannot be found. This still returns
        // 1, unlike a message that fails.
        if (!rule) return 1; // the rest of the batch is not read
        const BYTE* payload = batch + off;
        const int avail = len - off;
        // The state is read afresh for each message. A closed gate fails the batch even for a rule
        // with a null handler.
        if (rule->gate == GATE_PLAY && iClientState != STATE_PLAY) return 0;
        const long long size = WorldMessageSize(*rule, payload, avail);
        if (rule->gate == GATE_SELF) {
            // Its own state and length checks, with their own consequences.
            if (!rule->handler(payload, avail)) return 0;
        } else {
            // Checked before the handler runs, so handlers may rely on the whole payload being
            // there, and the casts to int lose nothing. Messages without a handler must fit too.
            if (size < 0 || size > avail) return 0;
            if (rule->handler && !rule->handler(payload, static_cast<int>(size))) return 0;
        }
        // The step is the table's size, not what the handler read. For GATE_SELF it has not been
        // compared with avail here.
        off += static_cast<int>(size);
    }
    return 1;
}
