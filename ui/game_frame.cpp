// The game frame: its state gate, the world passes from the terrain to the floating numbers in
// their fixed order, each setting the states it needs, then the texts over the world, the
// interface and the cursor; Present in every case. And the one frame from above that play
// begins with.
#include "ui/game_frame.h"

#include "engine/engine.h"
#include "ui/interface_sprites.h"
#include "ui/window_manager.h"

#include "engine/camera.h"
#include "engine/floating_numbers.h"
#include "engine/particles.h"
#include "engine/snapshot.h"
#include "engine/terrain.h"
#include "engine/text_renderer.h"
#include "engine/texture_cache.h"
#include "shell/gameinit.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "ui/ui.h"
#include "world/actor_sprite.h"
#include "world/cursor_pick.h"
#include "world/follow_camera.h"
#include "world/ground_item.h"
#include "world/map_environment.h"
#include "world/projectile.h"
#include "world/world.h"

namespace {

void DeviceWorldQuad(const SpriteVertex* quad) {
    lpDev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(SpriteVertex));
}

constexpr float kPreRenderFar = 2500.0f;
constexpr float kPreRenderCullRange = 1000.0f;
constexpr float kPreRenderYaw = 1.5705f;
constexpr float kHalfTurn = 3.14159f, kFullTurn = 6.28319f;
constexpr DWORD kMarkerSaturated = 6; // the marker colour class drawn with SRCALPHASAT
constexpr DWORD kSpriteAlphaRef = 0x10;

const GameFrameCalls& Calls() {
    return stGameFrameCalls;
}

bool Fogged() {
    return bFogSet == 1 && bEnableFog == 1;
}

void WorldQuad(const SpriteVertex* quad) {
    Calls().m_pWorldQuad(quad);
}

// A bind that failed left no texture on the stage: what would be drawn with it is skipped,
// so a texture slot from the wire that names nothing never shows as a white block.
bool Bind(int slot) {
    return Calls().m_pTextureBind(0, slot) == 1;
}

void StageFilters(IDirect3DDevice8* dev, DWORD stage, DWORD min, DWORD mag) {
    dev->SetTextureStageState(stage, D3DTSS_MINFILTER, min);
    dev->SetTextureStageState(stage, D3DTSS_MAGFILTER, mag);
}

// Step 2: the clear to the fog colour and the base states of the frame.
void BaseStates(IDirect3DDevice8* dev) {
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, dwFogColor, 1.0f, 0);
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    dev->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    dev->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_USEW);
    dev->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    dev->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    dev->SetRenderState(D3DRS_CLIPPING, TRUE);
    dev->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
    dev->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
    dev->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE);
    dev->SetRenderState(D3DRS_COLORVERTEX, FALSE);
    dev->SetRenderState(D3DRS_AMBIENT, dwAmbientColor);
    dev->SetRenderState(D3DRS_LIGHTING, bUseLighting);
    // Sprite quads, markers and effects hold world positions.
    dev->SetTransform(D3DTS_WORLD, &matWorld);
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    dev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    dev->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    dev->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    dev->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    for (DWORD s = 0; s < 2; ++s)
        StageFilters(dev, s, D3DTEXF_LINEAR, D3DTEXF_ANISOTROPIC);
}

// Steps 3 and 4: the floor under the terrain light, then the second layer and the alpha-tested
// patches under the layer light.
void TerrainPasses(IDirect3DDevice8* dev) {
    dev->SetLight(0, &stTerrainLight);
    dev->LightEnable(0, TRUE);
    dev->SetMaterial(&stSceneMaterial);
    dev->SetRenderState(D3DRS_FOGENABLE, Fogged());
    Calls().m_pTerrainDrawFloor();

    dev->SetLight(0, &stLayerLight);
    dev->SetMaterial(&stSceneMaterial);
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_USEW);
    dev->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    dev->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev->SetRenderState(D3DRS_COLORVERTEX, FALSE);
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dev->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    dev->SetRenderState(D3DRS_LIGHTING, bUseLighting);
    for (DWORD s = 0; s < 2; ++s)
        StageFilters(dev, s, D3DTEXF_LINEAR, D3DTEXF_ANISOTROPIC);
    Calls().m_pTerrainDrawLayer();
    dev->SetMaterial(&stSceneMaterial);
    Calls().m_pTerrainDrawAlphaTested();
}

