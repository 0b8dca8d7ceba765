// Floating numbers: the hundred slots, their digits or sprite, motion, colour ramp, fades and
// size program, the per-tick culling and sort, and the draw.
#include "engine/floating_numbers.h"

#include "engine/particles.h"
#include "engine/stage_states.h"
#include "shell/random.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

// Keeps short-lived numbers and sprites in the fixed slots of one shared object and turns them
// into textured quads. FloatingNumbersAdd copies a request into a free slot, taking the texture
// coordinates from the glyph tables at that moment; FloatingNumbersUpdate ages and moves the
// slots, rebuilds their vertices and lists the visible ones in order; FloatingNumbersDraw only
// reads that list. Glyph and sprite rectangles therefore have to be set before numbers are added,
// and the frustum before the update that culls with it.
FloatingNumbers* pFloatingNumbers = nullptr;

namespace {

// min up to max - 1, or max when the two are equal (min when the spread is beyond the
// generator's bounds); the difference cannot overflow.
int Range(int min, int max) {
    // Worked in 64 bits because max - min may not fit an int: from -2000000000 to 2000000000 the
    // spread is 4000000000, which is over 65535, so 0 is passed on instead.
    const int64_t spread = int64_t{max} - min;
    return min == max ? max : min + RandomInt(spread < 1 || spread > 65535 ? 0 : int(spread));
}

// Vertices 0..3 of a quad: right top, left top, right bottom, left bottom.
void QuadUV(SpriteVertex* v, float u0, float u1, float v0, float v1) {
    // This corner order must match the array of local corners in NumberStep, or the picture comes
    // out mirrored or twisted.
    const float us[4] = {u1, u0, u1, u0}, vs[4] = {v0, v0, v1, v1};
    for (int k = 0; k < 4; ++k) {
        v[k].u = us[k], v[k].v = vs[k];
        v[k].nx = 1.0f, v[k].ny = 0.0f, v[k].nz = 0.0f;
    }
}

void NumberStart(const FloatingNumbers* f, FloatingNumberRecord* r, const FloatingNumberDesc& d) {
    // The slot may still hold an expired number, so whatever is not set below has to start at
    // zero.
    memset(r, 0, sizeof *r);
    r->m_bUsed = 1;
    r->m_bMatrix = d.m_bMatrix, r->m_bBillboard = d.m_bBillboard, r->m_bAdditive = d.m_bAdditive;
    r->m_bDepthTest = d.m_bDepthTest, r->m_bFollow = d.m_bFollow;
    r->m_bSizeProgram = d.m_bSizeProgram;
    r->m_iKind = d.m_iKind;
    r->m_iAge = 0;
    r->m_iLife = Range(d.m_iLifeMin, d.m_iLifeMax);
    // Sizes are asked for in tenths: a minimum and maximum of 15 give 1.5.
    r->m_fSize = static_cast<float>(Range(d.m_iSizeMin, d.m_iSizeMax)) * 0.1f;
    if (d.m_bSizeProgram) {
        memcpy(r->m_aSizeStep, d.m_aSizeStep, sizeof r->m_aSizeStep);
        r->m_iSizeStep = 0;
    }
    if (d.m_bMatrix) memcpy(r->m_matTransform.m, d.m_matTransform, sizeof d.m_matTransform);

    // A request that asks to follow without naming the point stays where it is put.
    r->m_vPos = D3DXVECTOR3(d.m_vPos[0], d.m_vPos[1], d.m_vPos[2]);
    if (d.m_bFollow && d.m_pFollow) {
        // Only the pointer is kept and NumberStep reads through it every tick, so the three floats
        // must outlive the number. The requested position becomes an offset from that point.
        r->m_pFollow = d.m_pFollow;
        r->m_vFollowOffset = r->m_vPos;
        r->m_vPos = D3DXVECTOR3(d.m_pFollow[0] + d.m_vPos[0], d.m_pFollow[1] + d.m_vPos[1],
                                d.m_pFollow[2] + d.m_vPos[2]);
    } else {
        r->m_bFollow = 0;
    }
    r->m_vVelocity = D3DXVECTOR3(d.m_vVelocity[0], d.m_vVelocity[1], d.m_vVelocity[2]);
    r->m_vAccel = D3DXVECTOR3(d.m_vAccel[0], d.m_vAccel[1], d.m_vAccel[2]);
    r->m_iFadeIn = d.m_iFadeIn, r->m_iFadeOut = d.m_iFadeOut;

    memcpy(r->m_colStart, d.m_colStart, sizeof r->m_colStart);
    memcpy(r->m_colEnd, d.m_colEnd, sizeof r->m_colEnd);
    // a, r, g, b. A life of 0 ends at the first update unseen: its colour never steps.
    const int order[4] = {3, 0, 1, 2};
    for (int c = 0; c < 4; ++c) {
        // Reorders r, g, b, a into a, r, g, b and spreads the change over the life: alpha from 1
        // to 0 in 50 ticks steps by -0.02.
        r->m_colNow[c] = d.m_colStart[order[c]];
        r->m_colStep[c] = r->m_iLife > 0 ? (d.m_colEnd[order[c]] - d.m_colStart[order[c]]) /
                                               static_cast<float>(r->m_iLife)
                                         : 0.0f;
    }

    if (d.m_iKind == 0) {
        char digits[16];
        // The clamp bounds the vertex writes: 999999 has six digits, exactly kFloatingQuads.
        // Raising the maximum value means raising the quad count with it.
        const int value = std::clamp(d.m_iValue, 0, kFloatingValueMax);
        r->m_iQuadNum = std::clamp(snprintf(digits, sizeof digits, "%d", value), 1, kFloatingQuads);
        const DWORD color =
            EffectColorPack(d.m_colStart[0], d.m_colStart[1], d.m_colStart[2], d.m_colStart[3]);
        for (int i = 0; i < r->m_iQuadNum; ++i) {
            const int g = digits[i] >= '0' && digits[i] <= '9' ? digits[i] - '0' : kBlankGlyph;
            SpriteVertex* q = &r->m_aVertex[i * 4];
            QuadUV(q, f->m_fGlyphU0[g], f->m_fGlyphU1[g], f->m_fGlyphV0[g], f->m_fGlyphV1[g]);
            for (int k = 0; k < 4; ++k)
                q[k].color = color;
        }
    } else {
        r->m_iQuadNum = 1;
        QuadUV(r->m_aVertex, f->m_fSpriteU0, f->m_fSpriteU1, f->m_fSpriteV0, f->m_fSpriteV1);
        for (int k = 0; k < 4; ++k)
            r->m_aVertex[k].color = 0xFFFFFFFFu;
    }
}

// One tick of the size program: either one change of the size or one move to the next step.
void SizeProgramStep(FloatingNumberRecord* r) {
    // Reached when all eight steps ran without an op 0; the index is then 8, one past the array.
    if (r->m_iSizeStep < 0 || r->m_iSizeStep >= kFloatingSizeSteps) {
        r->m_bSizeProgram = 0;
        return;
    }
    // For example, size 1.0 with op 2, target 2.0 and delta 0.5 gives 1.5, then 2.0, and the third
    // tick only moves to the next step. The target is a threshold, not a limit: a delta of 0.4
    // ends at about 2.2. Op 1 with a nonzero delta normally adds once, since the size then no
    // longer equals the target.
    const FloatingSizeStep& st = r->m_aSizeStep[r->m_iSizeStep];
    bool add;
    switch (st.m_iOp) {
    case 1:
        add = r->m_fSize == st.m_fTarget;
        break;
    case 2:
        add = r->m_fSize < st.m_fTarget;
        break;
    case 3:
        add = r->m_fSize > st.m_fTarget;
        break;
    default:
        r->m_bSizeProgram = 0;
        return; // 0 ends the program; so does an unknown step
    }
    if (add)
        r->m_fSize += st.m_fDelta;
    else
        ++r->m_iSizeStep;
}

// One tick of a live number; whether it is in view.
bool NumberStep(const FloatingNumbers* f, FloatingNumberRecord* r, const D3DXMATRIX& billboard) {
    // Velocity changes before it is applied, so from rest an acceleration of 0.1 moves the number
    // 0.1 in the first tick and 0.2 in the second.
    r->m_vVelocity.x += r->m_vAccel.x;
    r->m_vVelocity.y += r->m_vAccel.y;
    r->m_vVelocity.z += r->m_vAccel.z;

    const int age = r->m_iAge, life = r->m_iLife;
    // Alpha is worked out from the start value each tick, because the fade factor below would
    // otherwise pile up in it; the other three channels carry no fade and simply accumulate.
    float alpha = r->m_colStart[3] + static_cast<float>(age) * r->m_colStep[0];
    // At age 5 a fade-in of 10 gives half the alpha, and a fade-out reaches 0 at the last age.
    // Neither division can be by zero: age is at least 1 here, and it never exceeds life, so a
    // fade-out of 0 fails its test. Where both fades overlap, the fade-in wins.
    if (age < r->m_iFadeIn)
        alpha = alpha * static_cast<float>(age) / static_cast<float>(r->m_iFadeIn);
    else if (age > life - r->m_iFadeOut)
        alpha = alpha * static_cast<float>(life - age) / static_cast<float>(r->m_iFadeOut);
    r->m_colNow[0] = alpha;
    for (int c = 1; c < 4; ++c)
        r->m_colNow[c] += r->m_colStep[c];
    const DWORD color = EffectColorPack(r->m_colNow[1], r->m_colNow[2], r->m_colNow[3], alpha);

    if (r->m_bFollow) {
        // The velocity moves the offset, not the position, so the number drifts relative to a
        // point that may itself be moving.
        r->m_vFollowOffset.x += r->m_vVelocity.x;
        r->m_vFollowOffset.y += r->m_vVelocity.y;
        r->m_vFollowOffset.z += r->m_vVelocity.z;
        r->m_vPos = D3DXVECTOR3(r->m_pFollow[0] + r->m_vFollowOffset.x,
                                r->m_pFollow[1] + r->m_vFollowOffset.y,
                                r->m_pFollow[2] + r->m_vFollowOffset.z);
    } else {
        r->m_vPos.x += r->m_vVelocity.x;
        r->m_vPos.y += r->m_vVelocity.y;
        r->m_vPos.z += r->m_vVelocity.z;
    }

    D3DXMATRIX w, m;
    D3DXMatrixIdentity(&w);
    if (r->m_bMatrix) w = r->m_matTransform;
    if (r->m_bBillboard) D3DXMatrixMultiply(&w, &w, &billboard);
    // Translation comes last, so the request's matrix and the billboard turn the number about its
    // own centre and not about the world origin.
    D3DXMatrixMultiply(&w, &w, D3DXMatrixTranslation(&m, r->m_vPos.x, r->m_vPos.y, r->m_vPos.z));

    // Runs before the corners are built, so a new size shows in the same tick.
    if (r->m_bSizeProgram) SizeProgramStep(r);

    // A row of square cells centred on the position, or one cell four times as wide as high.
    const float s = r->m_fSize;
    const float n = static_cast<float>(r->m_iQuadNum);
    for (int i = 0; i < r->m_iQuadNum; ++i) {
        float left, right;
        if (r->m_iKind == 0) {
            // Three digits of size 2 have left edges at -3, -1 and 1, and the last right edge at
            // 3.
            left = static_cast<float>(i) * s - n * s / 2.0f;
            right = static_cast<float>(i + 1) * s - n * s / 2.0f;
        } else {
            left = -2.0f * s, right = 2.0f * s;
        }
        const D3DXVECTOR3 local[4] = {
            {0, right, s / 2.0f}, {0, left, s / 2.0f}, {0, right, -s / 2.0f}, {0, left, -s / 2.0f}};
        for (int k = 0; k < 4; ++k) {
            SpriteVertex& v = r->m_aVertex[i * 4 + k];
            D3DXVECTOR3 p;
            D3DXVec3TransformCoord(&p, &local[k], &w);
            v.x = p.x, v.y = p.y, v.z = p.z;
            v.color = color;
        }
    }

    // Tests the centre against each plane with a margin of one size, inside being the positive
    // side. Written as a negated comparison, so a position that is not a number counts as out of
    // view too.
    for (const auto& plane : f->m_stFrustum.m_fPlane)
        if (!(plane[0] * r->m_vPos.x + plane[1] * r->m_vPos.y + plane[2] * r->m_vPos.z + plane[3] >
              -s))
            return false;
    return true;
}

// Older first, then farther first.
bool FloatingNumberCompare(const FloatingDrawEntry& a, const FloatingDrawEntry& b) {
    // Must stay false for equal entries: DrawListSort moves an entry forward only while this is
    // true, and its stability depends on that.
    if (a.m_iAge != b.m_iAge) return a.m_iAge > b.m_iAge;
    return a.m_fDepth > b.m_fDepth;
}

// Stable: numbers that compare equal keep their slot order from frame to frame.
void DrawListSort(FloatingDrawEntry* list, int n) {
    // Insertion sort, moving larger entries up one place to open the gap for e; the list holds at
    // most one entry per slot, so it stays short.
    for (int i = 1; i < n; ++i) {
        const FloatingDrawEntry e = list[i];
        int j = i;
        for (; j > 0 && FloatingNumberCompare(e, list[j - 1]); --j)
            list[j] = list[j - 1];
        list[j] = e;
    }
}

} // namespace

