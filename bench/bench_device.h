// The benchmarks' device: a pop-up window of its own class, Direct3D, and a device of that
// size on it with a 16-bit back buffer flipped once, and a D16 depth buffer when asked.
#pragma once

#include "platform/d3d.h"
#include "platform/win.h"

// D3D_OK, or what CreateDevice returned (*dev then stays as it was).
inline HRESULT BenchDeviceMake(const char* name, WNDPROC proc, int width, int height, bool depth,
                               HWND* window, IDirect3D8** d3d, IDirect3DDevice8** dev) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name;
    RegisterClassExA(&wc);
    *window = CreateWindowExA(0, name, name, WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                              nullptr, nullptr);
    *d3d = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = width;
    pp.BackBufferHeight = height;
    pp.BackBufferFormat = D3DFMT_R5G6B5;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_FLIP;
    pp.hDeviceWindow = *window;
    if (depth) {
        pp.EnableAutoDepthStencil = TRUE;
        pp.AutoDepthStencilFormat = D3DFMT_D16;
    }
    return (*d3d)->CreateDevice(0, D3DDEVTYPE_HAL, *window, 0x50, &pp, dev);
}