// Step 5.
void WaterPass(IDirect3DDevice8* dev) {
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_USEW);
    dev->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    dev->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev->SetRenderState(D3DRS_COLORVERTEX, TRUE);
    dev->SetMaterial(&stSpriteMaterial);
    StageFilters(dev, 0, D3DTEXF_LINEAR, D3DTEXF_ANISOTROPIC);
    dev->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE);
    Calls().m_pMapWaterDraw();
}

// Step 6: the ground-cell highlight, then the cast markers, additive (the saturated class
// with SRCALPHASAT over INVSRCALPHA). Culling is off again after the water's: the markers,
// the highlight and the shadows lie flat and may face either way.
void GroundMarkers(IDirect3DDevice8* dev) {
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    dev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    dev->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dev->SetRenderState(D3DRS_COLORVERTEX, TRUE);
    dev->SetRenderState(D3DRS_AMBIENT, 0);
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev->SetMaterial(&stEffectMaterial);
    dev->SetVertexShader(kFvfSpriteVertex);
    if (iCursorKind == CURSOR_NONE && bCellHighlight == 1 && Bind(iTexExtEffect))
        WorldQuad(aCellHighlightQuad);
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    const bool atlas = Bind(iTexExtEffect);
    if (iTargetMarkerNum <= 0 || !atlas) return;
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    const int markers = iTargetMarkerNum < kTargetMarkers ? iTargetMarkerNum : kTargetMarkers;
    for (int i = 0; i < markers; ++i) {
        const TargetMarkerRecord* m = TargetMarkerAt(i);
        if (!m) continue;
        if (m->m_iColor == static_cast<int32_t>(kMarkerSaturated)) {
            dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHASAT);
            dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
            WorldQuad(m->m_aQuad);
            dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        } else {
            WorldQuad(m->m_aQuad);
        }
    }
}

// Step 7: the shadows of the actors on the map, with the extra-effects atlas still bound.
void ActorShadows(IDirect3DDevice8* dev) {
    dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    dev->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_USEW);
    dev->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    dev->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
    dev->SetMaterial(&stSpriteMaterial);
    dev->SetRenderState(D3DRS_FOGENABLE, Fogged());
    if (!Bind(iTexExtEffect)) return;
    for (int i = 0; i < iActorDrawNum && i < kActorDrawListRoom; ++i) {
        const ActorRecord* a = ActorAt(aActorDrawList[i].m_iIndex);
        if (a && a->m_bPresent == 1) WorldQuad(a->m_ShadowQuad);
    }
}

// The destination blend of the sprite pass, changed only when a layer needs another one.
struct DestBlend {
    IDirect3DDevice8* dev;
    DWORD current;
    void Set(DWORD wanted) {
        if (current == wanted) return;
        dev->SetRenderState(D3DRS_DESTBLEND, wanted);
        current = wanted;
    }
};

