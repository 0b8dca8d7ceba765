// The particle system: the slots, their texture pages, emission from the shared descriptor,
// the per-tick motion, fades, culling and sort, and the draw.
#include "engine/particles.h"

#include "engine/image.h"
#include "engine/stage_states.h"
#include "shell/random.h"

#include <cmath>
#include <cstring>
#include <new>

// Keeps a fixed array of particle slots behind one global object and turns them into textured
// quads. Pages must be loaded first, because frame rectangles and emission are refused for a page
// that is not loaded. Emission copies everything a particle needs into a free slot, apart from a
// followed point, which is kept as a pointer. Each update ages and moves the slots in use, writes
// their world-space vertices and rebuilds a sorted list of slot indices. Drawing only walks that
// list, so it shows the state of the last update and can be repeated without moving anything.
ParticleSystem* pParticleSystem = nullptr;

namespace {

constexpr float kTwoPi = 6.28319f;
constexpr float kPi = 3.14159f;
constexpr float kDegree = 0.01745f; // radians in a degree

enum class PageFile { Tga, Txb };

// Plain functions stand in front of the device's methods because the call table holds ordinary
// function pointers.
HRESULT DeviceSetRenderState(IDirect3DDevice8* dev, D3DRENDERSTATETYPE state, DWORD value) {
    return dev->SetRenderState(state, value);
}
HRESULT DeviceSetTexture(IDirect3DDevice8* dev, DWORD stage, IDirect3DBaseTexture8* texture) {
    return dev->SetTexture(stage, texture);
}
HRESULT DeviceDrawQuad(IDirect3DDevice8* dev, const SpriteVertex* quad) {
    // Two triangles need four strip vertices, read straight from the particle's own array.
    // Direct3D clears stream source 0 after such a call, so later code must set its vertex buffer
    // again.
    return dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(SpriteVertex));
}

// min up to max - 1, or max when the two are equal. Bounds the generator does not take (below
// 1 or above 65535) draw 0, so the result is min; the sums cannot overflow.
int Bound(int64_t n) {
    return n < 1 || n > 65535 ? 0 : static_cast<int>(n);
}
int Range(int min, int max) {
    return min == max ? max : min + RandomInt(Bound(int64_t{max} - min));
}
// A whole number from -n to n.
int Jitter(int n) {
    // For n = 3 the draw is from 7 values, 0 to 6, and taking 3 away gives -3 to 3.
    return static_cast<int>(RandomInt(Bound(2 * int64_t{n} + 1)) - int64_t{n});
}

// Within 0 to a full turn, by one add or subtract.
float AngleWrap(float a) {
    // The input must lie within one turn of the range, which holds while the angle starts in range
    // and the spin per tick is below a full turn.
    if (a > kTwoPi)
        a -= kTwoPi;
    else if (a < 0.0f)
        a += kTwoPi;
    return a;
}

D3DXVECTOR3 Vec(const float v[3]) {
    return D3DXVECTOR3(v[0], v[1], v[2]);
}

float PlaneValue(const float plane[4], const D3DXVECTOR3& p) {
    // The result is positive on the side the plane faces, which the tests below take as inside. It
    // is a true distance only when the plane's normal has length 1.
    return plane[0] * p.x + plane[1] * p.y + plane[2] * p.z + plane[3];
}

// Inside all four side planes, allowing the margin beyond each.
bool FrustumHolds(const FrustumPlanes& f, const D3DXVECTOR3& p, float margin) {
    // Written as a negated comparison so that a NaN position counts as out of view.
    for (const auto& plane : f.m_fPlane)
        if (!(PlaneValue(plane, p) > -margin)) return false;
    return true;
}

// A quad given by its corners is out of view only when all four lie beyond one plane: a
// large quad can span the view with every corner outside it.
bool FrustumHoldsQuad(const FrustumPlanes& f, const SpriteVertex quad[4]) {
    for (const auto& plane : f.m_fPlane) {
        bool anyInside = false;
        for (int k = 0; k < 4; ++k)
            anyInside =
                anyInside || PlaneValue(plane, D3DXVECTOR3(quad[k].x, quad[k].y, quad[k].z)) > 0.0f;
        if (!anyInside) return false;
    }
    return true;
}

