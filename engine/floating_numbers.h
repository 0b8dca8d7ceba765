// Floating numbers: damage and healing values and one-word markers rising over actors. One
// object, pFloatingNumbers, made with the scene objects; callers fill the shared request
// stFloatingNumberDesc and add it. The operations below do nothing while it is null.
#pragma once

#include "engine/camera.h"
#include "engine/vertex.h"

// One step of a request's size program: op 0 end, 1 add while equal, 2 grow to, 3 shrink to.
struct FloatingSizeStep {
    DWORD m_iOp;
    float m_fTarget;
    float m_fDelta;
};
constexpr int kFloatingSizeSteps = 8;

// The request record. The rule for every caller: clear the one shared instance whole
// (memset to 0), fill what the number needs, then call FloatingNumbersAdd, so that nothing a
// previous caller set (a followed point, a size program) carries over. Ranges (min, max) give
// min up to max - 1, or max when the two are equal.
struct FloatingNumberDesc {
    DWORD m_bMatrix, m_bBillboard, m_bAdditive, m_bDepthTest, m_bFollow, m_bSizeProgram;
    int32_t m_iKind;  // 0 a number, 1 the single sprite
    int32_t m_iValue; // the number shown (kind 0)
    float m_vPos[3], m_vAccel[3], m_vVelocity[3];
    const float* m_pFollow;         // three floats: the followed point
    int32_t m_iLifeMin, m_iLifeMax; // ticks
    int32_t m_iSizeMin, m_iSizeMax; // tenths
    int32_t m_iFadeIn, m_iFadeOut;
    float m_colStart[4], m_colEnd[4]; // r, g, b, a
    FloatingSizeStep m_aSizeStep[kFloatingSizeSteps];
    float m_matTransform[16];
};
extern FloatingNumberDesc stFloatingNumberDesc;
// Clears the record and gives it the start values the scene objects set once.
void FloatingNumberDescDefaults(FloatingNumberDesc* desc);

// ---- The object ---------------------------------------------------------------------------
constexpr int kFloatingSlots = 100;
constexpr int kFloatingGlyphs = 11; // digits 0..9 and the blank glyph 10
constexpr int kFloatingQuads = 6;   // the most digits shown
constexpr int kFloatingValueMax = 999999;

// Where the glyphs lie on their atlas, the 512 x 512 effect texture, in pixels: digit d at
// left kDigitLeft + kDigitStep x d, the blank glyph 10 (one clear pixel), the sprite.
constexpr float kGlyphAtlasSize = 512.0f;
constexpr float kDigitWidth = 12.0f, kDigitHeight = 14.0f;
constexpr float kDigitLeft = 382.0f, kDigitStep = 13.0f, kDigitTop = 497.0f;
constexpr int kBlankGlyph = 10;
constexpr float kBlankLeft = 511.0f, kBlankTop = 511.0f;
constexpr float kSpriteWidth = 44.0f, kSpriteHeight = 14.0f;
constexpr float kSpriteLeft = 383.0f, kSpriteTop = 481.0f;

struct FloatingNumberRecord {
    int32_t m_bUsed;
    DWORD m_bMatrix, m_bBillboard, m_bAdditive, m_bDepthTest, m_bFollow, m_bSizeProgram;
    int32_t m_iKind;
    int32_t m_iQuadNum; // quads in use: the digit count, or 1
    D3DXVECTOR3 m_vPos, m_vVelocity, m_vAccel;
    D3DXVECTOR3 m_vFollowOffset;
    const float* m_pFollow;
    float m_colStart[4], m_colEnd[4]; // r, g, b, a
    float m_colStep[4], m_colNow[4];  // a, r, g, b
    int32_t m_iLife, m_iAge;
    float m_fSize;
    int32_t m_iFadeIn, m_iFadeOut;
    int32_t m_iSizeStep; // the current step, 0..8
    FloatingSizeStep m_aSizeStep[kFloatingSizeSteps];
    D3DXMATRIX m_matTransform;
    SpriteVertex m_aVertex[kFloatingQuads * 4]; // each quad a strip of two triangles
};

struct FloatingDrawEntry {
    int32_t m_iSlot;
    int32_t m_iAge;
    float m_fDepth; // the view direction dotted with the position: larger is farther
};

struct FloatingNumbers {
    IDirect3DDevice8* m_pDevice;
    FloatingNumberRecord m_aSlot[kFloatingSlots];
    FloatingDrawEntry m_aDrawList[kFloatingSlots];
    // Left u, right u, top v, bottom v of glyphs 0..10, and of the sprite.
    float m_fGlyphU0[kFloatingGlyphs], m_fGlyphU1[kFloatingGlyphs];
    float m_fGlyphV0[kFloatingGlyphs], m_fGlyphV1[kFloatingGlyphs];
    float m_fSpriteU0, m_fSpriteU1, m_fSpriteV0, m_fSpriteV1;
    int m_iDrawNum;
    FrustumPlanes m_stFrustum;
};
extern FloatingNumbers* pFloatingNumbers;
FloatingNumbers* FloatingNumbersNew(IDirect3DDevice8* device); // null when out of memory
void FloatingNumbersDelete(FloatingNumbers* numbers);          // null is fine

// The operations on pFloatingNumbers.
void FloatingNumbersClear(); // every slot free
// A glyph's (0..10, others ignored) or the sprite's rectangle on the atlas, all in pixels.
void FloatingNumbersSetGlyphUV(int glyph, float texWidth, float texHeight, float cellWidth,
                               float cellHeight, float left, float top);
void FloatingNumbersSetSpriteUV(float texWidth, float texHeight, float width, float height,
                                float left, float top);
// Shows the request in the first free slot: kind 0 the value's digits (held to 0..999999),
// kind 1 the sprite; nothing for another kind or when all 100 slots are used.
void FloatingNumbersAdd(const FloatingNumberDesc* desc);
void FloatingNumbersSetFrustum(const FrustumPlanes* planes); // the planes culling uses
// Ages, moves, resizes and culls every number and sorts the visible ones, older first and
// then farther first, facing a camera of that yaw and pitch; returns how many are visible.
int FloatingNumbersUpdate(float yaw, float pitch, const D3DXVECTOR3* viewDir);
// Draws the visible numbers with the texture bound on stage 0 (the glyph atlas), taking the
// source blend and the vertex format the particle pass leaves.
void FloatingNumbersDraw();