// Returns the object without setting pFloatingNumbers, which is left to the caller. The device
// pointer is stored without taking a reference, so the device must outlive the drawing.
FloatingNumbers* FloatingNumbersNew(IDirect3DDevice8* device) {
    FloatingNumbers* f = new (std::nothrow) FloatingNumbers;
    if (!f) return nullptr;
    memset(f, 0, sizeof *f);
    f->m_pDevice = device;
    for (FloatingNumberRecord& r : f->m_aSlot)
        for (SpriteVertex& v : r.m_aVertex)
            v.nx = 1.0f;
    for (int g = 0; g < kFloatingGlyphs; ++g) {
        // Until FloatingNumbersSetGlyphUV is called, a glyph covers the whole texture.
        f->m_fGlyphU0[g] = 0.0f, f->m_fGlyphU1[g] = 1.0f;
        f->m_fGlyphV0[g] = 0.0f, f->m_fGlyphV1[g] = 1.0f;
    }
    f->m_fSpriteU0 = 0.0f, f->m_fSpriteU1 = 1.0f, f->m_fSpriteV0 = 0.0f;
    return f;
}

// Leaves pFloatingNumbers as it is; whoever deletes the object it points to must also null it,
// since the other operations test only for null.
void FloatingNumbersDelete(FloatingNumbers* numbers) {
    delete numbers;
}