void VertexPlace(SpriteVertex* v, const D3DXVECTOR3& local, const D3DXMATRIX& w) {
    D3DXVECTOR3 p;
    // Only the position is written; the texture coordinates, normal and colour already in the
    // vertex stay as they are.
    D3DXVec3TransformCoord(&p, &local, &w);
    v->x = p.x, v->y = p.y, v->z = p.z;
}

void PageRelease(ParticleSystem* s, int page) {
    // Works on an empty page too. The frame rectangles and the recorded size are left alone;
    // clearing the flag is what makes emission and frame setting refuse the page.
    if (s->m_pPageTexture[page]) s->m_pPageTexture[page]->Release();
    s->m_pPageTexture[page] = nullptr;
    s->m_bPageLoaded[page] = 0;
}

int PageLoad(const char* path, DWORD format, int page, PageFile kind) {
    ParticleSystem* s = pParticleSystem;
    if (!s || !s->m_pDevice || page < 0 || page >= kParticlePages || !path) return -1;
    // The old texture goes before the file is looked at, so a failure from here on leaves the page
    // empty instead of showing its former picture.
    PageRelease(s, page);
    s->m_iPageFormat[page] = format;
    UINT w = 0, h = 0;
    bool header;
    if (kind == PageFile::Tga) {
        TgaHeader hd;
        header = TgaReadHeader(path, &hd) != 0;
        w = hd.m_wWidth, h = hd.m_wHeight;
    } else {
        TxbHeader hd;
        header = TxbReadHeader(path, &hd) != 0;
        w = hd.m_wWidth, h = hd.m_wHeight;
    }
    s->m_iPageWidth[page] = static_cast<int>(w);
    s->m_iPageHeight[page] = static_cast<int>(h);
    if (!header) return -1;
    if (format != D3DFMT_A1R5G5B5 && format != D3DFMT_A4R4G4B4 && format != D3DFMT_A8R8G8B8)
        return -1;

    // The TXB reader unpacks through two work blocks of its caller's, needed only while the
    // page loads. Without them the load fails like any other (-1): 0 would read as page 0.
    BYTE* fileBuffer = nullptr;
    BYTE* pixelBuffer = nullptr;
    if (kind == PageFile::Txb) {
        fileBuffer = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, kImageBufferBytes));
        pixelBuffer = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, kImageBufferBytes));
        if (!fileBuffer || !pixelBuffer) {
            if (fileBuffer) GlobalFree(fileBuffer);
            if (pixelBuffer) GlobalFree(pixelBuffer);
            return -1;
        }
    }
    // Only the first level is ever written, so the page is made of that one level.
    IDirect3DTexture8* tex = nullptr;
    // Stays 0 when the texture cannot be made or locked, so those failures and a failed decode
    // share the cleanup below.
    DWORD ok = 0;
    if (SUCCEEDED(s->m_pDevice->CreateTexture(w, h, 1, 0, static_cast<D3DFORMAT>(format),
                                              static_cast<D3DPOOL>(s->m_dwPool), &tex))) {
        D3DLOCKED_RECT locked;
        if (SUCCEEDED(tex->LockRect(0, &locked, nullptr, 0))) {
            // The pitch is passed along because a locked row may be wider in memory than its
            // pixels.
            const ImageSurface surface{locked.pBits, locked.Pitch, w, h};
            UINT fw, fh;
            ok = kind == PageFile::Tga
                     ? TgaLoadToSurface(path, surface, format, &fw, &fh)
                     : TxbLoadToSurface(path, surface, format, &fw, &fh, fileBuffer, pixelBuffer);
            // Unlocked whether or not the decode worked, so the texture is neither released nor
            // handed to the page while locked.
            tex->UnlockRect(0);
        }
    }
    if (fileBuffer) GlobalFree(fileBuffer);
    if (pixelBuffer) GlobalFree(pixelBuffer);
    if (!ok) {
        if (tex) tex->Release();
        return -1;
    }
    // The page now owns the texture reference. Texture and flag are set together here and cleared
    // together in PageRelease.
    s->m_pPageTexture[page] = tex;
    s->m_bPageLoaded[page] = 1;
    return page;
}

// ---- Emission -------------------------------------------------------------------------------

