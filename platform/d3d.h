// Direct3D 8 as the client uses it: a software device that draws into a back buffer in
// memory and shows it through the backend. Names and meanings follow what the game expects
// of each call; the numeric values are our own except where the game relies on a number
// (formats 21 to 26, the vertex format bits, device types, behaviour flags, pools).
//
// Interfaces are plain classes without virtual functions: the device layer makes the real
// objects and hands out these as their public face. Reference counts work as in COM.
#pragma once

#include "platform/win.h"

// ---- Results ---------------------------------------------------------------------------
#ifndef FAILED
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)
#endif
#ifndef SUCCEEDED
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#endif
constexpr HRESULT D3D_OK = 0;
constexpr HRESULT D3DERR_INVALIDCALL = static_cast<HRESULT>(0x8D3D0001u);
constexpr HRESULT D3DERR_NOTAVAILABLE = static_cast<HRESULT>(0x8D3D0002u);
constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = static_cast<HRESULT>(0x8D3D0003u);
constexpr HRESULT D3DERR_WRONGTEXTUREFORMAT = static_cast<HRESULT>(0x8D3D0004u);
constexpr HRESULT D3DERR_NOTFOUND = static_cast<HRESULT>(0x8D3D0005u);

constexpr UINT D3D_SDK_VERSION = 120;
constexpr UINT D3DADAPTER_DEFAULT = 0;

// ---- Basic records ---------------------------------------------------------------------
using D3DCOLOR = DWORD; // 0xAARRGGBB

struct D3DCOLORVALUE {
    float r, g, b, a;
};
struct D3DVECTOR {
    float x, y, z;
};
struct D3DMATRIX {
    union {
        struct {
            float _11, _12, _13, _14;
            float _21, _22, _23, _24;
            float _31, _32, _33, _34;
            float _41, _42, _43, _44;
        };
        float m[4][4];
    };
};
struct D3DRECT {
    LONG x1, y1, x2, y2;
};

// ---- Formats, pools, usage, locks ------------------------------------------------------
enum D3DFORMAT : DWORD {
    D3DFMT_UNKNOWN = 0,
    D3DFMT_A8R8G8B8 = 21,
    D3DFMT_X8R8G8B8 = 22,
    D3DFMT_R5G6B5 = 23,
    D3DFMT_X1R5G5B5 = 24,
    D3DFMT_A1R5G5B5 = 25,
    D3DFMT_A4R4G4B4 = 26,
    D3DFMT_D16_LOCKABLE = 70,
    D3DFMT_D16 = 80,
    D3DFMT_INDEX16 = 101,
    D3DFMT_INDEX32 = 102,
};

enum D3DPOOL : DWORD {
    D3DPOOL_DEFAULT = 0,
    D3DPOOL_MANAGED = 1,
    D3DPOOL_SYSTEMMEM = 2,
    D3DPOOL_SCRATCH = 3,
};

enum : DWORD {
    D3DUSAGE_RENDERTARGET = 0x01,
    D3DUSAGE_DEPTHSTENCIL = 0x02,
    D3DUSAGE_DYNAMIC = 0x200,
};

enum : DWORD {
    D3DLOCK_READONLY = 0x10,
    D3DLOCK_NOSYSLOCK = 0x800,
    D3DLOCK_NO_DIRTY_UPDATE = 0x8000,
    D3DLOCK_DISCARD = 0x2000,
};

enum D3DRESOURCETYPE : DWORD {
    D3DRTYPE_SURFACE = 1,
    D3DRTYPE_TEXTURE = 3,
};

enum D3DMULTISAMPLE_TYPE : DWORD { D3DMULTISAMPLE_NONE = 0 };

struct D3DSURFACE_DESC {
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    UINT Size; // bytes of the pixels
    D3DMULTISAMPLE_TYPE MultiSampleType;
    UINT Width;
    UINT Height;
};

struct D3DLOCKED_RECT {
    int Pitch;   // bytes from one row to the next
    void* pBits; // the first pixel of the locked rectangle
};

// ---- Adapter, display mode, device creation --------------------------------------------
enum D3DDEVTYPE : DWORD {
    D3DDEVTYPE_HAL = 1,
    D3DDEVTYPE_REF = 2,
    D3DDEVTYPE_SW = 3,
};

// Behaviour flags of CreateDevice.
enum : DWORD {
    D3DCREATE_PUREDEVICE = 0x10,
    D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20,
    D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40,
    D3DCREATE_MIXED_VERTEXPROCESSING = 0x80,
};

struct D3DDISPLAYMODE {
    UINT Width;
    UINT Height;
    UINT RefreshRate; // 0 for the default
    D3DFORMAT Format;
};

enum D3DSWAPEFFECT : DWORD {
    D3DSWAPEFFECT_DISCARD = 1,
    D3DSWAPEFFECT_FLIP = 2,
    D3DSWAPEFFECT_COPY = 3,
};

