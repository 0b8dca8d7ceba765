// The device's default states at start-up: projection, drawing states, texture stage 0, the
// layer light and the three materials. Every drawing pass sets what it needs on top.
#include "engine/engine.h"
#include "engine/vertex.h"
#include "shell/gameinit.h"

// Works out the projection, the layer light and three materials, then hands them to the Direct3D
// device with two constant tables of states. The globals are filled before the device is looked
// at, so they hold their values even when there is none. RenderStatesInit reads the screen size
// and lpDev, so both must be set before it runs; GameInit calls it straight after fetching the
// device.
float fAspect = 800.0f / 600.0f;
D3DXMATRIX matProjection;
D3DXMATRIX matWorld;
D3DLIGHT8 stLayerLight;
D3DLIGHT8 stTerrainLight;
D3DMATERIAL8 stSpriteMaterial = {
    {0.6f, 0.6f, 0.6f, 1.0f}, {0.5f, 0.5f, 0.5f, 1.0f}, {0, 0, 0, 0}, {0, 0, 0, 0}, 1.0f};
D3DMATERIAL8 stEffectMaterial;
D3DMATERIAL8 stInterfaceMaterial;

namespace {

// Every state of the start-up table, in the order it is set.
struct RenderStateValue {
    D3DRENDERSTATETYPE state;
    DWORD value;
};
// Blending mixes by source alpha: at alpha 0.25 a pixel is a quarter new colour and three quarters
// old. With COLORVERTEX off, lighting takes its colours from the material, not from the vertices.
constexpr RenderStateValue kStartStates[] = {
    {D3DRS_CULLMODE, D3DCULL_NONE},
    {D3DRS_DITHERENABLE, TRUE},
    {D3DRS_SPECULARENABLE, FALSE},
    {D3DRS_ZENABLE, D3DZB_USEW},
    {D3DRS_NORMALIZENORMALS, FALSE},
    {D3DRS_COLORVERTEX, FALSE},
    {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
    {D3DRS_FILLMODE, D3DFILL_SOLID},
    {D3DRS_MULTISAMPLEANTIALIAS, FALSE},
    {D3DRS_ALPHABLENDENABLE, TRUE},
    {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
    {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
    {D3DRS_WRAP0, 0},
    {D3DRS_WRAP1, 0},
    {D3DRS_WRAP2, 0},
    {D3DRS_WRAP3, 0},
    {D3DRS_WRAP4, 0},
    {D3DRS_WRAP5, 0},
    {D3DRS_WRAP6, 0},
    {D3DRS_WRAP7, 0},
};

struct StageStateValue {
    D3DTEXTURESTAGESTATETYPE type;
    DWORD value;
};
// Colour and alpha are both texture times diffuse, so the lit material tints and fades the
// texture.
constexpr StageStateValue kStartStage0[] = {
    {D3DTSS_COLOROP, D3DTOP_MODULATE},       {D3DTSS_COLORARG1, D3DTA_TEXTURE},
    {D3DTSS_COLORARG2, D3DTA_DIFFUSE},       {D3DTSS_ALPHAOP, D3DTOP_MODULATE},
    {D3DTSS_ALPHAARG1, D3DTA_TEXTURE},       {D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
    {D3DTSS_MINFILTER, D3DTEXF_ANISOTROPIC}, {D3DTSS_MAGFILTER, D3DTEXF_LINEAR},
    {D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP},    {D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP},
};

D3DCOLORVALUE Grey(float v, float a) {
    return D3DCOLORVALUE{v, v, v, a};
}

D3DMATERIAL8 Material(D3DCOLORVALUE diffuse, D3DCOLORVALUE ambient, D3DCOLORVALUE specular,
                      D3DCOLORVALUE emissive, float power) {
    return D3DMATERIAL8{diffuse, ambient, specular, emissive, power};
}

} // namespace

// The direction is brought to length 1, so callers may pass plain proportions: (-1, 1, -1) becomes
// about (-0.577, 0.577, -0.577). Fields not set here, such as Specular, stay 0.
D3DLIGHT8 DirectionalLight(D3DCOLORVALUE diffuse, D3DCOLORVALUE ambient, float dx, float dy,
                           float dz) {
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = diffuse;
    light.Ambient = ambient;
    D3DXVECTOR3 dir(dx, dy, dz);
    D3DXVec3Normalize(&dir, &dir);
    light.Direction = dir;
    return light;
}

void RenderStatesInit() {
    // The casts keep the fraction: 800 by 600 gives 1.333, where integer division would give 1.
    fAspect = static_cast<float>(iScreenWidth) / static_cast<float>(iScreenHeight);
    D3DXMatrixPerspectiveFovRH(&matProjection, kProjectionFov, fAspect, kProjectionNear,
                               kProjectionFar);

    stLayerLight = DirectionalLight(Grey(0.7f, 0.7f), Grey(0.1f, 0.1f), -1.0f, 1.0f, -1.0f);
    const D3DCOLORVALUE none{0, 0, 0, 0};
    stSpriteMaterial = Material(Grey(0.6f, 1.0f), Grey(0.5f, 1.0f), none, none, 1.0f);
    // Direct3D clamps a lit colour to 1, so the emissive 2.0 alone gives full white whatever the
    // light does.
    stEffectMaterial = Material(Grey(2.0f, 2.0f), Grey(2.0f, 2.0f), none, Grey(2.0f, 2.0f), 2.0f);
    stInterfaceMaterial =
        Material(Grey(1.0f, 1.0f), Grey(1.0f, 1.0f), Grey(1.0f, 1.0f), Grey(1.0f, 1.0f), 1.0f);
    D3DXMatrixIdentity(&matWorld);

    IDirect3DDevice8* dev = lpDev;
    if (!dev) return;
    dev->SetTransform(D3DTS_PROJECTION, &matProjection);
    for (const RenderStateValue& s : kStartStates)
        dev->SetRenderState(s.state, s.value);
    for (const StageStateValue& s : kStartStage0)
        dev->SetTextureStageState(0, s.type, s.value);
    dev->SetLight(0, &stLayerLight);
    dev->LightEnable(0, TRUE);
    // Lighting is not in the start-up table; it is switched on here, once light 0 is in place.
    dev->SetRenderState(D3DRS_LIGHTING, TRUE);
    dev->SetRenderState(D3DRS_AMBIENT, kStartAmbient);
    // In Direct3D 8 this call also takes a vertex format code, which selects the fixed pipeline.
    dev->SetVertexShader(kFvfTerrainVertex);
    dev->SetMaterial(&stSpriteMaterial);
}