void ParticleStart(const ParticleSystem* s, ParticleRecord* p, const EmitterDesc& d) {
    // A reused slot still holds its last particle. Clearing it all means that options the
    // descriptor leaves off, such as corners, path or velocity jitter, read as zero.
    memset(p, 0, sizeof *p);
    p->m_bUsed = 1;
    p->m_iPage = d.m_iPage, p->m_iFrame = d.m_iFrame;
    p->m_bMatrix = d.m_bMatrix, p->m_bBillboard = d.m_bBillboard, p->m_bAdditive = d.m_bAdditive;
    p->m_bDepthTest = d.m_bDepthTest, p->m_bCorners = d.m_bCorners;
    p->m_bCornerUV = d.m_bCornerUV, p->m_bCornerMove = d.m_bCornerMove;
    p->m_bFollow = d.m_bFollow, p->m_bPath = d.m_bPath, p->m_bRotate3D = d.m_bRotate3D;
    p->m_iAge = 0;
    p->m_iLife = Range(d.m_iLifeMin, d.m_iLifeMax);

    if (d.m_bCorners) {
        for (int k = 0; k < 4; ++k)
            p->m_vCorner[k] = Vec(d.m_vCorner[k]);
    } else {
        // Sizes come in tenths: a range of 10 to 20 gives a half side of 1.0 to 1.9. Particles
        // with explicit corners skip this and keep a size of 0.
        p->m_fSize = static_cast<float>(Range(d.m_iSizeMin, d.m_iSizeMax)) * 0.1f;
        p->m_fSizeDelta = static_cast<float>(d.m_iSizeDelta) * 0.01f;
    }

    // Vertices 0..3: right top, left top, right bottom, left bottom of the frame.
    const int pg = d.m_iPage, fr = d.m_iFrame;
    // The indices are not checked here; ParticleSystemEmit has done so. The coordinates are copied
    // into the vertices, so a later change to the frame's rectangle does not reach particles
    // already alive.
    const float u0 = s->m_fFrameU0[pg][fr], u1 = s->m_fFrameU1[pg][fr];
    const float v0 = s->m_fFrameV0[pg][fr], v1 = s->m_fFrameV1[pg][fr];
    const float frameU[4] = {u1, u0, u1, u0}, frameV[4] = {v0, v0, v1, v1};
    for (int k = 0; k < 4; ++k) {
        SpriteVertex& v = p->m_aVertex[k];
        v.u = d.m_bCornerUV ? d.m_fCornerUV[k][0] : frameU[k];
        v.v = d.m_bCornerUV ? d.m_fCornerUV[k][1] : frameV[k];
        v.nx = 1.0f, v.ny = 0.0f, v.nz = 0.0f;
        v.color = 0xFFFFFFFFu; // until the first update
    }

    if (d.m_bCornerMove)
        for (int k = 0; k < 4; ++k)
            p->m_vCornerDelta[k] = Vec(d.m_vCornerDelta[k]);
    if (d.m_bPath)
        for (int k = 0; k < 4; ++k)
            p->m_vPath[k] = Vec(d.m_vPath[k]);
    if (d.m_bMatrix) memcpy(p->m_matTransform.m, d.m_matTransform, sizeof d.m_matTransform);

    // A request that asks to follow without naming the point stays where it is put.
    p->m_vPos = Vec(d.m_vPos);
    // The descriptor's position serves as the offset from the followed point. The pointer is kept
    // and read again on each update, so the three floats must stay valid for as long as the
    // particle lives.
    if (d.m_bFollow && d.m_pFollow) {
        p->m_pFollow = d.m_pFollow;
        p->m_vFollowOffset = Vec(d.m_vPos);
        p->m_vPos = D3DXVECTOR3(d.m_pFollow[0] + d.m_vPos[0], d.m_pFollow[1] + d.m_vPos[1],
                                d.m_pFollow[2] + d.m_vPos[2]);
    } else {
        p->m_bFollow = 0;
    }
    p->m_vOffset = Vec(d.m_vOffset);

    // One magnitude is drawn for the particle, then each axis draws its own value within it. A
    // magnitude of 5 moves each axis by -0.5 to 0.5.
    const int posJitter = Range(d.m_iPosJitterMin, d.m_iPosJitterMax);
    if (posJitter != 0) {
        p->m_vPos.x += static_cast<float>(Jitter(posJitter)) * 0.1f;
        p->m_vPos.y += static_cast<float>(Jitter(posJitter)) * 0.1f;
        p->m_vPos.z += static_cast<float>(Jitter(posJitter)) * 0.1f;
    }
    const int velJitter = Range(d.m_iVelJitterMin, d.m_iVelJitterMax);
    if (velJitter != 0) {
        p->m_vVelocity.x = static_cast<float>(Jitter(velJitter)) * 0.01f;
        p->m_vVelocity.y = static_cast<float>(Jitter(velJitter)) * 0.01f;
        p->m_vVelocity.z = static_cast<float>(Jitter(velJitter)) * 0.01f;
    }
    // Added to the jitter, not assigned over it. Without jitter the velocity is still zero from
    // the clearing above.
    p->m_vVelocity.x += d.m_vVelocity[0];
    p->m_vVelocity.y += d.m_vVelocity[1];
    p->m_vVelocity.z += d.m_vVelocity[2];
    p->m_vAccel = Vec(d.m_vAccel);
    p->m_vAttract = Vec(d.m_vAttract);
    p->m_fAttract = static_cast<float>(d.m_iAttract) * 0.01f;

    // Tenths of a degree turned into radians: a draw of 900 is 90 degrees, about 1.57.
    p->m_fAngle = d.m_bRandomAngle ? static_cast<float>(RandomInt(3600)) * 0.1f * kDegree : 0.0f;
    // The spin is drawn in both directions: a setting of 20 gives -2.0 to 2.0 degrees per tick.
    p->m_fSpin = d.m_iSpin ? static_cast<float>(Jitter(d.m_iSpin)) * 0.1f * kDegree : 0.0f;

    p->m_vAngle3D = Vec(d.m_vAngle3D);
    p->m_vSpin3D = Vec(d.m_vSpin3D);
    p->m_iFadeIn = d.m_iFadeIn, p->m_iFadeOut = d.m_iFadeOut;
    memcpy(p->m_colStart, d.m_colStart, sizeof p->m_colStart);
    memcpy(p->m_colEnd, d.m_colEnd, sizeof p->m_colEnd);
    // a, r, g, b. A life of 0 ends at the first update unseen: its colour never steps.
    const int order[4] = {3, 0, 1, 2};
    // The descriptor stores r, g, b, a but the running colour is a, r, g, b, hence the index
    // table. Alpha going from 1 to 0 over a life of 20 steps by -0.05.
    for (int c = 0; c < 4; ++c) {
        p->m_colNow[c] = d.m_colStart[order[c]];
        p->m_colStep[c] = p->m_iLife > 0 ? (d.m_colEnd[order[c]] - d.m_colStart[order[c]]) /
                                               static_cast<float>(p->m_iLife)
                                         : 0.0f;
    }
}