enum : DWORD { D3DPRESENTFLAG_LOCKABLE_BACKBUFFER = 0x1 };
enum : UINT { D3DPRESENT_RATE_DEFAULT = 0 };

enum : DWORD {
    D3DPRESENT_INTERVAL_DEFAULT = 0,
    D3DPRESENT_INTERVAL_ONE = 0x1,
    D3DPRESENT_INTERVAL_TWO = 0x2,
    D3DPRESENT_INTERVAL_THREE = 0x4,
    D3DPRESENT_INTERVAL_FOUR = 0x8,
    D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000u,
};

struct D3DPRESENT_PARAMETERS {
    UINT BackBufferWidth; // 0: the device window's client size
    UINT BackBufferHeight;
    D3DFORMAT BackBufferFormat;
    UINT BackBufferCount;
    D3DMULTISAMPLE_TYPE MultiSampleType;
    D3DSWAPEFFECT SwapEffect;
    HWND hDeviceWindow; // null: the focus window
    BOOL Windowed;
    BOOL EnableAutoDepthStencil;
    D3DFORMAT AutoDepthStencilFormat;
    DWORD Flags;
    UINT FullScreen_RefreshRateInHz;
    UINT FullScreen_PresentationInterval;
};

// ---- Device capabilities ---------------------------------------------------------------
// Each field's flags, in the order the capability report lists them.
enum : DWORD { D3DCAPS_READ_SCANLINE = 0x1 };
enum : DWORD { D3DCURSORCAPS_COLOR = 0x1, D3DCURSORCAPS_LOWRES = 0x2 };
enum : DWORD {
    D3DDEVCAPS_CANBLTSYSTONONLOCAL = 1u << 0,
    D3DDEVCAPS_CANRENDERAFTERFLIP = 1u << 1,
    D3DDEVCAPS_DRAWPRIMITIVES2 = 1u << 2,
    D3DDEVCAPS_DRAWPRIMITIVES2EX = 1u << 3,
    D3DDEVCAPS_DRAWPRIMTLVERTEX = 1u << 4,
    D3DDEVCAPS_EXECUTESYSTEMMEMORY = 1u << 5,
    D3DDEVCAPS_EXECUTEVIDEOMEMORY = 1u << 6,
    D3DDEVCAPS_HWRASTERIZATION = 1u << 7,
    D3DDEVCAPS_HWTRANSFORMANDLIGHT = 1u << 8,
    D3DDEVCAPS_NPATCHES = 1u << 9,
    D3DDEVCAPS_PUREDEVICE = 1u << 10,
    D3DDEVCAPS_QUINTICRTPATCHES = 1u << 11,
    D3DDEVCAPS_RTPATCHES = 1u << 12,
    D3DDEVCAPS_RTPATCHHANDLEZERO = 1u << 13,
    D3DDEVCAPS_SEPARATETEXTUREMEMORIES = 1u << 14,
    D3DDEVCAPS_TEXTURENONLOCALVIDMEM = 1u << 15,
    D3DDEVCAPS_TEXTURESYSTEMMEMORY = 1u << 16,
    D3DDEVCAPS_TEXTUREVIDEOMEMORY = 1u << 17,
    D3DDEVCAPS_TLVERTEXSYSTEMMEMORY = 1u << 18,
    D3DDEVCAPS_TLVERTEXVIDEOMEMORY = 1u << 19,
};
enum : DWORD {
    D3DPMISCCAPS_MASKZ = 1u << 0,
    D3DPMISCCAPS_CULLNONE = 1u << 1,
    D3DPMISCCAPS_CULLCW = 1u << 2,
    D3DPMISCCAPS_CULLCCW = 1u << 3,
    D3DPMISCCAPS_COLORWRITEENABLE = 1u << 4,
    D3DPMISCCAPS_CLIPPLANESCALEDPOINTS = 1u << 5,
    D3DPMISCCAPS_CLIPTLVERTS = 1u << 6,
    D3DPMISCCAPS_TSSARGTEMP = 1u << 7,
    D3DPMISCCAPS_BLENDOP = 1u << 8,
};
enum : DWORD {
    D3DPRASTERCAPS_ANISOTROPY = 1u << 0,
    D3DPRASTERCAPS_COLORPERSPECTIVE = 1u << 1,
    D3DPRASTERCAPS_DITHER = 1u << 2,
    D3DPRASTERCAPS_FOGRANGE = 1u << 3,
    D3DPRASTERCAPS_FOGTABLE = 1u << 4,
    D3DPRASTERCAPS_FOGVERTEX = 1u << 5,
    D3DPRASTERCAPS_MIPMAPLODBIAS = 1u << 6,
    D3DPRASTERCAPS_WBUFFER = 1u << 7,
    D3DPRASTERCAPS_WFOG = 1u << 8,
    D3DPRASTERCAPS_ZBUFFERLESSHSR = 1u << 9,
    D3DPRASTERCAPS_ZFOG = 1u << 10,
    D3DPRASTERCAPS_ZTEST = 1u << 11,
};
// Depth and alpha comparisons (ZCmpCaps, AlphaCmpCaps).
enum : DWORD {
    D3DPCMPCAPS_ALWAYS = 1u << 0,
    D3DPCMPCAPS_EQUAL = 1u << 1,
    D3DPCMPCAPS_GREATER = 1u << 2,
    D3DPCMPCAPS_GREATEREQUAL = 1u << 3,
    D3DPCMPCAPS_LESS = 1u << 4,
    D3DPCMPCAPS_LESSEQUAL = 1u << 5,
    D3DPCMPCAPS_NEVER = 1u << 6,
    D3DPCMPCAPS_NOTEQUAL = 1u << 7,
};
// Source and destination blend factors (SrcBlendCaps, DestBlendCaps).
enum : DWORD {
    D3DPBLENDCAPS_BOTHINVSRCALPHA = 1u << 0,
    D3DPBLENDCAPS_BOTHSRCALPHA = 1u << 1,
    D3DPBLENDCAPS_DESTALPHA = 1u << 2,
    D3DPBLENDCAPS_DESTCOLOR = 1u << 3,
    D3DPBLENDCAPS_INVDESTALPHA = 1u << 4,
    D3DPBLENDCAPS_INVDESTCOLOR = 1u << 5,
    D3DPBLENDCAPS_INVSRCALPHA = 1u << 6,
    D3DPBLENDCAPS_INVSRCCOLOR = 1u << 7,
    D3DPBLENDCAPS_ONE = 1u << 8,
    D3DPBLENDCAPS_SRCALPHA = 1u << 9,
    D3DPBLENDCAPS_SRCALPHASAT = 1u << 10,
    D3DPBLENDCAPS_SRCCOLOR = 1u << 11,
    D3DPBLENDCAPS_ZERO = 1u << 12,
};
enum : DWORD {
    D3DPSHADECAPS_ALPHAGOURAUDBLEND = 1u << 0,
    D3DPSHADECAPS_COLORGOURAUDRGB = 1u << 1,
    D3DPSHADECAPS_FOGGOURAUD = 1u << 2,
    D3DPSHADECAPS_SPECULARGOURAUDRGB = 1u << 3,
};
enum : DWORD {
    D3DPTEXTURECAPS_ALPHA = 1u << 0,
    D3DPTEXTURECAPS_ALPHAPALETTE = 1u << 1,
    D3DPTEXTURECAPS_CUBEMAP = 1u << 2,
    D3DPTEXTURECAPS_CUBEMAP_POW2 = 1u << 3,
    D3DPTEXTURECAPS_MIPCUBEMAP = 1u << 4,
    D3DPTEXTURECAPS_MIPMAP = 1u << 5,
    D3DPTEXTURECAPS_MIPVOLUMEMAP = 1u << 6,
    D3DPTEXTURECAPS_NONPOW2CONDITIONAL = 1u << 7,
    D3DPTEXTURECAPS_PERSPECTIVE = 1u << 8,
    D3DPTEXTURECAPS_POW2 = 1u << 9,
    D3DPTEXTURECAPS_PROJECTED = 1u << 10,
    D3DPTEXTURECAPS_SQUAREONLY = 1u << 11,
    D3DPTEXTURECAPS_TEXREPEATNOTSCALEDBYSIZE = 1u << 12,
    D3DPTEXTURECAPS_VOLUMEMAP = 1u << 13,
    D3DPTEXTURECAPS_VOLUMEMAP_POW2 = 1u << 14,
};
enum : DWORD {
    D3DPTFILTERCAPS_MAGFPOINT = 1u << 0,
    D3DPTFILTERCAPS_MAGFLINEAR = 1u << 1,
    D3DPTFILTERCAPS_MAGFANISOTROPIC = 1u << 2,
    D3DPTFILTERCAPS_MINFPOINT = 1u << 3,
    D3DPTFILTERCAPS_MINFLINEAR = 1u << 4,
    D3DPTFILTERCAPS_MINFANISOTROPIC = 1u << 5,
    D3DPTFILTERCAPS_MIPFPOINT = 1u << 6,
    D3DPTFILTERCAPS_MIPFLINEAR = 1u << 7,
};
enum : DWORD {
    D3DPTADDRESSCAPS_BORDER = 1u << 0,
    D3DPTADDRESSCAPS_CLAMP = 1u << 1,
    D3DPTADDRESSCAPS_INDEPENDENTUV = 1u << 2,
    D3DPTADDRESSCAPS_MIRROR = 1u << 3,
    D3DPTADDRESSCAPS_MIRRORONCE = 1u << 4,
    D3DPTADDRESSCAPS_WRAP = 1u << 5,
};
enum : DWORD {
    D3DLINECAPS_ALPHACMP = 1u << 0,
    D3DLINECAPS_BLEND = 1u << 1,
    D3DLINECAPS_FOG = 1u << 2,
    D3DLINECAPS_TEXTURE = 1u << 3,
    D3DLINECAPS_ZTEST = 1u << 4,
};
// FVFCaps: the low word is the number of texture coordinate sets a vertex may carry.
enum : DWORD {
    D3DFVFCAPS_TEXCOORDCOUNTMASK = 0xFFFFu,
    D3DFVFCAPS_DONOTSTRIPELEMENTS = 1u << 19,
    D3DFVFCAPS_PSIZE = 1u << 20,
};
enum : DWORD {
    D3DTEXOPCAPS_ADD = 1u << 0,
    D3DTEXOPCAPS_ADDSIGNED = 1u << 1,
    D3DTEXOPCAPS_ADDSIGNED2X = 1u << 2,
    D3DTEXOPCAPS_ADDSMOOTH = 1u << 3,
    D3DTEXOPCAPS_BLENDCURRENTALPHA = 1u << 4,
    D3DTEXOPCAPS_BLENDDIFFUSEALPHA = 1u << 5,
    D3DTEXOPCAPS_BLENDFACTORALPHA = 1u << 6,
    D3DTEXOPCAPS_BLENDTEXTUREALPHA = 1u << 7,
    D3DTEXOPCAPS_BLENDTEXTUREALPHAPM = 1u << 8,
    D3DTEXOPCAPS_BUMPENVMAP = 1u << 9,
    D3DTEXOPCAPS_BUMPENVMAPLUMINANCE = 1u << 10,
    D3DTEXOPCAPS_DISABLE = 1u << 11,
    D3DTEXOPCAPS_DOTPRODUCT3 = 1u << 12,
    D3DTEXOPCAPS_LERP = 1u << 13,
    D3DTEXOPCAPS_MODULATE = 1u << 14,
    D3DTEXOPCAPS_MODULATE2X = 1u << 15,
    D3DTEXOPCAPS_MODULATE4X = 1u << 16,
    D3DTEXOPCAPS_MODULATEALPHA_ADDCOLOR = 1u << 17,
    D3DTEXOPCAPS_MODULATECOLOR_ADDALPHA = 1u << 18,
    D3DTEXOPCAPS_MODULATEINVALPHA_ADDCOLOR = 1u << 19,
    D3DTEXOPCAPS_MODULATEINVCOLOR_ADDALPHA = 1u << 20,
    D3DTEXOPCAPS_MULTIPLYADD = 1u << 21,
    D3DTEXOPCAPS_PREMODULATE = 1u << 22,
    D3DTEXOPCAPS_SELECTARG1 = 1u << 23,
    D3DTEXOPCAPS_SELECTARG2 = 1u << 24,
    D3DTEXOPCAPS_SUBTRACT = 1u << 25,
};
enum : DWORD {
    D3DVTXPCAPS_DIRECTIONALLIGHTS = 1u << 0,
    D3DVTXPCAPS_LOCALVIEWER = 1u << 1,
    D3DVTXPCAPS_MATERIALSOURCE7 = 1u << 2,
    D3DVTXPCAPS_POSITIONALLIGHTS = 1u << 3,
    D3DVTXPCAPS_TEXGEN = 1u << 4,
    D3DVTXPCAPS_TWEENING = 1u << 5,
};

