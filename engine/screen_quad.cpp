// The screen quad: four pre-transformed corners sent from the object itself on every draw,
// with the stage and blend states repeated each time (other passes leave them as they like).
#include "engine/screen_quad.h"
#include "engine/stage_states.h"

#include <cmath>
#include <new>

namespace {

// The values are indices into m_stCorner in triangle-strip order: corners 0, 1, 2 make the first
// triangle and 1, 2, 3 the second. The offset table in ScreenQuadDrawRotated relies on the same
// order.
enum : int { kTopRight = 0, kTopLeft = 1, kBottomRight = 2, kBottomLeft = 3 };

// Texture coordinates sit a hundredth of a pixel inside each texel, so that point sampling
// at pixel centres lands on the intended texel however the interpolation rounds.
constexpr float kTexelNudge = 0.01f;

// Writes only x and y, so depth, colour and texture coordinates survive. The stored m_fX and m_fY
// are left alone too, which lets ScreenQuadDrawAt use another place without changing them.
void CornersPlace(ScreenQuad* q, float x, float y) {
    const float right = x + q->m_fWidth, bottom = y + q->m_fHeight;
    q->m_stCorner[kTopRight].x = right, q->m_stCorner[kTopRight].y = y;
    q->m_stCorner[kTopLeft].x = x, q->m_stCorner[kTopLeft].y = y;
    q->m_stCorner[kBottomRight].x = right, q->m_stCorner[kBottomRight].y = bottom;
    q->m_stCorner[kBottomLeft].x = x, q->m_stCorner[kBottomLeft].y = bottom;
}

void ColorSet(ScreenQuad* q, DWORD color) {
    for (ScreenVertex& c : q->m_stCorner)
        c.color = color;
}

// Leaves D3DRS_ALPHABLENDENABLE untouched, since ScreenQuadDraw depends on the caller's setting;
// StatesSetBlended adds it for the other draws.
void StatesSet(IDirect3DDevice8* dev) {
    TextureStageModulateDiffuse(dev, 0);
    dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    dev->SetRenderState(D3DRS_COLORVERTEX, TRUE);
    dev->SetVertexShader(kFvfScreenVertex);
}

void StripDraw(ScreenQuad* q) {
    q->m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q->m_stCorner, sizeof(ScreenVertex));
}

// The states of every positioned draw: those of ScreenQuadDraw with blending on.
void StatesSetBlended(IDirect3DDevice8* dev) {
    StatesSet(dev);
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
}

} // namespace

void ScreenQuadCtor(ScreenQuad* q, IDirect3DDevice8* device) {
    // The device is borrowed: no reference is added here and ScreenQuadDelete releases none, so it
    // must outlive the quad's draws.
    q->m_pDevice = device;
    q->m_fTexWidth = q->m_fTexHeight = 256.0f;
    q->m_fSrcX = q->m_fSrcY = 0.0f;
    // The size starts at 0 although the corners span the screen, so placing the quad before giving
    // it a size collapses it to a point.
    q->m_fWidth = q->m_fHeight = 0.0f;
    q->m_fX = q->m_fY = 0.0f;
    q->m_stCorner[kTopRight] = {800.0f, 0.0f, 0.0f, 1.0f, 0xFFFFFFFFu, 1.0f, 0.0f};
    q->m_stCorner[kTopLeft] = {0.0f, 0.0f, 0.0f, 1.0f, 0xFFFFFFFFu, 0.0f, 0.0f};
    q->m_stCorner[kBottomRight] = {800.0f, 600.0f, 0.0f, 1.0f, 0xFFFFFFFFu, 1.0f, 1.0f};
    q->m_stCorner[kBottomLeft] = {0.0f, 600.0f, 0.0f, 1.0f, 0xFFFFFFFFu, 0.0f, 1.0f};
}

ScreenQuad* ScreenQuadCreate(IDirect3DDevice8* device) {
    ScreenQuad* q = new (std::nothrow) ScreenQuad;
    if (q) ScreenQuadCtor(q, device);
    return q;
}

void ScreenQuadDelete(ScreenQuad* quad) {
    delete quad;
}