void ActorLayers(const ActorRecord& a, DestBlend* blend) {
    switch (a.m_iKind) {
    case ACTOR_MONSTER:
        if (!Bind(MonsterSpriteSet(a.m_iType).m_iTex)) return;
        for (int l = 0; l < kActorLayers; ++l)
            if (a.m_bLayerOn[l] == 1) WorldQuad(a.m_LayerQuad[l]);
        return;
    case ACTOR_NPC:
        if (a.m_bLayerOn[0] != 1) return;
        blend->Set(D3DBLEND_INVSRCALPHA);
        if (Bind(iTexNpc)) WorldQuad(a.m_LayerQuad[0]);
        return;
    case ACTOR_PLAYER:
        for (int l = 0; l < kActorLayers - 1; ++l) {
            if (a.m_bLayerOn[l] != 1) continue;
            const int tex = PlayerPartTexture(a, a.m_iLayerPart[l]);
            if (tex < 0) continue;
            blend->Set(a.m_bLayerAdd[l] == 1 ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
            if (Bind(tex)) WorldQuad(a.m_LayerQuad[l]);
        }
        return;
    default:
        return;
    }
}

// Step 8: every listed actor's layers, farthest first, each followed by its outline drawn
// over everything without fog.
void ActorSprites(IDirect3DDevice8* dev) {
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    if (bUseAlphaTest == 1) {
        dev->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        dev->SetRenderState(D3DRS_ALPHAREF, kSpriteAlphaRef);
        dev->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    }
    const bool fog = Fogged();
    DestBlend blend{dev, D3DBLEND_INVSRCALPHA};
    for (int i = 0; i < iActorDrawNum && i < kActorDrawListRoom; ++i) {
        const ActorRecord* a = ActorAt(aActorDrawList[i].m_iIndex);
        if (!a || a->m_bUsed != 1) continue;
        ActorLayers(*a, &blend);
        if (a->m_bOutline == 1) {
            blend.Set(D3DBLEND_INVSRCALPHA);
            if (!Bind(iTexExtEffect)) continue;
            if (fog) dev->SetRenderState(D3DRS_FOGENABLE, FALSE);
            dev->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
            WorldQuad(a->m_OutlineQuad);
            dev->SetRenderState(D3DRS_ZENABLE, D3DZB_USEW);
            if (fog) dev->SetRenderState(D3DRS_FOGENABLE, TRUE);
        }
    }
    // The passes after this one blend as the sprites' own pictures do, whatever the last
    // layer was.
    blend.Set(D3DBLEND_INVSRCALPHA);
}

// Step 9.
void GroundItems() {
    if (iGroundItemDrawNum <= 0 || !Bind(iTexItem)) return;
    for (int i = 0; i < iGroundItemDrawNum && i < kGroundItemDrawListRoom; ++i) {
        const GroundItemRecord* g = GroundItemAt(aGroundItemDrawList[i].m_iIndex);
        if (g && g->m_bUsed == 1) WorldQuad(g->m_Quad);
    }
}

// Step 10: arrows with the bow's texture, thrown items with the items atlas. A projectile is
// drawn only once its delay has run out and the update has built its quad for this flight.
void Projectiles() {
    if (bProjectilesActive != 1) return;
    int bound = -2; // nothing bound by this pass yet
    bool ok = false;
    for (int slot = 0; slot < kProjectileSlots; ++slot) {
        if (!ProjectileDrawable(slot)) continue;
        const ProjectileRecord& p = aProjectiles[slot];
        const int tex = p.m_bIcon == 0 ? iTexArrow : iTexItem;
        if (tex != bound) {
            ok = Bind(tex);
            bound = tex;
        }
        if (ok) WorldQuad(p.m_Quad);
    }
}

// Step 11: the skill effects, each layer's texture colour and alpha as they are, added to
// the frame.
void SkillEffects(IDirect3DDevice8* dev) {
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    TextureCacheResetBind();
    const bool mip = bUseMipFilter == 1;
    if (mip) dev->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
    dev->SetRenderState(D3DRS_AMBIENT, 0);
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev->SetRenderState(D3DRS_FOGENABLE, FALSE);
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    dev->SetMaterial(&stEffectMaterial);
    dev->SetVertexShader(kFvfSpriteVertex);
    for (int i = 0; i < iEffectDrawNum && i < kEffectDrawListRoom; ++i) {
        const int slot = aEffectDrawList[i].m_iIndex;
        if (slot < 0 || slot >= kSkillEffectSlots) continue;
        const SkillEffectRecord& e = aSkillEffects[slot];
        if (e.m_bUsed != 1 || !Bind(EffectSpriteSet(e.m_iSet).m_iTex)) continue;
        for (int l = 0; l < kSkillEffectLayers; ++l)
            if (e.m_bLayerOn[l] == 1) WorldQuad(e.m_LayerQuad[l]);
    }
    if (mip) dev->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE);
}

// Step 12. The particle pass sets its page textures on the device itself, so the cache is
// told to forget what it bound before the numbers' glyphs are bound through it.
void ParticlesAndNumbers(IDirect3DDevice8* dev) {
    Calls().m_pParticleSystemDraw();
    TextureCacheResetBind();
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    if (Bind(iTexEffect)) Calls().m_pFloatingNumbersDraw();
}

void WorldPasses(IDirect3DDevice8* dev) {
    TerrainPasses(dev);
    WaterPass(dev);
    GroundMarkers(dev);
    ActorShadows(dev);
    ActorSprites(dev);
    GroundItems();
    Projectiles();
    SkillEffects(dev);
    ParticlesAndNumbers(dev);
}