// ---- Update ---------------------------------------------------------------------------------

// The colour at the particle's age, with its fades, packed into all four vertices.
void ParticleColor(ParticleRecord* p) {
    const int age = p->m_iAge, life = p->m_iLife;
    // Alpha is worked out afresh from the start value because the fade factors would compound if
    // the result were carried forward. With a fade-in of 4, ages 1, 2 and 3 give a quarter, half
    // and three quarters; with a life of 20 and a fade-out of 5, age 18 gives two fifths. A fade
    // of 0 never reaches its division, as the age runs from 1 to the life. Where the fades
    // overlap, the fade-in wins.
    float alpha = p->m_colStart[3] + static_cast<float>(age) * p->m_colStep[0];
    if (age < p->m_iFadeIn)
        alpha = alpha * static_cast<float>(age) / static_cast<float>(p->m_iFadeIn);
    else if (age > life - p->m_iFadeOut)
        alpha = alpha * static_cast<float>(life - age) / static_cast<float>(p->m_iFadeOut);
    p->m_colNow[0] = alpha;
    // Red, green and blue do accumulate, so this function must run exactly once per tick.
    for (int c = 1; c < 4; ++c)
        p->m_colNow[c] += p->m_colStep[c];
    const DWORD color = EffectColorPack(p->m_colNow[1], p->m_colNow[2], p->m_colNow[3], alpha);
    for (SpriteVertex& v : p->m_aVertex)
        v.color = color;
}

