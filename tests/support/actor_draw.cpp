// The actor passes of the game frame, as the frame renderer sets its states and binds its
// textures.
#include "tests/support/actor_draw.h"

#include "engine/terrain.h"
#include "engine/texture_cache.h"
#include "engine/vertex.h"
#include "shell/gameinit.h"
#include "shell/shell.h"
#include "ui/game_frame.h"
#include "ui/interface_sprites.h"
#include "world/actor_update.h"
#include "world/map_environment.h"
#include "world/world.h"

namespace {

// Four vertices in strip order make two triangles. They are read from the caller's memory with
// SpriteVertex as the stride, so the matching vertex format must be set on the device first.
void Quad(IDirect3DDevice8* dev, const SpriteVertex* quad) {
    dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(SpriteVertex));
}

// Both globals must be exactly 1; any other non-zero value counts as no fog.
bool Fogged() {
    return bFogSet == 1 && bEnableFog == 1;
}

// Skips the device call when the blend is already in force. This works only while *current mirrors
// the device, so the caller must start it with the value last set and change the state only
// through here until it stops tracking.
void DestBlend(IDirect3DDevice8* dev, DWORD* current, DWORD wanted) {
    if (*current == wanted) return;
    dev->SetRenderState(D3DRS_DESTBLEND, wanted);
    *current = wanted;
}

} // namespace

// The components run on a 0 to 255 scale, for example 242.25 is 0.95 x 255 and 76.5 is 0.3 x 255.
void ActorGameConstantsSet() {
    stHitFlashTint = ActorTint{255.0f, 242.25f, 76.5f, 76.5f};
    // Clearing first leaves the entries not listed below, such as 2 and 8, at zero even if the
    // table was filled before.
    for (ActorTint& t : aStatusTint)
        t = ActorTint{0, 0, 0, 0};
    aStatusTint[0] = {255.0f, 76.5f, 216.75f, 76.5f};
    aStatusTint[1] = {255.0f, 89.25f, 89.25f, 89.25f};
    aStatusTint[3] = {204.0f, 102.0f, 102.0f, 255.0f};
    aStatusTint[4] = {255.0f, 204.0f, 204.0f, 255.0f};
    aStatusTint[5] = {255.0f, 255.0f, 255.0f, 89.25f};
    aStatusTint[6] = {255.0f, 229.5f, 127.5f, 153.0f};
    aStatusTint[7] = {255.0f, 255.0f, 165.75f, 255.0f};
    aStatusTint[9] = {76.5f, 255.0f, 255.0f, 255.0f};
    aStatusTint[10] = {63.75f, 255.0f, 255.0f, 255.0f};
    aStatusTint[15] = {63.75f, 255.0f, 255.0f, 255.0f};
    // Twelve values are given: a smaller kTargetColors would not compile, and a larger one would
    // leave the extra entries zero.
    const DWORD colours[kTargetColors] = {0xFF7F7F7F, 0xFF4C4C26, 0xFF3F3F7F, 0xFF7F3333,
                                          0xFF7F7F33, 0xFFA5A5A5, 0xFFA5A5A5, 0xFF266666,
                                          0xFF266626, 0xFF664C33, 0xFF7F7F7F, 0xFF7F7F7F};
    for (int i = 0; i < kTargetColors; ++i)
        aTargetColor[i] = colours[i];
    dwOutlineColor = 0x7FCCCCFF;
}

// The states are set before the check for a loaded terrain, so they apply even when nothing is
// drawn. ActorsFrameDraw does not set the cull mode, the filters or the colour arguments of stage
// 0 itself, so it inherits these when it runs afterwards.
void TerrainFrameDraw(IDirect3DDevice8* dev, bool fog) {
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    dev->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_USEW);
    dev->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    // With lighting on, this makes the lit colour come from the material and not from colours
    // stored in the vertices.
    dev->SetRenderState(D3DRS_COLORVERTEX, FALSE);
    dev->SetRenderState(D3DRS_AMBIENT, dwAmbientColor);
    dev->SetRenderState(D3DRS_LIGHTING, TRUE);
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    // In stage 0 the current colour is the diffuse colour, so the texel is multiplied by the
    // lighting result.
    dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    dev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    dev->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    dev->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    dev->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    for (DWORD s = 0; s < 2; ++s) {
        dev->SetTextureStageState(s, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        dev->SetTextureStageState(s, D3DTSS_MAGFILTER, D3DTEXF_ANISOTROPIC);
    }
    if (!pTerrain || !pTerrain->m_bLoaded) return;
    dev->SetLight(0, &stTerrainLight);
    dev->LightEnable(0, TRUE);
    dev->SetMaterial(&stMapMaterial);
    // Fog needs the caller's consent as well as the map's two flags, and is not set again for the
    // two later terrain passes.
    dev->SetRenderState(D3DRS_FOGENABLE, fog && Fogged());
    TerrainDrawFloor();
    dev->SetLight(0, &stLayerLight);
    dev->SetMaterial(&stMapMaterial);
    dev->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
    // Blending stays on for the alpha-tested patches too; only the floor is drawn opaque.
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    TerrainDrawLayer();
    dev->SetMaterial(&stMapMaterial);
    TerrainDrawAlphaTested();
}

