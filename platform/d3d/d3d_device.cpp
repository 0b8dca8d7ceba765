// Stands in for Direct3D 8 and D3DX: a software device that rasterizes on the CPU.
// The device: creation with its back buffer and depth buffer, the state tables with
// Direct3D 8's defaults, scenes, clears, Present, and the capture of the state of a draw.
#include "platform/d3d/d3d_internal.h"
#include "platform/internal.h"
#include "platform/testing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// Keeps the state the game sets on a device, translates it for the rasterizer, and passes clears
// and triangles on to the raster queue. Setters store their value and mark the state dirty; the
// next draw rebuilds the translated state once and works on a copy of it. Because drawing is
// queued, code that reads pixels or switches targets flushes the queue first. The device holds
// references on its surfaces, its bound textures and the parent Direct3D object, and drops them
// when its own last reference goes.
D3DMATRIX Identity() {
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

// Direct3D uses row vectors, so a is applied before b: world times view takes a point through
// world first. The result is written while the inputs are still being read, so out must not
// overlap them.
void Multiply(const D3DMATRIX& a, const D3DMATRIX& b, float out[4][4]) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c] +
                        a.m[r][3] * b.m[3][c];
}

D3DMATRIX FromArray(const float m[4][4]) {
    D3DMATRIX r;
    memcpy(r.m, m, sizeof r.m);
    return r;
}

// Float render states travel as raw bits in a DWORD: 0x3F800000 is 1.0. Copying the bytes reads
// them without breaking the aliasing rules, where a numeric cast would give 1065353216.0.
float AsFloat(DWORD bits) {
    float f;
    memcpy(&f, &bits, sizeof f);
    return f;
}

// Unpacks ARGB into red, green, blue, alpha order, scaled to 0 to 1. For example 0x80FF0000 gives
// 1, 0, 0 and about 0.502.
void ColorToFloats(DWORD c, float out[4]) {
    out[0] = ((c >> 16) & 255) / 255.0f;
    out[1] = ((c >> 8) & 255) / 255.0f;
    out[2] = (c & 255) / 255.0f;
    out[3] = (c >> 24) / 255.0f;
}

// The two 1555 formats share one layout here, with or without alpha. Formats not listed are
// treated as 32 bits wide, so callers must pass one that was accepted as a render target.
raster::Format RasterFormat(D3DFORMAT f) {
    switch (f) {
    case D3DFMT_R5G6B5:
        return raster::Format::R5G6B5;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
        return raster::Format::X1R5G5B5;
    default:
        return raster::Format::A8R8G8B8;
    }
}

// The two BOTH modes name a pair of factors in one value, so the answer depends on which side is
// asked for: BOTHSRCALPHA is source alpha for the source and its inverse for the destination.
uint8_t RasterBlend(DWORD b, bool source) {
    if (b == D3DBLEND_BOTHSRCALPHA)
        return source ? raster::BlendSrcAlpha : raster::BlendInvSrcAlpha;
    if (b == D3DBLEND_BOTHINVSRCALPHA)
        return source ? raster::BlendInvSrcAlpha : raster::BlendSrcAlpha;
    // Values outside the enumeration fall back to one and zero, which is a plain overwrite.
    if (b < D3DBLEND_ZERO || b > D3DBLEND_SRCALPHASAT)
        return source ? raster::BlendOne : raster::BlendZero;
    // Relies on the raster factors following Direct3D's order from 0: D3DBLEND_SRCALPHA is 5 and
    // becomes 4. Reordering either list breaks this.
    return static_cast<uint8_t>(b - D3DBLEND_ZERO);
}

// Unknown functions let the pixel pass. The others are shifted to start at 0, so D3DCMP_LESSEQUAL,
// 4, becomes 3; the raster list must keep the same order.
uint8_t RasterCompare(DWORD c) {
    if (c < D3DCMP_NEVER || c > D3DCMP_ALWAYS) return raster::CmpAlways;
    return static_cast<uint8_t>(c - D3DCMP_NEVER);
}

// Shifts the operation to start at 0, so D3DTOP_MODULATE, 4, becomes 3. Operations beyond
// D3DTOP_BLENDCURRENTALPHA count as disabled.
uint8_t RasterOp(DWORD op) {
    if (op < D3DTOP_DISABLE || op > D3DTOP_BLENDCURRENTALPHA) return raster::OpDisable;
    return static_cast<uint8_t>(op - D3DTOP_DISABLE);
}

// The low bits select the source and two flag bits modify it. A source past specular is replaced
// by the current colour, while the complement and alpha replicate flags are kept: 0x12, a
// complemented texture, passes through unchanged.
uint8_t RasterArg(DWORD a) {
    DWORD base = a & D3DTA_SELECTMASK;
    if (base > D3DTA_SPECULAR) base = D3DTA_CURRENT;
    return static_cast<uint8_t>(base | (a & (D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE)));
}

// Anisotropic filtering is served as linear, in line with the maximum anisotropy of 1 in the
// built-in caps.
uint8_t RasterFilter(DWORD f) {
    return f == D3DTEXF_LINEAR || f == D3DTEXF_ANISOTROPIC ? raster::FilterLinear
                                                           : raster::FilterPoint;
}

// Inverse transpose of a matrix's 3 x 3 part: what normals are transformed by.
void NormalMatrix(const D3DMATRIX& w, float out[3][3]) {
    const float a = w._11, b = w._12, c = w._13, d = w._21, e = w._22, f = w._23, g = w._31,
                h = w._32, i = w._33;
    // Capital letters are the signed cofactors of the matching small ones. The first row comes
    // first because it is enough to work out the determinant.
    const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const float det = a * A + b * B + c * C;
    // A matrix that flattens space has no inverse. Its own 3 x 3 part is used then, which avoids
    // dividing by a value near zero.
    if (std::fabs(det) < 1e-20f) {
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                out[r][k] = w.m[r][k];
        return;
    }
    const float D = -(b * i - c * h), E = a * i - c * g, F = -(a * h - b * g);
    const float G = b * f - c * e, H = -(a * f - c * d), I = a * e - b * d;
    const float s = 1.0f / det;
    // The inverse's transpose is the cofactor matrix over the determinant.
    out[0][0] = A * s, out[0][1] = B * s, out[0][2] = C * s;
    // Example: a scale of 2, 1, 1 has determinant 2 and cofactors 1, 2, 2 on the diagonal, so
    // normals are scaled by 0.5, 1, 1 and stay perpendicular to the stretched surface.
    out[1][0] = D * s, out[1][1] = E * s, out[1][2] = F * s;
    out[2][0] = G * s, out[2][1] = H * s, out[2][2] = I * s;
}