// What a device offers: the fields the client reads and reports.
struct D3DCAPS8 {
    D3DDEVTYPE DeviceType;
    UINT AdapterOrdinal;
    DWORD Caps;
    DWORD PresentationIntervals;
    DWORD CursorCaps;
    DWORD DevCaps;
    DWORD PrimitiveMiscCaps;
    DWORD RasterCaps;
    DWORD ZCmpCaps;
    DWORD SrcBlendCaps;
    DWORD DestBlendCaps;
    DWORD AlphaCmpCaps;
    DWORD ShadeCaps;
    DWORD TextureCaps;
    DWORD TextureFilterCaps;
    DWORD TextureAddressCaps;
    DWORD LineCaps;
    DWORD MaxTextureWidth;
    DWORD MaxTextureHeight;
    DWORD MaxVolumeExtent;
    DWORD MaxTextureRepeat;
    DWORD MaxTextureAspectRatio;
    DWORD MaxAnisotropy;
    float MaxVertexW;
    float GuardBandLeft;
    float GuardBandTop;
    float GuardBandRight;
    float GuardBandBottom;
    float ExtentsAdjust;
    DWORD FVFCaps;
    DWORD TextureOpCaps;
    DWORD MaxTextureBlendStages;
    DWORD MaxSimultaneousTextures;
    DWORD VertexProcessingCaps;
    DWORD MaxActiveLights;
    DWORD MaxUserClipPlanes;
    DWORD MaxVertexBlendMatrices;
    DWORD MaxVertexBlendMatrixIndex;
    float MaxPointSize;
    DWORD MaxPrimitiveCount;
    DWORD MaxVertexIndex;
    DWORD MaxStreams;
    DWORD MaxStreamStride;
    DWORD VertexShaderVersion; // major in bits 8..15, minor in bits 0..7
    DWORD MaxVertexShaderConst;
    DWORD PixelShaderVersion; // the same encoding
};

