// Direct3DCreate8 and the one adapter: its desktop mode, what the software device offers,
// device creation, and the test hooks that change what the adapter reports.
#include "platform/d3d/d3d_internal.h"
#include "platform/internal.h"
#include "platform/testing.h"

#include <new>
#include <utility>
#include <vector>

namespace {

// Answers the game's questions about the display adapter and hands out the root Direct3D object
// from which devices are created. The mode, caps and refusal queries first consult one set of
// overrides that the test hooks fill in, then fall back to the backend's desktop mode or the
// built-in caps table. Device creation goes through the same helpers, so an override changes both
// what is reported and what creation accepts. The overrides are process-wide, are changed here
// without a lock, and stay in force until they are reset.
struct AdapterOverrides {
    bool failCreate8 = false;
    bool failDisplayMode = false;
    bool modeSet = false;
    D3DDISPLAYMODE mode{};
    bool capsSet = false;
    D3DCAPS8 caps{};
    // Pairs of device type and complete behaviour flags. A request is refused on an exact match,
    // so one extra flag bit lets it through.
    std::vector<std::pair<D3DDEVTYPE, DWORD>> refused;
    // What creation asked for, in call order, whether it was refused or not.
    std::vector<std::pair<D3DDEVTYPE, DWORD>> tries;
};
AdapterOverrides gAdapter;

// What the software device does: the states the game sets, two texture stages, directional
// lights, vertex fog, W and Z buffers. It plays the part of the hardware device, so it
// offers the hardware rasterisation and vertex processing that the game looks for.
D3DCAPS8 SoftwareCaps(D3DDEVTYPE type) {
    // Starts from zero, so a capability that is not assigned below reads as not offered.
    D3DCAPS8 c{};
    c.DeviceType = type;
    c.AdapterOrdinal = 0;
    c.PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
    c.DevCaps = D3DDEVCAPS_CANRENDERAFTERFLIP | D3DDEVCAPS_DRAWPRIMITIVES2 |
                D3DDEVCAPS_DRAWPRIMITIVES2EX | D3DDEVCAPS_DRAWPRIMTLVERTEX |
                D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_HWRASTERIZATION |
                D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE |
                D3DDEVCAPS_TEXTURESYSTEMMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY;
    c.PrimitiveMiscCaps = D3DPMISCCAPS_MASKZ | D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW |
                          D3DPMISCCAPS_CULLCCW | D3DPMISCCAPS_CLIPTLVERTS;
    c.RasterCaps = D3DPRASTERCAPS_DITHER | D3DPRASTERCAPS_FOGRANGE | D3DPRASTERCAPS_FOGVERTEX |
                   D3DPRASTERCAPS_WBUFFER | D3DPRASTERCAPS_ZTEST;
    const DWORD allCompares = D3DPCMPCAPS_ALWAYS | D3DPCMPCAPS_EQUAL | D3DPCMPCAPS_GREATER |
                              D3DPCMPCAPS_GREATEREQUAL | D3DPCMPCAPS_LESS | D3DPCMPCAPS_LESSEQUAL |
                              D3DPCMPCAPS_NEVER | D3DPCMPCAPS_NOTEQUAL;
    c.ZCmpCaps = allCompares;
    c.AlphaCmpCaps = allCompares;
    const DWORD blends = D3DPBLENDCAPS_BOTHINVSRCALPHA | D3DPBLENDCAPS_BOTHSRCALPHA |
                         D3DPBLENDCAPS_DESTALPHA | D3DPBLENDCAPS_DESTCOLOR |
                         D3DPBLENDCAPS_INVDESTALPHA | D3DPBLENDCAPS_INVDESTCOLOR |
                         D3DPBLENDCAPS_INVSRCALPHA | D3DPBLENDCAPS_INVSRCCOLOR | D3DPBLENDCAPS_ONE |
                         D3DPBLENDCAPS_SRCALPHA | D3DPBLENDCAPS_SRCCOLOR | D3DPBLENDCAPS_ZERO;
    // Saturated source alpha is a source factor, so it is added here and left out of the
    // destination's list.
    c.SrcBlendCaps = blends | D3DPBLENDCAPS_SRCALPHASAT;
    c.DestBlendCaps = blends;
    c.ShadeCaps =
        D3DPSHADECAPS_ALPHAGOURAUDBLEND | D3DPSHADECAPS_COLORGOURAUDRGB | D3DPSHADECAPS_FOGGOURAUD;
    c.TextureCaps = D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_MIPMAP | D3DPTEXTURECAPS_PERSPECTIVE;
    c.TextureFilterCaps = D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR |
                          D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR |
                          D3DPTFILTERCAPS_MIPFPOINT | D3DPTFILTERCAPS_MIPFLINEAR;
    c.TextureAddressCaps =
        D3DPTADDRESSCAPS_CLAMP | D3DPTADDRESSCAPS_INDEPENDENTUV | D3DPTADDRESSCAPS_WRAP;
    c.LineCaps = 0;
    c.MaxTextureWidth = 2048;
    c.MaxTextureHeight = 2048;
    c.MaxVolumeExtent = 0;
    c.MaxTextureRepeat = 8192;
    c.MaxTextureAspectRatio = 2048;
    c.MaxAnisotropy = 1;
    c.MaxVertexW = 1.0e10f;
    c.GuardBandLeft = -8192.0f;
    c.GuardBandTop = -8192.0f;
    c.GuardBandRight = 8192.0f;
    c.GuardBandBottom = 8192.0f;
    c.ExtentsAdjust = 0.0f;
    c.FVFCaps = 2; // two texture coordinate sets
    c.TextureOpCaps = D3DTEXOPCAPS_ADD | D3DTEXOPCAPS_ADDSIGNED | D3DTEXOPCAPS_BLENDCURRENTALPHA |
                      D3DTEXOPCAPS_BLENDDIFFUSEALPHA | D3DTEXOPCAPS_BLENDTEXTUREALPHA |
                      D3DTEXOPCAPS_DISABLE | D3DTEXOPCAPS_MODULATE | D3DTEXOPCAPS_MODULATE2X |
                      D3DTEXOPCAPS_MODULATE4X | D3DTEXOPCAPS_SELECTARG1 | D3DTEXOPCAPS_SELECTARG2 |
                      D3DTEXOPCAPS_SUBTRACT;
    // Two stages is also how far the loop in DrawStateBuild goes. Raising this number means
    // widening that loop as well.
    c.MaxTextureBlendStages = 2;
    c.MaxSimultaneousTextures = 2;
    c.VertexProcessingCaps = D3DVTXPCAPS_DIRECTIONALLIGHTS;
    // The device's light calls accept indexes 0 to 7, which matches this count.
    c.MaxActiveLights = 8;
    c.MaxUserClipPlanes = 0;
    c.MaxVertexBlendMatrices = 0;
    c.MaxVertexBlendMatrixIndex = 0;
    c.MaxPointSize = 1.0f;
    // The DrawPrimitiveUP calls reject larger counts. At this limit a triangle list needs 1048575
    // * 3 = 3145725 vertices, which still fits a UINT.
    c.MaxPrimitiveCount = 0xFFFFF;
    c.MaxVertexIndex = 0xFFFFFF;
    c.MaxStreams = 1;
    c.MaxStreamStride = 256;
    // Version 0 says that there are no programmable shaders, and the device's SetVertexShader
    // accordingly takes vertex format codes.
    c.VertexShaderVersion = 0;
    c.MaxVertexShaderConst = 0;
    c.PixelShaderVersion = 0;
    return c;
}

} // namespace

