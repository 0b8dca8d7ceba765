// Ground items: the slot look-up, the appear and leave of the server's messages, and the
// per-frame drop, quad, glint and draw list.
#include "world/ground_item.h"

#include "engine/terrain.h"
#include "platform/win.h"
#include "world/draw_list.h"
#include "world/follow_camera.h"
#include "world/item_icon_grid.h"

#include <cstring>

D3DXVECTOR3 vGroundItemCorner[4];
DWORD dwItemGlintColor;

namespace {

constexpr float kGroundProbe = 500.0f; // the ground is looked for straight down from here
constexpr float kWireTenths = 0.1f;
constexpr DWORD kItemWhite = 0xFFFFFFFF;
const D3DXVECTOR3 kLabelPoint(1.0f, 0.0f, 1.0f); // the label's anchor in the billboard's frame

// The name from the wire may fill its 12 bytes: it then ends inside the field, and a Big5
// character cut in half by that end goes with it, so that its lead byte never pairs with what
// the label puts after the name.
void NameTerminate(char* name) {
    if (memchr(name, 0, kItemBlockNameBytes)) return;
    name[kItemBlockNameBytes - 1] = 0;
    int i = 0;
    while (i < kItemBlockNameBytes - 1) {
        if (IsDBCSLeadByte(static_cast<BYTE>(name[i]))) {
            if (i + 1 >= kItemBlockNameBytes - 1) {
                name[i] = 0;
                break;
            }
            i += 2;
        } else {
            ++i;
        }
    }
}

// The point p of the billboard frame moved to the item: matBillboard x Translation(pos), row
// vectors.
D3DXVECTOR3 BillboardPoint(const D3DXVECTOR3& p, const D3DXVECTOR3& pos) {
    const D3DXMATRIX& m = matBillboard;
    return D3DXVECTOR3(p.x * m._11 + p.y * m._21 + p.z * m._31 + m._41 + pos.x,
                       p.x * m._12 + p.y * m._22 + p.z * m._32 + m._42 + pos.y,
                       p.x * m._13 + p.y * m._23 + p.z * m._33 + m._43 + pos.z);
}

void DropStep(GroundItemRecord& g) {
    if (g.m_bFalling != 1) return;
    const float h = g.m_vPos.z + g.m_fFallSpeed;
    if (h < g.m_fGroundZ) {
        g.m_vPos.z = g.m_fGroundZ;
        g.m_bFalling = 0;
    } else {
        g.m_vPos.z = h;
        g.m_fFallSpeed -= kItemDropPull;
    }
}

void QuadFace(GroundItemRecord& g) {
    for (int k = 0; k < 4; ++k) {
        const D3DXVECTOR3 p = BillboardPoint(vGroundItemCorner[k], g.m_vPos);
        g.m_Quad[k].x = p.x, g.m_Quad[k].y = p.y, g.m_Quad[k].z = p.z;
    }
    g.m_vLabel = BillboardPoint(kLabelPoint, g.m_vPos);
}

// A red flash of five updates in every 240; the first one, counted from the appear, is four
// updates long, because the count is raised before it is looked at.
void GlintStep(GroundItemRecord& g) {
    ++g.m_wGlint;
    const DWORD colour =
        g.m_wGlint % kItemGlintPeriod < kItemGlintUpdates ? dwItemGlintColor : kItemWhite;
    for (SpriteVertex& v : g.m_Quad)
        v.color = colour;
}

} // namespace

WORD GroundItemSlotFind(WORD id) {
    if (!pGroundItemTable || !pGroundItemSlotMap || id >= kGroundItemIds) return kGroundItemNone;
    const WORD slot = pGroundItemSlotMap[id];
    if (slot >= kGroundItemSlots) return kGroundItemNone;
    const GroundItemRecord& g = pGroundItemTable[slot];
    return g.m_bUsed == 1 && g.m_wId == id ? slot : kGroundItemNone;
}

