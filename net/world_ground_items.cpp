// The items lying on the ground: the server places one with its position, its 20-byte item
// block and whether it drops from above, and takes a list of them away again. Both are taken
// in any client state; the table itself lives with the world.
#include "net/world_messages.h"
#include "world/ground_item.h"

namespace {

constexpr int kAppearItemBlockAt = 8; // the item block follows id, drop flag, x and y
constexpr int kLeaveIdsAt = 4;        // the ids follow their u32 count

} // namespace

DWORD GroundItemAppearIn(const BYTE* p, int) {
    GroundItemAppear(WireU16(p), WireU16(p + 2), WireU16(p + 4), WireU16(p + 6),
                     p + kAppearItemBlockAt);
    return 1;
}

// The batch has checked that all n ids lie within it.
DWORD GroundItemsLeaveIn(const BYTE* p, int len) {
    const DWORD n = WireU32(p);
    for (DWORD i = 0; i < n && kLeaveIdsAt + 2 * static_cast<long long>(i) + 2 <= len; ++i)
        GroundItemRemove(WireU16(p + kLeaveIdsAt + 2 * i));
    return 1;
}
