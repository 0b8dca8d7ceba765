// The particle system: 200 particles started from the shared emitter descriptor, moved,
// culled and sorted by each update and drawn by the frame renderers. One object,
// pParticleSystem, made with the scene objects; the operations below do nothing while it is
// null.
#pragma once

#include "engine/camera.h"
#include "engine/vertex.h"

// ---- The emitter descriptor ------------------------------------------------------------
// The request record every emission starts from. The rule for every caller: clear the one
// shared instance whole (memset to 0), fill what the burst needs, then call
// ParticleSystemEmit, so that nothing a previous caller set (a followed point, a path, a
// matrix) carries over. Vectors and colours as f32 triples and quadruples (r, g, b, a); the
// matrix row-major. Ranges (min, max) give min up to max - 1, or max when the two are equal.
struct EmitterDesc {
    DWORD m_bMatrix, m_bBillboard, m_bAdditive, m_bDepthTest, m_bCorners, m_bCornerUV,
        m_bCornerMove, m_bFollow, m_bPath, m_bRotate3D;
    int32_t m_iPage, m_iFrame, m_iCount;
    float m_vPos[3], m_vAccel[3], m_vVelocity[3], m_vOffset[3], m_vAttract[3];
    const float* m_pFollow; // three floats: the followed point
    float m_vCorner[4][3];
    float m_fCornerUV[4][2];
    float m_vCornerDelta[4][3];
    float m_vPath[4][3];                      // start point, start tangent, end point, end tangent
    int32_t m_iAttract;                       // hundredths of a world unit per tick squared
    int32_t m_iVelJitterMin, m_iVelJitterMax; // hundredths
    int32_t m_iPosJitterMin, m_iPosJitterMax; // tenths
    int32_t m_iLifeMin, m_iLifeMax;           // ticks
    int32_t m_iSizeMin, m_iSizeMax;           // half side, tenths
    int32_t m_iSizeDelta;                     // hundredths per tick
    int32_t m_bRandomAngle;
    int32_t m_iSpin; // tenths of a degree per tick
    int32_t m_iFadeIn, m_iFadeOut;
    float m_vAngle3D[3], m_vSpin3D[3]; // radians, radians per tick
    float m_colStart[4], m_colEnd[4];
    float m_matTransform[16];
};
extern EmitterDesc stEmitterDesc;
// Clears the record and gives it the start values the scene objects set once.
void EmitterDescDefaults(EmitterDesc* desc);

// ---- The particle system object ---------------------------------------------------------
constexpr int kParticleSlots = 200;
constexpr int kParticlePages = 32;
constexpr int kParticleFrames = 32;

// The frames of page 0, "Texture\Effect" (512 x 512): width, height, left, top in pixels.
struct ParticleFrameRect {
    float width, height, left, top;
};
inline constexpr ParticleFrameRect kEffectFrames[] = {
    {62, 62, 1, 1},     {62, 62, 64, 1},    {62, 62, 127, 1},    {62, 62, 190, 1},
    {62, 62, 1, 64},    {62, 62, 64, 64},   {62, 62, 127, 64},   {62, 62, 190, 64},
    {62, 62, 1, 127},   {62, 62, 64, 127},  {62, 62, 127, 127},  {62, 62, 190, 127},
    {62, 62, 1, 190},   {62, 62, 64, 190},  {62, 62, 127, 190},  {62, 62, 253, 1},
    {62, 62, 253, 64},  {62, 62, 253, 127}, {188, 188, 316, 1},  {188, 188, 316, 190},
    {62, 62, 190, 190}, {62, 62, 253, 190}, {62, 62, 1, 253},    {125, 125, 1, 316},
    {62, 62, 64, 253},  {125, 62, 1, 442},  {125, 84, 127, 420}, {62, 62, 127, 253},
    {22, 22, 379, 445},
};
constexpr int kEffectFrameCount = sizeof kEffectFrames / sizeof kEffectFrames[0];
static_assert(kEffectFrameCount == 29);
constexpr int kEffectPageSize = 512;

struct ParticleRecord {
    int32_t m_bUsed;
    DWORD m_bMatrix, m_bBillboard, m_bAdditive, m_bDepthTest, m_bCorners, m_bCornerUV,
        m_bCornerMove, m_bFollow, m_bPath, m_bRotate3D;
    D3DXVECTOR3 m_vPos, m_vVelocity, m_vAccel;
    D3DXVECTOR3 m_vFollowOffset;
    D3DXVECTOR3 m_vOffset;
    D3DXVECTOR3 m_vAttract;
    const float* m_pFollow;
    D3DXVECTOR3 m_vCorner[4];
    D3DXVECTOR3 m_vCornerDelta[4];
    D3DXVECTOR3 m_vPath[4];
    int32_t m_iPage, m_iFrame;
    float m_fAttract;
    float m_fSpin, m_fAngle; // radians
    int32_t m_iFadeIn, m_iFadeOut;
    float m_colStart[4], m_colEnd[4]; // r, g, b, a
    float m_colStep[4], m_colNow[4];  // a, r, g, b
    int32_t m_iLife, m_iAge;          // ticks
    float m_fSize, m_fSizeDelta;
    D3DXVECTOR3 m_vSpin3D, m_vAngle3D;
    D3DXMATRIX m_matTransform;
    SpriteVertex m_aVertex[4]; // a strip of two triangles
};