// Fails when the test hook asks for it, and then leaves mode unwritten. A mode set by a test wins
// over the backend's.
bool D3DAdapterDesktopMode(D3DDISPLAYMODE* mode) {
    if (gAdapter.failDisplayMode) return false;
    if (gAdapter.modeSet) {
        *mode = gAdapter.mode;
        return true;
    }
    int w = 0, h = 0, bpp = 32;
    BackendCurrent()->desktopMode(&w, &h, &bpp);
    mode->Width = static_cast<UINT>(w);
    mode->Height = static_cast<UINT>(h);
    mode->RefreshRate = 60;
    // A 16-bit desktop becomes R5G6B5 and other depths X8R8G8B8. CreateDevice compares a windowed
    // back buffer's format with this one, so the choice decides which windowed formats are
    // accepted.
    mode->Format = bpp == 16 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8;
    return true;
}

void D3DAdapterCaps(D3DDEVTYPE type, D3DCAPS8* caps) {
    *caps = gAdapter.capsSet ? gAdapter.caps : SoftwareCaps(type);
    // Set after the copy, so that caps supplied by a test still carry the type the caller asked
    // about.
    caps->DeviceType = type;
}

bool D3DAdapterRefuses(D3DDEVTYPE type, DWORD flags) {
    // Logged before the lookup, so that refused attempts show up in the list too.
    gAdapter.tries.emplace_back(type, flags);
    for (const auto& r : gAdapter.refused)
        if (r.first == type && r.second == flags) return true;
    return false;
}

