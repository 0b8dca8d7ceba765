// Texture-stage settings that several drawing passes share.
#pragma once

#include "platform/d3d.h"

// Colour and alpha of the stage: its texture modulated by the vertex colour.
inline void TextureStageModulateDiffuse(IDirect3DDevice8* dev, DWORD stage) {
    dev->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_MODULATE);
    dev->SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    dev->SetTextureStageState(stage, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    dev->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    dev->SetTextureStageState(stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    dev->SetTextureStageState(stage, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
}