// ---- Render states ---------------------------------------------------------------------
enum D3DRENDERSTATETYPE : DWORD {
    D3DRS_ZENABLE = 1, // D3DZB_*
    D3DRS_FILLMODE,    // D3DFILL_*
    D3DRS_SHADEMODE,   // D3DSHADE_*
    D3DRS_ZWRITEENABLE,
    D3DRS_ALPHATESTENABLE,
    D3DRS_LASTPIXEL,
    D3DRS_SRCBLEND,  // D3DBLEND_*
    D3DRS_DESTBLEND, // D3DBLEND_*
    D3DRS_CULLMODE,  // D3DCULL_*
    D3DRS_ZFUNC,     // D3DCMP_*
    D3DRS_ALPHAREF,  // 0..255
    D3DRS_ALPHAFUNC, // D3DCMP_*
    D3DRS_DITHERENABLE,
    D3DRS_ALPHABLENDENABLE,
    D3DRS_FOGENABLE,
    D3DRS_SPECULARENABLE,
    D3DRS_FOGCOLOR,     // D3DCOLOR
    D3DRS_FOGTABLEMODE, // D3DFOG_*
    D3DRS_FOGSTART,     // float bits
    D3DRS_FOGEND,       // float bits
    D3DRS_FOGDENSITY,   // float bits
    D3DRS_EDGEANTIALIAS,
    D3DRS_ZBIAS,
    D3DRS_RANGEFOGENABLE,
    D3DRS_STENCILENABLE,
    D3DRS_STENCILFAIL,
    D3DRS_STENCILZFAIL,
    D3DRS_STENCILPASS,
    D3DRS_STENCILFUNC,
    D3DRS_STENCILREF,
    D3DRS_STENCILMASK,
    D3DRS_STENCILWRITEMASK,
    D3DRS_TEXTUREFACTOR, // D3DCOLOR
    D3DRS_WRAP0,
    D3DRS_WRAP1,
    D3DRS_WRAP2,
    D3DRS_WRAP3,
    D3DRS_WRAP4,
    D3DRS_WRAP5,
    D3DRS_WRAP6,
    D3DRS_WRAP7,
    D3DRS_CLIPPING,
    D3DRS_LIGHTING,
    D3DRS_AMBIENT,       // D3DCOLOR
    D3DRS_FOGVERTEXMODE, // D3DFOG_*
    D3DRS_COLORVERTEX,
    D3DRS_LOCALVIEWER,
    D3DRS_NORMALIZENORMALS,
    D3DRS_DIFFUSEMATERIALSOURCE, // D3DMCS_*
    D3DRS_SPECULARMATERIALSOURCE,
    D3DRS_AMBIENTMATERIALSOURCE,
    D3DRS_EMISSIVEMATERIALSOURCE,
    D3DRS_VERTEXBLEND,
    D3DRS_CLIPPLANEENABLE,
    D3DRS_SOFTWAREVERTEXPROCESSING,
    D3DRS_POINTSIZE,
    D3DRS_POINTSIZE_MIN,
    D3DRS_POINTSPRITEENABLE,
    D3DRS_POINTSCALEENABLE,
    D3DRS_MULTISAMPLEANTIALIAS,
    D3DRS_MULTISAMPLEMASK,
    D3DRS_INDEXEDVERTEXBLENDENABLE,
    D3DRS_COLORWRITEENABLE,
    D3DRS_BLENDOP,
    D3DRS_COUNT_ // not a state: the size of the state table
};