void FloatingNumbersClear() {
    if (!pFloatingNumbers) return;
    for (FloatingNumberRecord& r : pFloatingNumbers->m_aSlot)
        memset(&r, 0, sizeof r);
    // The draw list names slots by index, so it is emptied together with them.
    pFloatingNumbers->m_iDrawNum = 0;
}

void FloatingNumbersSetGlyphUV(int glyph, float texWidth, float texHeight, float cellWidth,
                               float cellHeight, float left, float top) {
    FloatingNumbers* f = pFloatingNumbers;
    if (!f || glyph < 0 || glyph >= kFloatingGlyphs) return;
    // Digit 3 lies at left 382 + 13 x 3 = 421, so on the 512-pixel atlas u runs from 421/512 to
    // 433/512. Numbers already showing keep the coordinates they were started with.
    f->m_fGlyphU0[glyph] = left / texWidth;
    f->m_fGlyphV0[glyph] = top / texHeight;
    f->m_fGlyphU1[glyph] = (cellWidth + left) / texWidth;
    f->m_fGlyphV1[glyph] = (cellHeight + top) / texHeight;
}

void FloatingNumbersSetSpriteUV(float texWidth, float texHeight, float width, float height,
                                float left, float top) {
    FloatingNumbers* f = pFloatingNumbers;
    if (!f) return;
    f->m_fSpriteU0 = left / texWidth;
    f->m_fSpriteV0 = top / texHeight;
    f->m_fSpriteU1 = (width + left) / texWidth;
    f->m_fSpriteV1 = (height + top) / texHeight;
}

