// Inside the Direct3D layer only: the objects behind the public interfaces and the draw
// record that carries every state of one draw to the vertex stage and the rasterizer.
#pragma once

#include "platform/d3d.h"
#include "platform/d3d/raster.h"

#include <cstdint>
#include <vector>

struct D3DDevice;
struct D3DTexture;

// Bytes per pixel of a colour format, 0 for one the layer does not store.
int D3DFormatBytes(D3DFORMAT format);
bool D3DFormatIsTexture(D3DFORMAT format);      // 21 to 26
bool D3DFormatIsRenderTarget(D3DFORMAT format); // 21 to 25
// Converts one pixel of a stored format to ARGB, and back (alpha dropped or cut to the
// format's bits).
uint32_t D3DPixelToArgb(D3DFORMAT format, const uint8_t* pixel);
void D3DArgbToPixel(D3DFORMAT format, uint32_t argb, uint8_t* pixel);
// One row of a colour format as opaque X8R8G8B8 (what Present shows).
void D3DRowToX8R8G8B8(D3DFORMAT format, const uint8_t* row, int width, uint32_t* out);

// A surface: a level of a texture, a back buffer, a render target, a depth buffer or an image
// surface. A texture's levels count on their texture; the others count on their own.
struct D3DSurface : IDirect3DSurface8 {
    enum class Kind : uint8_t { TextureLevel, BackBuffer, RenderTarget, Depth, Image };
    Kind kind;
    ULONG refs = 1; // not used by texture levels
    D3DTexture* container = nullptr;
    int level = 0;
    D3DFORMAT format;
    D3DPOOL pool;
    DWORD usage;
    int width, height;
    int bytesPerPixel;
    int pitch; // bytes
    bool lockable;
    std::vector<uint8_t> pixels;
    bool locked = false;
    RECT lockRect{};
    DWORD lockFlags = 0;

    // A texture level of a 16-bit format keeps an ARGB copy that the stages sample.
    std::vector<uint32_t> argb;
    const uint32_t* SampleTexels() const; // the ARGB texels the rasterizer reads
    void SampleRefresh(const RECT& r);    // rebuilds the ARGB copy of a rectangle
    void SampleRefreshAll();

    uint8_t* Row(int y) { return pixels.data() + static_cast<size_t>(y) * pitch; }
};

struct D3DTexture : IDirect3DTexture8 {
    ULONG refs = 1;
    D3DFORMAT format;
    D3DPOOL pool;
    DWORD usage;
    std::vector<D3DSurface*> levels;
    raster::Texture sampler{}; // what a stage reads; kept in step with the levels
    bool dirty = false;        // the dirty rectangle of level 0
    RECT dirtyRect{};

    void DirtyAdd(const RECT& r);
    void SamplerBuild();
    bool AnyLevelLocked() const; // a level's pixels may be changing under a lock
};

struct D3DObject : IDirect3D8 {
    ULONG refs = 1;
};

// The desktop mode the adapter reports and the test overrides of the adapter.
bool D3DAdapterDesktopMode(D3DDISPLAYMODE* mode);
void D3DAdapterCaps(D3DDEVTYPE type, D3DCAPS8* caps);
bool D3DAdapterRefuses(D3DDEVTYPE type, DWORD behaviourFlags);

// Everything one draw depends on, copied out of the device when the draw starts.
struct D3DDrawState {
    raster::State raster;
    raster::Target target;
    DWORD fvf;
    // Vertex stage.
    float wvp[4][4];    // world x view x projection
    float wv[4][4];     // world x view (for fog distances)
    float normal[3][3]; // inverse transpose of the world matrix's 3 x 3 part
    bool normalize;
    bool lighting;
    int lightCount;
    struct Light {
        float toLight[3]; // unit vector against the light's direction
        float diffuse[4], ambient[4];
    } lights[8];
    float ambient[4]; // the ambient render state
    D3DMATERIAL8 material;
    bool colorVertex;
    DWORD diffuseSource, ambientSource, emissiveSource;
    bool fog; // the vertex stage computes fog factors
    DWORD fogMode;
    float fogStart, fogEnd, fogDensity;
    bool rangeFog;
    float vpX, vpY, vpWidth, vpHeight, vpMinZ, vpMaxZ;
    int texCoordIndex[2]; // which pair of the vertex each stage reads
};

// Vertex stage and primitive assembly: transforms, lights, fogs, clips and hands the
// triangles to the rasterizer. Scratch is reused from draw to draw.
struct D3DClipVertex {
    float x, y, z, w; // clip space (screen space and rhw for pre-transformed vertices)
    float r, g, b, a;
    float fog;
    float u[2], v[2];
    uint32_t outcode;
};
struct D3DDrawScratch {
    std::vector<D3DClipVertex> clip;
    std::vector<raster::Vertex> screen;
};
void D3DDrawExecute(const D3DDrawState& state, D3DPRIMITIVETYPE type, UINT primitiveCount,
                    const uint8_t* vertices, UINT stride, UINT firstVertex, UINT vertexCount,
                    const void* indices, int indexBytes, D3DDrawScratch* scratch);

struct D3DDevice : IDirect3DDevice8 {
    ULONG refs = 1;
    D3DObject* d3d = nullptr;
    D3DDEVTYPE type;
    DWORD behaviour;
    D3DPRESENT_PARAMETERS params;
    HWND window; // where Present shows the back buffer
    D3DCAPS8 caps;
    D3DSurface* backBuffer = nullptr;
    D3DSurface* autoDepth = nullptr;
    D3DSurface* renderTarget = nullptr; // counted
    D3DSurface* depthTarget = nullptr;  // counted, may be null
    bool inScene = false;
    BOOL cursorShown = TRUE;

    DWORD renderStates[D3DRS_COUNT_];
    DWORD stageStates[kD3DStageCount][D3DTSS_COUNT_];
    D3DTexture* textures[kD3DStageCount] = {};
    D3DMATRIX world, view, projection;
    D3DVIEWPORT8 viewport;
    D3DMATERIAL8 material{};
    D3DLIGHT8 lights[8]{};
    bool lightOn[8] = {};
    DWORD fvf = 0;

    bool stateDirty = true;
    D3DDrawState drawState{};
    D3DDrawScratch scratch;
    std::vector<uint32_t> presentPixels;
    unsigned presentCount = 0;

    void StatesReset();
    void DrawStateBuild();
    HRESULT Draw(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride,
                 UINT firstVertex, UINT vertexCount, const void* indices, int indexBytes);
    void Destroy();
};

// Devices, textures and stand-alone surfaces alive (for the leak checks of the tests).
void D3DLiveCount(int delta);

D3DSurface* D3DSurfaceMake(D3DSurface::Kind kind, int width, int height, D3DFORMAT format,
                           D3DPOOL pool, DWORD usage, bool lockable);
D3DDevice* D3DDeviceFromInterface(IDirect3DDevice8* d);
D3DSurface* D3DSurfaceFromInterface(IDirect3DSurface8* s);
D3DTexture* D3DTextureFromInterface(IDirect3DTexture8* t);