enum D3DZBUFFERTYPE : DWORD { D3DZB_FALSE = 0, D3DZB_TRUE = 1, D3DZB_USEW = 2 };
enum D3DFILLMODE : DWORD { D3DFILL_POINT = 1, D3DFILL_WIREFRAME = 2, D3DFILL_SOLID = 3 };
enum D3DSHADEMODE : DWORD { D3DSHADE_FLAT = 1, D3DSHADE_GOURAUD = 2 };
enum D3DCULL : DWORD { D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3 };
enum D3DCMPFUNC : DWORD {
    D3DCMP_NEVER = 1,
    D3DCMP_LESS,
    D3DCMP_EQUAL,
    D3DCMP_LESSEQUAL,
    D3DCMP_GREATER,
    D3DCMP_NOTEQUAL,
    D3DCMP_GREATEREQUAL,
    D3DCMP_ALWAYS,
};
enum D3DBLEND : DWORD {
    D3DBLEND_ZERO = 1,
    D3DBLEND_ONE,
    D3DBLEND_SRCCOLOR,
    D3DBLEND_INVSRCCOLOR,
    D3DBLEND_SRCALPHA,
    D3DBLEND_INVSRCALPHA,
    D3DBLEND_DESTALPHA,
    D3DBLEND_INVDESTALPHA,
    D3DBLEND_DESTCOLOR,
    D3DBLEND_INVDESTCOLOR,
    D3DBLEND_SRCALPHASAT,
    D3DBLEND_BOTHSRCALPHA,    // source SRCALPHA and destination INVSRCALPHA
    D3DBLEND_BOTHINVSRCALPHA, // source INVSRCALPHA and destination SRCALPHA
};
enum D3DBLENDOP : DWORD { D3DBLENDOP_ADD = 1 };
enum D3DFOGMODE : DWORD { D3DFOG_NONE = 0, D3DFOG_EXP = 1, D3DFOG_EXP2 = 2, D3DFOG_LINEAR = 3 };
enum D3DMATERIALCOLORSOURCE : DWORD { D3DMCS_MATERIAL = 0, D3DMCS_COLOR1 = 1, D3DMCS_COLOR2 = 2 };
enum : DWORD { D3DVBF_DISABLE = 0 };
enum : DWORD {
    D3DWRAP_U = 1,
    D3DWRAP_V = 2,
    D3DCOLORWRITEENABLE_RED = 1,
    D3DCOLORWRITEENABLE_GREEN = 2,
    D3DCOLORWRITEENABLE_BLUE = 4,
    D3DCOLORWRITEENABLE_ALPHA = 8,
};

