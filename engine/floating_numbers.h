// Floating numbers: damage and healing values and one-word markers rising over actors. One
// object, pFloatingNumbers, made with the scene objects; callers fill the shared request
// stFloatingNumberDesc and add it.
#pragma once

#include "platform/d3d.h"

// One step of a request's size program: op 0 end, 1 add while equal, 2 grow to, 3 shrink to.
struct FloatingSizeStep {
    DWORD m_iOp;
    float m_fTarget;
    float m_fDelta;
};
constexpr int kFloatingSizeSteps = 8;

// The request record (callers fill it field by field without clearing it first).
struct FloatingNumberDesc {
    DWORD m_bMatrix, m_bBillboard, m_bAdditive, m_bDepthTest, m_bFollow, m_bSizeProgram;
    int32_t m_iKind;  // 0 a number, 1 the single sprite
    int32_t m_iValue; // the number shown (kind 0)
    float m_vPos[3], m_vAccel[3], m_vVelocity[3];
    const float* m_pFollow; // three floats: the followed point
    int32_t m_iLifeMin, m_iLifeMax;
    int32_t m_iSizeMin, m_iSizeMax;
    int32_t m_iFadeIn, m_iFadeOut;
    float m_colStart[4], m_colEnd[4]; // r, g, b, a
    FloatingSizeStep m_aSizeStep[kFloatingSizeSteps];
    float m_matTransform[16];
};
extern FloatingNumberDesc stFloatingNumberDesc;
// Clears the record and gives it the start values the scene objects set once.
void FloatingNumberDescDefaults(FloatingNumberDesc* desc);

// ---- The object (placeholders until the floating numbers are built) --------------------
constexpr int kFloatingGlyphs = 11; // digits 0..9 and the blank glyph 10
struct FloatingNumbers {
    IDirect3DDevice8* m_pDevice;
    float m_fGlyphU0[kFloatingGlyphs], m_fGlyphU1[kFloatingGlyphs];
    float m_fGlyphV0[kFloatingGlyphs], m_fGlyphV1[kFloatingGlyphs];
    float m_fSpriteU0, m_fSpriteU1, m_fSpriteV0, m_fSpriteV1;
};
extern FloatingNumbers* pFloatingNumbers;
FloatingNumbers* FloatingNumbersNew(IDirect3DDevice8* device); // null when out of memory
void FloatingNumbersDelete(FloatingNumbers* numbers);          // null is fine
// A glyph's (0..10) or the sprite's rectangle on the atlas, all in pixels, on
// pFloatingNumbers.
void FloatingNumbersSetGlyphUV(int glyph, float texWidth, float texHeight, float cellWidth,
                               float cellHeight, float left, float top);
void FloatingNumbersSetSpriteUV(float texWidth, float texHeight, float width, float height,
                                float left, float top);