// The far distance of the w buffer: the w at which the projection puts z at 1.
float FarW(const D3DMATRIX& p) {
    const float s = p._34;
    // Needs a perspective projection, where w is the view depth times _34. An orthographic matrix
    // gives 0, which DrawStateBuild takes as a sign that no w buffer can be used.
    if (s == 0.0f || p._44 != 0.0f) return 0.0f;
    const float denom = s - p._33;
    if (denom == 0.0f) return 0.0f;
    // Solves (z * _33 + _43) / (z * _34) = 1 for z and multiplies by _34. With near 1 and far 100,
    // _33 is about 1.0101 and _43 about -1.0101, so w = -1.0101 / -0.0101 = 100.
    const float w = s * p._43 / denom;
    return std::isfinite(w) && w > 0.0f ? w : 0.0f;
}

// Devices alive: the last one to go joins the rasterizer's threads.
int gDevices = 0;

} // namespace

D3DDevice* D3DDeviceFromInterface(IDirect3DDevice8* d) {
    return static_cast<D3DDevice*>(d);
}

// ---- Creation --------------------------------------------------------------------------

HRESULT IDirect3D8::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD flags,
                                 D3DPRESENT_PARAMETERS* pp, IDirect3DDevice8** out) {
    // The result is set to null ahead of the other checks, so a failed call leaves no stale
    // pointer behind.
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (adapter != 0 || !pp) return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL && type != D3DDEVTYPE_REF && type != D3DDEVTYPE_SW)
        return D3DERR_INVALIDCALL;
    const DWORD processing =
        flags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                 D3DCREATE_MIXED_VERTEXPROCESSING);
    // Exactly one kind of vertex processing must be chosen: none of them, or two together, matches
    // no comparison and is rejected.
    if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING &&
        processing != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
        processing != D3DCREATE_MIXED_VERTEXPROCESSING)
        return D3DERR_INVALIDCALL;
    if ((flags & D3DCREATE_PUREDEVICE) && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING)
        return D3DERR_INVALIDCALL;
    // Comes after the flag checks, so malformed requests are not logged as attempts, and before
    // the reference device is turned away, so those attempts are.
    if (D3DAdapterRefuses(type, flags)) return D3DERR_NOTAVAILABLE;
    if (type == D3DDEVTYPE_REF) return D3DERR_NOTAVAILABLE; // no reference rasterizer here

    HWND window = pp->hDeviceWindow ? pp->hDeviceWindow : focusWindow;
    WindowObject* w = WindowFromHandle(window);
    if (!w) return D3DERR_INVALIDCALL;
    if (!D3DFormatIsRenderTarget(pp->BackBufferFormat) ||
        pp->MultiSampleType != D3DMULTISAMPLE_NONE || pp->SwapEffect < D3DSWAPEFFECT_DISCARD ||
        pp->SwapEffect > D3DSWAPEFFECT_COPY)
        return D3DERR_INVALIDCALL;
    // Depth is 16 bits wide throughout: Clear and DrawStateBuild treat the depth pixels as
    // uint16_t, so another format would need changes there too.
    if (pp->EnableAutoDepthStencil && pp->AutoDepthStencilFormat != D3DFMT_D16 &&
        pp->AutoDepthStencilFormat != D3DFMT_D16_LOCKABLE)
        return D3DERR_INVALIDCALL;
    if (pp->Windowed) {
        // A windowed device draws in the desktop's format: there is no conversion on the way.
        D3DDISPLAYMODE desktop;
        if (!D3DAdapterDesktopMode(&desktop) || desktop.Format != pp->BackBufferFormat)
            return D3DERR_INVALIDCALL;
        int cw, ch;
        WindowClientSize(w, &cw, &ch);
        // A size of 0 means the window's client area, taken as at least 1 so that an empty client
        // area still passes the size check below. The choice is written back to the caller's
        // parameters: a 640 x 480 client area and a width of 0 give 640.
        if (pp->BackBufferWidth == 0) pp->BackBufferWidth = static_cast<UINT>(std::max(cw, 1));
        if (pp->BackBufferHeight == 0) pp->BackBufferHeight = static_cast<UINT>(std::max(ch, 1));
    }
    // A full-screen request skips the defaults above, so a size of 0 ends here.
    if (pp->BackBufferWidth == 0 || pp->BackBufferHeight == 0 || pp->BackBufferWidth > 4096 ||
        pp->BackBufferHeight > 4096)
        return D3DERR_INVALIDCALL;
    if (pp->BackBufferCount == 0) pp->BackBufferCount = 1;

    D3DDevice* d = new (std::nothrow) D3DDevice;
    if (!d) return D3DERR_OUTOFVIDEOMEMORY;
    d->type = type;
    d->behaviour = flags;
    d->params = *pp;
    d->window = window;
    // The caps are fixed at creation. A test that changes the adapter's caps later does not affect
    // this device.
    D3DAdapterCaps(type, &d->caps);
    const int bw = static_cast<int>(pp->BackBufferWidth),
              bh = static_cast<int>(pp->BackBufferHeight);
    d->backBuffer = D3DSurfaceMake(D3DSurface::Kind::BackBuffer, bw, bh, pp->BackBufferFormat,
                                   D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET,
                                   (pp->Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0);
    if (pp->EnableAutoDepthStencil)
        d->autoDepth = D3DSurfaceMake(D3DSurface::Kind::Depth, bw, bh, pp->AutoDepthStencilFormat,
                                      D3DPOOL_DEFAULT, D3DUSAGE_DEPTHSTENCIL,
                                      pp->AutoDepthStencilFormat == D3DFMT_D16_LOCKABLE);
    // The half-made device is deleted directly. Destroy would lower the live counts and gDevices,
    // which have not been raised yet.
    if (!d->backBuffer || (pp->EnableAutoDepthStencil && !d->autoDepth)) {
        if (d->backBuffer) d->backBuffer->Release();
        if (d->autoDepth) d->autoDepth->Release();
        delete d;
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    // The current targets take references of their own beside backBuffer and autoDepth.
    // SetRenderTarget can then drop the current pair without freeing the surfaces the device was
    // created with.
    d->renderTarget = d->backBuffer;
    d->renderTarget->AddRef();
    d->depthTarget = d->autoDepth;
    if (d->depthTarget) d->depthTarget->AddRef();
    // The device keeps its parent alive; Destroy gives this reference back.
    d->d3d = static_cast<D3DObject*>(this);
    AddRef();
    // Must follow the lines that set the targets and the behaviour flags: the defaults read
    // autoDepth, the render target's size and the vertex processing flag.
    d->StatesReset();
    D3DLiveCount(1);
    ++gDevices;
    *out = d;
    return D3D_OK;
}

void D3DDevice::StatesReset() {
    // Clears the table first, so that below just the defaults other than 0 need a line, with a few
    // zeros spelled out for clarity.
    for (DWORD& v : renderStates)
        v = 0;
    DWORD* rs = renderStates;
    // Depth testing starts on when the device was created with a depth buffer and off otherwise.
    rs[D3DRS_ZENABLE] = autoDepth ? D3DZB_TRUE : D3DZB_FALSE;
    rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRS_ZWRITEENABLE] = TRUE;
    rs[D3DRS_LASTPIXEL] = TRUE;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_FOGTABLEMODE] = D3DFOG_NONE;
    // Stored as float bits, which DrawStateBuild turns back with AsFloat.
    rs[D3DRS_FOGSTART] = D3DFloatBits(0.0f);
    rs[D3DRS_FOGEND] = D3DFloatBits(1.0f);
    rs[D3DRS_FOGDENSITY] = D3DFloatBits(1.0f);
    rs[D3DRS_STENCILFAIL] = rs[D3DRS_STENCILZFAIL] = rs[D3DRS_STENCILPASS] = 1; // keep
    rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_STENCILMASK] = rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFFu;
    rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    rs[D3DRS_CLIPPING] = TRUE;
    rs[D3DRS_LIGHTING] = TRUE;
    rs[D3DRS_FOGVERTEXMODE] = D3DFOG_NONE;
    rs[D3DRS_COLORVERTEX] = TRUE;
    rs[D3DRS_LOCALVIEWER] = TRUE;
    rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    rs[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs[D3DRS_VERTEXBLEND] = D3DVBF_DISABLE;
    rs[D3DRS_SOFTWAREVERTEXPROCESSING] =
        (behaviour & D3DCREATE_SOFTWARE_VERTEXPROCESSING) ? TRUE : FALSE;
    rs[D3DRS_POINTSIZE] = D3DFloatBits(1.0f);
    rs[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
    rs[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFFu;
    rs[D3DRS_COLORWRITEENABLE] = 0x0F;
    rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;

    for (DWORD s = 0; s < kD3DStageCount; ++s) {
        DWORD* t = stageStates[s];
        for (DWORD i = 0; i < D3DTSS_COUNT_; ++i)
            t[i] = 0;
        // Stage 0 starts as texture times current colour and the later stages start off.
        // DrawStateBuild stops at the first stage that is off, so by default one stage is used.
        t[D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        t[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        t[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        t[D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        t[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        t[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        // By default a stage reads the coordinate set with its own number.
        t[D3DTSS_TEXCOORDINDEX] = s;
        t[D3DTSS_ADDRESSU] = t[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
        t[D3DTSS_MAGFILTER] = t[D3DTSS_MINFILTER] = D3DTEXF_POINT;
        t[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
        t[D3DTSS_MAXANISOTROPY] = 1;
        t[D3DTSS_COLORARG0] = t[D3DTSS_ALPHAARG0] = t[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    }
    world = view = projection = Identity();
    viewport = D3DVIEWPORT8{0,
                            0,
                            static_cast<DWORD>(renderTarget->width),
                            static_cast<DWORD>(renderTarget->height),
                            0.0f,
                            1.0f};
    material = D3DMATERIAL8{};
    // A zeroed light has Type 0, which LightEnable takes to mean that the slot has not been set.
    for (D3DLIGHT8& l : lights)
        l = D3DLIGHT8{};
    for (bool& on : lightOn)
        on = false;
    // No vertex format yet: Draw rejects triangles until SetVertexShader has been called.
    fvf = 0;
    // Makes the first draw build its state instead of using an empty one.
    stateDirty = true;
}

void D3DDevice::Destroy() {
    // Queued work points straight into the pixels of the surfaces released below, so it has to
    // finish first.
    raster::QueueFlush();
    for (D3DTexture*& t : textures)
        if (t) t->Release(), t = nullptr;
    // The render target and the back buffer may be one surface. Each pointer holds its own
    // reference, so both releases are due.
    if (renderTarget) renderTarget->Release();
    if (depthTarget) depthTarget->Release();
    if (backBuffer) backBuffer->Release();
    if (autoDepth) autoDepth->Release();
    if (d3d) d3d->Release();
    D3DLiveCount(-1);
    delete this;
    // The count is a global, so it can still be read after the device is deleted. The raster
    // threads serve every device and stop with the last one.
    if (--gDevices == 0) raster::QueueRelease();
}

ULONG IDirect3DDevice8::AddRef() {
    return ++static_cast<D3DDevice*>(this)->refs;
}

ULONG IDirect3DDevice8::Release() {
    D3DDevice* d = static_cast<D3DDevice*>(this);
    ULONG left = --d->refs;
    if (left == 0) d->Destroy();
    return left;
}

HRESULT IDirect3DDevice8::GetDeviceCaps(D3DCAPS8* caps) {
    if (!caps) return D3DERR_INVALIDCALL;
    *caps = static_cast<D3DDevice*>(this)->caps;
    return D3D_OK;
}

// The returned pointer carries a new reference, which the caller has to release.
HRESULT IDirect3DDevice8::GetDirect3D(IDirect3D8** d3d) {
    if (!d3d) return D3DERR_INVALIDCALL;
    D3DDevice* d = static_cast<D3DDevice*>(this);
    d->d3d->AddRef();
    *d3d = d->d3d;
    return D3D_OK;
}

// This device has no lost state, so a game that polls here before drawing can carry on at once.
HRESULT IDirect3DDevice8::TestCooperativeLevel() {
    return D3D_OK;
}

// Records the flag and returns the previous setting, as Direct3D does.
BOOL IDirect3DDevice8::ShowCursor(BOOL show) {
    D3DDevice* d = static_cast<D3DDevice*>(this);
    BOOL was = d->cursorShown;
    d->cursorShown = show ? TRUE : FALSE;
    return was;
}

// ---- Targets ---------------------------------------------------------------------------

HRESULT IDirect3DDevice8::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE, IDirect3DSurface8** s) {
    if (!s) return D3DERR_INVALIDCALL;
    *s = nullptr;
    D3DDevice* d = static_cast<D3DDevice*>(this);
    // The index is checked against the requested count, but one surface stands for the whole
    // chain, so with a count of 2 the indexes 0 and 1 give the same surface.
    if (index >= d->params.BackBufferCount) return D3DERR_INVALIDCALL;
    raster::QueueFlush(); // whoever asks may read it
    d->backBuffer->AddRef();
    *s = d->backBuffer;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::GetRenderTarget(IDirect3DSurface8** s) {
    if (!s) return D3DERR_INVALIDCALL;
    D3DDevice* d = static_cast<D3DDevice*>(this);
    d->renderTarget->AddRef();
    *s = d->renderTarget;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::GetDepthStencilSurface(IDirect3DSurface8** s) {
    if (!s) return D3DERR_INVALIDCALL;
    *s = nullptr;
    D3DDevice* d = static_cast<D3DDevice*>(this);
    // Having no depth buffer is an error here, not a null success, and the caller's pointer has
    // already been cleared.
    if (!d->depthTarget) return D3DERR_NOTFOUND;
    d->depthTarget->AddRef();
    *s = d->depthTarget;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::SetRenderTarget(IDirect3DSurface8* targetI, IDirect3DSurface8* depthI) {
    D3DDevice* d = static_cast<D3DDevice*>(this);
    raster::QueueFlush(); // the old target is read below and may be sampled next
    // The two nulls differ: a null target keeps the current one, while a null depth surface leaves
    // the device without depth.
    D3DSurface* target = targetI ? static_cast<D3DSurface*>(targetI) : d->renderTarget;
    D3DSurface* depth = static_cast<D3DSurface*>(depthI);
    const bool canTarget =
        target->kind == D3DSurface::Kind::BackBuffer ||
        target->kind == D3DSurface::Kind::RenderTarget ||
        (target->kind == D3DSurface::Kind::TextureLevel && (target->usage & D3DUSAGE_RENDERTARGET));
    if (!canTarget || !D3DFormatIsRenderTarget(target->format)) return D3DERR_INVALIDCALL;
    // The depth surface may be larger than the target but not smaller. A 640 x 480 depth buffer
    // serves a 256 x 256 texture; the reverse is rejected.
    if (depth && (depth->kind != D3DSurface::Kind::Depth || depth->width < target->width ||
                  depth->height < target->height))
        return D3DERR_INVALIDCALL;
    // The new surfaces are referenced before the old ones are released. If the same surface is
    // passed in again, its count cannot drop to zero in between.
    target->AddRef();
    if (depth) depth->AddRef();
    D3DSurface* oldTarget = d->renderTarget;
    // EndScene refreshes just the target that is current at that moment, so a texture replaced in
    // mid-scene has to be refreshed here, after the flush above has finished its pixels.
    if (oldTarget->kind == D3DSurface::Kind::TextureLevel) oldTarget->SampleRefreshAll();
    oldTarget->Release();
    if (d->depthTarget) d->depthTarget->Release();
    d->renderTarget = target;
    d->depthTarget = depth;
    // A new target resets the viewport to its full size, so a game that wants a smaller one must
    // set it after this call.
    d->viewport = D3DVIEWPORT8{
        0, 0, static_cast<DWORD>(target->width), static_cast<DWORD>(target->height), 0.0f, 1.0f};
    d->stateDirty = true;
    return D3D_OK;
}

// ---- Frames ----------------------------------------------------------------------------

HRESULT IDirect3DDevice8::BeginScene() {
    D3DDevice* d = static_cast<D3DDevice*>(this);
    // Scenes do not nest: a second BeginScene without an EndScene fails and leaves the open scene
    // as it was.
    if (d->inScene) return D3DERR_INVALIDCALL;
    d->inScene = true;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::EndScene() {
    D3DDevice* d = static_cast<D3DDevice*>(this);
    if (!d->inScene) return D3DERR_INVALIDCALL;
    d->inScene = false;
    // The flush must come before the refresh below, which would otherwise copy pixels that are
    // still waiting to be drawn.
    raster::QueueFlush();
    // A texture drawn into is sampled from its ARGB copy: bring that up to date.
    if (d->renderTarget->kind == D3DSurface::Kind::TextureLevel)
        d->renderTarget->SampleRefreshAll();
    return D3D_OK;
}

HRESULT IDirect3DDevice8::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color,
                                float z, DWORD) {
    D3DDevice* d = static_cast<D3DDevice*>(this);
    // Tested before a fill is queued, so a call that fails leaves the colour target untouched as
    // well.
    if ((flags & D3DCLEAR_ZBUFFER) && !d->depthTarget) return D3DERR_INVALIDCALL;
    const D3DVIEWPORT8& vp = d->viewport;
    // Clears stay within the viewport, and without rectangles the viewport is the area cleared.
    const D3DRECT whole{static_cast<LONG>(vp.X), static_cast<LONG>(vp.Y),
                        static_cast<LONG>(vp.X + vp.Width), static_cast<LONG>(vp.Y + vp.Height)};
    if (!rects || count == 0) {
        rects = &whole;
        count = 1;
    }
    D3DSurface* t = d->renderTarget;
    D3DSurface* z16 = d->depthTarget;
    uint8_t pixel[4] = {};
    D3DArgbToPixel(t->format, color, pixel);
    uint32_t value = 0;
    // The colour is converted once to the target's format, and the fill repeats these 2 or 4
    // bytes.
    memcpy(&value, pixel, t->bytesPerPixel == 2 ? 2 : 4);
    float zc = std::min(std::max(z, 0.0f), 1.0f);
    // Adding 0.5 rounds to the nearest step: 1.0 becomes 65535 and 0.5 becomes 32768. The clamp
    // above keeps the result within 16 bits.
    const uint16_t depth = static_cast<uint16_t>(zc * 65535.0f + 0.5f);
    // The fills are queued with the triangles drawn into the same target, so that the
    // raster threads clear the rows they then draw.
    raster::Target target{t->pixels.data(),        t->pitch, t->width, t->height,
                          RasterFormat(t->format), nullptr,  0};
    if (z16) {
        target.depth = reinterpret_cast<uint16_t*>(z16->pixels.data());
        // This pitch counts 16-bit values, as the pointer is a uint16_t one, hence the width. The
        // depth fill below starts from a byte pointer and takes the surface's own pitch.
        target.depthPitch = z16->width;
    }
    for (DWORD i = 0; i < count; ++i) {
        // Intersects the rectangle with the viewport: 0 to 100 against 50 to 200 leaves 50 to 100.
        const LONG x0 = std::max(rects[i].x1, whole.x1), y0 = std::max(rects[i].y1, whole.y1);
        const LONG x1 = std::min(rects[i].x2, whole.x2), y1 = std::min(rects[i].y2, whole.y2);
        // A rectangle outside the viewport, or one with its edges reversed, ends up empty and is
        // skipped without an error.
        if (x0 >= x1 || y0 >= y1) continue;
        if (flags & D3DCLEAR_TARGET)
            raster::QueueFill(target, raster::Fill{t->pixels.data(), t->pitch, static_cast<int>(x0),
                                                   static_cast<int>(x1), static_cast<int>(y0),
                                                   static_cast<int>(std::min<LONG>(y1, t->height)),
                                                   t->bytesPerPixel == 2 ? 2 : 4, value});
        // Limited by the depth surface's own size, as it need not match the colour target's.
        if (flags & D3DCLEAR_ZBUFFER)
            raster::QueueFill(
                target,
                raster::Fill{z16->pixels.data(), z16->pitch, static_cast<int>(x0),
                             static_cast<int>(std::min<LONG>(x1, z16->width)), static_cast<int>(y0),
                             static_cast<int>(std::min<LONG>(y1, z16->height)), 2, depth});
    }
    return D3D_OK;
}

HRESULT IDirect3DDevice8::Present(const RECT*, const RECT*, HWND overrideWindow, const void*) {
    D3DDevice* d = static_cast<D3DDevice*>(this);
    raster::QueueFlush();
    // Counted before the early returns, so headless runs and frames without a window count too.
    ++d->presentCount;
    const Backend* backend = BackendCurrent();
    if (backend == &kBackendHeadless) return D3D_OK; // the back buffer itself is the picture
    WindowObject* w = WindowFromHandle(overrideWindow ? overrideWindow : d->window);
    // A window that no longer exists is not an error: the frame is dropped and the game carries
    // on.
    if (!w) return D3D_OK;
    // The picture is converted and copied, not swapped, so the back buffer keeps its contents
    // after Present whichever swap effect was chosen.
    D3DSurface* b = d->backBuffer;
    // The buffer belongs to the device and is reused, so frames of the same size need no new
    // allocation.
    d->presentPixels.resize(static_cast<size_t>(b->width) * b->height);
    for (int y = 0; y < b->height; ++y)
        D3DRowToX8R8G8B8(b->format, b->Row(y), b->width,
                         d->presentPixels.data() + static_cast<size_t>(y) * b->width);
    // The rows are packed without padding, so the width is passed a second time as the row length.
    backend->present(w, d->presentPixels.data(), b->width, b->height, b->width);
    return D3D_OK;
}

// ---- States ----------------------------------------------------------------------------

HRESULT IDirect3DDevice8::SetViewport(const D3DVIEWPORT8* vp) {
    D3DDevice* d = static_cast<D3DDevice*>(this);
    // The sums are made in 64 bits, because X = 0xFFFFFFFF with a width of 2 would wrap to 1 in 32
    // bits and pass. The depth range is written as a negated test so that NaN is rejected too.
    if (!vp || vp->Width == 0 || vp->Height == 0 ||
        static_cast<uint64_t>(vp->X) + vp->Width > static_cast<uint64_t>(d->renderTarget->width) ||
        static_cast<uint64_t>(vp->Y) + vp->Height >
            static_cast<uint64_t>(d->renderTarget->height) ||
        !(vp->MinZ >= 0.0f && vp->MinZ <= 1.0f && vp->MaxZ >= 0.0f && vp->MaxZ <= 1.0f))
        return D3DERR_INVALIDCALL;
    d->viewport = *vp;
    d->stateDirty = true;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::GetViewport(D3DVIEWPORT8* vp) {
    if (!vp) return D3DERR_INVALIDCALL;
    *vp = static_cast<D3DDevice*>(this)->viewport;
    return D3D_OK;
}

namespace {
// Maps a transform to the matrix that holds it. Others, such as texture transforms, give null,
// which both callers report as an invalid call.
D3DMATRIX* TransformSlot(D3DDevice* d, D3DTRANSFORMSTATETYPE which) {
    switch (which) {
    case D3DTS_WORLD:
        return &d->world;
    case D3DTS_VIEW:
        return &d->view;
    case D3DTS_PROJECTION:
        return &d->projection;
    default:
        return nullptr;
    }
}
} // namespace

HRESULT IDirect3DDevice8::SetTransform(D3DTRANSFORMSTATETYPE which, const D3DMATRIX* m) {
    D3DDevice* d = static_cast<D3DDevice*>(this);
    D3DMATRIX* slot = TransformSlot(d, which);
    if (!slot || !m) return D3DERR_INVALIDCALL;
    *slot = *m;
    // Marks the state dirty without comparing, so setting the same matrix again costs a rebuild at
    // the next draw.
    d->stateDirty = true;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::GetTransform(D3DTRANSFORMSTATETYPE which, D3DMATRIX* m) {
    D3DMATRIX* slot = TransformSlot(static_cast<D3DDevice*>(this), which);
    if (!slot || !m) return D3DERR_INVALIDCALL;
    *m = *slot;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::SetLight(DWORD index, const D3DLIGHT8* light) {
    D3DDevice* d = static_cast<D3DDevice*>(this);
    if (index >= 8 || !light) return D3DERR_INVALIDCALL;
    d->lights[index] = *light;
    d->stateDirty = true;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::GetLight(DWORD index, D3DLIGHT8* light) {
    if (index >= 8 || !light) return D3DERR_INVALIDCALL;
    *light = static_cast<D3DDevice*>(this)->lights[index];
    return D3D_OK;
}

HRESULT IDirect3DDevice8::LightEnable(DWORD index, BOOL enable) {
    D3DDevice* d = static_cast<D3DDevice*>(this);
    if (index >= 8) return D3DERR_INVALIDCALL;
    // Enabling a slot that was not set gives Direct3D's default light: white, directional, shining
    // along +z. A light stored by SetLight with a real type is left alone.
    if (enable && d->lights[index].Type == 0) {
        D3DLIGHT8& l = d->lights[index];
        l = D3DLIGHT8{};
        l.Type = D3DLIGHT_DIRECTIONAL;
        l.Diffuse = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 0.0f};
        l.Direction = D3DVECTOR{0.0f, 0.0f, 1.0f};
    }
    d->lightOn[index] = enable != 0;
    d->stateDirty = true;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::GetLightEnable(DWORD index, BOOL* enable) {
    if (index >= 8 || !enable) return D3DERR_INVALIDCALL;
    *enable = static_cast<D3DDevice*>(this)->lightOn[index] ? TRUE : FALSE;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::SetMaterial(const D3DMATERIAL8* m) {
    if (!m) return D3DERR_INVALIDCALL;
    D3DDevice* d = static_cast<D3DDevice*>(this);
    d->material = *m;
    d->stateDirty = true;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::GetMaterial(D3DMATERIAL8* m) {
    if (!m) return D3DERR_INVALIDCALL;
    *m = static_cast<D3DDevice*>(this)->material;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    // The state indexes the table directly, so this range check is what keeps the access inside
    // it.
    if (state < D3DRS_ZENABLE || state >= D3DRS_COUNT_) return D3DERR_INVALIDCALL;
    D3DDevice* d = static_cast<D3DDevice*>(this);
    // Games often repeat a state they have already set. Comparing first spares the next draw a
    // rebuild.
    if (d->renderStates[state] != value) {
        d->renderStates[state] = value;
        d->stateDirty = true;
    }
    return D3D_OK;
}

HRESULT IDirect3DDevice8::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
    if (state < D3DRS_ZENABLE || state >= D3DRS_COUNT_ || !value) return D3DERR_INVALIDCALL;
    *value = static_cast<D3DDevice*>(this)->renderStates[state];
    return D3D_OK;
}

HRESULT IDirect3DDevice8::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                                               DWORD value) {
    // Stage and type are checked because they are array indexes. The value is stored as given, and
    // DrawStateBuild picks a substitute for many settings it does not support.
    if (stage >= kD3DStageCount || type < D3DTSS_COLOROP || type >= D3DTSS_COUNT_)
        return D3DERR_INVALIDCALL;
    D3DDevice* d = static_cast<D3DDevice*>(this);
    if (d->stageStates[stage][type] != value) {
        d->stageStates[stage][type] = value;
        d->stateDirty = true;
    }
    return D3D_OK;
}

HRESULT IDirect3DDevice8::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                                               DWORD* value) {
    if (stage >= kD3DStageCount || type < D3DTSS_COLOROP || type >= D3DTSS_COUNT_ || !value)
        return D3DERR_INVALIDCALL;
    *value = static_cast<D3DDevice*>(this)->stageStates[stage][type];
    return D3D_OK;
}

HRESULT IDirect3DDevice8::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
    if (stage >= kD3DStageCount) return D3DERR_INVALIDCALL;
    D3DDevice* d = static_cast<D3DDevice*>(this);
    D3DTexture* t = static_cast<D3DTexture*>(texture);
    // Binding the same texture again changes neither its reference count nor the dirty flag.
    if (d->textures[stage] == t) return D3D_OK;
    // The device owns a reference while the texture is bound, so the game may release its own.
    // Null unbinds the stage.
    if (t) t->AddRef();
    if (d->textures[stage]) d->textures[stage]->Release();
    d->textures[stage] = t;
    d->stateDirty = true;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) {
    if (stage >= kD3DStageCount || !texture) return D3DERR_INVALIDCALL;
    D3DTexture* t = static_cast<D3DDevice*>(this)->textures[stage];
    // An empty stage is a success with a null texture; otherwise the caller must release the
    // reference it gets.
    if (t) t->AddRef();
    *texture = t;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::SetVertexShader(DWORD fvf) {
    // Takes a vertex format code, not a shader handle. The position must be plain or already
    // transformed; formats with blend weights are rejected.
    const DWORD position = fvf & D3DFVF_POSITION_MASK;
    if (position != D3DFVF_XYZ && position != D3DFVF_XYZRHW) return D3DERR_INVALIDCALL;
    // The count field is four bits wide and could say 15, while Direct3D allows 8 sets.
    if (((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT) > 8) return D3DERR_INVALIDCALL;
    D3DDevice* d = static_cast<D3DDevice*>(this);
    if (d->fvf != fvf) {
        d->fvf = fvf;
        d->stateDirty = true;
    }
    return D3D_OK;
}

HRESULT IDirect3DDevice8::GetVertexShader(DWORD* fvf) {
    if (!fvf) return D3DERR_INVALIDCALL;
    *fvf = static_cast<D3DDevice*>(this)->fvf;
    return D3D_OK;
}

// ---- Draws -----------------------------------------------------------------------------

void D3DDevice::DrawStateBuild() {
    // Turns the state tables into the form the draw code takes. The result holds raw pointers to
    // target pixels, depth pixels and samplers, so code that replaces one of these must set
    // stateDirty, as SetRenderTarget and SetTexture do.
    D3DDrawState& s = drawState;
    const DWORD* rs = renderStates;
    raster::State& r = s.raster;
    // Starts from a fresh state, so that nothing from stages used by the previous build is left
    // over.
    r = raster::State{};

    D3DSurface* t = renderTarget;
    s.target = raster::Target{t->pixels.data(),        t->pitch, t->width, t->height,
                              RasterFormat(t->format), nullptr,  0};
    if (depthTarget) {
        s.target.depth = reinterpret_cast<uint16_t*>(depthTarget->pixels.data());
        s.target.depthPitch = depthTarget->width;
    }
    r.clipX0 = static_cast<int>(viewport.X);
    r.clipY0 = static_cast<int>(viewport.Y);
    // The right and bottom edges are the start plus the size: X = 10 with a width of 100 gives 10
    // to 110. They are then limited to both surfaces, so that neither is written past its edge.
    r.clipX1 = std::min(static_cast<int>(viewport.X + viewport.Width), t->width);
    r.clipY1 = std::min(static_cast<int>(viewport.Y + viewport.Height), t->height);
    if (depthTarget) {
        r.clipX1 = std::min(r.clipX1, depthTarget->width);
        r.clipY1 = std::min(r.clipY1, depthTarget->height);
    }
    r.cull = rs[D3DRS_CULLMODE] == D3DCULL_CW    ? raster::CullCw
             : rs[D3DRS_CULLMODE] == D3DCULL_CCW ? raster::CullCcw
                                                 : raster::CullNone;
    const float farW = FarW(projection);
    r.depthTest = depthTarget && rs[D3DRS_ZENABLE] != D3DZB_FALSE;
    // Depth is written just when the depth test is on, so switching ZENABLE off stops writes too,
    // whatever ZWRITEENABLE says.
    r.depthWrite = r.depthTest && rs[D3DRS_ZWRITEENABLE] != 0;
    // If w buffering is asked for but the projection gives no far distance, the depth test stays
    // on and uses z.
    r.wBuffer = rs[D3DRS_ZENABLE] == D3DZB_USEW && farW > 0.0f;
    // Spreads w over the 16-bit range: with a far distance of 100 the scale is 655.35, so w = 50
    // lands at 32767.5.
    r.wScale = farW > 0.0f ? 65535.0f / farW : 0.0f;
    r.depthFunc = RasterCompare(rs[D3DRS_ZFUNC]);
    r.alphaTest = rs[D3DRS_ALPHATESTENABLE] != 0;
    r.alphaFunc = RasterCompare(rs[D3DRS_ALPHAFUNC]);
    r.alphaRef = static_cast<uint8_t>(rs[D3DRS_ALPHAREF] & 0xFF);
    r.srcBlend = RasterBlend(rs[D3DRS_SRCBLEND], true);
    // A BOTH mode in the source state also decides the destination factor, and DESTBLEND is then
    // ignored.
    r.dstBlend = RasterBlend(rs[D3DRS_SRCBLEND] == D3DBLEND_BOTHSRCALPHA ||
                                     rs[D3DRS_SRCBLEND] == D3DBLEND_BOTHINVSRCALPHA
                                 ? rs[D3DRS_SRCBLEND]
                                 : rs[D3DRS_DESTBLEND],
                             false);
    // One and zero just overwrite the pixel, so blending is turned off without changing the
    // picture.
    r.blend = rs[D3DRS_ALPHABLENDENABLE] != 0 &&
              !(r.srcBlend == raster::BlendOne && r.dstBlend == raster::BlendZero);
    // Fog needs the enable flag and also a mode, either for vertices or for the table.
    const bool fogOn = rs[D3DRS_FOGENABLE] != 0 && (rs[D3DRS_FOGVERTEXMODE] != D3DFOG_NONE ||
                                                    rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE);
    r.fog = fogOn;
    r.fogColor = rs[D3DRS_FOGCOLOR];
    r.dither = rs[D3DRS_DITHERENABLE] != 0;
    r.gouraud = rs[D3DRS_SHADEMODE] != D3DSHADE_FLAT;
    r.textureFactor = rs[D3DRS_TEXTUREFACTOR];
    r.stageCount = 0;
    for (int st = 0; st < 2; ++st) {
        const DWORD* ts = stageStates[st];
        // The chain ends at the first stage that is off: with stage 0 disabled, stage 1 is ignored
        // even if it is set up. This keeps stageCount equal to the number of stages filled in.
        if (ts[D3DTSS_COLOROP] == D3DTOP_DISABLE) break;
        raster::Stage& g = r.stage[st];
        g.colorOp = RasterOp(ts[D3DTSS_COLOROP]);
        g.colorArg1 = RasterArg(ts[D3DTSS_COLORARG1]);
        g.colorArg2 = RasterArg(ts[D3DTSS_COLORARG2]);
        g.alphaOp = RasterOp(ts[D3DTSS_ALPHAOP]);
        g.alphaArg1 = RasterArg(ts[D3DTSS_ALPHAARG1]);
        g.alphaArg2 = RasterArg(ts[D3DTSS_ALPHAARG2]);
        g.minFilter = RasterFilter(ts[D3DTSS_MINFILTER]);
        g.magFilter = RasterFilter(ts[D3DTSS_MAGFILTER]);
        g.mipFilter = ts[D3DTSS_MIPFILTER] == D3DTEXF_POINT  ? raster::MipPoint
                      : ts[D3DTSS_MIPFILTER] == D3DTEXF_NONE ? raster::MipNone
                                                             : raster::MipLinear;
        // Addressing modes other than clamp are treated as wrap, the other mode that the built-in
        // caps offer.
        g.wrapU = ts[D3DTSS_ADDRESSU] != D3DTADDRESS_CLAMP;
        g.wrapV = ts[D3DTSS_ADDRESSV] != D3DTADDRESS_CLAMP;
        // Null tells the rasterizer that the stage has no texture. The pointer leads into the
        // texture object, which the device's reference keeps alive while it is bound.
        g.texture = textures[st] ? &textures[st]->sampler : nullptr;
        // The low 16 bits hold the set number and the high ones hold coordinate generation flags,
        // which are dropped. The number is capped at 7, the last of eight sets.
        s.texCoordIndex[st] =
            static_cast<int>(std::min<DWORD>(ts[D3DTSS_TEXCOORDINDEX] & 0xFFFF, 7));
        r.stageCount = st + 1;
    }

    s.fvf = fvf;
    float wv[4][4];
    // World, then view, then projection, in row vector order. The product without projection is
    // kept as well, as it holds positions in view space.
    Multiply(world, view, wv);
    memcpy(s.wv, wv, sizeof wv);
    Multiply(FromArray(wv), projection, s.wvp);
    // Direct3D gives light directions in world space, so normals need the world matrix alone,
    // without the view.
    NormalMatrix(world, s.normal);
    s.normalize = rs[D3DRS_NORMALIZENORMALS] != 0;
    s.lighting = rs[D3DRS_LIGHTING] != 0;
    s.lightCount = 0;
    for (int i = 0; i < 8; ++i) {
        const D3DLIGHT8& l = lights[i];
        // Active lights are packed together, so a light's place in the draw state can differ from
        // its slot: with slots 2 and 5 on, they become 0 and 1. Types other than directional are
        // left out.
        if (!lightOn[i] || l.Type != D3DLIGHT_DIRECTIONAL) continue;
        D3DDrawState::Light& o = s.lights[s.lightCount++];
        // A light's direction is the way its rays travel, while shading needs the way back to the
        // light. A direction of 0, -2, 0 becomes 0, 1, 0 once normalised, and a zero vector stays
        // zero instead of being divided by its length.
        float x = -l.Direction.x, y = -l.Direction.y, z = -l.Direction.z;
        float len = std::sqrt(x * x + y * y + z * z);
        if (len > 0.0f) x /= len, y /= len, z /= len;
        o.toLight[0] = x, o.toLight[1] = y, o.toLight[2] = z;
        o.diffuse[0] = l.Diffuse.r, o.diffuse[1] = l.Diffuse.g, o.diffuse[2] = l.Diffuse.b,
        o.diffuse[3] = l.Diffuse.a;
        o.ambient[0] = l.Ambient.r, o.ambient[1] = l.Ambient.g, o.ambient[2] = l.Ambient.b,
        o.ambient[3] = l.Ambient.a;
    }
    ColorToFloats(rs[D3DRS_AMBIENT], s.ambient);
    s.material = material;
    s.colorVertex = rs[D3DRS_COLORVERTEX] != 0;
    s.diffuseSource = rs[D3DRS_DIFFUSEMATERIALSOURCE];
    s.ambientSource = rs[D3DRS_AMBIENTMATERIALSOURCE];
    s.emissiveSource = rs[D3DRS_EMISSIVEMATERIALSOURCE];
    s.fog = fogOn;
    // When both fog modes are set, the table mode wins.
    s.fogMode =
        rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE ? rs[D3DRS_FOGTABLEMODE] : rs[D3DRS_FOGVERTEXMODE];
    // Distance by range belongs to vertex fog, so a table mode switches it off.
    s.rangeFog = rs[D3DRS_RANGEFOGENABLE] != 0 && rs[D3DRS_FOGTABLEMODE] == D3DFOG_NONE;
    s.fogStart = AsFloat(rs[D3DRS_FOGSTART]);
    s.fogEnd = AsFloat(rs[D3DRS_FOGEND]);
    s.fogDensity = AsFloat(rs[D3DRS_FOGDENSITY]);
    s.vpX = static_cast<float>(viewport.X);
    s.vpY = static_cast<float>(viewport.Y);
    s.vpWidth = static_cast<float>(viewport.Width);
    s.vpHeight = static_cast<float>(viewport.Height);
    s.vpMinZ = viewport.MinZ;
    s.vpMaxZ = viewport.MaxZ;
    stateDirty = false;
}

HRESULT D3DDevice::Draw(D3DPRIMITIVETYPE type, UINT count, const void* vertices, UINT stride,
                        UINT firstVertex, UINT vertexCount, const void* indices, int indexBytes) {
    if (!vertices || type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN) return D3DERR_INVALIDCALL;
    if ((fvf & D3DFVF_POSITION_MASK) != D3DFVF_XYZ && (fvf & D3DFVF_POSITION_MASK) != D3DFVF_XYZRHW)
        return D3DERR_INVALIDCALL;
    // Points and lines are accepted but draw nothing, as does a count of 0. They return success,
    // so a game that issues them sees no error.
    if (count == 0 || type < D3DPT_TRIANGLELIST) return D3D_OK;
    // A run of draws without a state change in between shares one build.
    if (stateDirty) DrawStateBuild();
    // The draw works on its own copy of every state, as a later worker thread would.
    const D3DDrawState state = drawState;
    D3DDrawExecute(state, type, count, static_cast<const uint8_t*>(vertices), stride, firstVertex,
                   vertexCount, indices, indexBytes, &scratch);
    // A texture locked now may be written before its unlock, and a 32-bit one is sampled from
    // its memory: its triangles are drawn at once, with the texels they see now, as one
    // thread draws them.
    for (int st = 0; st < drawState.raster.stageCount; ++st)
        if (textures[st] && textures[st]->AnyLevelLocked()) {
            raster::QueueFlush();
            break;
        }
    return D3D_OK;
}

namespace {
UINT VerticesFor(D3DPRIMITIVETYPE type, UINT count) {
    // A list takes three vertices a triangle; strips and fans take two more than the triangle
    // count, so 10 triangles need 12. The caller has to turn points and lines away first.
    return type == D3DPT_TRIANGLELIST ? count * 3 : count + 2;
}
UINT FvfSize(DWORD fvf) {
    // The size in bytes of the packed vertex that a format describes, with two floats for a
    // coordinate set. Position, normal and one set make 12 + 12 + 8 = 32.
    UINT size = (fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW ? 16 : 12;
    if (fvf & D3DFVF_NORMAL) size += 12;
    if (fvf & D3DFVF_PSIZE) size += 4;
    if (fvf & D3DFVF_DIFFUSE) size += 4;
    if (fvf & D3DFVF_SPECULAR) size += 4;
    size += 8 * ((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
    return size;
}
} // namespace

HRESULT IDirect3DDevice8::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* vertices,
                                          UINT stride) {
    D3DDevice* d = static_cast<D3DDevice*>(this);
    // A stride larger than the format needs is fine, as vertices may carry extra data. A smaller
    // one would make the reads run into the next vertex and past the end of the last.
    if (stride < FvfSize(d->fvf) || count > d->caps.MaxPrimitiveCount) return D3DERR_INVALIDCALL;
    // Returns before VerticesFor, whose count is right for triangles alone.
    if (type < D3DPT_TRIANGLELIST) return vertices ? D3D_OK : D3DERR_INVALIDCALL;
    return d->Draw(type, count, vertices, stride, 0, VerticesFor(type, count), nullptr, 0);
}

HRESULT IDirect3DDevice8::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex,
                                                 UINT vertexCount, UINT count, const void* indices,
                                                 D3DFORMAT indexFormat, const void* vertices,
                                                 UINT stride) {
    D3DDevice* d = static_cast<D3DDevice*>(this);
    if (!indices || stride < FvfSize(d->fvf) || count > d->caps.MaxPrimitiveCount ||
        (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32))
        return D3DERR_INVALIDCALL;
    if (type < D3DPT_TRIANGLELIST) return vertices ? D3D_OK : D3DERR_INVALIDCALL;
    // The lowest index is passed as the first vertex and vertexCount gives the length of the
    // range, so with 100 and 20 the indexes are expected to lie in 100 to 119.
    return d->Draw(type, count, vertices, stride, minIndex, vertexCount, indices,
                   indexFormat == D3DFMT_INDEX16 ? 2 : 4);
}

// ---- Test hooks ------------------------------------------------------------------------

bool TestD3DBackBuffer(IDirect3DDevice8* device, std::vector<DWORD>* pixels, int* width,
                       int* height) {
    // Each output may be null when the caller does not need it. The pixels are converted to 32
    // bits and packed row by row, so pixel x, y is at y * width + x.
    if (!device) return false;
    raster::QueueFlush();
    D3DSurface* b = static_cast<D3DDevice*>(device)->backBuffer;
    if (width) *width = b->width;
    if (height) *height = b->height;
    if (pixels) {
        pixels->resize(static_cast<size_t>(b->width) * b->height);
        for (int y = 0; y < b->height; ++y)
            D3DRowToX8R8G8B8(b->format, b->Row(y), b->width,
                             pixels->data() + static_cast<size_t>(y) * b->width);
    }
    return true;
}

// Reads one pixel in the back buffer's own format, without conversion. A null device or a position
// outside the buffer gives 0, which a test cannot tell from a pixel that is really 0.
DWORD TestD3DBackBufferRaw(IDirect3DDevice8* device, int x, int y) {
    if (!device) return 0;
    raster::QueueFlush();
    D3DSurface* b = static_cast<D3DDevice*>(device)->backBuffer;
    if (x < 0 || y < 0 || x >= b->width || y >= b->height) return 0;
    const uint8_t* p = b->Row(y) + static_cast<size_t>(x) * b->bytesPerPixel;
    DWORD v = 0;
    // A 16-bit pixel fills two bytes of v, and the rest stay 0 from the line above.
    memcpy(&v, p, static_cast<size_t>(b->bytesPerPixel));
    return v;
}

// Counts calls to Present since the device was created; without a device the answer is 0.
unsigned TestD3DPresentCount(IDirect3DDevice8* device) {
    return device ? static_cast<D3DDevice*>(device)->presentCount : 0;
}