// The float-valued states (fog start, end, density) take the float's bits.
inline DWORD D3DFloatBits(float f) {
    union {
        float f;
        DWORD d;
    } u{f};
    return u.d;
}

// ---- Texture stage states --------------------------------------------------------------
enum D3DTEXTURESTAGESTATETYPE : DWORD {
    D3DTSS_COLOROP = 1, // D3DTOP_*
    D3DTSS_COLORARG1,   // D3DTA_*
    D3DTSS_COLORARG2,
    D3DTSS_ALPHAOP,
    D3DTSS_ALPHAARG1,
    D3DTSS_ALPHAARG2,
    D3DTSS_TEXCOORDINDEX,
    D3DTSS_ADDRESSU, // D3DTADDRESS_*
    D3DTSS_ADDRESSV,
    D3DTSS_BORDERCOLOR,
    D3DTSS_MAGFILTER, // D3DTEXF_*
    D3DTSS_MINFILTER,
    D3DTSS_MIPFILTER,
    D3DTSS_MIPMAPLODBIAS,
    D3DTSS_MAXMIPLEVEL,
    D3DTSS_MAXANISOTROPY,
    D3DTSS_TEXTURETRANSFORMFLAGS,
    D3DTSS_COLORARG0,
    D3DTSS_ALPHAARG0,
    D3DTSS_RESULTARG,
    D3DTSS_COUNT_ // not a state: the size of a stage's table
};
constexpr DWORD kD3DStageCount = 8;

enum D3DTEXTUREOP : DWORD {
    D3DTOP_DISABLE = 1,
    D3DTOP_SELECTARG1,
    D3DTOP_SELECTARG2,
    D3DTOP_MODULATE,
    D3DTOP_MODULATE2X,
    D3DTOP_MODULATE4X,
    D3DTOP_ADD,
    D3DTOP_ADDSIGNED,
    D3DTOP_SUBTRACT,
    D3DTOP_BLENDDIFFUSEALPHA,
    D3DTOP_BLENDTEXTUREALPHA,
    D3DTOP_BLENDCURRENTALPHA,
};
// Texture arguments; the two modifiers may be or-ed onto an argument.
enum : DWORD {
    D3DTA_DIFFUSE = 0,
    D3DTA_CURRENT = 1,
    D3DTA_TEXTURE = 2,
    D3DTA_TFACTOR = 3,
    D3DTA_SPECULAR = 4,
    D3DTA_SELECTMASK = 0x0F,
    D3DTA_COMPLEMENT = 0x10,
    D3DTA_ALPHAREPLICATE = 0x20,
};
enum D3DTEXTUREADDRESS : DWORD { D3DTADDRESS_WRAP = 1, D3DTADDRESS_CLAMP = 3 };
enum D3DTEXTUREFILTERTYPE : DWORD {
    D3DTEXF_NONE = 0,
    D3DTEXF_POINT = 1,
    D3DTEXF_LINEAR = 2,
    D3DTEXF_ANISOTROPIC = 3, // drawn as LINEAR
};