void FloatingNumbersAdd(const FloatingNumberDesc* desc) {
    FloatingNumbers* f = pFloatingNumbers;
    if (!f || !desc || (desc->m_iKind != 0 && desc->m_iKind != 1)) return;
    for (FloatingNumberRecord& r : f->m_aSlot) {
        if (r.m_bUsed) continue;
        NumberStart(f, &r, *desc);
        return;
    }
}

void FloatingNumbersSetFrustum(const FrustumPlanes* planes) {
    // Before the first call the planes are all zero, and the test in NumberStep then passes any
    // number of positive size.
    if (pFloatingNumbers && planes) pFloatingNumbers->m_stFrustum = *planes;
}

int FloatingNumbersUpdate(float yaw, float pitch, const D3DXVECTOR3* viewDir) {
    FloatingNumbers* f = pFloatingNumbers;
    if (!f) return 0;
    D3DXMATRIX billboard;
    EffectBillboardMatrix(&billboard, yaw, pitch);
    const D3DXVECTOR3 v = viewDir ? *viewDir : D3DXVECTOR3(0, 0, 0);
    f->m_iDrawNum = 0;
    for (int i = 0; i < kFloatingSlots; ++i) {
        FloatingNumberRecord* r = &f->m_aSlot[i];
        if (!r->m_bUsed) continue;
        // Checked before the age goes up: a life of 3 is shown at ages 1, 2 and 3, and the fourth
        // update frees the slot. NumberStep relies on age never passing life.
        if (r->m_iAge >= r->m_iLife) {
            r->m_bUsed = 0;
            continue;
        }
        ++r->m_iAge;
        // A culled number has still aged and moved, so it comes back into view at the right place
        // and expires on time.
        if (!NumberStep(f, r, billboard)) continue;
        FloatingDrawEntry& e = f->m_aDrawList[f->m_iDrawNum++];
        e.m_iSlot = i;
        e.m_iAge = r->m_iAge;
        // Without a view direction every depth is 0, and the order falls back to age and then
        // slot.
        e.m_fDepth = v.x * r->m_vPos.x + v.y * r->m_vPos.y + v.z * r->m_vPos.z;
    }
    DrawListSort(f->m_aDrawList, f->m_iDrawNum);
    return f->m_iDrawNum;
}

