// The engine's long-lived objects: made once the device exists, in a fixed order, and torn
// down again before the device goes.
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/floating_numbers.h"
#include "engine/particles.h"
#include "engine/snapshot.h"
#include "engine/terrain.h"
#include "engine/text_renderer.h"
#include "engine/texture_cache.h"
#include "engine/water.h"
#include "platform/d3dx.h"
#include "shell/shell.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

EmitterDesc stEmitterDesc;
FloatingNumberDesc stFloatingNumberDesc;

namespace {

// The camera's start pose.
constexpr float kCameraStartForward = -50.0f;
constexpr float kCameraStartRaise = 30.0f;
constexpr float kCameraStartTurn = -30.0f;

constexpr int kWaterFrameCount = 16;

void Identity16(float m[16]) {
    memset(m, 0, 16 * sizeof(float));
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

// The configured texture ending picks the frame and page loaders: "tga" (exactly these
// three characters, in this case) the TGA ones, anything else the TXB ones.
bool TextureExtIsTga() {
    return strncmp(szTextureExt, "tga", 3) == 0;
}

void WaterFramesLoad() {
    const bool tga = TextureExtIsTga();
    char path[MAX_PATH];
    for (int frame = 0; frame < kWaterFrameCount; ++frame) {
        snprintf(path, sizeof path, "Texture\\Water%02d.%s", frame, szTextureExt);
        if (tga)
            WaterLoadFrameTga(pWater, path, D3DFMT_A8R8G8B8, frame);
        else
            WaterLoadFrameTxb(pWater, path, D3DFMT_A8R8G8B8, frame);
    }
    snprintf(path, sizeof path, "Texture\\Swamp.%s", szTextureExt);
    if (tga)
        WaterLoadFrameTga(pSwamp, path, D3DFMT_A8R8G8B8, 0);
    else
        WaterLoadFrameTxb(pSwamp, path, D3DFMT_A8R8G8B8, 0);
}

void EffectPageLoad() {
    char path[MAX_PATH];
    snprintf(path, sizeof path, "Texture\\Effect.%s", szTextureExt);
    if (TextureExtIsTga())
        ParticleSystemLoadPageTga(path, D3DFMT_A8R8G8B8, 0);
    else
        ParticleSystemLoadPageTxb(path, D3DFMT_A8R8G8B8, 0);
    int frame = 0;
    for (const ParticleFrameRect& f : kEffectFrames)
        ParticleSystemSetFrameUV(0, frame++, f.width, f.height, f.left, f.top);
}

void FloatingGlyphsSet() {
    for (int d = 0; d < 10; ++d)
        FloatingNumbersSetGlyphUV(d, kGlyphAtlasSize, kGlyphAtlasSize, kDigitWidth, kDigitHeight,
                                  kDigitLeft + kDigitStep * static_cast<float>(d), kDigitTop);
    FloatingNumbersSetGlyphUV(kBlankGlyph, kGlyphAtlasSize, kGlyphAtlasSize, 1.0f, 1.0f, kBlankLeft,
                              kBlankTop);
    FloatingNumbersSetSpriteUV(kGlyphAtlasSize, kGlyphAtlasSize, kSpriteWidth, kSpriteHeight,
                               kSpriteLeft, kSpriteTop);
}

// The snapshot takes the render target's size and format; without a target it stays
// unmade, which is not a failure of the scene set-up.
void SnapshotForRenderTarget() {
    IDirect3DSurface8* target = nullptr;
    if (!lpDev || FAILED(lpDev->GetRenderTarget(&target)) || !target) return;
    D3DSURFACE_DESC desc;
    if (SUCCEEDED(target->GetDesc(&desc))) SnapshotCreate(&desc);
    target->Release();
}

} // namespace

void EmitterDescDefaults(EmitterDesc* d) {
    memset(d, 0, sizeof *d);
    d->m_bBillboard = 1;
    d->m_bAdditive = 1;
    d->m_iCount = 1;
    d->m_iVelJitterMin = 1, d->m_iVelJitterMax = 0;
    d->m_iLifeMin = 10, d->m_iLifeMax = 20;
    d->m_iSizeMin = 1, d->m_iSizeMax = 10;
    d->m_bRandomAngle = 1;
    d->m_iSpin = 10;
    const float start[4] = {1.0f, 1.0f, 0.3f, 2.0f}, end[4] = {0.8f, 0.8f, 0.1f, 0.0f};
    memcpy(d->m_colStart, start, sizeof start);
    memcpy(d->m_colEnd, end, sizeof end);
    Identity16(d->m_matTransform);
}

void FloatingNumberDescDefaults(FloatingNumberDesc* d) {
    memset(d, 0, sizeof *d);
    d->m_iValue = 9999;
    d->m_iLifeMin = d->m_iLifeMax = 10;
    d->m_iSizeMin = d->m_iSizeMax = 10;
    for (int c = 0; c < 4; ++c)
        d->m_colStart[c] = d->m_colEnd[c] = 1.0f;
    Identity16(d->m_matTransform);
}

// Every object is attempted even after one could not be made, so that what exists is in a
// known state for the release; the result says whether all of them were made.
DWORD SceneObjectsCreate() {
    DWORD ok = 1;

    pCamera = CameraNew(lpDev);
    if (pCamera) {
        CameraMoveForward(kCameraStartForward);
        CameraRaise(kCameraStartRaise);
        CameraTurn(kCameraStartTurn);
    } else {
        ok = 0;
    }

    pTextRenderer = TextRendererCreate(lpDev);
    if (!pTextRenderer || !TextRendererInit(pTextRenderer)) ok = 0;

    pTextureCache = TextureCacheCreate(lpDev);
    if (!pTextureCache) ok = 0;

    pFloatingNumbers = FloatingNumbersNew(lpDev);
    if (pFloatingNumbers)
        FloatingGlyphsSet();
    else
        ok = 0;
    FloatingNumberDescDefaults(&stFloatingNumberDesc);

    pSnapshot = SnapshotNew(lpDev);
    if (pSnapshot)
        SnapshotForRenderTarget();
    else
        ok = 0;

    pTerrain = TerrainNew(lpDev);
    if (!pTerrain) ok = 0;

    pWater = WaterNew(lpDev);
    pSwamp = WaterNew(lpDev);
    if (!pWater || !pSwamp) ok = 0;
    // Animated surfaces are costly to draw; their frames are only loaded when asked for.
    if (bEnableWave == 1 && pWater && pSwamp) WaterFramesLoad();

    pParticleSystem = ParticleSystemNew(lpDev);
    if (pParticleSystem)
        EffectPageLoad();
    else
        ok = 0;
    EmitterDescDefaults(&stEmitterDesc);

    return ok;
}

void SceneObjectsDelete() {
    if (pTextRenderer) TextRendererDelete(pTextRenderer);
    pTextRenderer = nullptr;
    if (pCamera) CameraDelete(pCamera);
    pCamera = nullptr;
    if (pSnapshot) SnapshotDelete(pSnapshot);
    pSnapshot = nullptr;
    if (pTextureCache) {
        TextureCacheClear();
        TextureCacheDelete(pTextureCache);
    }
    pTextureCache = nullptr;
    if (pTerrain) {
        TerrainUnload();
        TerrainDelete(pTerrain);
    }
    pTerrain = nullptr;
    if (pParticleSystem) ParticleSystemDelete(pParticleSystem);
    pParticleSystem = nullptr;
    if (pFloatingNumbers) FloatingNumbersDelete(pFloatingNumbers);
    pFloatingNumbers = nullptr;
    for (Water** w : {&pWater, &pSwamp}) {
        if (*w) {
            WaterFreeMesh(*w);
            WaterDelete(*w);
        }
        *w = nullptr;
    }
}
