// Direct3D start-up: the display mode, the device with its fixed sequence of fallbacks, the
// capability report, the window's place and the pixel layout of the back buffer.
#include "engine/d3d_display.h"

#include "shell/errorlog.h"
#include "shell/shell.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

// The formats a windowed desktop may be in: the 16- and 32-bit ones the device draws.
bool DesktopFormatUsable(D3DFORMAT f) {
    return f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8 || f == D3DFMT_R5G6B5 ||
           f == D3DFMT_X1R5G5B5 || f == D3DFMT_A1R5G5B5;
}

// Order in the array is order of preference, since the first combination that yields a device ends
// the search. Each failed try sets iD3DErrorCode to 4 and a later success does not reset it, so
// the code has meaning only after D3DInit returns 0.
DWORD TryDevices(D3DDEVTYPE type, const DWORD* flags, int count) {
    for (int i = 0; i < count; ++i)
        if (D3DDisplayCreateDevice(pD3DDisplay, type, flags[i], 0)) return 1;
    return 0;
}

// Mask and shift go together per channel: the mask cuts the bits out of a 16-bit pixel and the
// shift moves them down to bit 0. With 5-6-5, 0x07E0 >> 5 is 63, the full six bits of green.
void PixelLayoutSet(DWORD mode, WORD r, WORD g, WORD b, WORD rs, WORD gs, WORD bs) {
    iPixelMode = mode;
    wRedMask = r, wGreenMask = g, wBlueMask = b;
    wRedShift = rs, wGreenShift = gs, wBlueShift = bs;
}

} // namespace

// A null pRecord is what D3DDisplayRelease and D3DDisplayGetDevice test for, so this must run
// before either of them sees the object.
void D3DDisplayCtor(D3DDisplay* d) {
    memset(d, 0, sizeof *d);
}

// The interfaces are reached through pRecord, so they have to be released before the record is
// freed.
void D3DDisplayDtor(D3DDisplay* d) {
    D3DDisplayRelease(d);
    if (d->pRecord) GlobalFree(d->pRecord);
    d->pRecord = nullptr;
}

void D3DDisplayDelete(D3DDisplay* d) {
    if (!d) return;
    D3DDisplayDtor(d);
    delete d;
}

void D3DDisplayRelease(D3DDisplay* d) {
    if (!d || !d->pRecord) return;
    // The device goes before the interface that created it. Nulling each pointer is what lets
    // D3DDisplayDtor call this again after an explicit release.
    if (d->pRecord->pDevice) d->pRecord->pDevice->Release();
    d->pRecord->pDevice = nullptr;
    if (d->pRecord->pD3D) d->pRecord->pD3D->Release();
    d->pRecord->pD3D = nullptr;
}

IDirect3DDevice8* D3DDisplayGetDevice(D3DDisplay* d) {
    return d && d->pRecord ? d->pRecord->pDevice : nullptr;
}

void D3DDisplayGetMode(D3DDisplay* d, DWORD* width, DWORD* height, DWORD* format) {
    *width = d->dwWidth;
    *height = d->dwHeight;
    *format = d->dwFormat;
}

