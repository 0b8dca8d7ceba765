// Ground items: the items lying on the current map, each a small camera-facing picture of its
// item icon with a name label. The game server places them (SM_GROUND_ITEM_APPEAR) and takes
// them away (SM_GROUND_ITEMS_LEAVE); every play frame lets a newly dropped item pop up and fall
// back to the ground, turns its quad to the camera, makes it glint now and then and lists it for
// drawing. The table is the work table pGroundItemTable (slot 0 never used) with the id-to-slot
// map pGroundItemSlotMap, both allocated at game initialisation and zeroed by map loading.
#pragma once

#include "engine/vertex.h"
#include "platform/d3dx.h"
#include "platform/win.h"
#include "shell/gameinit.h"

#include <cstdint>
#include <type_traits>

constexpr int kGroundItemSlots = 200;  // slots 1..199 hold items
constexpr int kGroundItemIds = 500;    // ids 0..499 have a map entry
constexpr WORD kGroundItemNone = 9999; // "no slot" of the look-up
constexpr int kItemColourClasses = 5;  // grades 0..4 pick the label's colour
constexpr float kItemDropLift = 3.5f;  // a dropped item starts this far above the ground
constexpr float kItemDropSpeed = 0.5f; // and rises at first by this much an update
constexpr float kItemDropPull = 0.1f;  // less each update
constexpr int kItemGlintPeriod = 240;  // updates from one glint to the next
constexpr int kItemGlintUpdates = 5;   // glint value mod the period below this: glinting

// The item block as the appear message carries it, kept byte for byte: u16 (kept) at 0, the
// u16 item icon number 0..1049 at 2, the u8 count at 4, the u8 grade 0..4 (the label's colour
// class) at 5, u16 (kept) at 6 and the Big5 name in 12 bytes at 8, terminated inside its field
// when it is taken in.
constexpr int kGroundItemBlockBytes = 20;
constexpr int kItemBlockIconAt = 2, kItemBlockCountAt = 4, kItemBlockGradeAt = 5,
              kItemBlockNameAt = 8;
constexpr int kItemBlockNameBytes = 12;

struct GroundItemRecord {
    int32_t m_bUsed;  // 1: the slot holds an item
    WORD m_wId;       // the server's ground-item id, 0..499
    WORD m_wGlint;    // updates since the appear (wraps at 65536)
    float m_fX, m_fY; // map position: the wire's tenths / 10
    float m_fGroundZ; // the height it rests at
    BYTE m_Item[kGroundItemBlockBytes];
    D3DXVECTOR3 m_vPos;   // the quad's centre: x, y and the current height
    D3DXVECTOR3 m_vLabel; // world anchor of the name label
    int32_t m_bFalling;   // 1 while the drop animation runs
    float m_fFallSpeed;   // upward speed per update while dropping
    SpriteVertex m_Quad[4];
};
static_assert(sizeof(GroundItemRecord) == kGroundItemTableBytes / kGroundItemSlots,
              "the work table's stride");
static_assert(std::is_trivially_copyable_v<GroundItemRecord>);
static_assert(kGroundItemSlotMapBytes == kGroundItemIds * sizeof(WORD));

// The corners of the item quad in the billboard's own frame, and the glint's ARGB colour: both
// set at game initialisation.
extern D3DXVECTOR3 vGroundItemCorner[4];
extern DWORD dwItemGlintColor;

// The slot of the item with that id, or 9999: the id is below 500, its map entry a slot below
// 200, and that record used and holding the id.
WORD GroundItemSlotFind(WORD id);
// The record in a slot 1..199, or null for slot 0, a slot outside the table or no table.
GroundItemRecord* GroundItemAt(int slot);
// What the item block says: the icon number, the count, the name (always terminated once the
// item is taken in) and the label's colour class, which is the grade, or 0 for a grade
// outside 0..4.
WORD GroundItemIcon(const GroundItemRecord& item);
int GroundItemCount(const GroundItemRecord& item);
const char* GroundItemName(const GroundItemRecord& item);
int GroundItemColourClass(const GroundItemRecord& item);

// The appear message: the item of that id placed at (x, y) in tenths of a map unit on the
// ground, dropped from above when drop is 1, showing the icon of its 20-byte block. An id
// already present starts afresh in its slot; a new one takes the first free slot. Nothing
// changes for an id of 500 or more, an icon outside the grid, or a full table. Returns the
// slot, or 9999.
WORD GroundItemAppear(WORD id, WORD drop, WORD x, WORD y, const BYTE* block);
// The leave message, for one id: the item's record cleared and its map entry 0. Nothing for an
// id that is not present.
void GroundItemRemove(WORD id);

// Once per play frame, after the actors' sprite quads and before the projectiles: the drop,
// the quad facing the camera, the glint and aGroundItemDrawList with the depth of each item.
void GroundItemUpdate();