GroundItemRecord* GroundItemAt(int slot) {
    if (!pGroundItemTable || slot < 1 || slot >= kGroundItemSlots) return nullptr;
    return &pGroundItemTable[slot];
}

WORD GroundItemIcon(const GroundItemRecord& item) {
    return static_cast<WORD>(item.m_Item[kItemBlockIconAt] | item.m_Item[kItemBlockIconAt + 1]
                                                                 << 8);
}

int GroundItemCount(const GroundItemRecord& item) {
    return item.m_Item[kItemBlockCountAt];
}

const char* GroundItemName(const GroundItemRecord& item) {
    return reinterpret_cast<const char*>(item.m_Item + kItemBlockNameAt);
}

int GroundItemColourClass(const GroundItemRecord& item) {
    const int grade = item.m_Item[kItemBlockGradeAt];
    return grade < kItemColourClasses ? grade : 0;
}

WORD GroundItemAppear(WORD id, WORD drop, WORD x, WORD y, const BYTE* block) {
    if (!pGroundItemTable || !pGroundItemSlotMap || !block || id >= kGroundItemIds)
        return kGroundItemNone;
    // An icon the grid does not hold has no picture to show or to pick.
    const int icon = block[kItemBlockIconAt] | block[kItemBlockIconAt + 1] << 8;
    SpriteVertex uv[4];
    if (!ItemIconUVCopy(icon, uv)) return kGroundItemNone;
    WORD slot = GroundItemSlotFind(id);
    if (slot == kGroundItemNone)
        for (int s = 1; s < kGroundItemSlots && slot == kGroundItemNone; ++s)
            if (pGroundItemTable[s].m_bUsed == 0) slot = static_cast<WORD>(s);
    if (slot == kGroundItemNone) return kGroundItemNone;

    GroundItemRecord& g = pGroundItemTable[slot];
    memset(&g, 0, sizeof g);
    pGroundItemSlotMap[id] = slot;
    g.m_bUsed = 1;
    g.m_wId = id;
    g.m_fX = x * kWireTenths;
    g.m_fY = y * kWireTenths;
    memcpy(g.m_Item, block, kGroundItemBlockBytes);
    NameTerminate(reinterpret_cast<char*>(g.m_Item + kItemBlockNameAt));
    for (SpriteVertex& v : g.m_Quad) {
        v.nx = 1.0f;
        v.color = kItemWhite;
    }
    g.m_fGroundZ = kGroundProbe - TerrainGetGroundDistance(g.m_fX, g.m_fY, kGroundProbe);
    float height = g.m_fGroundZ;
    if (drop == 1) {
        g.m_bFalling = 1;
        g.m_fFallSpeed = kItemDropSpeed;
        height += kItemDropLift;
    }
    g.m_vPos = D3DXVECTOR3(g.m_fX, g.m_fY, height);
    for (int k = 0; k < 4; ++k)
        g.m_Quad[k].u = uv[k].u, g.m_Quad[k].v = uv[k].v;
    return slot;
}

void GroundItemRemove(WORD id) {
    const WORD slot = GroundItemSlotFind(id);
    if (slot == kGroundItemNone) return;
    memset(&pGroundItemTable[slot], 0, sizeof pGroundItemTable[slot]);
    pGroundItemSlotMap[id] = 0;
}

void GroundItemUpdate() {
    iGroundItemDrawNum = 0;
    if (!pGroundItemTable) return;
    for (int s = 1; s < kGroundItemSlots; ++s) {
        GroundItemRecord& g = pGroundItemTable[s];
        if (g.m_bUsed != 1) continue;
        DropStep(g);
        QuadFace(g);
        GlintStep(g);
        if (iGroundItemDrawNum < kGroundItemDrawListRoom)
            aGroundItemDrawList[iGroundItemDrawNum++] = {s, D3DXVec3Dot(&vViewDir, &g.m_vPos)};
    }
}