// ---- Transforms, lights, material, viewport --------------------------------------------
enum D3DTRANSFORMSTATETYPE : DWORD {
    D3DTS_VIEW = 2,
    D3DTS_PROJECTION = 3,
    D3DTS_WORLD = 256,
};

enum D3DLIGHTTYPE : DWORD { D3DLIGHT_POINT = 1, D3DLIGHT_SPOT = 2, D3DLIGHT_DIRECTIONAL = 3 };
struct D3DLIGHT8 {
    D3DLIGHTTYPE Type;
    D3DCOLORVALUE Diffuse;
    D3DCOLORVALUE Specular;
    D3DCOLORVALUE Ambient;
    D3DVECTOR Position;
    D3DVECTOR Direction; // where the light travels
    float Range;
    float Falloff;
    float Attenuation0;
    float Attenuation1;
    float Attenuation2;
    float Theta;
    float Phi;
};
struct D3DMATERIAL8 {
    D3DCOLORVALUE Diffuse;
    D3DCOLORVALUE Ambient;
    D3DCOLORVALUE Specular;
    D3DCOLORVALUE Emissive;
    float Power;
};
struct D3DVIEWPORT8 {
    DWORD X, Y, Width, Height;
    float MinZ, MaxZ;
};

// ---- Vertex formats and primitives -----------------------------------------------------
enum : DWORD {
    D3DFVF_XYZ = 0x002,
    D3DFVF_XYZRHW = 0x004,
    D3DFVF_POSITION_MASK = 0x00E,
    D3DFVF_NORMAL = 0x010,
    D3DFVF_PSIZE = 0x020,
    D3DFVF_DIFFUSE = 0x040,
    D3DFVF_SPECULAR = 0x080,
    D3DFVF_TEXCOUNT_MASK = 0xF00,
    D3DFVF_TEXCOUNT_SHIFT = 8,
    D3DFVF_TEX0 = 0x000,
    D3DFVF_TEX1 = 0x100,
    D3DFVF_TEX2 = 0x200,
};

enum D3DPRIMITIVETYPE : DWORD {
    D3DPT_POINTLIST = 1,
    D3DPT_LINELIST = 2,
    D3DPT_LINESTRIP = 3,
    D3DPT_TRIANGLELIST = 4,
    D3DPT_TRIANGLESTRIP = 5,
    D3DPT_TRIANGLEFAN = 6,
};

enum : DWORD { D3DCLEAR_TARGET = 1, D3DCLEAR_ZBUFFER = 2, D3DCLEAR_STENCIL = 4 };
enum D3DBACKBUFFER_TYPE : DWORD { D3DBACKBUFFER_TYPE_MONO = 0 };

// ---- Interfaces ------------------------------------------------------------------------
struct IDirect3D8;
struct IDirect3DDevice8;
struct IDirect3DTexture8;
struct IDirect3DSurface8;
// Every texture here is a two-dimensional one.
using IDirect3DBaseTexture8 = IDirect3DTexture8;
using LPDIRECT3D8 = IDirect3D8*;
using LPDIRECT3DDEVICE8 = IDirect3DDevice8*;
using LPDIRECT3DTEXTURE8 = IDirect3DTexture8*;
using LPDIRECT3DBASETEXTURE8 = IDirect3DTexture8*;
using LPDIRECT3DSURFACE8 = IDirect3DSurface8*;

// Null when sdkVersion is not D3D_SDK_VERSION (or a test makes it fail).
IDirect3D8* Direct3DCreate8(UINT sdkVersion);

struct IDirect3D8 {
    ULONG AddRef();
    ULONG Release();        // the count left; 0 destroys the object
    UINT GetAdapterCount(); // 1
    // The desktop's mode: the backend's size, X8R8G8B8 for 32 bits or R5G6B5 for 16.
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode);
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps); // the device's offer
    // Makes the device: back buffer in the given size and format (21 to 25), windowed in the
    // desktop format, full screen in any of them; D16 depth when asked. Any other
    // parameters fail with D3DERR_INVALIDCALL, a refused type or flag with NOTAVAILABLE.
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviourFlags,
                         D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** device);

  protected:
    IDirect3D8() = default;
    ~IDirect3D8() = default;
};

struct IDirect3DSurface8 {
    ULONG AddRef(); // counts on the owner: a texture level counts its texture
    ULONG Release();
    HRESULT GetDesc(D3DSURFACE_DESC* desc);
    // Locks a rectangle (null: all) of the pixels; one lock at a time. A back buffer made
    // without D3DPRESENTFLAG_LOCKABLE_BACKBUFFER and the depth buffer refuse.
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
    HRESULT UnlockRect(); // what was written becomes what textures sample

  protected:
    IDirect3DSurface8() = default;
    ~IDirect3DSurface8() = default;
};

