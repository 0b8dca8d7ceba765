// The scene snapshot: the last frame kept in a texture, drawn over the next screen.
#include "engine/snapshot.h"

#include <cstring>
#include <initializer_list>
#include <new>

Snapshot* pSnapshot;

namespace {

enum : int { kTopRight = 0, kTopLeft = 1, kBottomRight = 2, kBottomLeft = 3 };

// Texture coordinates per pixel: 1 / 1023 rather than 1 / 1024, so that the sample at each
// pixel centre (integer coordinates) falls a little inside the texel that pixel was captured
// into, however the interpolation rounds, for any width up to the texture's.
constexpr float kTexelStep = 0.0009775171f;

UINT FormatBytes(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        return 4;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
        return 2;
    default:
        return 0;
    }
}

void TexturesRelease(Snapshot* s) {
    for (IDirect3DTexture8** t : {&s->m_pTexture, &s->m_pCapture, &s->m_pBlank}) {
        if (*t) (*t)->Release();
        *t = nullptr;
    }
}

bool Ready(const Snapshot* s) {
    return s && s->m_pDevice && s->m_pTexture && s->m_pCapture && s->m_pBlank;
}

// Every row of the cleared copy to zero, row by row at the lock's pitch: 16-bit rows are
// half as long as 32-bit ones.
bool BlankClear(Snapshot* s, D3DFORMAT format) {
    const UINT rowBytes = kSnapshotTextureSize * FormatBytes(format);
    D3DLOCKED_RECT locked;
    if (rowBytes == 0 || FAILED(s->m_pBlank->LockRect(0, &locked, nullptr, 0))) return false;
    BYTE* row = static_cast<BYTE*>(locked.pBits);
    for (UINT y = 0; y < kSnapshotTextureSize; ++y, row += locked.Pitch)
        memset(row, 0, rowBytes);
    s->m_pBlank->UnlockRect(0);
    return true;
}

} // namespace

void SnapshotCtor(Snapshot* s, IDirect3DDevice8* device) {
    memset(s, 0, sizeof *s);
    s->m_pDevice = device;
    s->m_stCorner[kTopRight] = {800.0f, 0.0f, 0.0f, 1.0f, 0xFFFFFFFFu, 1.0f, 0.0f};
    s->m_stCorner[kTopLeft] = {0.0f, 0.0f, 0.0f, 1.0f, 0xFFFFFFFFu, 0.0f, 0.0f};
    s->m_stCorner[kBottomRight] = {800.0f, 600.0f, 0.0f, 1.0f, 0xFFFFFFFFu, 1.0f, 1.0f};
    s->m_stCorner[kBottomLeft] = {0.0f, 600.0f, 0.0f, 1.0f, 0xFFFFFFFFu, 0.0f, 1.0f};
}

void SnapshotDtor(Snapshot* s) {
    TexturesRelease(s);
}

Snapshot* SnapshotNew(IDirect3DDevice8* device) {
    Snapshot* s = new (std::nothrow) Snapshot;
    if (s) SnapshotCtor(s, device);
    return s;
}

void SnapshotDelete(Snapshot* s) {
    if (!s) return;
    SnapshotDtor(s);
    delete s;
}

DWORD SnapshotCreate(const D3DSURFACE_DESC* desc) {
    Snapshot* s = pSnapshot;
    if (!s || !s->m_pDevice || !desc) return 0;
    TexturesRelease(s);
    s->m_stDesc = *desc;

    const float width = static_cast<float>(desc->Width), height = static_cast<float>(desc->Height);
    s->m_stCorner[kTopRight].x = s->m_stCorner[kBottomRight].x = width;
    s->m_stCorner[kBottomRight].y = s->m_stCorner[kBottomLeft].y = height;
    s->m_stCorner[kTopRight].u = s->m_stCorner[kBottomRight].u = width * kTexelStep;
    s->m_stCorner[kBottomRight].v = s->m_stCorner[kBottomLeft].v = height * kTexelStep;

    IDirect3DDevice8* dev = s->m_pDevice;
    const D3DFORMAT format = desc->Format;
    if (FAILED(dev->CreateTexture(kSnapshotTextureSize, kSnapshotTextureSize, 1, 0, format,
                                  D3DPOOL_DEFAULT, &s->m_pTexture)) ||
        FAILED(dev->CreateTexture(desc->Width, desc->Height, 1, 0, format, D3DPOOL_SYSTEMMEM,
                                  &s->m_pCapture)) ||
        FAILED(dev->CreateTexture(kSnapshotTextureSize, kSnapshotTextureSize, 1, 0, format,
                                  D3DPOOL_SYSTEMMEM, &s->m_pBlank)) ||
        !BlankClear(s, format)) {
        TexturesRelease(s);
        return 0;
    }
    SnapshotUpload();
    return 1;
}

void SnapshotUpload() {
    Snapshot* s = pSnapshot;
    if (!Ready(s)) return;
    s->m_pBlank->AddDirtyRect(nullptr);
    s->m_pTexture->AddDirtyRect(nullptr);
    s->m_pDevice->UpdateTexture(s->m_pBlank, s->m_pTexture);
}

DWORD SnapshotCapture() {
    Snapshot* s = pSnapshot;
    if (!Ready(s)) return 0;
    IDirect3DSurface8* target = nullptr;
    if (FAILED(s->m_pDevice->GetRenderTarget(&target)) || !target) return 0;
    IDirect3DSurface8* capture = nullptr;
    HRESULT hr = s->m_pCapture->GetSurfaceLevel(0, &capture);
    if (SUCCEEDED(hr)) {
        const RECT copy{0, 0, kSnapshotCopyWidth, kSnapshotCopyHeight};
        hr = s->m_pDevice->CopyRects(target, &copy, 1, capture, nullptr);
        capture->Release();
    }
    target->Release();
    if (FAILED(hr)) return 0;
    s->m_pCapture->AddDirtyRect(nullptr);
    s->m_pTexture->AddDirtyRect(nullptr);
    return SUCCEEDED(s->m_pDevice->UpdateTexture(s->m_pCapture, s->m_pTexture)) ? 1 : 0;
}

void SnapshotDraw(DWORD alpha) {
    Snapshot* s = pSnapshot;
    if (!Ready(s)) return;
    IDirect3DDevice8* dev = s->m_pDevice;
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dev->SetRenderState(D3DRS_COLORVERTEX, TRUE);
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    dev->SetVertexShader(kFvfScreenVertex);

    const DWORD color = alpha < 256 ? (alpha << 24) | 0xFFFFFFu : 0xFFFFFFFFu;
    for (ScreenVertex& c : s->m_stCorner)
        c.color = color;
    // The texture cache remembers what it bound on stage 0 and skips binding it again, so
    // the stage gets its texture back once the snapshot is drawn.
    IDirect3DBaseTexture8* previous = nullptr;
    dev->GetTexture(0, &previous);
    dev->SetTexture(0, s->m_pTexture);
    dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, s->m_stCorner, sizeof(ScreenVertex));
    dev->SetTexture(0, previous);
    if (previous) previous->Release(); // the stage holds its own count
}
