// One sprite frame into the four vertices of a quad in the sprite's own space.
#include "world/sprite_set.h"

#include <cmath>

namespace {

constexpr float kPixelToUnit = 0.0666667f; // 15 pixels make one world unit
constexpr float kLayerDepth = 3.0f;
constexpr float kLayerDepthStep = 0.05f;
constexpr float kDegToRad = 0.01745f;
constexpr WORD kAnimatedFlags = FRAME_MOVE | FRAME_SCALE | FRAME_ROTATE | FRAME_FADE;

// A ramp from the file may run past either end, or be no number at all; the alpha always
// stays within 0..1 so that no colour channel packs out of its byte.
float AlphaClamp(float a) {
    if (!(a >= 0.0f)) return 0.0f;
    return a > 1.0f ? 1.0f : a;
}

} // namespace

int SpriteQuadBuild(const SpriteFrameRecord* frame, float texW, float texH, float offsetX,
                    float offsetY, float offsetU, float offsetV, int layer, int step, int ticks,
                    int lastBuilt, SpriteVertex quad[4], float* alpha, int32_t* additive) {
    if (!frame || frame->m_wDuration == 0 || !(texW > 0.0f) || !(texH > 0.0f)) return 0;
    const WORD flags = frame->m_wFlags;
    const int result = (flags & FRAME_MAIN) ? 1 : 2;
    const float t = static_cast<float>(ticks);
    float a = 1.0f;
    if (flags & FRAME_FADE) a = AlphaClamp((frame->m_fAlpha + frame->m_fAlphaD * t) / 255.0f);
    if (alpha) *alpha = a;
    if (additive) *additive = (flags & FRAME_ADDITIVE) ? 1 : 0;
    if (!(flags & kAnimatedFlags) && step == lastBuilt) return result;

    float left = frame->m_fLeft, top = frame->m_fTop;
    float right = frame->m_fRight, bottom = frame->m_fBottom;
    if (offsetU != 0.0f || offsetV != 0.0f) {
        left += offsetU, right += offsetU;
        top += offsetV, bottom += offsetV;
    }

    const float px = frame->m_fPivotX + frame->m_fPivotDX * t;
    const float py = frame->m_fPivotY + frame->m_fPivotDY * t;
    // The stored corners are inclusive pixels: the right and bottom edges lie one further.
    static const float kInclusive[8] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f};
    float c[8];
    for (int i = 0; i < 8; ++i) {
        c[i] = frame->m_fCorner[i] + kInclusive[i];
        if (flags & FRAME_MOVE) c[i] += frame->m_fCornerD[i] * t;
    }
    if (flags & FRAME_ROTATE) {
        const float r = (frame->m_fAngle + frame->m_fAngleD * t) * kDegToRad;
        const float cs = cosf(r), sn = sinf(r);
        for (int k = 0; k < 4; ++k) {
            const float dx = c[2 * k] - px, dy = c[2 * k + 1] - py;
            c[2 * k] = px + dx * cs - dy * sn;
            c[2 * k + 1] = py + dx * sn + dy * cs;
        }
    }
    if (flags & FRAME_SCALE) {
        const float s = frame->m_fScale + frame->m_fScaleD * t;
        for (int k = 0; k < 4; ++k) {
            c[2 * k] = px + (c[2 * k] - px) * s;
            c[2 * k + 1] = py + (c[2 * k + 1] - py) * s;
        }
    }

    const float uv[4][2] = {{right / texW, top / texH},
                            {left / texW, top / texH},
                            {right / texW, bottom / texH},
                            {left / texW, bottom / texH}};
    const bool offset = offsetX != 0.0f || offsetY != 0.0f;
    const float depth = kLayerDepth + kLayerDepthStep * static_cast<float>(layer);
    for (int k = 0; k < 4; ++k) {
        float x = c[2 * k], y = c[2 * k + 1];
        if (offset) x += offsetX, y += offsetY;
        quad[k].x = depth;
        quad[k].y = x * kPixelToUnit;
        quad[k].z = y * -kPixelToUnit;
        quad[k].u = uv[k][0];
        quad[k].v = uv[k][1];
    }
    return result;
}