DWORD ScreenQuadSetUV(ScreenQuad* q, float texWidth, float texHeight, float width, float height,
                      float x, float y) {
    if (x < 0.0f || y < 0.0f || x + width > texWidth || y + height > texHeight) return 0;
    q->m_fTexWidth = texWidth, q->m_fTexHeight = texHeight;
    q->m_fSrcX = x, q->m_fSrcY = y;
    q->m_fWidth = width, q->m_fHeight = height;
    float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
    // A texture size of 0 would divide by zero; its coordinates stay 0 instead.
    if (texWidth > 0.0f) {
        left = (x + kTexelNudge) / texWidth;
        // Both edges get the same nudge, so the span stays exact: x 64 and width 32 in a 256
        // texture give 64.01 / 256 to 96.01 / 256.
        right = (x + width + kTexelNudge) / texWidth;
    }
    if (texHeight > 0.0f) {
        top = (y + kTexelNudge) / texHeight;
        bottom = (y + height + kTexelNudge) / texHeight;
    }
    q->m_stCorner[kTopRight].u = right, q->m_stCorner[kTopRight].v = top;
    q->m_stCorner[kTopLeft].u = left, q->m_stCorner[kTopLeft].v = top;
    q->m_stCorner[kBottomRight].u = right, q->m_stCorner[kBottomRight].v = bottom;
    q->m_stCorner[kBottomLeft].u = left, q->m_stCorner[kBottomLeft].v = bottom;
    return 1;
}

void ScreenQuadSetPos(ScreenQuad* q, float x, float y) {
    q->m_fX = x, q->m_fY = y;
    CornersPlace(q, x, y);
}

void ScreenQuadSetRect(ScreenQuad* q, float x, float y, float width, float height) {
    // The size must be stored first, because placing the corners reads it. Texture coordinates
    // stay, so a new size stretches the picture.
    q->m_fWidth = width, q->m_fHeight = height;
    ScreenQuadSetPos(q, x, y);
}

// Takes opposite corners in either order: (300, 200) and (100, 50) become position (100, 50), size
// 200 x 150.
void ScreenQuadSetCorners(ScreenQuad* q, float x0, float y0, float x1, float y1) {
    ScreenQuadSetRect(q, std::fmin(x0, x1), std::fmin(y0, y1), std::fabs(x1 - x0),
                      std::fabs(y1 - y0));
}

void ScreenQuadSetAlpha(ScreenQuad* q, DWORD alpha) {
    // Without the limit, 256 shifted by 24 bits would drop out of the DWORD and leave alpha 0.
    if (alpha > 255) alpha = 255;
    // Corner 0 can speak for all four because ColorSet gives them one colour.
    ColorSet(q, (q->m_stCorner[0].color & 0x00FFFFFFu) + (alpha << 24));
}

void ScreenQuadSetGray(ScreenQuad* q, DWORD level) {
    if (level > 255) level = 255;
    // The multiplication copies the level into three bytes: 128 gives 0x808080. A level above 255
    // would carry into the neighbouring byte.
    ColorSet(q, (q->m_stCorner[0].color & 0xFF000000u) + level * 0x010101u);
}

void ScreenQuadDraw(ScreenQuad* q) {
    StatesSet(q->m_pDevice);
    StripDraw(q);
}

void ScreenQuadDrawAt(ScreenQuad* q, float x, float y) {
    StatesSetBlended(q->m_pDevice);
    CornersPlace(q, x, y);
    StripDraw(q);
}

void ScreenQuadDrawGauge(ScreenQuad* q, float percent) {
    StatesSetBlended(q->m_pDevice);
    const float rightBefore = q->m_stCorner[kTopRight].x;
    const float bottomRightBefore = q->m_stCorner[kBottomRight].x;
    // Only the right edge is computed, from m_fX; the left corners are used as last placed, so
    // ScreenQuadSetPos should come first. With m_fX 100, width 200 and percent 25 it falls at 150.
    const float right = q->m_fX + q->m_fWidth * percent * 0.01f;
    q->m_stCorner[kTopRight].x = right;
    q->m_stCorner[kBottomRight].x = right;
    StripDraw(q);
    q->m_stCorner[kTopRight].x = rightBefore;
    q->m_stCorner[kBottomRight].x = bottomRightBefore;
}

// Here x and y are the centre and the angle is in radians, clockwise on screen. The offsets start
// half a turn round, so angle 0 shows the picture upside down and pi shows it upright. The corners
// stay turned until placed again.
void ScreenQuadDrawRotated(ScreenQuad* q, float angle, float x, float y) {
    const float c = std::cos(angle), s = std::sin(angle);
    const float hw = q->m_fWidth * 0.5f, hh = q->m_fHeight * 0.5f;
    // Each corner's offset from the centre before the turn, by the texture corner it carries.
    const float offset[4][2] = {{-hw, +hh}, {+hw, +hh}, {-hw, -hh}, {+hw, -hh}};
    for (int i = 0; i < 4; ++i) {
        const float ox = offset[i][0], oy = offset[i][1];
        q->m_stCorner[i].x = x + ox * c - oy * s;
        q->m_stCorner[i].y = y + ox * s + oy * c;
        q->m_stCorner[i].z = 0.0f;
    }
    StatesSetBlended(q->m_pDevice);
    StripDraw(q);
}
