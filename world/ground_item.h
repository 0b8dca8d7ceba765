// One item lying on the ground of the current map, as the ground-item messages fill it and the
// ground-item update turns its quad to the camera each frame. The table is pGroundItemTable
// (shell/gameinit.h): 200 records, slot 0 never used.
#pragma once

#include "engine/vertex.h"
#include "platform/d3dx.h"
#include "platform/win.h"
#include "shell/gameinit.h"

constexpr int kGroundItemSlots = 200; // slots 1..199 hold items
constexpr int kGroundItemIds = 500;   // ids 0..499 have a map entry
constexpr int kGroundItemBlockBytes = 20;

struct GroundItemRecord {
    int32_t m_bUsed; // 1: the slot holds an item
    WORD m_wId;      // the server's ground-item id, 0..499
    WORD m_wGlint;   // update counter of the glint
    float m_fX, m_fY;
    float m_fGroundZ; // the height the item rests at
    BYTE m_Item[kGroundItemBlockBytes];
    D3DXVECTOR3 m_vPos;
    D3DXVECTOR3 m_vLabel;
    int32_t m_bFalling;
    float m_fFallSpeed;
    SpriteVertex m_Quad[4]; // the item's quad in world space
};
static_assert(sizeof(GroundItemRecord) * kGroundItemSlots == kGroundItemTableBytes,
              "the work table holds exactly 200 records");

// The record in a slot 1..199, or null for slot 0, a slot outside the table or no table.
inline GroundItemRecord* GroundItemAt(int slot) {
    if (!pGroundItemTable || slot < 1 || slot >= kGroundItemSlots) return nullptr;
    return &pGroundItemTable[slot];
}