// One tick of a live particle; whether it is in view.
bool ParticleStep(ParticleSystem* s, ParticleRecord* p, const D3DXMATRIX& billboard) {
    // Velocity changes before position, so acceleration counts in the same tick: from rest, -0.1
    // per tick moves the particle by 0.1 in the first tick and 0.2 in the second.
    p->m_vVelocity.x += p->m_vAccel.x;
    p->m_vVelocity.y += p->m_vAccel.y;
    p->m_vVelocity.z += p->m_vAccel.z;
    p->m_fAngle += p->m_fSpin;
    if (p->m_fAttract != 0.0f) {
        // The pull is normalised, so it has the same strength at any distance. It is added to the
        // velocity, so a particle can overshoot the point and swing back.
        D3DXVECTOR3 toward(p->m_vAttract.x - p->m_vPos.x, p->m_vAttract.y - p->m_vPos.y,
                           p->m_vAttract.z - p->m_vPos.z);
        D3DXVec3Normalize(&toward, &toward);
        p->m_vVelocity.x += toward.x * p->m_fAttract;
        p->m_vVelocity.y += toward.y * p->m_fAttract;
        p->m_vVelocity.z += toward.z * p->m_fAttract;
    }
    p->m_fAngle = AngleWrap(p->m_fAngle);
    ParticleColor(p);

    if (p->m_bPath) // the age is at least 1 and never above the life here
        D3DXVec3Hermite(&p->m_vPos, &p->m_vPath[0], &p->m_vPath[1], &p->m_vPath[2], &p->m_vPath[3],
                        static_cast<float>(p->m_iAge) / static_cast<float>(p->m_iLife));
    // A follower's own travel is gathered in its offset and the position rebuilt from the point's
    // current place, which also replaces a position the path has just set. Without a followed
    // point, a path particle gets the current velocity added on top of the curve, and that
    // addition does not build up because the curve sets the position anew each tick.
    if (p->m_bFollow) {
        p->m_vFollowOffset.x += p->m_vVelocity.x;
        p->m_vFollowOffset.y += p->m_vVelocity.y;
        p->m_vFollowOffset.z += p->m_vVelocity.z;
        p->m_vPos = D3DXVECTOR3(p->m_pFollow[0] + p->m_vFollowOffset.x,
                                p->m_pFollow[1] + p->m_vFollowOffset.y,
                                p->m_pFollow[2] + p->m_vFollowOffset.z);
    } else {
        p->m_vPos.x += p->m_vVelocity.x;
        p->m_vPos.y += p->m_vVelocity.y;
        p->m_vPos.z += p->m_vVelocity.z;
    }

    D3DXMATRIX w, m;
    // D3DX multiplies row vectors, so the leftmost matrix acts first: spin, own matrix, billboard,
    // then translation. The spin is about x because the quad lies in the y-z plane. Translating
    // last keeps the rotations about the particle's centre.
    D3DXMatrixRotationX(&w, p->m_fAngle);
    if (p->m_bMatrix) D3DXMatrixMultiply(&w, &w, &p->m_matTransform);
    if (p->m_bBillboard) D3DXMatrixMultiply(&w, &w, &billboard);
    D3DXMatrixMultiply(&w, &w, D3DXMatrixTranslation(&m, p->m_vPos.x, p->m_vPos.y, p->m_vPos.z));

    if (p->m_bCornerMove)
        for (int k = 0; k < 4; ++k) {
            p->m_vCorner[k].x += p->m_vCornerDelta[k].x;
            p->m_vCorner[k].y += p->m_vCornerDelta[k].y;
            p->m_vCorner[k].z += p->m_vCornerDelta[k].z;
        }
    // Corner quads leave here, so size change and 3D rotation do not apply to them. Their corners
    // have already taken this tick's movement.
    if (p->m_bCorners) {
        for (int k = 0; k < 4; ++k)
            VertexPlace(&p->m_aVertex[k], p->m_vCorner[k], w);
        return FrustumHoldsQuad(s->m_stFrustum, p->m_aVertex);
    }

    p->m_fSize += p->m_fSizeDelta;
    // A shrinking particle stops at size 0 and is not freed early: 1.0 with -0.3 per tick goes
    // 0.7, 0.4, 0.1, 0. A negative size would flip the quad.
    if (p->m_fSize < 0.0f) p->m_fSize = 0.0f;
    if (p->m_bRotate3D) {
        p->m_vAngle3D.x = AngleWrap(p->m_vAngle3D.x + p->m_vSpin3D.x);
        p->m_vAngle3D.y = AngleWrap(p->m_vAngle3D.y + p->m_vSpin3D.y);
        p->m_vAngle3D.z = AngleWrap(p->m_vAngle3D.z + p->m_vSpin3D.z);
        D3DXMATRIX r3;
        D3DXMatrixIdentity(&r3);
        // The spin angle and the 3D x angle both turn about x, so they add up before y and z are
        // applied. Angles of zero are skipped, since they would only multiply by the identity.
        const float angles[4] = {p->m_fAngle, p->m_vAngle3D.x, p->m_vAngle3D.y, p->m_vAngle3D.z};
        for (int k = 0; k < 4; ++k) {
            if (angles[k] == 0.0f) continue;
            if (k <= 1)
                D3DXMatrixRotationX(&m, angles[k]);
            else if (k == 2)
                D3DXMatrixRotationY(&m, angles[k]);
            else
                D3DXMatrixRotationZ(&m, angles[k]);
            D3DXMatrixMultiply(&r3, &r3, &m);
        }
        D3DXVECTOR3 offset;
        // The combined rotation turns the offset, not the quad. Its translation is appended after
        // the particle's own position, so it acts along the world axes.
        D3DXVec3TransformCoord(&offset, &p->m_vOffset, &r3);
        D3DXMatrixMultiply(&w, &w, D3DXMatrixTranslation(&m, offset.x, offset.y, offset.z));
    }
    const float sz = p->m_fSize;
    // The corner order must match the texture coordinates set in ParticleStart: right top, left
    // top, right bottom, left bottom. The size is half a side, so the quad is twice that wide.
    const D3DXVECTOR3 local[4] = {{0, sz, sz}, {0, -sz, sz}, {0, sz, -sz}, {0, -sz, -sz}};
    for (int k = 0; k < 4; ++k)
        VertexPlace(&p->m_aVertex[k], local[k], w);
    return FrustumHolds(s->m_stFrustum, p->m_vPos, sz);
}