void FloatingNumbersDraw() {
    FloatingNumbers* f = pFloatingNumbers;
    if (!f || !f->m_pDevice) return;
    IDirect3DDevice8* dev = f->m_pDevice;
    const EffectDrawCalls& call = stEffectDrawCalls;
    TextureStageModulateDiffuse(dev, 0);
    call.m_pSetRenderState(dev, D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    call.m_pSetRenderState(dev, D3DRS_COLORVERTEX, TRUE);
    call.m_pSetRenderState(dev, D3DRS_ALPHABLENDENABLE, TRUE);
    call.m_pSetRenderState(dev, D3DRS_ZENABLE, D3DZB_FALSE);
    // These two mirror the destination blend and depth states set just above and must start in
    // agreement with them, as the loop calls the device only when a number differs from the one
    // before.
    bool additive = false, depth = false;
    for (int i = 0; i < f->m_iDrawNum; ++i) {
        // Adding a number between update and draw does not disturb the list: listed slots are in
        // use, and FloatingNumbersAdd takes only free ones.
        const FloatingNumberRecord& r = f->m_aSlot[f->m_aDrawList[i].m_iSlot];
        if ((r.m_bAdditive != 0) != additive) {
            additive = r.m_bAdditive != 0;
            call.m_pSetRenderState(dev, D3DRS_DESTBLEND,
                                   additive ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
        }
        if ((r.m_bDepthTest != 0) != depth) {
            depth = r.m_bDepthTest != 0;
            call.m_pSetRenderState(dev, D3DRS_ZENABLE, depth ? D3DZB_USEW : D3DZB_FALSE);
        }
        for (int q = 0; q < r.m_iQuadNum; ++q)
            call.m_pDrawQuad(dev, &r.m_aVertex[q * 4]);
    }
    // Only this state is switched back; alpha blending stays on, and the destination blend and
    // depth state stay as the last number left them.
    call.m_pSetRenderState(dev, D3DRS_COLORVERTEX, FALSE);
}