// The fixed camera of the first frame: straight down on the middle of the map, with its
// north toward the top of the screen.
void PreRenderCamera(IDirect3DDevice8* dev) {
    D3DXMatrixPerspectiveFovRH(&matProjection, kProjectionFov, fAspect, kProjectionNear,
                               kPreRenderFar);
    dev->SetTransform(D3DTS_PROJECTION, &matProjection);
    CameraSetProjection(&matProjection);
    // CameraSetAxes takes eye, forward and side; up (1, 0, 0) is side x forward.
    const D3DXVECTOR3 eye(250.0f, 250.0f, 200.0f), forward(0.0f, 0.0f, -1.0f),
        side(0.0f, -1.0f, 0.0f);
    CameraSetAxes(&eye, &forward, &side);
    CameraUpdateView(&matView, &matViewInverse);
    CameraBuildFrustum();
    fYawMinusPi = kPreRenderYaw - kHalfTurn;
    if (fYawMinusPi < 0.0f) fYawMinusPi += kFullTurn;
    D3DXMATRIX pitch, yaw;
    D3DXMatrixRotationY(&pitch, -fCameraPitch);
    D3DXMatrixRotationZ(&yaw, fYawMinusPi);
    D3DXMatrixMultiply(&matBillboard, &pitch, &yaw);
    if (!pCamera) return;
    TerrainSetFrustum(&pCamera->m_Frustum);
    const float viewDir[3] = {forward.x, forward.y, forward.z};
    const float at[3] = {eye.x, eye.y, eye.z};
    TerrainCull(viewDir, at, kPreRenderCullRange);
}

// After the first frame, play's own projection: out to the map's fog end, as the loading
// states set it (the far distance of 250 is the pre-game screens').
void PlayProjectionRestore() {
    const float far = fFogEnd > kProjectionNear ? fFogEnd : kProjectionFar;
    D3DXMatrixPerspectiveFovRH(&matProjection, kProjectionFov, fAspect, kProjectionNear, far);
    if (lpDev) lpDev->SetTransform(D3DTS_PROJECTION, &matProjection);
    CameraSetProjection(&matProjection);
}

} // namespace

// Every value behind the part's texture came from the wire and goes through its checked
// look-up.
int PlayerPartTexture(const ActorRecord& a, int part) {
    switch (part) {
    case PART_BODY:
        return BodySpriteSet(a.m_iBody).m_iTex;
    case PART_HEAD:
        return HeadSpriteSet(a.m_iHead).m_iTex;
    case PART_TAIL:
        return TailSpriteSet(a.m_iHead).m_iTex;
    case PART_WEAPON:
        return WeaponTexture(a.m_iWeapon, nullptr, nullptr);
    case PART_HELMET:
        return iTexHelmet;
    default:
        return -1;
    }
}

const GameFrameCalls kGameFrameCallsDevice = {
    DeviceWorldQuad,
    TextureCacheBind,
    ScreenQuadDraw,
    ScreenQuadDrawAt,
    ScreenQuadDrawGauge,
    TextRendererDrawText,
    TextRendererDrawWrapped,
    TerrainDrawFloor,
    TerrainDrawLayer,
    TerrainDrawAlphaTested,
    MapWaterDraw,
    ParticleSystemDraw,
    FloatingNumbersDraw,
    MiniMapDraw,
    WindowsDraw,
    HudDraw,
    EffectIconDraw,
    ImeCompDraw,
    SnapshotDraw,
};
GameFrameCalls stGameFrameCalls = kGameFrameCallsDevice;

void GameFrameRender() {
    IDirect3DDevice8* dev = lpDev;
    if (!dev) return;
    const bool drawn = (iClientState == STATE_PLAY || iClientState == STATE_LEAVE_WAIT) &&
                       SUCCEEDED(dev->BeginScene());
    if (drawn) {
        BaseStates(dev);
        WorldPasses(dev);
        GameFrameWorldTexts();
        GameFrameInterface(true);
        GameFrameCursor();
        if (iFadeAlpha != 0) Calls().m_pSnapshotDraw(iFadeAlpha > 255 ? 255 : iFadeAlpha);
        dev->EndScene();
    }
    dev->Present(nullptr, nullptr, nullptr, nullptr);
}

void GameFramePreRender() {
    IDirect3DDevice8* dev = lpDev;
    if (!dev) return;
    PreRenderCamera(dev);
    if (SUCCEEDED(dev->BeginScene())) {
        BaseStates(dev);
        Calls().m_pTerrainDrawFloor();
        Calls().m_pTerrainDrawLayer();
        Calls().m_pTerrainDrawAlphaTested();
        Calls().m_pMapWaterDraw();
        GameFrameScreenStates();
        GameFrameInterface(false);
        GameFrameCursor();
        if (iFadeAlpha != 0) Calls().m_pSnapshotDraw(iFadeAlpha > 255 ? 255 : iFadeAlpha);
        dev->EndScene();
    }
    PlayProjectionRestore();
}