// Depth-tested first, then blended before additive, then farther first.
bool ParticleCompare(const ParticleDrawEntry& a, const ParticleDrawEntry& b) {
    // The flags are compared by value, so they must be exactly 0 or 1; the update stores them that
    // way.
    if (a.m_bDepthTest != b.m_bDepthTest) return a.m_bDepthTest > b.m_bDepthTest;
    if (a.m_bAdditive != b.m_bAdditive) return a.m_bAdditive < b.m_bAdditive;
    return a.m_fDepth > b.m_fDepth;
}

// A stable insertion sort: equal entries keep their slot order, so particles at one depth do
// not swap places from frame to frame, and the list from the last frame is nearly in order
// already. No memory is taken.
void DrawListSort(ParticleDrawEntry* list, int n) {
    // Entries move only past ones that must strictly come after them, which is what keeps equals
    // in order. In one group, depths 5, 9, 7 become 9, 5, 7 and then 9, 7, 5.
    for (int i = 1; i < n; ++i) {
        const ParticleDrawEntry e = list[i];
        int j = i;
        for (; j > 0 && ParticleCompare(e, list[j - 1]); --j)
            list[j] = list[j - 1];
        list[j] = e;
    }
}

} // namespace

const EffectDrawCalls kEffectDrawCallsDevice = {DeviceSetRenderState, DeviceSetTexture,
                                                DeviceDrawQuad};
// A changeable copy; the constant table stays available to restore it from.
EffectDrawCalls stEffectDrawCalls = kEffectDrawCallsDevice;

D3DXMATRIX* EffectBillboardMatrix(D3DXMATRIX* out, float yaw, float pitch) {
    // The half turn points the quad's +x face back against the yaw direction. A yaw of 4 gives
    // 7.14159, which wraps to about 0.8584. Pitch is applied about y before yaw about z, so the
    // tilt turns along with the yaw.
    float a = yaw + kPi;
    if (a > kTwoPi) a -= kTwoPi;
    D3DXMATRIX z;
    D3DXMatrixRotationY(out, pitch);
    return D3DXMatrixMultiply(out, out, D3DXMatrixRotationZ(&z, a));
}