IDirect3D8* Direct3DCreate8(UINT sdkVersion) {
    if (sdkVersion != D3D_SDK_VERSION || gAdapter.failCreate8) return nullptr;
    // When memory runs out the caller gets the same null as for a wrong SDK version, not an
    // exception.
    return new (std::nothrow) D3DObject;
}

ULONG IDirect3D8::AddRef() {
    return ++static_cast<D3DObject*>(this)->refs;
}

ULONG IDirect3D8::Release() {
    D3DObject* o = static_cast<D3DObject*>(this);
    // The count is kept in a local because the object may be gone by the return. A device holds
    // its own reference, so the object outlives the game's last Release while a device still uses
    // it.
    ULONG left = --o->refs;
    if (left == 0) delete o;
    return left;
}

UINT IDirect3D8::GetAdapterCount() {
    return 1;
}

HRESULT IDirect3D8::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) {
    if (adapter != 0 || !mode) return D3DERR_INVALIDCALL;
    return D3DAdapterDesktopMode(mode) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT IDirect3D8::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) {
    if (adapter != 0 || !caps) return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL && type != D3DDEVTYPE_REF && type != D3DDEVTYPE_SW)
        return D3DERR_INVALIDCALL;
    D3DAdapterCaps(type, caps);
    return D3D_OK;
}

// ---- Test hooks ------------------------------------------------------------------------

void TestD3DDesktopMode(UINT width, UINT height, D3DFORMAT format) {
    // A width of 0 switches the override off and brings back the backend's mode; the height is not
    // looked at for this.
    gAdapter.modeSet = width != 0;
    gAdapter.mode = D3DDISPLAYMODE{width, height, 60, format};
}

void TestD3DCaps(const D3DCAPS8* caps) {
    // Null removes the override. Otherwise the caps are copied, so the caller's structure need not
    // outlive the call.
    gAdapter.capsSet = caps != nullptr;
    if (caps) gAdapter.caps = *caps;
}

void TestD3DFailCreateDevice(D3DDEVTYPE type, DWORD behaviourFlags) {
    // Refusals add up: a second call refuses a second combination and keeps the first, until
    // TestD3DReset.
    gAdapter.refused.emplace_back(type, behaviourFlags);
}

void TestD3DFailCreate8(bool on) {
    gAdapter.failCreate8 = on;
}
void TestD3DFailDisplayMode(bool on) {
    gAdapter.failDisplayMode = on;
}

// Returns the live list, not a copy. Later creation attempts lengthen it and TestD3DReset empties
// it.
const std::vector<std::pair<D3DDEVTYPE, DWORD>>& TestD3DCreateTries() {
    return gAdapter.tries;
}

// Bypasses the override, so a test can take the built-in caps, change a field and pass them to
// TestD3DCaps.
D3DCAPS8 TestD3DSoftwareCaps(D3DDEVTYPE type) {
    return SoftwareCaps(type);
}

// Also empties the log of creation attempts, so read that first.
void TestD3DReset() {
    gAdapter = AdapterOverrides{};
}