struct IDirect3DTexture8 {
    ULONG AddRef();
    ULONG Release();
    DWORD GetLevelCount();
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc);
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8** surface); // counted
    // Locks a rectangle of one level (every level of every pool can be locked). A lock of a
    // system-memory texture without NO_DIRTY_UPDATE or READONLY marks the rectangle dirty.
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
    HRESULT UnlockRect(UINT level);
    HRESULT AddDirtyRect(const RECT* rect); // null: the whole texture

  protected:
    IDirect3DTexture8() = default;
    ~IDirect3DTexture8() = default;
};

struct IDirect3DDevice8 {
    ULONG AddRef();
    ULONG Release();
    HRESULT GetDeviceCaps(D3DCAPS8* caps);
    HRESULT GetDirect3D(IDirect3D8** d3d); // counted
    HRESULT TestCooperativeLevel();        // D3D_OK: the device is never lost here
    // Hides or shows the device's own cursor; returns the previous setting. There is no
    // cursor picture here: the game draws its own.
    BOOL ShowCursor(BOOL show);

    // Resources. Levels 0 makes the whole chain down to 1 x 1; formats 21 to 26.
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                          D3DPOOL pool, IDirect3DTexture8** texture);
    HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format,
                               D3DMULTISAMPLE_TYPE multiSample, BOOL lockable,
                               IDirect3DSurface8** surface);
    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                      D3DMULTISAMPLE_TYPE multiSample, IDirect3DSurface8** surface);
    HRESULT CreateImageSurface(UINT width, UINT height, D3DFORMAT format,
                               IDirect3DSurface8** surface); // system memory, lockable
    // Copies rectangles between two surfaces of one format (null rects: the whole source to
    // (0, 0); null points: each rectangle to its own place). Rectangles are clipped to both.
    HRESULT CopyRects(IDirect3DSurface8* src, const RECT* rects, UINT count, IDirect3DSurface8* dst,
                      const POINT* points);
    // Copies the dirty parts of a system-memory texture into a default-pool texture of the
    // same format, level by level, clipped to the smaller of the two; clears the dirt.
    HRESULT UpdateTexture(IDirect3DTexture8* src, IDirect3DTexture8* dst);
    HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface);
    HRESULT GetRenderTarget(IDirect3DSurface8** surface);        // counted
    HRESULT GetDepthStencilSurface(IDirect3DSurface8** surface); // counted; fails without one
    // Draws into another surface (16- or 32-bit) with another depth buffer or none; the
    // viewport becomes the whole new target.
    HRESULT SetRenderTarget(IDirect3DSurface8* target, IDirect3DSurface8* depth);

    // Frames.
    HRESULT BeginScene(); // fails when a scene is open
    HRESULT EndScene();   // fails when none is
    // Clears the viewport (and the rectangles, when given) of the target to the colour, the
    // depth buffer to z (0..1).
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                  DWORD stencil);
    // Shows the back buffer in the device window (or the override) and keeps it as it is.
    HRESULT Present(const RECT* src, const RECT* dst, HWND overrideWindow, const void* dirty);

    // States. Every value set is kept until set again; defaults are Direct3D 8's.
    HRESULT SetViewport(const D3DVIEWPORT8* viewport); // must lie inside the target
    HRESULT GetViewport(D3DVIEWPORT8* viewport);
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE which, const D3DMATRIX* matrix);
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE which, D3DMATRIX* matrix);
    HRESULT SetLight(DWORD index, const D3DLIGHT8* light); // lights 0 to 7
    HRESULT GetLight(DWORD index, D3DLIGHT8* light);
    HRESULT LightEnable(DWORD index, BOOL enable); // an unset light becomes a white one along +z
    HRESULT GetLightEnable(DWORD index, BOOL* enable);
    HRESULT SetMaterial(const D3DMATERIAL8* material);
    HRESULT GetMaterial(D3DMATERIAL8* material);
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value);
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value);
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value);
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture);  // the stage keeps a count
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture8** texture); // counted; null for none
    // The vertex format (FVF code) of the following draws: XYZ or XYZRHW, then NORMAL,
    // DIFFUSE, SPECULAR and up to two texture coordinate pairs, in that order.
    HRESULT SetVertexShader(DWORD fvf);
    HRESULT GetVertexShader(DWORD* fvf);

    // Draws from memory with the current states. Triangle lists, strips and fans are drawn;
    // points and lines are accepted and draw nothing.
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                            UINT stride);
    // Indices (16- or 32-bit) count from the start of the vertices; those outside
    // minIndex .. minIndex + vertexCount - 1 drop their triangle.
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
                                   UINT primitiveCount, const void* indices, D3DFORMAT indexFormat,
                                   const void* vertices, UINT stride);

  protected:
    IDirect3DDevice8() = default;
    ~IDirect3DDevice8() = default;
};