// The actor passes share one list and look each record up again by index, skipping null results.
// State set for one pass carries into the next, so moving a pass also means moving the states it
// relies on.
void ActorsFrameDraw(IDirect3DDevice8* dev) {
    TextureCacheResetBind();
    const D3DXMATRIX identity = [] {
        D3DXMATRIX m;
        D3DXMatrixIdentity(&m);
        return m;
    }();
    // With an identity world matrix the quads' vertices are taken as world positions as they
    // stand.
    dev->SetTransform(D3DTS_WORLD, &identity);
    // Ground markers.
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    // A marker's alpha is the texture's alone; the vertex alpha only starts to count with the
    // shadows.
    dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    dev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    dev->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dev->SetRenderState(D3DRS_COLORVERTEX, TRUE);
    dev->SetRenderState(D3DRS_AMBIENT, 0);
    // With lighting off the vertex diffuse colour reaches the texture stage unchanged, and the
    // material and ambient colours set in this function have no effect on it.
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev->SetMaterial(&stEffectMaterial);
    dev->SetVertexShader(kFvfSpriteVertex);
    // No depth test or depth write, so the ground cannot hide a marker.
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    TextureCacheBind(0, iTexExtEffect);
    if (iTargetMarkerNum > 0 && iTexExtEffect >= 0) {
        // Additive blending: the marker brightens what is behind it. The shadow pass puts the
        // normal blend back.
        dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        // The count is also held to the table size, so a larger count cannot index past the
        // markers.
        for (int i = 0; i < iTargetMarkerNum && i < kTargetMarkers; ++i)
            Quad(dev, TargetMarkerAt(i)->m_aQuad);
    }

    // Shadows.
    dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    // Texture alpha times vertex alpha, so a quad can be faded through its vertices. This also
    // holds for the sprites and emotion icons.
    dev->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_USEW);
    // Shadows are tested against the depth buffer but leave it unchanged, so they cannot cut into
    // the sprites drawn over them.
    dev->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    dev->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
    dev->SetMaterial(&stSpriteMaterial);
    dev->SetRenderState(D3DRS_FOGENABLE, Fogged());
    if (iTexExtEffect >= 0)
        for (int i = 0; i < iActorDrawNum; ++i) {
            const ActorRecord* a = ActorAt(aActorDrawList[i].m_iIndex);
            // The test here is m_bPresent, while the sprite pass tests m_bUsed: a used actor that
            // is not present gets its sprite but no shadow.
            if (a && a->m_bPresent == 1) Quad(dev, a->m_ShadowQuad);
        }

    // Sprites, each kind binding its own textures.
    dev->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    // Drops pixels with alpha below 16 (0x0F fails, 0x10 passes), which keeps the clear parts of a
    // sprite out of the depth buffer as well as off the screen.
    if (bUseAlphaTest == 1) {
        dev->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        dev->SetRenderState(D3DRS_ALPHAREF, 0x10);
        dev->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    }
    // Must equal the destination blend set for the shadows, since DestBlend trusts it.
    DWORD dest = D3DBLEND_INVSRCALPHA;
    for (int i = 0; i < iActorDrawNum; ++i) {
        const ActorRecord* a = ActorAt(aActorDrawList[i].m_iIndex);
        if (!a || !a->m_bUsed) continue;
        if (a->m_iKind == ACTOR_MONSTER) {
            // One texture serves all layers of a monster, so it is bound once, outside the layer
            // loop.
            TextureCacheBind(0, MonsterSpriteSet(a->m_iType).m_iTex);
            for (int l = 0; l < kActorLayers; ++l)
                if (a->m_bLayerOn[l]) Quad(dev, a->m_LayerQuad[l]);
        } else if (a->m_iKind == ACTOR_NPC) {
            if (a->m_bLayerOn[0]) {
                DestBlend(dev, &dest, D3DBLEND_INVSRCALPHA);
                TextureCacheBind(0, iTexNpc);
                Quad(dev, a->m_LayerQuad[0]);
            }
        } else if (a->m_iKind == ACTOR_PLAYER) {
            // The last layer is left out for players. Each remaining layer finds its own texture,
            // and a negative result skips that layer alone.
            for (int l = 0; l < kActorLayers - 1; ++l) {
                if (!a->m_bLayerOn[l]) continue;
                const int tex = PlayerPartTexture(*a, a->m_iLayerPart[l]);
                if (tex < 0) continue;
                // Two plain layers in a row cost no state change; an additive layer between them
                // costs two.
                DestBlend(dev, &dest, a->m_bLayerAdd[l] ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
                TextureCacheBind(0, tex);
                Quad(dev, a->m_LayerQuad[l]);
            }
        }
        // Drawn inside the actor loop, not in a later pass, so actors further on in the list can
        // still cover it. Fog and depth are off just for this quad and must be restored for the
        // next sprite.
        if (a->m_bOutline == 1) {
            DestBlend(dev, &dest, D3DBLEND_INVSRCALPHA);
            TextureCacheBind(0, iTexExtEffect);
            dev->SetRenderState(D3DRS_FOGENABLE, FALSE);
            dev->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
            Quad(dev, a->m_OutlineQuad);
            dev->SetRenderState(D3DRS_ZENABLE, D3DZB_USEW);
            dev->SetRenderState(D3DRS_FOGENABLE, Fogged());
        }
    }
    // The last layer drawn may have been additive, which would otherwise carry over to the icons.
    DestBlend(dev, &dest, D3DBLEND_INVSRCALPHA);
    dev->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    dev->SetRenderState(D3DRS_FOGENABLE, FALSE);

    // Emotion icons over the heads.
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    // The icon texture is bound at the first visible icon and kept, since all icons share it and
    // nothing else is bound in this loop.
    bool bound = false;
    for (int i = 0; i < iActorDrawNum; ++i) {
        const ActorRecord* a = ActorAt(aActorDrawList[i].m_iIndex);
        if (!a || a->m_iEmotion <= 0) continue;
        for (int t = 0; t < kEmotionTracks; ++t) {
            if (!a->m_bEmotionQuadOn[t]) continue;
            if (!bound) TextureCacheBind(0, iTexEmotion), bound = true;
            Quad(dev, a->m_EmotionQuad[t]);
        }
    }
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_USEW);
}