DWORD D3DDisplayCreate(D3DDisplay* d) {
    // GPTR returns zero-filled fixed memory, so both interface pointers start null and a failure
    // further down can still be released.
    d->pRecord = static_cast<D3DDeviceRecord*>(GlobalAlloc(GPTR, sizeof(D3DDeviceRecord)));
    if (!d->pRecord) {
        iD3DErrorCode = 2;
        return 0;
    }
    // Direct3DCreate8 returns null when the installed runtime does not fit the SDK version passed
    // in, hence the wording of the log line.
    d->pRecord->pD3D = Direct3DCreate8(D3D_SDK_VERSION);
    if (!d->pRecord->pD3D) {
        iD3DErrorCode = 1;
        ErrorLogWrite("DirectX Version Error");
        return 0;
    }
    memset(&d->stPresentParams, 0, sizeof d->stPresentParams);
    if (FAILED(d->pRecord->pD3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &d->stDesktopMode))) {
        iD3DErrorCode = 3;
        return 0;
    }
    // Full screen takes the configured size and 5-6-5 without looking at the desktop; only a
    // window has to fit into what is already there.
    if (bFullScreen) {
        d->dwWidth = static_cast<DWORD>(iBackBufferWidth);
        d->dwHeight = static_cast<DWORD>(iBackBufferHeight);
        d->dwFormat = D3DFMT_R5G6B5;
        return 1;
    }
    d->dwWidth = d->stDesktopMode.Width;
    d->dwHeight = d->stDesktopMode.Height;
    d->dwFormat = d->stDesktopMode.Format;
    // A window needs a desktop at least as large as the back buffer: with 800 x 600, a 1024 x 768
    // desktop passes and 640 x 480 ends in error 8.
    if (d->stDesktopMode.Width < static_cast<UINT>(iBackBufferWidth) ||
        d->stDesktopMode.Height < static_cast<UINT>(iBackBufferHeight) ||
        !DesktopFormatUsable(d->stDesktopMode.Format)) {
        iD3DErrorCode = 8;
        return 0;
    }
    return 1;
}

// Needs the pD3D that D3DDisplayCreate made. The parameters are filled anew on each call, because
// CreateDevice receives them by pointer and may change them.
DWORD D3DDisplayCreateDevice(D3DDisplay* d, D3DDEVTYPE type, DWORD behaviour, DWORD lockable) {
    D3DPRESENT_PARAMETERS& pp = d->stPresentParams;
    pp.BackBufferWidth = static_cast<UINT>(iBackBufferWidth);
    pp.BackBufferHeight = static_cast<UINT>(iBackBufferHeight);
    pp.BackBufferCount = 1;
    if (bFullScreen == 1) {
        d->stDesktopMode = D3DDISPLAYMODE{d->dwWidth, d->dwHeight, 0, D3DFMT_R5G6B5};
        pp.BackBufferFormat = D3DFMT_R5G6B5;
        pp.SwapEffect = D3DSWAPEFFECT_FLIP;
        pp.Windowed = FALSE;
    } else {
        // Direct3D 8 wants a windowed back buffer in the desktop's format, and the copy swap
        // effect allows just the one back buffer set above.
        pp.BackBufferFormat = d->stDesktopMode.Format;
        pp.SwapEffect = D3DSWAPEFFECT_COPY;
        pp.Windowed = TRUE;
    }
    pp.hDeviceWindow = hMainWnd;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D16;
    pp.MultiSampleType = D3DMULTISAMPLE_NONE;
    // A windowed device accepts only the default refresh rate and interval, so these two values
    // serve both modes.
    pp.FullScreen_RefreshRateInHz = D3DPRESENT_RATE_DEFAULT;
    pp.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
    pp.Flags = lockable ? static_cast<DWORD>(D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) : 0u;
    if (FAILED(d->pRecord->pD3D->CreateDevice(D3DADAPTER_DEFAULT, type, hMainWnd, behaviour, &pp,
                                              &d->pRecord->pDevice))) {
        // Keeps D3DDisplayGetDevice returning null and D3DDisplayRelease from touching a device
        // that was not made.
        d->pRecord->pDevice = nullptr;
        iD3DErrorCode = 4;
        return 0;
    }
    d->pRecord->pDevice->GetDeviceCaps(&d->stCaps);
    return 1;
}