struct ParticleDrawEntry {
    WORD m_wIndex;
    BYTE m_bDepthTest;
    BYTE m_bAdditive;
    float m_fDepth; // the view direction dotted with the position: larger is farther
};

struct ParticleSystem {
    IDirect3DDevice8* m_pDevice;
    ParticleRecord m_aParticle[kParticleSlots];
    ParticleDrawEntry m_aDrawList[kParticleSlots];
    DWORD m_bPageLoaded[kParticlePages];
    DWORD m_iPageFormat[kParticlePages];
    IDirect3DTexture8* m_pPageTexture[kParticlePages];
    int m_iPageWidth[kParticlePages], m_iPageHeight[kParticlePages];
    // By page and frame: left u, right u, top v, bottom v.
    float m_fFrameU0[kParticlePages][kParticleFrames], m_fFrameU1[kParticlePages][kParticleFrames];
    float m_fFrameV0[kParticlePages][kParticleFrames], m_fFrameV1[kParticlePages][kParticleFrames];
    int m_iDrawNum;
    FrustumPlanes m_stFrustum;
    DWORD m_dwPool;
};
extern ParticleSystem* pParticleSystem;

ParticleSystem* ParticleSystemNew(IDirect3DDevice8* device); // null when out of memory
void ParticleSystemDelete(ParticleSystem* system);           // releases its pages; null is fine

// The operations on pParticleSystem.
void ParticleSystemClear(); // every slot free
// Loads a texture page from a TGA or a TXB file in A1R5G5B5, A4R4G4B4 or A8R8G8B8, replacing
// what the page held; the page, or -1 (nothing loaded) for a page outside 0..31, another
// format, or a file that cannot be read or decoded.
int ParticleSystemLoadPageTga(const char* path, DWORD format, int page);
int ParticleSystemLoadPageTxb(const char* path, DWORD format, int page);
// A frame's rectangle on a loaded page, in pixels; ignored for pages not loaded or out of
// range and for frames out of range.
void ParticleSystemSetFrameUV(int page, int frame, float width, float height, float left,
                              float top);
// Starts desc.m_iCount particles in free slots (what does not fit is dropped); nothing for a
// page or frame outside 0..31, a page not loaded or a count below 1.
void ParticleSystemEmit(const EmitterDesc* desc);
void ParticleSystemSetFrustum(const FrustumPlanes* planes); // the planes culling uses
// Ages, moves and culls every particle and sorts the visible ones for drawing, facing a
// camera of that yaw and pitch; returns how many are visible.
int ParticleSystemUpdate(float yaw, float pitch, const D3DXVECTOR3* viewDir);
// Draws the visible particles in their sorted order, changing the blend, the depth test and
// the texture only between entries that differ. Leaves the destination blend and the depth
// test as the last particle set them.
void ParticleSystemDraw();

// ---- Effect drawing ----------------------------------------------------------------------
// The billboard rotation of the particles and floating numbers for a camera of that yaw and
// pitch: quads in the local y-z plane (facing +x) turn to face the camera.
D3DXMATRIX* EffectBillboardMatrix(D3DXMATRIX* out, float yaw, float pitch);
// A colour (r, g, b, a, each 0..1; values beyond are held at the ends) as ARGB.
DWORD EffectColorPack(float r, float g, float b, float a);
// The device calls the particle and floating-number passes change state and draw with.
// They lead to the device's own; a test may point them at recorders of its own that pass
// each call on, to see which states change between the quads.
struct EffectDrawCalls {
    HRESULT (*m_pSetRenderState)(IDirect3DDevice8* dev, D3DRENDERSTATETYPE state, DWORD value);
    HRESULT (*m_pSetTexture)(IDirect3DDevice8* dev, DWORD stage, IDirect3DBaseTexture8* texture);
    HRESULT (*m_pDrawQuad)(IDirect3DDevice8* dev, const SpriteVertex* quad); // 4-vertex strip
};
extern EffectDrawCalls stEffectDrawCalls;
extern const EffectDrawCalls kEffectDrawCallsDevice; // the device's own calls
