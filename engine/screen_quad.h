// The screen quad: a rectangle of pixels cut from a texture and drawn at a screen position,
// one texel per pixel, with an alpha and a brightness. Every interface sprite is one. The
// caller binds the texture before drawing.
#pragma once

#include "engine/vertex.h"

struct ScreenQuad {
    IDirect3DDevice8* m_pDevice;
    float m_fTexWidth, m_fTexHeight; // 256 x 256 after construction
    float m_fSrcX, m_fSrcY;          // top-left pixel of the rectangle in the texture
    float m_fWidth, m_fHeight;       // the rectangle's size, also its size on the screen
    float m_fX, m_fY;                // top-left corner on the screen
    ScreenVertex m_stCorner[4];      // strip order: top-right, top-left, bottom-right, bottom-left
};

// The whole 800 x 600 screen, the whole texture, opaque white; rectangle and position 0.
void ScreenQuadCtor(ScreenQuad* quad, IDirect3DDevice8* device);
ScreenQuad* ScreenQuadCreate(IDirect3DDevice8* device); // null when out of memory
void ScreenQuadDelete(ScreenQuad* quad);
// Selects the source rectangle; 0, changing nothing, when it does not lie inside the texture.
// The corners' screen positions stay where they are.
DWORD ScreenQuadSetUV(ScreenQuad* quad, float texWidth, float texHeight, float width, float height,
                      float x, float y);
void ScreenQuadSetPos(ScreenQuad* quad, float x, float y); // keeps the size
void ScreenQuadSetRect(ScreenQuad* quad, float x, float y, float width, float height);
void ScreenQuadSetCorners(ScreenQuad* quad, float x0, float y0, float x1, float y1);
void ScreenQuadSetAlpha(ScreenQuad* quad, DWORD alpha); // above 255 counts as 255
void ScreenQuadSetGray(ScreenQuad* quad, DWORD level);  // red, green and blue; alpha stays
void ScreenQuadDraw(ScreenQuad* quad);                  // blending as the caller left it
void ScreenQuadDrawAt(ScreenQuad* quad, float x, float y);
void ScreenQuadDrawGauge(ScreenQuad* quad, float percent); // the left part, squeezed
void ScreenQuadDrawRotated(ScreenQuad* quad, float angle, float x, float y);