DWORD RenderInit() {
    IDirect3DDevice8* dev = D3DDisplayGetDevice(pD3DDisplay);
    if (!dev) {
        ErrorLogWrite("lpDev Failed");
        return 0;
    }
    // Opaque black, with depth at its farthest value. Clearing depth works because the device was
    // made with an automatic depth buffer.
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    IDirect3DSurface8* target = nullptr;
    if (FAILED(dev->GetRenderTarget(&target))) {
        ErrorLogWrite("2D Graphic Failed");
        return 0;
    }
    D3DSURFACE_DESC desc;
    HRESULT hr = target->GetDesc(&desc);
    // GetRenderTarget added a reference; dropping it before hr is tested covers the failing path
    // as well.
    target->Release();
    if (FAILED(hr)) {
        iD3DErrorCode = 7;
        ErrorLogWrite("Release 2D Graphic Failed");
        return 0;
    }
    switch (desc.Format) {
    case D3DFMT_R5G6B5:
        PixelLayoutSet(1, 0xF800, 0x07E0, 0x001F, 11, 5, 0);
        break;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
        PixelLayoutSet(2, 0x7C00, 0x03E0, 0x001F, 10, 5, 0);
        break;
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        // The masks are 16 bits wide and cannot describe a 32-bit pixel, so they are zeroed and
        // iPixelMode alone tells the layout.
        PixelLayoutSet(3, 0, 0, 0, 0, 0, 0);
        break;
    default:
        iPixelMode = 4;
        iD3DErrorCode = 7;
        ErrorLogWrite("UnKnown Mode");
        return 0;
    }
    iScreenWidth = iBackBufferWidth = static_cast<int>(desc.Width);
    return 1;
}

DWORD D3DInit() {
    pD3DDisplay = new (std::nothrow) D3DDisplay;
    if (pD3DDisplay) D3DDisplayCtor(pD3DDisplay);
    if (!pD3DDisplay || !D3DDisplayCreate(pD3DDisplay)) {
        // D3DDisplayCreate sets its own error code; only the failed allocation needs one here.
        if (!pD3DDisplay) iD3DErrorCode = 2;
        ErrorLogWrite("D3D Init Failed !");
        return 0;
    }
    // A pure device is valid only together with hardware vertex processing, so those flags are
    // tried as a pair.
    static const DWORD kHalFlags[] = {
        D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE,
        D3DCREATE_MIXED_VERTEXPROCESSING,
        D3DCREATE_HARDWARE_VERTEXPROCESSING,
        D3DCREATE_SOFTWARE_VERTEXPROCESSING,
    };
    static const DWORD kSoftwareFlags[] = {
        D3DCREATE_SOFTWARE_VERTEXPROCESSING,
        D3DCREATE_HARDWARE_VERTEXPROCESSING,
        D3DCREATE_MIXED_VERTEXPROCESSING,
    };
    if (!TryDevices(D3DDEVTYPE_HAL, kHalFlags, 4)) {
        ErrorLogWrite("D3D Hal Failed, Try Software ...");
        if (!TryDevices(D3DDEVTYPE_SW, kSoftwareFlags, 3)) {
            ErrorLogWrite("D3DInit Failed");
            return 0;
        }
    }

    char path[MAX_PATH + 32];
    snprintf(path, sizeof path, "%s\\D3DReport.txt", szCurrentDir);
    // The report prints stCaps, which is filled only once a device has been created.
    D3DDisplayWriteReport(pD3DDisplay, path);
    D3DDisplayGetMode(pD3DDisplay, &iDisplayWidth, &iDisplayHeight, &dwDisplayFormat);

    if (!bFullScreen) {
        // Centres the outer window, 6 wider and 30 higher than the back buffer. On a 1024 x 768
        // desktop with 800 x 600 it measures 806 x 630 and lands at (109, 69). SWP_NOZORDER makes
        // the HWND_TOP argument ignored.
        const int outerWidth = iBackBufferWidth + 6, outerHeight = iBackBufferHeight + 30;
        SetWindowPos(hMainWnd, HWND_TOP, (static_cast<int>(iDisplayWidth) - outerWidth) / 2,
                     (static_cast<int>(iDisplayHeight) - outerHeight) / 2, outerWidth, outerHeight,
                     SWP_NOZORDER);
    }
    ShowWindow(hMainWnd, SW_SHOWNORMAL);
    UpdateWindow(hMainWnd);

    if (!RenderInit()) {
        ErrorLogWrite("RenderInit Failed");
        return 0;
    }
    return 1;
}