DWORD EffectColorPack(float r, float g, float b, float a) {
    auto byte = [](float v) -> DWORD {
        if (!(v > 0.0f)) return 0; // NaN too
        if (v >= 1.0f) return 255;
        // The fraction is cut off, so 0.5 becomes 127. For example r 1, g 0.5, b 0, a 1 packs to
        // 0xFFFF7F00.
        return static_cast<DWORD>(v * 255.0f);
    };
    return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

// ---- The object -------------------------------------------------------------------------

ParticleSystem* ParticleSystemNew(IDirect3DDevice8* device) {
    ParticleSystem* s = new (std::nothrow) ParticleSystem;
    if (!s) return nullptr;
    // Zero means every slot is free and every page empty, so only values that must start otherwise
    // are set below.
    memset(s, 0, sizeof *s);
    // No reference is added to the device, so the caller must keep it alive while the system is in
    // use.
    s->m_pDevice = device;
    for (ParticleRecord& p : s->m_aParticle)
        for (SpriteVertex& v : p.m_aVertex) {
            v.nx = 1.0f;
            v.color = 0xFFFFFFFFu;
        }
    for (int pg = 0; pg < kParticlePages; ++pg)
        for (int fr = 0; fr < kParticleFrames; ++fr) {
            // Until a rectangle is set, a frame shows its whole page.
            s->m_fFrameU0[pg][fr] = 0.0f, s->m_fFrameU1[pg][fr] = 1.0f;
            s->m_fFrameV0[pg][fr] = 0.0f, s->m_fFrameV1[pg][fr] = 1.0f;
        }
    // Managed textures can be locked, which PageLoad relies on, and Direct3D restores them itself
    // after a device reset.
    s->m_dwPool = D3DPOOL_MANAGED;
    return s;
}

void ParticleSystemDelete(ParticleSystem* s) {
    if (!s) return;
    // The pages hold the only stored texture references, so they must go before the memory does.
    // The global pointer is not touched; a caller deleting the current system must clear it.
    for (int pg = 0; pg < kParticlePages; ++pg)
        PageRelease(s, pg);
    delete s;
}

void ParticleSystemClear() {
    if (!pParticleSystem) return;
    for (ParticleRecord& p : pParticleSystem->m_aParticle)
        p.m_bUsed = 0;
    // The draw list names slots by index, so without this the next draw would still show the
    // cleared particles.
    pParticleSystem->m_iDrawNum = 0;
}

int ParticleSystemLoadPageTga(const char* path, DWORD format, int page) {
    return PageLoad(path, format, page, PageFile::Tga);
}
int ParticleSystemLoadPageTxb(const char* path, DWORD format, int page) {
    return PageLoad(path, format, page, PageFile::Txb);
}

void ParticleSystemSetFrameUV(int page, int frame, float width, float height, float left,
                              float top) {
    ParticleSystem* s = pParticleSystem;
    if (!s || page < 0 || page >= kParticlePages || !s->m_bPageLoaded[page] || frame < 0 ||
        frame >= kParticleFrames)
        return;
    // Pixels are divided by the size of the page as loaded. On a 512-pixel page, left 64 and width
    // 62 give u from 0.125 to about 0.246. Loading a page of another size does not rescale its
    // frames, so they must be set again.
    const float pw = static_cast<float>(s->m_iPageWidth[page]);
    const float ph = static_cast<float>(s->m_iPageHeight[page]);
    s->m_fFrameU0[page][frame] = left / pw;
    s->m_fFrameV0[page][frame] = top / ph;
    s->m_fFrameU1[page][frame] = (left + width) / pw;
    s->m_fFrameV1[page][frame] = (top + height) / ph;
}

void ParticleSystemEmit(const EmitterDesc* desc) {
    ParticleSystem* s = pParticleSystem;
    if (!s || !desc) return;
    const EmitterDesc& d = *desc;
    // These checks guard the table lookups in ParticleStart, which uses page and frame unchecked.
    if (d.m_iPage < 0 || d.m_iPage >= kParticlePages || d.m_iFrame < 0 ||
        d.m_iFrame >= kParticleFrames || !s->m_bPageLoaded[d.m_iPage] || d.m_iCount <= 0)
        return;
    int made = 0;
    // Takes the lowest free slots first and ends quietly when the array runs out, so a burst may
    // start fewer particles than asked for.
    for (ParticleRecord& p : s->m_aParticle) {
        if (made >= d.m_iCount) break;
        if (p.m_bUsed) continue;
        ParticleStart(s, &p, d);
        ++made;
    }
}

void ParticleSystemSetFrustum(const FrustumPlanes* planes) {
    // The planes are copied and stay in use until replaced. Before the first call they are all
    // zero, which lets any particle with a size through but no corner quad, since that test needs
    // a value above 0.
    if (pParticleSystem && planes) pParticleSystem->m_stFrustum = *planes;
}

int ParticleSystemUpdate(float yaw, float pitch, const D3DXVECTOR3* viewDir) {
    ParticleSystem* s = pParticleSystem;
    if (!s) return 0;
    D3DXMATRIX billboard;
    EffectBillboardMatrix(&billboard, yaw, pitch);
    // Without a view direction every depth is 0, and the stable sort then leaves each blend group
    // in slot order.
    const D3DXVECTOR3 v = viewDir ? *viewDir : D3DXVECTOR3(0, 0, 0);
    s->m_iDrawNum = 0;
    for (int i = 0; i < kParticleSlots; ++i) {
        ParticleRecord* p = &s->m_aParticle[i];
        if (!p->m_bUsed) continue;
        // Tested before ageing, so a life of 3 is stepped at ages 1, 2 and 3 and freed by the
        // fourth update.
        if (p->m_iAge >= p->m_iLife) {
            p->m_bUsed = 0;
            continue;
        }
        ++p->m_iAge;
        // Culled particles have still moved and aged; they only miss this frame's list. A slot
        // adds at most one entry, so the list cannot outgrow its array.
        if (!ParticleStep(s, p, billboard)) continue;
        ParticleDrawEntry& e = s->m_aDrawList[s->m_iDrawNum++];
        e.m_wIndex = static_cast<WORD>(i);
        // Reduced to 0 or 1 because the entry holds a byte: a flag such as 256 would otherwise be
        // cut to 0.
        e.m_bDepthTest = p->m_bDepthTest ? 1 : 0;
        e.m_bAdditive = p->m_bAdditive ? 1 : 0;
        e.m_fDepth = v.x * p->m_vPos.x + v.y * p->m_vPos.y + v.z * p->m_vPos.z;
    }
    DrawListSort(s->m_aDrawList, s->m_iDrawNum);
    return s->m_iDrawNum;
}

void ParticleSystemDraw() {
    ParticleSystem* s = pParticleSystem;
    if (!s || !s->m_pDevice) return;
    IDirect3DDevice8* dev = s->m_pDevice;
    const EffectDrawCalls& call = stEffectDrawCalls;
    TextureStageModulateDiffuse(dev, 0);
    call.m_pSetRenderState(dev, D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    call.m_pSetRenderState(dev, D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    call.m_pSetRenderState(dev, D3DRS_ALPHABLENDENABLE, TRUE);
    call.m_pSetRenderState(dev, D3DRS_COLORVERTEX, TRUE);
    call.m_pSetRenderState(dev, D3DRS_ZENABLE, D3DZB_FALSE);
    dev->SetVertexShader(kFvfSpriteVertex);
    // These must match the states set just above, since the loop only sends differences. Page -1
    // matches no page, so the first particle always sets its texture.
    bool additive = false, depth = false;
    int page = -1;
    for (int i = 0; i < s->m_iDrawNum; ++i) {
        const ParticleDrawEntry& e = s->m_aDrawList[i];
        const ParticleRecord& p = s->m_aParticle[e.m_wIndex];
        // Because the list is sorted by these two flags, the blend changes at most three times and
        // the depth test at most twice. Pages are not a sort key, so the texture can change with
        // every quad.
        if ((e.m_bAdditive != 0) != additive) {
            additive = e.m_bAdditive != 0;
            call.m_pSetRenderState(dev, D3DRS_DESTBLEND,
                                   additive ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
        }
        if ((e.m_bDepthTest != 0) != depth) {
            depth = e.m_bDepthTest != 0;
            call.m_pSetRenderState(dev, D3DRS_ZENABLE, depth ? D3DZB_USEW : D3DZB_FALSE);
        }
        if (p.m_iPage != page) {
            page = p.m_iPage;
            call.m_pSetTexture(dev, 0, s->m_pPageTexture[page]);
        }
        call.m_pDrawQuad(dev, p.m_aVertex);
    }
    call.m_pSetRenderState(dev, D3DRS_COLORVERTEX, FALSE);
}
