// Setting up the logo and login screens: their textures, the pre-game camera, the states
// every screen pass of theirs relies on, the chat panel emptied and the login music.
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/particles.h"
#include "engine/snapshot.h"
#include "engine/stage_states.h"
#include "engine/sound/music.h"
#include "engine/texture_cache.h"
#include "engine/vertex.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "ui/chat.h"
#include "ui/interface_sprites.h"
#include "world/follow_camera.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr float kPreGameYaw = 1.5705f;
constexpr float kFieldOfView = 0.5f;
constexpr float kNearPlane = 0.1f;
constexpr float kPreGameFarPlane = 250.0f;

// A texture of the screen group, by its name under "Texture" and the configured ending.
int ScreenTextureLoad(const char* name, DWORD format) {
    char path[MAX_PATH];
    snprintf(path, sizeof path, "Texture\\%s.%s", name, szTextureExt);
    return TextureCacheLoad(path, format, TEXGROUP_SCREEN);
}

// What a new screen starts from: no screen or map textures, no particles, a black frame.
void ScreenClear() {
    TextureCacheReleaseGroup(TEXGROUP_SCREEN);
    TextureCacheReleaseGroup(TEXGROUP_MAP);
    ParticleSystemClear();
    if (lpDev) lpDev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
}

void ChatPanelEmpty(bool clearCount) {
    memset(aChatLine, 0, sizeof aChatLine);
    iChatOldest = iChatWrite = iChatView = iChatThumb = 0;
    if (clearCount) iChatLineCount = 0;
}

// Blending, culling, depth, ambient and material shared by the logo and login screens.
void ScreenStatesSet(IDirect3DDevice8* dev, DWORD cull, DWORD ambient) {
    dev->SetVertexShader(kFvfScreenVertex);
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    dev->SetRenderState(D3DRS_CULLMODE, cull);
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_USEW);
    dev->SetRenderState(D3DRS_AMBIENT, ambient);
    dev->SetMaterial(&stSpriteMaterial);
    // Only where the device tests alpha in hardware: the nearly clear texels stay out of the
    // depth buffer.
    if (bUseAlphaTest == 1) {
        dev->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        dev->SetRenderState(D3DRS_ALPHAREF, 8);
        dev->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    }
}

void LoginStatesSet(IDirect3DDevice8* dev) {
    dev->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    dev->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    ScreenStatesSet(dev, D3DCULL_NONE, 0xFFFFFFFFu);
    dev->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    dev->SetRenderState(D3DRS_FOGENABLE, FALSE);
    dev->SetRenderState(D3DRS_COLORVERTEX, FALSE);
    dev->SetRenderState(D3DRS_LIGHTING, bUseLighting);
    dev->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    TextureStageModulateDiffuse(dev, 0);
}

void LogoStatesSet(IDirect3DDevice8* dev) {
    dev->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    dev->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_ANISOTROPIC);
    ScreenStatesSet(dev, D3DCULL_CW, 0xC0C0C0u);
}

} // namespace

void PreGameCameraSet() {
    const D3DXVECTOR3 eye(0, 0, 0), forward(0, 1, 0), side(1, 0, 0);
    fCameraYaw = kPreGameYaw;
    D3DXMATRIX world;
    D3DXMatrixIdentity(&world);
    CameraSetWorld(&world);
    CameraSetAxes(&eye, &forward, &side);
    if (CameraUpdateView(&matView, &matViewInverse) == 1 && pCamera) {
        CameraBuildFrustum();
        ParticleSystemSetFrustum(&pCamera->m_Frustum);
    }
}

void LogoScreenSetUp() {
    ScreenClear();
    SnapshotUpload();
    iTexDesktop = ScreenTextureLoad("brox", D3DFMT_A1R5G5B5);
    if (pSprDesktop) ScreenQuadSetUV(pSprDesktop, 512, 512, 512, 512, 0, 0);
    PreGameCameraSet();
    if (lpDev) LogoStatesSet(lpDev);
    KeyStatesReset();
}

void LoginScreenSetUp(bool clearChatCount) {
    ScreenClear();
    ChatPanelEmpty(clearChatCount);
    iTexDesktop = ScreenTextureLoad("LoginBG", D3DFMT_A8R8G8B8);
    if (pSprDesktop) ScreenQuadSetUV(pSprDesktop, 1024, 1024, 800, 600, 4, 4);
    iTexLoginDialog = ScreenTextureLoad("LoginDialog", D3DFMT_A8R8G8B8);
    iTexAllClass = ScreenTextureLoad("AllClass", D3DFMT_A8R8G8B8);

    D3DXMatrixPerspectiveFovRH(&matProjection, kFieldOfView, fAspect, kNearPlane, kPreGameFarPlane);
    if (lpDev) lpDev->SetTransform(D3DTS_PROJECTION, &matProjection);
    CameraSetProjection(&matProjection);
    PreGameCameraSet();
    if (lpDev) LoginStatesSet(lpDev);

    if (bUseMusicPlayer == 1 && bEnableMusic == 1) {
        char path[MAX_PATH + 16];
        snprintf(path, sizeof path, "%s\\BGM\\%s", szCurrentDir, "00.mp3");
        MusicPlay(path);
    }
    KeyStatesReset();
}
