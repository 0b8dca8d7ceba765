// The particle system: 200 particles started from the shared emitter descriptor, moved,
// culled and sorted by each update and drawn by the frame renderers. One object,
// pParticleSystem, made with the scene objects; the operations below do nothing while it is
// null.
#pragma once

#include "engine/camera.h"

void ParticleSystemClear();                                 // every slot free
void ParticleSystemSetFrustum(const FrustumPlanes* planes); // the planes culling uses
// Ages, moves and culls every particle and sorts the visible ones for drawing, facing a
// camera of that yaw and pitch; returns how many are visible.
int ParticleSystemUpdate(float yaw, float pitch, const D3DXVECTOR3* viewDir);

// ---- The emitter descriptor ------------------------------------------------------------
// The request record every emission starts from: callers clear the one shared instance,
// fill what they need and call ParticleSystemEmit. Vectors and colours as f32 triples and
// quadruples (r, g, b, a); the matrix row-major.
struct EmitterDesc {
    DWORD m_bMatrix, m_bBillboard, m_bAdditive, m_bDepthTest, m_bCorners, m_bCornerUV,
        m_bCornerMove, m_bFollow, m_bPath, m_bRotate3D;
    int32_t m_iPage, m_iFrame, m_iCount;
    float m_vPos[3], m_vAccel[3], m_vVelocity[3], m_vOffset[3], m_vAttract[3];
    const float* m_pFollow; // three floats: the followed point
    float m_vCorner[4][3];
    float m_fCornerUV[4][2];
    float m_vCornerDelta[4][3];
    float m_vPath[4][3];
    int32_t m_iAttract;
    int32_t m_iVelJitterMin, m_iVelJitterMax;
    int32_t m_iPosJitterMin, m_iPosJitterMax;
    int32_t m_iLifeMin, m_iLifeMax;
    int32_t m_iSizeMin, m_iSizeMax;
    int32_t m_iSizeDelta;
    int32_t m_bRandomAngle;
    int32_t m_iSpin;
    int32_t m_iFadeIn, m_iFadeOut;
    float m_vAngle3D[3], m_vSpin3D[3];
    float m_colStart[4], m_colEnd[4];
    float m_matTransform[16];
};
extern EmitterDesc stEmitterDesc;
// Clears the record and gives it the start values the scene objects set once.
void EmitterDescDefaults(EmitterDesc* desc);

// ---- The particle system object (placeholders until it is built) -----------------------
constexpr int kParticlePages = 32;
constexpr int kParticleFrames = 32;
struct ParticleSystem {
    IDirect3DDevice8* m_pDevice;
    DWORD m_bPageLoaded[kParticlePages];
    int m_iPageWidth[kParticlePages], m_iPageHeight[kParticlePages];
    float m_fFrameU0[kParticlePages][kParticleFrames], m_fFrameU1[kParticlePages][kParticleFrames];
    float m_fFrameV0[kParticlePages][kParticleFrames], m_fFrameV1[kParticlePages][kParticleFrames];
};
extern ParticleSystem* pParticleSystem;
ParticleSystem* ParticleSystemNew(IDirect3DDevice8* device); // null when out of memory
void ParticleSystemDelete(ParticleSystem* system);           // null is fine
// Loads a texture page of pParticleSystem from a TGA or a TXB file; the page, or -1.
int ParticleSystemLoadPageTga(const char* path, DWORD format, int page);
int ParticleSystemLoadPageTxb(const char* path, DWORD format, int page);
// A frame's rectangle on a loaded page, in pixels; ignored for pages or frames out of range.
void ParticleSystemSetFrameUV(int page, int frame, float width, float height, float left,
                              float top);
